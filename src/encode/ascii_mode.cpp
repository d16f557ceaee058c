// ASCII mode: one codeword per byte or per pair of digits; the starting
// point of every other mode.
#include "src/encode/char_classes.h"
#include "src/encode/encoder_state.h"
#include "src/encode/lookahead.h"

namespace kvcodeone {

void PutAsciiByte(EncoderState& s, uint8_t b) {
    if (b < 128) {
        s.Put(static_cast<uint8_t>(b + 1));
    } else {
        s.Put(kUpperShift);
        s.Put(static_cast<uint8_t>(b - 127));
    }
}

void LatchFromAscii(EncoderState& s, Mode mode) {
    switch (mode) {
        case kModeC40: s.Put(kLatchC40); break;
        case kModeText: s.Put(kLatchText); break;
        case kModeEdi: s.Put(kLatchEdi); break;
        case kModeByte: OpenByteField(s); break;
        default: break;
    }
    s.SwitchTo(mode);
}

void AsciiStep(EncoderState& s) {
    const uint8_t* next = s.Next();
    const int32_t left = s.Left();
    const int32_t digits = CountDigits(next, left, 21);
    if (digits == 21 || (digits >= 13 && digits == left)) {
        EnterDecimal(s);
        return;
    }
    if (digits >= 2) {
        s.Put(static_cast<uint8_t>(kDigitPairBase + 10 * (next[0] - '0') + (next[1] - '0')));
        s.Consume(2);
        return;
    }

    const Mode answer = static_cast<Mode>(ChooseMode(next, left, kModeAscii));
    // The byte stays in ASCII when the answer cannot be followed: EDI that
    // would hand back at once, or a mode this position has already left
    // again, which would only repeat the same latches.
    const bool stay = answer == kModeAscii || (answer == kModeEdi && EdiRefuses(next, left)) ||
                      s.Entered(answer);
    if (stay) {
        PutAsciiByte(s, next[0]);
        s.Consume(1);
        return;
    }
    LatchFromAscii(s, answer);
}

}  // namespace kvcodeone
