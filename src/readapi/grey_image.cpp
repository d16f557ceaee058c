// Validation of the image description and conversion of its pixels to grey.
#include "src/readapi/grey_image.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "src/read/grey_wasm_simd.h"

namespace kvcodeone::readapi {
namespace {

// The 0 for an unknown format is what CheckImage turns into KV_READ_ERR_FORMAT.
int32_t BytesPerPixel(LONG format) {
    switch (format) {
        case KV_READ_GREY8: return 1;
        case KV_READ_BGR24:
        case KV_READ_RGB24: return 3;
        case KV_READ_BGRA32:
        case KV_READ_RGBA32: return 4;
        default: return 0;
    }
}

// The grey as the pixel shows over white.
inline uint8_t OverWhite(uint32_t grey, uint32_t alpha) {
    // Adding 127 rounds to the nearest whole value: grey 100 at alpha 128 gives (12800 + 32385 +
    // 127) / 255 = 177. Alpha 255 leaves the grey as it is, and alpha 0 gives 255 whatever the
    // colour.
    return static_cast<uint8_t>((grey * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Byte offsets of red and blue within a pixel, green at 1.
struct Order {
    int32_t red, blue;
};

void ConvertRow(const uint8_t* in, uint8_t* out, int32_t width, LONG format) {
    const Order order = (format == KV_READ_BGR24 || format == KV_READ_BGRA32) ? Order{2, 0} : Order{0, 2};
    if (format == KV_READ_GREY8) {
        std::memcpy(out, in, static_cast<std::size_t>(width));
    } else if (format == KV_READ_BGR24 || format == KV_READ_RGB24) {
        for (int32_t x = 0; x < width; ++x, in += 3) out[x] = reader::GreyOf(in[order.red], in[1], in[order.blue]);
    } else {
        int32_t x = 0;
#if defined(__wasm_simd128__)
        // The kernel's result is the number of pixels already done. The loop below goes on from
        // there, so in must move by the same count, four bytes a pixel.
        x = reader::ConvertRow32Simd128(in, out, width, order.red);
        in += 4 * x;
#endif
        for (; x < width; ++x, in += 4) out[x] = OverWhite(reader::GreyOf(in[order.red], in[1], in[order.blue]), in[3]);
    }
}

}  // namespace

LONG CheckImage(const KvReadImageDesc* image) {
    if (image == nullptr) return KV_READ_ERR_NOIMAGE;
    // Tested before any other field is read, since a shorter record need not hold them.
    if (image->size < sizeof(KvReadImageDesc)) return KV_READ_ERR_RECORD;
    const int32_t bytesPerPixel = BytesPerPixel(image->format);
    if (bytesPerPixel == 0) return KV_READ_ERR_FORMAT;
    if (image->width <= 0) return KV_READ_ERR_WIDTH;
    if (image->height <= 0) return KV_READ_ERR_HEIGHT;
    const int64_t width = image->width;
    const int64_t height = image->height;
    // The sides are positive and held in 64 bits here, so their product cannot overflow.
    if (width > KV_READ_MAX_SIDE || height > KV_READ_MAX_SIDE || width * height > KV_READ_MAX_PIXELS) {
        return KV_READ_ERR_TOOLARGE;
    }
    // Widened before the sign is dropped: -LONG_MIN has no 32-bit value.
    const int64_t stride = image->stride;
    const int64_t rowSpan = stride < 0 ? -stride : stride;
    const int64_t rowBytes = width * bytesPerPixel;  // at most 65536
    // Also refuses a stride of 0, as rowBytes is at least 1 by now.
    if (rowSpan < rowBytes) return KV_READ_ERR_STRIDE;
    if (image->pixels == nullptr) return KV_READ_ERR_NOPIXELS;
    if (image->maxSymbols < 0) return KV_READ_ERR_MAXSYMBOLS;
    // Every row must be reachable from the pointer by ptrdiff_t arithmetic.
    // (height - 1) * rowSpan is below 2^14 * 2^31.
    if ((height - 1) * rowSpan > static_cast<int64_t>(PTRDIFF_MAX) - rowBytes) return KV_READ_ERR_TOOLARGE;
    return KV_READ_OK;
}

// Expects a description that CheckImage has passed; nothing is checked again here. Depending on
// the branch taken, the result points into the host's pixels or into storage, so whichever it is
// must outlive the result.
reader::GreyImage MakeGrey(const KvReadImageDesc& image, std::vector<uint8_t>& storage) {
    const auto* pixels = static_cast<const uint8_t*>(image.pixels);
    reader::GreyImage grey;
    grey.width = image.width;
    grey.height = image.height;
    // Grey rows with a negative stride take the copy below, which puts them in order of rising
    // addresses.
    if (image.format == KV_READ_GREY8 && image.stride > 0) {
        grey.pixels = pixels;
        grey.stride = image.stride;
        return grey;
    }
    const auto width = static_cast<std::size_t>(image.width);
    storage.resize(width * static_cast<std::size_t>(image.height));
    const auto stride = static_cast<std::ptrdiff_t>(image.stride);
    for (int32_t y = 0; y < image.height; ++y) {
        // Row 0 is at pixels whatever the sign of the stride: at a stride of -64, row 2 starts 128
        // bytes before it.
        ConvertRow(pixels + static_cast<std::ptrdiff_t>(y) * stride, storage.data() + width * static_cast<std::size_t>(y),
                   image.width, image.format);
    }
    grey.pixels = storage.data();
    // The copy's rows follow one another without padding, so the stride is the width.
    grey.stride = image.width;
    return grey;
}

}  // namespace kvcodeone::readapi
