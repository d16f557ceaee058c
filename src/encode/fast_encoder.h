// The mode loop as one function over local state: the decisions of the step
// encoder (see step_encoder.h) written into one loop, so that nothing goes
// through memory between the steps, digit runs are counted once and the
// look-ahead answers from one scan.
#pragma once

#include <cstdint>

namespace kvcodeone {

// The message after the h header codewords already in buffer, against
// capacity data codewords: message, end rules, pads. Returns the codewords
// used, header included and trailing pads excluded, or -1 when the message
// does not fit. Writes at most capacity + 8 codewords.
int32_t EncodeModesFast(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h);

// The look-ahead's answer as ChooseMode gives it, from a scan that keeps
// its counters in whole codewords and open sixths so that no rounding
// divides.
int32_t ChooseModeFast(const uint8_t* data, int32_t length, int32_t mode);

}  // namespace kvcodeone
