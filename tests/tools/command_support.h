// Reading back what the command wrote: images through the command's own
// decoders, SVG and text through their module matrices, all through the
// library's reader.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_runner.h"
#include "src/read/reader.h"
#include "tools/kvcodeone/image.h"

namespace kvcodeone::testing {

inline std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A PNG, BMP, TIFF, GIF or PNM file decoded; fails the test when it cannot be.
cli::DecodedImage DecodeImage(const std::string& file);

// The message of the symbol in a PNG or BMP file, with the reader's result.
reader::ReadResult ReadImage(const std::string& file);

// The symbol proper as the SVG's path paints it (quiet zone removed).
reader::ModuleMatrix SvgMatrix(const std::string& svg);

// The text dump as a module matrix.
reader::ModuleMatrix TextMatrix(const std::string& text);

// The modules of an image whose modules are moduleWidth x moduleHeight
// pixels, quiet zone and all, as rows of '1' (dark) and '0': each module
// sampled at its centre, and every pixel of it checked to be that value.
std::vector<std::string> ImageModules(const cli::DecodedImage& image, int moduleWidth, int moduleHeight);

// Text output as its rows.
std::vector<std::string> Lines(const std::string& text);

// Rows of modules turned degrees clockwise.
std::vector<std::string> Turned(const std::vector<std::string>& rows, int degrees);

// Whether err is exactly one line beginning "kvcodeone: ".
::testing::AssertionResult IsOneErrorLine(const std::string& err);

// A message of length bytes of one kind: 0 digits, 1 capitals, 2 small
// letters, 3 EDI characters, 4 any byte, 5 a mix of all of them.
std::string RandomMessage(uint32_t& seed, size_t length, int kind);

}  // namespace kvcodeone::testing
