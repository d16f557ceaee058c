// Decimal mode: three digits in 10 bits, behind a 4-bit start of 1111.
#include "src/encode/char_classes.h"
#include "src/encode/encoder_state.h"

namespace kvcodeone {
namespace {

void PushBits(EncoderState& s, uint32_t value, int32_t count) {
    s.bits = (s.bits << count | value) & 0xFFFFu;
    s.bitCount += count;
}

// Writes the oldest 8 pending bits while 8 or more are pending.
void FlushBytes(EncoderState& s) {
    while (s.bitCount >= 8) {
        s.bitCount -= 8;
        s.Put(static_cast<uint8_t>(s.bits >> s.bitCount));
        s.bits &= (1u << s.bitCount) - 1u;
    }
}

// The 4-bit field of the last codeword: a following digit's value + 1
// (consumed), else 1111.
uint32_t DigitField(EncoderState& s) {
    if (s.Left() > 0 && IsDigit(s.Next()[0])) {
        const uint32_t field = static_cast<uint32_t>(s.Next()[0] - '0') + 1u;
        s.Consume(1);
        return field;
    }
    return 0xFu;
}

}  // namespace

void EnterDecimal(EncoderState& s) {
    s.bits = 0xFu;
    s.bitCount = 4;
    s.SwitchTo(kModeDecimal);
}

void EndDecimal(EncoderState& s) {
    if (s.room != 1) {
        PushBits(s, 0x3Fu, 6);
        FlushBytes(s);
    }
    // Pending bits are always even in number: 4 + 10 per triple, less 8s.
    switch (s.bitCount) {
        case 6: PushBits(s, 0x1u, 2); break;
        case 4: PushBits(s, DigitField(s), 4); break;
        case 2:
            PushBits(s, DigitField(s), 4);
            PushBits(s, 0x1u, 2);
            break;
        default: break;
    }
    FlushBytes(s);
    s.bits = 0;
    s.bitCount = 0;
    s.SwitchTo(kModeAscii);
}

void DecimalStep(EncoderState& s) {
    const uint8_t* next = s.Next();
    if (CountDigits(next, s.Left(), 3) < 3) {
        EndDecimal(s);
        return;
    }
    const uint32_t value = 100u * (next[0] - '0') + 10u * (next[1] - '0') + (next[2] - '0') + 1u;
    PushBits(s, value, 10);
    s.Consume(3);
    FlushBytes(s);
}

}  // namespace kvcodeone
