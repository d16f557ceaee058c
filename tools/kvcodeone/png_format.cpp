// PNG through libpng: written from a painted surface at 1 bit (grey), 4 and 8
// bits (the library's default palettes), 24 bits (RGB) and 32 bits (RGBA),
// with the resolution in pHYs; read from memory into 24-bit rows: every bit
// depth and colour type, palettes with or without transparency, interlaced
// or not, the samples as stored (sRGB-encoded, whatever gAMA says).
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

// The most memory one ancillary chunk (text, palette suggestion, profile)
// may take.
constexpr png_alloc_size_t kMaxPngChunkBytes = png_alloc_size_t{8} << 20;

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

namespace {

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void TakeBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->at) png_error(png, "the file is truncated");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// The libpng calls alone, as in WriteRows. Stage 0 reads the header and
// asks for 8-bit blue, green, red and alpha from any colour type and depth
// (palettes and tRNS expanded, 16-bit samples scaled, Adam7 undone); stage
// 1 reads the rows. The trailing chunks are not read: a file cut after its
// pixels still has them all.
//
// libpng's simplified reader is not used: it takes 16-bit samples for
// linear light unless told otherwise, and, told otherwise, misplaces pixels
// of interlaced 16-bit images.
bool ReadPng(png_structp png, png_infop info, int stage, png_uint_32* width, png_uint_32* height, size_t* rowBytes,
             png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    if (stage == 0) {
        png_read_info(png, info);
        *width = png_get_image_width(png, info);
        *height = png_get_image_height(png, info);
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        *rowBytes = png_get_rowbytes(png, info);
        return true;
    }
    png_read_image(png, rows);
    return true;
}

}  // namespace

namespace {

// The type of the first chunk before the image data whose declared length
// runs past the end of the file, or "": so that no length a file cannot hold
// reaches libpng. The image data and what follows are read as they come.
std::string ChunkPastTheEnd(const uint8_t* data, size_t size) {
    for (size_t at = 8; at <= size && size - at >= 8;) {
        const uint8_t* chunk = data + at;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0 || std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        const uint64_t length = uint64_t{chunk[0]} << 24 | uint64_t{chunk[1]} << 16 | uint64_t{chunk[2]} << 8 | chunk[3];
        if (length + 12 > size - at) {
            std::string type;
            for (int i = 0; i < 4; ++i) {
                const char c = static_cast<char>(chunk[4 + i]);
                type += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
            }
            return type;
        }
        at += static_cast<size_t>(length) + 12;
    }
    return "";
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem) {
    if (const std::string cut = ChunkPastTheEnd(data, size); !cut.empty())
        return problem = "not a readable PNG: its " + cut + " chunk runs past the end of the file", false;
    PngError error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        return problem = "libpng: out of memory", false;
    }
    PngSource source{data, size, 0};
    png_set_read_fn(png, &source, TakeBytes);
    // A chunk's length is its word: a text chunk that declares 2 GiB would
    // have libpng allocate 2 GiB before it finds the file ends. The chunks a
    // reader of symbols has no use for are skipped unread, whatever they
    // declare; no other may take more than the limit.
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0sPLT\0iCCP\0eXIf\0hIST\0pCAL\0sCAL\0sTER\0tIME\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, static_cast<int>(sizeof kSkipped / 5));
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_chunk_cache_max(png, 1000);
    png_uint_32 width = 0, height = 0;
    size_t rowBytes = 0;
    if (!ReadPng(png, info, 0, &width, &height, &rowBytes, nullptr)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return problem = std::string("not a readable PNG: ") + error.message, false;
    }
    if (!ImageWithinLimits(width, height, problem)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (rowBytes != size_t{width} * 4) {  // every form above is four bytes a pixel
        png_destroy_read_struct(&png, &info, nullptr);
        return problem = "cannot decode the PNG: an unexpected pixel layout", false;
    }
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.stride = static_cast<int32_t>((size_t{width} * 3 + 3) / 4 * 4);
    std::vector<png_bytep> rows;
    try {
        image.bgr.assign(rowBytes * height, 0);
        rows.resize(height);
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    for (size_t y = 0; y < height; ++y) rows[y] = image.bgr.data() + y * rowBytes;
    const bool decoded = ReadPng(png, info, 1, &width, &height, &rowBytes, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded) return problem = std::string("cannot decode the PNG: ") + error.message, false;
    // Transparent pixels are the background: composite onto white, in place
    // (each output byte lies at or before the input bytes it comes from).
    uint8_t* bytes = image.bgr.data();
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* in = bytes + y * rowBytes;
        uint8_t* out = bytes + y * static_cast<size_t>(image.stride);
        for (size_t x = 0; x < width; ++x, in += 4, out += 3) {
            const unsigned alpha = in[3];
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    image.bgr.resize(static_cast<size_t>(image.stride) * height);
    return true;
}

}  // namespace kvcodeone::cli
