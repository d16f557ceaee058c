// The reader's conversion of a host's pixels to grey, alone in a module of
// its own for the package's tests: built once with the SIMD128 kernel and
// once with the plain form only, so that the two can be held to the same
// bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/readapi/grey_image.h"

// Converts width x height pixels of format (KV_READ_ formats) at in, rows
// without padding, into out; returns 0, or a KV_READ_ERR_ status.
extern "C" __attribute__((used)) int32_t grey(const uint8_t* in, uint8_t* out, int32_t width, int32_t height, int32_t format) {
    const int32_t bytes = format == KV_READ_GREY8 ? 1 : format == KV_READ_RGB24 || format == KV_READ_BGR24 ? 3 : 4;
    KvReadImageDesc image{};
    image.size = sizeof image;
    image.format = format;
    image.width = width;
    image.height = height;
    image.stride = width * bytes;
    image.pixels = in;
    const LONG status = kvcodeone::readapi::CheckImage(&image);
    if (status != KV_READ_OK) return status;
    std::vector<uint8_t> storage;
    const kvcodeone::reader::GreyImage converted = kvcodeone::readapi::MakeGrey(image, storage);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(width), converted.pixels + static_cast<ptrdiff_t>(y) * converted.stride,
                    static_cast<size_t>(width));
    return 0;
}
