// The finder of versions S and T in grey images. They have no centre
// pattern of A to H's kind; what marks them is the bottom pattern, whose
// full-width dark row and dark outer columns below it stand as one dark
// piece shaped like a bridge across the symbol's width (its light row above
// parts it from the data). Each such piece of the thresholded image gives
// the symbol's direction, width and bottom edge; each size of S and T is
// tried on it, and a symbol is taken only when its fixed modules are there
// and its block mends with four check codewords to spare (eight where the
// map was adjusted to find it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/read/types.h"
#include "src/read/view.h"

namespace kvcodeone::reader::locate {

// Reads the S and T symbols of the view into found, beside those found
// already and outside them, until maxSymbols are found or the view has read
// budget grey values.
void FindSmallSymbols(const View& view, std::size_t maxSymbols, int64_t budget, std::vector<ReadResult>& found);

}  // namespace kvcodeone::reader::locate
