// Pixels to modules.
#include "src/read/sample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "src/read/placement.h"
#include "src/render/fill.h"

namespace kvcodeone::reader {

int64_t UsableWidth(const Surface& s, int32_t width) {
    return std::min<int64_t>(width, SurfaceWidth(s));
}

uint32_t ReadPixel(const Surface& s, int32_t width, int64_t x, int64_t y) {
    if (s.bits == nullptr || !InsideSurface(s, width, x, y)) return 0;
    const uint8_t* row = s.bits + static_cast<ptrdiff_t>(y) * s.stride;
    switch (s.bitsPerPixel) {
        case 1: {
            const uint8_t byte = row[x / 8];
            const int32_t shift = s.bitOrder != 0 ? static_cast<int32_t>(x % 8)
                                                  : 7 - static_cast<int32_t>(x % 8);
            return (byte >> shift) & 1u;
        }
        case 4: {
            const uint8_t byte = row[x / 2];
            const bool high = (x % 2 == 0) == (s.bitOrder == 0);
            return high ? byte >> 4 : byte & 0x0Fu;
        }
        case 8: return row[x];
        case 16: return row[2 * x] | uint32_t{row[2 * x + 1]} << 8;
        case 24: return row[3 * x] | uint32_t{row[3 * x + 1]} << 8 | uint32_t{row[3 * x + 2]} << 16;
        case 32:
            return row[4 * x] | uint32_t{row[4 * x + 1]} << 8 | uint32_t{row[4 * x + 2]} << 16 |
                   uint32_t{row[4 * x + 3]} << 24;
        default: return 0;
    }
}

bool SampleModules(const Surface& s, int32_t width, const SymbolPlacement& placement,
                   const PixelRule& rule, ModuleMatrix& matrix) {
    PixelGrid g;
    if (!GridOfPlacement(placement, g)) return false;
    const bool turned = Turned(placement.rotation);
    const int64_t across = turned ? g.rows : g.columns;
    const int64_t down = turned ? g.columns : g.rows;
    if (g.width < across || g.height < down || !InsideSurface(s, width, g.left, g.top) ||
        !InsideSurface(s, width, g.left + g.width - 1, g.top + g.height - 1))
        return false;

    uint32_t light = rule.backPixel;
    if (!rule.hasForePixel && !rule.hasBackPixel) {
        if (!InsideSurface(s, width, placement.left, placement.top)) return false;
        light = ReadPixel(s, width, placement.left, placement.top);
    }
    matrix.Resize(placement.version);
    for (int32_t r = 0; r < g.rows; ++r) {
        for (int32_t c = 0; c < g.columns; ++c) {
            int64_t x = 0, y = 0;
            ModuleCentre(g, c, r, x, y);
            matrix.Set(c, r, IsDarkPixel(ReadPixel(s, width, x, y), rule, light));
        }
    }
    return true;
}

namespace locate {

// The module at (c, r): its darkness averaged over nine points a quarter
// module apart around its centre.
double ModuleDarkness(const View& view, const Transform& t, double c, double r) {
    const Point centre = t.Map(c + 0.5, r + 0.5);
    double sum = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const Point p = t.Map(c + 0.5 + 0.25 * i, r + 0.5 + 0.25 * j);
            sum += view.Grey(p.x, p.y);
        }
    return view.Level(centre.x, centre.y) - sum / 9;
}

// The modules through a transform, with how sure each is.
void SampleMatrix(const View& view, const Transform& t, int32_t version, ModuleMatrix& matrix,
                  std::vector<double>& sureness) {
    matrix.Resize(version);
    sureness.assign(matrix.dark.size(), 0);
    for (int32_t r = 0; r < matrix.rows; ++r)
        for (int32_t c = 0; c < matrix.columns; ++c) {
            const double d = ModuleDarkness(view, t, c, r);
            matrix.Set(c, r, d > 0);
            sureness[static_cast<size_t>(r) * static_cast<size_t>(matrix.columns) + static_cast<size_t>(c)] = std::fabs(d);
        }
}

}  // namespace locate

}  // namespace kvcodeone::reader
