// A grey image and its threshold read at sub-pixel positions, as the
// finder, the fits and the sampling read them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "src/read/geometry.h"
#include "src/read/image.h"
#include "src/read/threshold.h"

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

}  // namespace kvcodeone::reader::locate
