// PNG through libpng: written from a painted surface at 1 bit (grey), 4 and 8
// bits (the library's default palettes), 24 bits (RGB) and 32 bits (RGBA),
// with the resolution in pHYs; read from memory into 24-bit rows.
#include <png.h>

#include <cstring>

#include "src/api/colors.h"
#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {
namespace {

struct PngSink {
    std::vector<uint8_t>* out;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}

void NoFlush(png_structp) {}

struct PngError {
    char message[256] = "";
};

void OnError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

png_uint_32 PixelsPerMetre(LONG dpi) { return static_cast<png_uint_32>((int64_t{dpi} * 10000 + 127) / 254); }

}  // namespace

bool ImageWithinLimits(uint64_t width, uint64_t height, std::string& problem) {
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
        problem = "image of " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels is larger than the limit of " + std::to_string(kMaxImageSide) + " pixels a side and " +
                  std::to_string(kMaxImagePixels) + " pixels in all";
        return false;
    }
    return true;
}

namespace {

// The libpng calls alone, so that no object with a destructor lives in the
// frame that libpng's error handler jumps back to.
bool WriteRows(png_structp png, png_infop info, const Painted& p, const png_color* palette, int entries) {
    if (setjmp(png_jmpbuf(png))) return false;
    int depth = 8, type = PNG_COLOR_TYPE_RGB;
    if (p.bpp == 1) {
        depth = 1;
        type = PNG_COLOR_TYPE_GRAY;
    } else if (p.bpp == 4 || p.bpp == 8) {
        depth = p.bpp;
        type = PNG_COLOR_TYPE_PALETTE;
    } else if (p.bpp == 32) {
        type = PNG_COLOR_TYPE_RGB_ALPHA;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), depth, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (entries > 0) png_set_PLTE(png, info, palette, entries);
    png_set_pHYs(png, info, PixelsPerMetre(p.dpiX), PixelsPerMetre(p.dpiY), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (p.bpp == 24) png_set_bgr(png);  // the library stores 24-bit pixels blue first
    for (int32_t y = 0; y < p.height; ++y)
        png_write_row(png, const_cast<png_bytep>(p.pixels.data() + static_cast<size_t>(y) * p.stride));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool EncodePng(const Painted& p, std::vector<uint8_t>& out, std::string& problem) {
    PngError error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return problem = "libpng: out of memory", false;
    }
    PngSink sink{&out};
    png_set_write_fn(png, &sink, AppendBytes, NoFlush);
    png_color palette[256];
    int entries = 0;
    if (p.bpp == 4 || p.bpp == 8) {
        const RGBQUAD* table = p.bpp == 4 ? DefaultPalette16.data() : DefaultPalette256.data();
        entries = 1 << p.bpp;
        for (int i = 0; i < entries; ++i) palette[i] = png_color{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
    }
    const bool written = WriteRows(png, info, p, palette, entries);
    png_destroy_write_struct(&png, &info);
    if (!written) return problem = std::string("libpng: ") + error.message, false;
    return true;
}

bool LooksLikePng(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return problem = std::string("not a readable PNG: ") + png.message, false;
    if (!ImageWithinLimits(png.width, png.height, problem)) {
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_BGRA;
    const size_t rowBytes = size_t{png.width} * 4;
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.stride = static_cast<int32_t>((size_t{png.width} * 3 + 3) / 4 * 4);
    image.bgr.assign(rowBytes * png.height, 0);
    if (!png_image_finish_read(&png, nullptr, image.bgr.data(), static_cast<png_int_32>(rowBytes), nullptr)) {
        png_image_free(&png);
        return problem = std::string("cannot decode the PNG: ") + png.message, false;
    }
    // Transparent pixels are the background: composite onto white, in place
    // (each output byte lies at or before the input bytes it comes from).
    uint8_t* bytes = image.bgr.data();
    for (size_t y = 0; y < png.height; ++y) {
        const uint8_t* in = bytes + y * rowBytes;
        uint8_t* out = bytes + y * static_cast<size_t>(image.stride);
        for (size_t x = 0; x < png.width; ++x, in += 4, out += 3) {
            const unsigned alpha = in[3];
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    image.bgr.resize(static_cast<size_t>(image.stride) * png.height);
    return true;
}

}  // namespace kvcodeone::cli
