// Driving the library: options from the settings, painting into memory the
// command owns, the module matrix of a painted symbol, refusals in words.
#pragma once

#include <string>
#include <vector>

#include "tools/kvcodeone/cli.h"
#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {

// Turns --scale into a module size at the resolution and warns when the
// module asked for is below the library's 5-pixel minimum. Returns 0 or an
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

// A refusal as one line: the status in words with the numbers behind it.
std::string DescribeStatus(LONG status, const Settings& settings, const std::vector<uint8_t>& message,
                           int32_t canvasWidth, int32_t canvasHeight);

}  // namespace kvcodeone::cli
