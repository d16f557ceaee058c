// The finder's candidates: the centre pattern's bars found along rows,
// columns and diagonals of an image, chained, traced and measured.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/read/geometry.h"
#include "src/read/image.h"
#include "src/read/threshold.h"
#include "src/read/view.h"

namespace kvcodeone::reader::locate {

// A window of five or more runs of one width on one line.
struct Hit {
    int32_t line;   // the line scanned, numbered across its family
    double centre;  // along the line, in steps
    double width;   // mean run width along the line, in steps
    Point at;       // the centre in pixels
};

// Hits of neighbouring lines: the bars of one candidate crossed line after line.
struct Chain {
    std::vector<Hit> hits;
    Point step;  // a step along the lines scanned, in pixels
};

// One bar of the centre pattern, traced.
struct Bar {
    double offset;      // across the bars from the chain's middle, pixels
    double lo, hi;      // its ends along the bars, pixels from the middle
    double slope;       // drift across per pixel along
};

// The geometry a chain gives: the middle of the bars, the direction along
// them and across, the pitch across, and the bars traced.
struct Stack {
    Point middle;
    Point along, across;
    double pitch = 0;
    std::vector<Bar> bars;
};

// The chains of hits along lines lineStep apart (rows and columns, and
// with diagonals both diagonals too), the longest first (a symbol's bars
// make the longest), at most 400 of them. Hits whose runs are narrower
// than narrowest pixels on average are left out.
std::vector<Chain> FindChains(const GreyImage& image, const Threshold& threshold, int64_t lineStep, bool diagonals,
                              double narrowest = 0);

// The chains of every family of lines lineStep apart within the bounds of
// a quad (four corners as x, y pairs) grown by margin times its larger
// side each way: the image's own lines there, so that a symbol within
// gives the chains the whole image's scan gives it. A second, closer look
// where a sparse search saw a symbol it could not read.
std::vector<Chain> FindChainsWithin(const GreyImage& image, const Threshold& threshold, int64_t lineStep,
                                    const double quad[8], double margin);

// The bars a chain points at: their middle, direction, pitch across, and
// each traced to its ends. False when the chain shows no run of three.
bool FitChain(const View& view, const Chain& chain, Stack& stack);

}  // namespace kvcodeone::reader::locate
