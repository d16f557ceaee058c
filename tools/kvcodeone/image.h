// What the formats write and read: painted surfaces, the module matrix, and
// decoded images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kvcodeone/cli.h"

namespace kvcodeone::cli {

// A symbol painted by the library into memory the command owns; row y starts
// at pixels + y * stride.
struct Painted {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int bpp = 0;
    std::vector<uint8_t> pixels;
    LONG dpiX = 0, dpiY = 0;
};

// The modules of a painted symbol, quiet zone included: dark[row * columns + column].
struct Modules {
    int32_t version = 0;
    int32_t columns = 0;  // with the quiet zone of 2 modules on every side
    int32_t rows = 0;
    std::vector<uint8_t> dark;
    bool IsDark(int32_t c, int32_t r) const {
        return dark[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] != 0;
    }
};

// A decoded image as 24-bit rows, blue green red, top row first, rows 4-byte aligned.
struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    std::vector<uint8_t> bgr;
};

// Whether an image of width x height pixels is within the limits (cli.h);
// problem says why not.
bool ImageWithinLimits(uint64_t width, uint64_t height, std::string& problem);

// ---- png_format.cpp ----

// Painted at 1 (grey), 4 or 8 (palette), 24 (RGB) or 32 (RGBA) bits per
// pixel; the resolution goes into pHYs. False with libpng's message.
bool EncodePng(const Painted& painted, std::vector<uint8_t>& out, std::string& problem);
bool LooksLikePng(const uint8_t* data, size_t size);
// Any PNG, transparent pixels composited onto white. False with a reason;
// images beyond the limits are refused before their pixels are allocated.
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem);

// ---- jpeg_format.cpp ----

bool LooksLikeJpeg(const uint8_t* data, size_t size);
// Grey, RGB (YCbCr), CMYK or YCCK, baseline or progressive, into 24-bit rows.
// False with a reason: libjpeg's message, a file that ends early, the
// limits (checked on the header, before the pixels are allocated), or a
// build without libjpeg.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem);

// ---- bmp_format.cpp ----

struct BmpRequest {
    int32_t width = 0, height = 0;
    int bpp = 24;
    LONG dpiX = 300, dpiY = 300;
    uint32_t fore = 0x000000, back = 0xFFFFFF;  // 0xRRGGBB
    int polarity = 1;                           // at 1 bit: 0 dark modules are 1 bits
    int bitOrder = 0;
    bool canvas = false;  // the surface is larger than the symbol
};
// Paints through KvCodeOneWriteDIB into a complete BMP file. Returns the
// library's status.
LONG PaintBmp(const BmpRequest& request, KvCodeOneOptions& options, std::vector<uint8_t>& file);
bool LooksLikeBmp(const uint8_t* data, size_t size);
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem);

// ---- svg_format.cpp ----

// One path of merged dark runs over a background rectangle (none when
// transparent), sized moduleMm millimetres per module.
std::string EncodeSvg(const Modules& modules, double moduleMm, uint32_t fore, uint32_t back, bool transparent);

// ---- text_format.cpp ----

// The symbol proper (quiet zone excluded) as rows of '1' and '0'.
std::string EncodeText(const Modules& modules);

// ---- raw_format.cpp ----

// The painted rows as they are in memory, top row first, each row
// ceil(width * bpp / 8) bytes.
std::vector<uint8_t> EncodeRaw(const Painted& painted);

}  // namespace kvcodeone::cli
