// The step encoder's steps: the decisions of mode_loop.h, each step a
// function of its own, apart from the loop that calls it.
#include "src/encode/char_classes.h"
#include "src/encode/encoder.h"
#include "src/encode/mode_loop.h"
#include "tests/encode/reference/step_encoder.h"

namespace kvcodeone {
namespace {

// The policy that ModeSteps is built on here: it supplies the digit count, the mode choice and the
// character values, with the choice taken from ChooseModeReference.
struct ByStep {
    static int32_t Digits(EncoderState& s, int32_t limit) { return CountDigits(s.Next(), s.Left(), limit); }

    static int32_t Choose(const uint8_t* data, int32_t length, int32_t mode) {
        return ChooseModeReference(data, length, mode);
    }

    static uint64_t Values(Mode mode, uint8_t b) {
        uint8_t values[4];
        const int32_t n = ThreeValuesOf(mode == kModeText ? TextValues : C40Values, b, values);
        // The count sits from bit 32 up and the values fill the bytes below, first value lowest,
        // so four values still fit. Two values 1 and 30 pack to 0x200001E01.
        uint64_t packed = static_cast<uint64_t>(n) << 32;
        for (int32_t i = 0; i < n; ++i) packed |= static_cast<uint64_t>(values[i]) << (8 * i);
        return packed;
    }
};

using Steps = ModeSteps<ByStep>;

}  // namespace

void AsciiStep(EncoderState& s) { Steps::Ascii(s); }
// Differs from AsciiStep only in the second template argument.
void AsciiStepGs1(EncoderState& s) { ModeSteps<ByStep, true>::Ascii(s); }
void C40TextStep(EncoderState& s) { Steps::C40Text(s); }
void DecimalStep(EncoderState& s) { Steps::Decimal(s); }
void EdiStep(EncoderState& s) { Steps::Edi(s); }
void ByteStep(EncoderState& s) { Steps::Byte(s); }

// Counts the digits at data itself, with a limit of 12, so callers need not pass a count.
bool EdiRefuses(const uint8_t* data, int32_t left) { return EdiRefusesAt(data, left, CountDigits(data, left, 12)); }

}  // namespace kvcodeone
