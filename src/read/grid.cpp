// Modules to codewords, through the same grid walk and the same painter that
// draw a symbol, so that reading is the exact inverse of drawing.
#include <algorithm>
#include <cstddef>

#include "src/encode/version_table.h"
#include "src/read/grid.h"
#include "src/render/codeword_grid.h"
#include "src/render/layout.h"

namespace kvcodeone::reader {

// The reader's placements assume the painter's quiet zone.
static_assert(kQuietModules == kQuietZoneModules);

namespace {

// A fill sink that paints the symbol into a matrix at one pixel per module.
struct MatrixFill {
    ModuleMatrix& matrix;
    void operator()(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) const {
        for (int64_t y = y0; y < y1; ++y) {
            for (int64_t x = x0; x < x1; ++x) {
                const int64_t c = x - kQuietZoneModules;
                const int64_t r = y - kQuietZoneModules;
                if (c >= 0 && r >= 0 && c < matrix.columns && r < matrix.rows)
                    matrix.Set(static_cast<int32_t>(c), static_cast<int32_t>(r), value != 0);
            }
        }
    }
};

}  // namespace

std::vector<uint8_t> ReadCodewords(const ModuleMatrix& matrix) {
    if (matrix.version < kFirstVersion || matrix.version > kLastVersion) return {};
    std::vector<uint8_t> codewords(static_cast<size_t>(TotalCodewords(VersionTable[matrix.version])));
    PlaceCodewords(matrix.version, [&](int32_t position, int32_t bit, int32_t column, int32_t row) {
        if (matrix.IsDark(column, row)) codewords[static_cast<size_t>(position)] |= 1u << bit;
    });
    return codewords;
}

void FixedPatterns(int32_t version, ModuleMatrix& pattern, ModuleMatrix& mask) {
    pattern.Resize(version);
    mask.Resize(version);
    const VersionInfo& v = VersionTable[version];
    // The painter, at one pixel per module, with no codeword bit set.
    PaintDescription unit = ModuleUnitDescription(v.totalColumns, v.totalRows);
    static constexpr uint8_t kNoBits[kCodewordBufferSize] = {};
    DrawSymbolWith(unit, kNoBits, version, MatrixFill{pattern});

    for (uint8_t& m : mask.dark) m = 1;
    PlaceCodewords(version, [&](int32_t, int32_t, int32_t column, int32_t row) {
        mask.Set(column, row, false);
    });
}

int32_t FixedPatternMismatches(const ModuleMatrix& matrix, int32_t* fixedModules) {
    if (matrix.version < kFirstVersion || matrix.version > kLastVersion) return -1;
    ModuleMatrix pattern;
    ModuleMatrix mask;
    FixedPatterns(matrix.version, pattern, mask);
    int32_t mismatches = 0;
    int32_t fixed = 0;
    for (size_t i = 0; i < mask.dark.size(); ++i) {
        if (mask.dark[i] == 0) continue;
        ++fixed;
        if (pattern.dark[i] != matrix.dark[i]) ++mismatches;
    }
    if (fixedModules != nullptr) *fixedModules = fixed;
    return mismatches;
}

FixedPatternFit FitOfFixedPatterns(const ModuleMatrix& matrix) {
    FixedPatternFit fit;
    if (matrix.version < kFirstVersion || matrix.version > kLastVersion) return fit;
    ModuleMatrix pattern;
    ModuleMatrix mask;
    FixedPatterns(matrix.version, pattern, mask);
    int32_t barModules = 0, barMismatches = 0;
    for (int32_t r = 0; r < matrix.rows; ++r) {
        bool wholeRow = true;
        int32_t rowMismatches = 0;
        for (int32_t c = 0; c < matrix.columns; ++c) {
            if (!mask.IsDark(c, r)) {
                wholeRow = false;
                continue;
            }
            if (pattern.IsDark(c, r) != matrix.IsDark(c, r)) ++rowMismatches;
        }
        if (wholeRow) {
            fit.worstCentreRow = std::max(fit.worstCentreRow, double(rowMismatches) / matrix.columns);
        } else {
            for (int32_t c = 0; c < matrix.columns; ++c) {
                if (!mask.IsDark(c, r)) continue;
                ++barModules;
                if (pattern.IsDark(c, r) != matrix.IsDark(c, r)) ++barMismatches;
            }
        }
    }
    fit.referenceBars = barModules == 0 ? 0 : double(barMismatches) / barModules;
    return fit;
}

}  // namespace kvcodeone::reader
