// Colour images to grey, row by row.
#include "src/read/image.h"

#include <cstddef>
#include <cstring>

#include "src/read/grey_wasm_simd.h"

namespace kvcodeone::reader {

namespace {

// The grey as the pixel shows over white.
inline uint8_t OverWhite(uint32_t grey, uint32_t alpha) {
    // Adding 127 before the division rounds to the nearest value: grey 100 at alpha 128 gives
    // (12800 + 32385 + 127) / 255 = 177. The sum peaks at 65152, which still gives 255, so the
    // cast loses nothing.
    return static_cast<uint8_t>((grey * alpha + 255 * (255 - alpha) + 127) / 255);
}

void ConvertRow(const uint8_t* in, uint8_t* out, int32_t width, PixelFormat format) {
    // Byte offsets of red and blue within a pixel, green at 1.
    const bool bgr = format == PixelFormat::kBgr24 || format == PixelFormat::kBgra32;
    const int32_t red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
    switch (format) {
        // GreyOfImage gets here only for grey rows whose stride is not positive; the others are
        // used in place.
        case PixelFormat::kGrey8: std::memcpy(out, in, static_cast<std::size_t>(width)); break;
        case PixelFormat::kBgr24:
        case PixelFormat::kRgb24:
            for (int32_t x = 0; x < width; ++x, in += 3) out[x] = GreyOf(in[red], in[1], in[blue]);
            break;
        case PixelFormat::kBgra32:
        case PixelFormat::kRgba32: {
            int32_t x = 0;
#if defined(__wasm_simd128__)
            // Takes the largest multiple of 16 pixels and leaves the rest to the loop below: of
            // 100 pixels it converts 96, in moves on 384 bytes, and x continues at 96. out is not
            // moved, because the loop indexes it by x.
            x = ConvertRow32Simd128(in, out, width, red);
            in += 4 * x;
#endif
            for (; x < width; ++x, in += 4) out[x] = OverWhite(GreyOf(in[red], in[1], in[blue]), in[3]);
            break;
        }
    }
}

}  // namespace

int32_t BytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::kGrey8: return 1;
        case PixelFormat::kBgr24:
        case PixelFormat::kRgb24: return 3;
        case PixelFormat::kBgra32:
        case PixelFormat::kRgba32: return 4;
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return 0;
}

GreyImage GreyOfImage(const ImageView& image, std::vector<uint8_t>& storage) {
    GreyImage grey;
    grey.width = image.width;
    grey.height = image.height;
    // Borrows the caller's rows and leaves storage alone, so the result lives only as long as the
    // image's own pixels.
    if (image.format == PixelFormat::kGrey8 && image.stride > 0) {
        grey.pixels = image.pixels;
        grey.stride = image.stride;
        return grey;
    }
    const auto width = static_cast<std::size_t>(image.width);
    storage.resize(width * static_cast<std::size_t>(image.height));
    // Kept signed so that bottom-up rows step backwards: at stride -64, row 2 starts 128 bytes
    // before pixels.
    const auto stride = static_cast<std::ptrdiff_t>(image.stride);
    for (int32_t y = 0; y < image.height; ++y) {
        ConvertRow(image.pixels + static_cast<std::ptrdiff_t>(y) * stride, storage.data() + width * static_cast<std::size_t>(y),
                   image.width, image.format);
    }
    // The result points into storage, so it stays valid only until storage is resized or
    // destroyed. Its rows are packed top down, with a stride of width.
    grey.pixels = storage.data();
    grey.stride = image.width;
    return grey;
}

}  // namespace kvcodeone::reader
