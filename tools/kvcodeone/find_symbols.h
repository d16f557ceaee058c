// The symbols of a decoded image as read reports them: the clean search,
// which reads painted images of any colours exactly, and the finder of
// scans and photos on a grey copy, each symbol once.
#pragma once

#include <cstdint>
#include <vector>

#include "src/read/reader.h"
#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {

// Each pixel's grey, (299 R + 587 G + 114 B + 500) / 1000, rows width bytes
// apart, top row first.
std::vector<uint8_t> GreyPixels(const DecodedImage& image);

// Whether two results are the same symbol seen twice: the same message,
// and the centre of either within the other's corners.
bool SameSymbol(const reader::ReadResult& a, const reader::ReadResult& b);

struct SymbolsFound {
    std::vector<reader::ReadResult> symbols;  // read completely, corners and angle set
    reader::ReadResult clean;                 // the clean search's result, read or not
};

// The clean search first; then, for every symbol (all) or when it read
// none, the finder on the grey copy. Symbols found by both are kept once,
// as the clean search read them.
SymbolsFound FindSymbols(const DecodedImage& image, bool all);

}  // namespace kvcodeone::cli
