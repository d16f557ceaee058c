// C40 and Text: three values in two codewords; the two modes differ only in
// their value table (capital or small letters as the single values).
#include "src/encode/char_classes.h"
#include "src/encode/encoder_state.h"
#include "src/encode/lookahead.h"
#include "src/encode/three_values.h"

namespace kvcodeone {

void C40TextStep(EncoderState& s) {
    const uint8_t* next = s.Next();
    const int32_t left = s.Left();
    if (s.pendingCount == 0) {
        const int32_t digits = CountDigits(next, left, 12);
        if (digits == 12 || (digits >= 8 && digits == left)) {
            s.Put(kUnlatch);
            s.SwitchTo(kModeAscii);
            return;
        }
        // Every move to another mode goes through ASCII. A mode already left
        // at this position is not entered again: the byte stays here.
        const Mode answer = static_cast<Mode>(ChooseMode(next, left, s.mode));
        if (answer != s.mode && !s.Entered(answer)) {
            s.Put(kUnlatch);
            LatchFromAscii(s, answer);
            return;
        }
    }
    uint8_t values[4];
    const int32_t n = ThreeValuesOf(s.mode == kModeText ? TextValues : C40Values, next[0], values);
    s.Consume(1);
    AddValues(s, values, n);
}

void EndThreeValueMode(EncoderState& s) {
    if (s.mode == kModeEdi || s.pendingCount == 0) return;
    if (s.pendingCount == 2) {
        PutTriple(s, s.pending[0], s.pending[1], 0);
        s.pendingCount = 0;
        return;
    }
    // One value pending: it is the last value of the last byte, which goes
    // again whole in ASCII behind the unlatch.
    if (s.room > 1) s.Put(kUnlatch);
    s.pendingCount = 0;
    PutAsciiByte(s, s.data[s.length - 1]);
    s.SwitchTo(kModeAscii);
}

}  // namespace kvcodeone
