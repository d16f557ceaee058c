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
    int32_t columns = 0;  // with the quiet zone on every side
    int32_t quiet = 2;    // modules of quiet zone on every side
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
// transparent), sized moduleMm millimetres per module across, moduleMmDown
// down (the same, but where whole pixels down at another resolution differ).
std::string EncodeSvg(const Modules& modules, double moduleMm, double moduleMmDown, uint32_t fore, uint32_t back,
                      bool transparent);

// ---- vector_format.cpp ----

// EPS and PDF of the modules, moduleMm millimetres across and moduleMmDown
// down, over a background rectangle (none when transparent).
std::string EncodeEps(const Modules& modules, double moduleMm, double moduleMmDown, uint32_t fore, uint32_t back,
                      bool transparent);
std::string EncodePdf(const Modules& modules, double moduleMm, double moduleMmDown, uint32_t fore, uint32_t back,
                      bool transparent);

// ---- tiff_format.cpp, gif_format.cpp, pnm_format.cpp ----

// TIFF at 1 (black and white, dark modules 0 bits), 4 or 8 (palette), 24
// or 32 bits per pixel with the resolution; false with a reason, also in a
// build without libtiff.
bool EncodeTiff(const Painted& painted, std::vector<uint8_t>& out, std::string& problem);
bool LooksLikeTiff(const uint8_t* data, size_t size);
bool DecodeTiff(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem);
// GIF of a painting at 24 or 32 bits per pixel (alpha 0 is transparent).
bool EncodeGif(const Painted& painted, std::vector<uint8_t>& out, std::string& problem);
bool LooksLikeGif(const uint8_t* data, size_t size);
bool DecodeGif(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem);
bool LooksLikePnm(const uint8_t* data, size_t size);
bool DecodePnm(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem);

// ---- annotate.cpp ----

// A 24-bit copy of image with each symbol's corners (eight numbers, x then
// y, top left first) outlined in red and its first corner marked in blue.
Painted AnnotateImage(const DecodedImage& image, const std::vector<const double*>& corners);

// ---- text_format.cpp ----

// The modules as rows of '1' and '0', quiet zone and all as given.
std::string EncodeText(const Modules& modules);
// For terminals: half blocks, two module rows a line, the dark modules
// drawn; and ANSI colours, black on white, two cells a module.
std::string EncodeUtf8Blocks(const Modules& modules);
std::string EncodeAnsi(const Modules& modules);

// ---- raw_format.cpp ----

// The painted rows as they are in memory, top row first, each row
// ceil(width * bpp / 8) bytes.
std::vector<uint8_t> EncodeRaw(const Painted& painted);

}  // namespace kvcodeone::cli
