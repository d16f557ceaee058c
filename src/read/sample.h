// Modules from pixels: a placed symbol's module centres on a surface of any
// format, or the modules through a transform of a grey image, with how sure
// each is.
#pragma once

#include <cstdint>
#include <vector>

#include "src/read/geometry.h"
#include "src/read/types.h"
#include "src/read/view.h"
#include "src/render/surface.h"

namespace kvcodeone::reader {

// The pixel value at (x, y) of a surface in any of the six formats (1, 4, 8,
// 16, 24, 32 bits per pixel; the bit order at 1 and 4). 0 outside 0 .. width - 1
// and 0 .. rows - 1 or for any other format.
uint32_t ReadPixel(const Surface& surface, int32_t width, int64_t x, int64_t y);

// Pixels a row can hold: the caller's width, cut to what the stride holds.
int64_t UsableWidth(const Surface& surface, int32_t width);

inline bool InsideSurface(const Surface& surface, int32_t width, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < UsableWidth(surface, width) && y < surface.rows;
}

inline bool IsDarkPixel(uint32_t pixel, const PixelRule& rule, uint32_t light) {
    return rule.hasForePixel ? pixel == rule.forePixel : pixel != light;
}

// Samples the centre pixel of every module of the placed symbol, in its
// rotation and mirroring. False when the symbol proper lies outside the
// surface, its modules would be smaller than a pixel, or the placement names
// no version or rotation.
bool SampleModules(const Surface& surface, int32_t width, const SymbolPlacement& placement,
                   const PixelRule& rule, ModuleMatrix& matrix);

namespace locate {

// Each module column's move along the rows, in modules, before sampling:
// atMiddle[c + 1] + perRow[c + 1] * (row - middleRow) for column c, from -1
// (the quiet zone) to columns.
struct ColumnShifts {
    std::vector<double> atMiddle, perRow;
    double middleRow = 0;

    double At(int32_t column, double row) const {
        const size_t i = static_cast<size_t>(column + 1);
        return atMiddle[i] + perRow[i] * (row - middleRow);
    }
};

// The modules of a version through a transform, with how sure each is (by
// module, as the matrix's dark): each module's grey, sharpened against its
// neighbours as blur dulled it, held to the threshold's level there.
// With columnShifts (as FitColumnShifts gives them), each module column
// is moved along the rows by its shift first.
void SampleMatrix(const View& view, const Transform& t, int32_t version, ModuleMatrix& matrix,
                  std::vector<double>& sureness, const ColumnShifts* columnShifts = nullptr);

}  // namespace locate

}  // namespace kvcodeone::reader
