// The pixel memory a call paints into.
#pragma once

#include <cstdint>

namespace kvcodeone {

// Row y begins at bits + y * stride (stride negative for bottom-up memory).
// Only rows 0 to rows - 1 are ever touched; the width painted is derived
// from |stride| per format.
struct Surface {
    uint8_t* bits = nullptr;
    int32_t stride = 0;
    int32_t rows = 0;
    uint16_t bitsPerPixel = 0;
    uint8_t bitOrder = 0;  // 1 and 4 bpp: 0 leftmost pixel in the high bits
};

}  // namespace kvcodeone
