// Rounded scaling of placement values between units and pixels.
#pragma once

#include <cstdint>

namespace kvcodeone {

// a * b / c rounded to nearest, halves away from zero, computed exactly for
// any 64-bit a, b and nonzero c; -1 when c is 0 or the result lies outside
// -(2^31 - 1) .. 2^31 - 1, exactly as MulDiv answers. For 32-bit arguments this is MulDiv; the wider
// arguments carry factors such as dpi * 10 that 32 bits cannot hold.
int32_t ScaleRounded(int64_t a, int64_t b, int64_t c);

}  // namespace kvcodeone
