// Symbols in grey images as scans and photos give them.
#include <cstdint>
#include <utility>

#include "src/read/reader.h"

namespace kvcodeone::reader {

std::vector<ReadResult> ReadImage(const GreyImage& image, std::size_t maxSymbols) {
    std::vector<ReadResult> found;
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || maxSymbols == 0) return found;
    Surface surface{};
    surface.bits = const_cast<uint8_t*>(image.pixels);
    if (image.stride < image.width || image.stride > INT32_MAX) return found;
    surface.stride = static_cast<int32_t>(image.stride);
    surface.rows = image.height;
    surface.bitsPerPixel = 8;
    ReadResult result = FindAndReadSymbol(surface, image.width);
    if (result.status == ReadStatus::kOk) found.push_back(std::move(result));
    return found;
}

}  // namespace kvcodeone::reader
