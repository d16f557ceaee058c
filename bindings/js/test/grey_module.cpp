// The reader's conversion of a host's pixels to grey, alone in a module of
// its own for the package's tests: built once with the SIMD128 kernel and
// once with the plain form only, so that the two can be held to the same
// bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "kvcodeone_read.h"
#include "src/read/image.h"

// Converts width x height pixels of format (KV_READ_ formats) at in, rows
// without padding, into out; returns 0, or a KV_READ_ERR_ status.
extern "C" __attribute__((used)) int32_t grey(const uint8_t* in, uint8_t* out, int32_t width, int32_t height, int32_t format) {
    const int32_t bytes = format == KV_READ_GREY8 ? 1 : format == KV_READ_RGB24 || format == KV_READ_BGR24 ? 3 : 4;
    if (width <= 0 || height <= 0) return KV_READ_ERR_WIDTH;
    using kvcodeone::reader::PixelFormat;
    PixelFormat pixelFormat;
    switch (format) {
        case KV_READ_GREY8: pixelFormat = PixelFormat::kGrey8; break;
        case KV_READ_BGR24: pixelFormat = PixelFormat::kBgr24; break;
        case KV_READ_RGB24: pixelFormat = PixelFormat::kRgb24; break;
        case KV_READ_BGRA32: pixelFormat = PixelFormat::kBgra32; break;
        case KV_READ_RGBA32: pixelFormat = PixelFormat::kRgba32; break;
        default: return KV_READ_ERR_FORMAT;
    }
    const kvcodeone::reader::ImageView image{in, pixelFormat, width, height, int64_t{width} * bytes};
    std::vector<uint8_t> storage;
    const kvcodeone::reader::GreyImage converted = kvcodeone::reader::GreyOfImage(image, storage);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(width), converted.pixels + static_cast<ptrdiff_t>(y) * converted.stride,
                    static_cast<size_t>(width));
    return 0;
}
