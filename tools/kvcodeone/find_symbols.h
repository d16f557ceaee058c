// The symbols of a decoded image as read reports them: the library's one
// read of an image (reader::ReadImage), on the image's own colours.
#pragma once

#include <vector>

#include "src/read/reader.h"
#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {

struct SymbolsFound {
    std::vector<reader::ReadResult> symbols;  // read completely, corners and angle set
    reader::ReadResult clean;                 // the exact search's first symbol, read or not
};

// Every symbol (all), or the one read first.
SymbolsFound FindSymbols(const DecodedImage& image, bool all);

}  // namespace kvcodeone::cli
