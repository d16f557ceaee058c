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

// The modules through a transform, with how sure each is. Each module's
// grey is a centre-weighted mean of nine points a fifth of a module apart
// (weights 1, 2, 1 each way), so that a blurred module's neighbours weigh
// little. Blur lends each module some of its four neighbours' grey, and
// takes as much of its own away: that share is given back, the module's
// grey pushed away from its neighbours' mean by as much as it differs
// from it, before it is held to the level of the threshold there. The
// modules just outside the symbol (the quiet zone) are its outer modules'
// neighbours.
void SampleMatrix(const View& view, const Transform& t, int32_t version, ModuleMatrix& matrix,
                  std::vector<double>& sureness, const ColumnShifts* columnShifts) {
    constexpr double kSpread = 0.2;  // modules between the points
    constexpr double kRestore = 1;   // the share of the difference from the neighbours given back
    matrix.Resize(version);
    sureness.assign(matrix.dark.size(), 0);
    const int32_t columns = matrix.columns, rows = matrix.rows;
    const size_t ringWidth = static_cast<size_t>(columns) + 2;
    std::vector<double> grey(ringWidth * (static_cast<size_t>(rows) + 2));
    auto greyAt = [&](int32_t c, int32_t r) -> double& {
        return grey[static_cast<size_t>(r + 1) * ringWidth + static_cast<size_t>(c + 1)];
    };
    const bool shifted = columnShifts != nullptr && columnShifts->atMiddle.size() == ringWidth &&
                         columnShifts->perRow.size() == ringWidth;
    auto shift = [&](int32_t c, int32_t r) { return shifted ? columnShifts->At(c, r + 0.5) : 0.0; };
    for (int32_t r = -1; r <= rows; ++r)
        for (int32_t c = -1; c <= columns; ++c) {
            const double x = c + 0.5 + shift(c, r);
            double sum = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const Point p = t.Map(x + kSpread * i, r + 0.5 + kSpread * j);
                    sum += (i == 0 ? 2 : 1) * (j == 0 ? 2 : 1) * view.Grey(p.x, p.y);
                }
            greyAt(c, r) = sum / 16;
        }
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const double g = greyAt(c, r);
            // Beyond the quiet zone may lie anything: the quiet zone's grey
            // is taken no darker than the module's own.
            auto neighbour = [&](int32_t nc, int32_t nr) {
                const double n = greyAt(nc, nr);
                return nc < 0 || nr < 0 || nc >= columns || nr >= rows ? std::max(n, g) : n;
            };
            const double around =
                0.25 * (neighbour(c - 1, r) + neighbour(c + 1, r) + neighbour(c, r - 1) + neighbour(c, r + 1));
            const Point centre = t.Map(c + 0.5 + shift(c, r), r + 0.5);
            const double d = view.Level(centre.x, centre.y) - (g + kRestore * (g - around));
            matrix.Set(c, r, d > 0);
            sureness[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] = std::fabs(d);
        }
}

}  // namespace locate

}  // namespace kvcodeone::reader
