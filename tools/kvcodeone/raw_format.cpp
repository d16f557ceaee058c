// Raw pixels: the bytes the library painted, rows top first, each row cut to
// the whole bytes that its pixels take; for hosts and devices that want the
// pixel layout itself (bit order and 1-bit polarity included).
#include <cstring>

#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {

std::vector<uint8_t> EncodeRaw(const Painted& p) {
    const size_t rowBytes = static_cast<size_t>((int64_t{p.width} * p.bpp + 7) / 8);
    std::vector<uint8_t> out(rowBytes * static_cast<size_t>(p.height));
    for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(out.data() + rowBytes * static_cast<size_t>(y),
                    p.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(p.stride), rowBytes);
    return out;
}

}  // namespace kvcodeone::cli
