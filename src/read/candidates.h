// The finder's candidates: the centre pattern's bars found along rows,
// columns and diagonals of an image, chained, traced and measured.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/read/geometry.h"
#include "src/read/reader.h"

namespace kvcodeone::reader::locate {

// The image with its threshold, read with sub-pixel positions.
struct View {
    const GreyImage& image;
    const Threshold& threshold;
    mutable int64_t samples = 0;  // grey values read, for the search's budget

    // v within 0 .. limit; a position that is not a number (a transform
    // near its line at infinity) at 0.
    static double Clamp(double v, double limit) {
        if (!(v >= 0)) return 0;
        return v > limit ? limit : v;
    }

    // Bilinear grey at (x, y); the nearest edge pixel outside.
    double Grey(double x, double y) const {
        ++samples;
        x = Clamp(x - 0.5, double(image.width - 1));
        y = Clamp(y - 0.5, double(image.height - 1));
        const int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
        const int32_t x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
        const double fx = x - x0, fy = y - y0;
        const uint8_t* r0 = image.pixels + static_cast<ptrdiff_t>(y0) * image.stride;
        const uint8_t* r1 = image.pixels + static_cast<ptrdiff_t>(y1) * image.stride;
        const double top = r0[x0] + fx * (r0[x1] - r0[x0]);
        const double bottom = r1[x0] + fx * (r1[x1] - r1[x0]);
        return top + fy * (bottom - top);
    }
    double Level(double x, double y) const {
        return threshold.LevelAt(static_cast<int64_t>(Clamp(x, double(image.width - 1))),
                                 static_cast<int64_t>(Clamp(y, double(image.height - 1)))) +
               0.5;
    }
    bool Inside(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height; }
    // Positive where darker than the level around.
    double Darkness(Point p) const { return Level(p.x, p.y) - Grey(p.x, p.y); }
};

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
// make the longest), at most 400 of them.
std::vector<Chain> FindChains(const GreyImage& image, const Threshold& threshold, int64_t lineStep, bool diagonals);

// The bars a chain points at: their middle, direction, pitch across, and
// each traced to its ends. False when the chain shows no run of three.
bool FitChain(const View& view, const Chain& chain, Stack& stack);

}  // namespace kvcodeone::reader::locate
