// Driving the library: options from the settings, painting into memory the
// command owns, the module matrix of a painted symbol, refusals in words.
#pragma once

#include <string>
#include <vector>

#include "tools/kvcodeone/cli.h"
#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {

// Turns --scale into a module size at the resolution (below 5 pixels, the
// library's 5-pixel modules, which the layout makes smaller), and warns when
// --module asks for less than the library's 5-pixel minimum. Returns 0 or an
// exit status after reporting.
int ResolveModuleSize(Settings& settings);

// Pixels per module as the library computes them (at least 5).
LONG ModulePixels(const Settings& settings);

// How the colours are handed to the library, so that the pixels it writes
// are what the file format means by them.
enum class ColourForm {
    kLibrary,  // 0x00BBGGRR: indices at 4 and 8 bits, blue green red bytes at 24
    kRgba,     // 0xFFBBGGRR: at 32 bits the bytes red, green, blue, opaque alpha
    kBgrx,     // 0x00RRGGBB: at 32 bits the bytes blue, green, red, 0
    kRgb555,   // at 16 bits the value 0RRRRRGGGGGBBBBB
};

// The library's options for the settings and message.
// The version the library is asked for: the settings' own, or for -s S and
// -s T the smallest of the kind that holds the message.
LONG ResolvedVersion(const Settings& settings, const std::vector<uint8_t>& message);

KvCodeOneOptions MakeOptions(const Settings& settings, const std::vector<uint8_t>& message,
                             ColourForm form = ColourForm::kLibrary);

// The symbol's size in pixels (quiet zone included) and its version, as
// KvCodeOneWriteGetSize and the module size give them.
LONG MeasureSymbol(const Settings& settings, const std::vector<uint8_t>& message, int32_t& width,
                   int32_t& height, int32_t& version);

// Canvas size in pixels from the settings' units; false with the problem
// where it is less than a pixel (the image limits are the caller's).
bool CanvasPixels(const Settings& settings, int64_t& width, int64_t& height, std::string& problem);

// Paints with KvCodeOneWrite into a new surface of width x height at bpp.
// Outside the symbol the surface gets the light pixel value (transparent
// stays 0). Returns the library's status.
LONG PaintSurface(const Settings& settings, const std::vector<uint8_t>& message, int32_t width,
                  int32_t height, int bpp, int polarity, ColourForm form, Painted& painted);

// When the surface around the symbol was not painted (a canvas larger than
// the symbol), gives those pixels the light value. first and second are the
// same request painted over 0x00 and over 0xFF bytes; first is completed.
void FillAroundSymbol(uint8_t* firstRow, const uint8_t* secondRow, int32_t stride, int32_t width,
                      int32_t height, int bpp, int bitOrder);

// Whether the painted symbol shows two pixel values at all.
bool ShowsSymbol(const uint8_t* firstRow, int32_t stride, int32_t width, int32_t height, int bpp, int bitOrder);

// The modules the library paints for the settings and message, taken from a
// painted 1-bit surface. Returns the library's status.
LONG PaintModules(const Settings& settings, const std::vector<uint8_t>& message, Modules& modules);

// ---- The layout the command makes of what the library paints ----
//
// The library paints square modules of at least 5 pixels with a quiet zone
// of 2 modules. Smaller modules, another quiet zone, a rotation and modules
// of the same physical size where the resolution differs across and down
// are made from that painting, module by module: each module of the result
// takes the pixel value at the centre of its module in the painting, so the
// result is exact.

// Pixels per module across the result: --scale, or the library's.
int32_t ModuleWidth(const Settings& settings);
// Pixels per module down the result: the width at the resolution down, so
// that modules are square on paper.
int32_t ModuleHeight(const Settings& settings);
// Whether the result differs from the library's painting.
bool NeedsLayout(const Settings& settings);
// The result's size in pixels for a painting of width x height (quiet zone
// of 2 included) with modules of paintedModule pixels.
void LaidOutSize(const Settings& settings, int32_t width, int32_t height, int32_t paintedModule, int64_t& outWidth,
                 int64_t& outHeight);
// The painting laid out as the settings ask; the same pixel format.
Painted LayOut(const Settings& settings, const Painted& painted, int32_t paintedModule);
// The same for a BMP file as PaintBmp makes it.
std::vector<uint8_t> LayOutBmp(const Settings& settings, const std::vector<uint8_t>& file, int32_t paintedModule);
// The module matrix with a quiet zone of quiet modules, rotated.
Modules LayOutModules(const Modules& modules, LONG quiet, int rotate);

// A refusal as one line: the status in words with the numbers behind it.
std::string DescribeStatus(LONG status, const Settings& settings, const std::vector<uint8_t>& message,
                           int32_t canvasWidth, int32_t canvasHeight);

}  // namespace kvcodeone::cli
