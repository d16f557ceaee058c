// The step encoder's loop: the loop of mode_loop.h calling the steps of
// mode_steps.cpp, which this file cannot see into, so every step is a call
// and the state lives in memory.
#include "tests/encode/reference/step_encoder.h"

#include "src/encode/encoder.h"
#include "src/encode/mode_loop.h"

namespace kvcodeone {
namespace {

struct OutOfLine {
    static void Ascii(EncoderState& s) { AsciiStep(s); }
    static void C40Text(EncoderState& s) { C40TextStep(s); }
    static void Decimal(EncoderState& s) { DecimalStep(s); }
    static void Edi(EncoderState& s) { EdiStep(s); }
    static void Byte(EncoderState& s) { ByteStep(s); }
};

struct OutOfLineGs1 : OutOfLine {
    static void Ascii(EncoderState& s) { AsciiStepGs1(s); }
};

}  // namespace

int32_t EncodeModesByStep(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h) {
    return RunModes<OutOfLine>(buffer, data, capacity, length, h);
}

int32_t EncodeModesByStepGs1(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h) {
    return RunModesGs1<OutOfLineGs1>(buffer, data, capacity, length, h);
}

int32_t EncodeCodewordsReference(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length,
                                 uint32_t flags, uint32_t append) {
    return EncodeCodewordsWith({EncodeModesByStep, EncodeModesByStepGs1}, buffer, data, capacity, length, flags,
                               append);
}

}  // namespace kvcodeone
