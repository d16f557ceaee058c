// EDI: the 40 EDI characters, three values in two codewords. EDI never asks
// the look-ahead; it only begins a triple that it can finish.
#include "src/encode/char_classes.h"
#include "src/encode/encoder_state.h"
#include "src/encode/three_values.h"

namespace kvcodeone {

bool EdiRefuses(const uint8_t* data, int32_t left) {
    const int32_t digits = CountDigits(data, left, 12);
    if (digits == 12 || (digits >= 8 && digits == left)) return true;
    if (left < 3) return true;
    return !EdiNative[data[0]] || !EdiNative[data[1]] || !EdiNative[data[2]];
}

void EdiStep(EncoderState& s) {
    if (s.pendingCount == 0 && EdiRefuses(s.Next(), s.Left())) {
        s.Put(kUnlatch);
        s.SwitchTo(kModeAscii);
        return;
    }
    const uint8_t value = EdiValues[s.Next()[0]];
    s.Consume(1);
    AddValues(s, &value, 1);
}

}  // namespace kvcodeone
