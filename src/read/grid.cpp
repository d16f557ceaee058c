// Modules to codewords through the same grid walk that draws a symbol, so
// that reading is the exact inverse of drawing; the fixed modules as the
// symbol's geometry holds them.
#include <algorithm>
#include <cstddef>

#include "src/read/grid.h"
#include "src/symbol/codeword_grid.h"
#include "src/symbol/fixed_modules.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader {

// Returns an empty vector for a version that is not drawn, checked before the version is used as a
// table index.
std::vector<uint8_t> ReadCodewords(const ModuleMatrix& matrix) {
    if (!IsDrawnVersion(matrix.version)) return {};
    std::vector<uint8_t> codewords(static_cast<size_t>(TotalCodewords(VersionTable[matrix.version])));
    PlaceCodewords(matrix.version, [&](int32_t position, int32_t bit, int32_t column, int32_t row) {
        // The codewords start as zeros, so only dark modules need to set a bit; a light one leaves
        // its 0.
        if (matrix.IsDark(column, row)) codewords[static_cast<size_t>(position)] |= 1u << bit;
    });
    return codewords;
}

// Resizes both matrices to the version, so whatever they held before does not matter. In mask a
// "dark" module means a fixed one, whatever its colour in pattern.
void FixedPatterns(int32_t version, ModuleMatrix& pattern, ModuleMatrix& mask) {
    pattern.Resize(version);
    mask.Resize(version);
    const FixedModulesView fixed = FixedModulesOf(version);
    for (int32_t r = 0; r < fixed.rows; ++r)
        for (int32_t c = 0; c < fixed.columns; ++c) {
            pattern.Set(c, r, fixed.IsDark(c, r));
            mask.Set(c, r, fixed.IsFixed(c, r));
        }
}

int32_t FixedPatternMismatches(const ModuleMatrix& matrix, int32_t* fixedModules) {
    // Leaves *fixedModules unwritten on this path.
    if (!IsDrawnVersion(matrix.version)) return -1;
    ModuleMatrix pattern;
    ModuleMatrix mask;
    FixedPatterns(matrix.version, pattern, mask);
    int32_t mismatches = 0;
    int32_t fixed = 0;
    // Compares by flat index, which relies on matrix.dark being laid out and sized as Resize does
    // for the same version.
    for (size_t i = 0; i < mask.dark.size(); ++i) {
        if (mask.dark[i] == 0) continue;
        ++fixed;
        if (pattern.dark[i] != matrix.dark[i]) ++mismatches;
    }
    if (fixedModules != nullptr) *fixedModules = fixed;
    return mismatches;
}

// A matrix of no drawn version gets zeros, the same figures as a perfect fit, so the caller has to
// tell the two apart by the version.
FixedPatternFit FitOfFixedPatterns(const ModuleMatrix& matrix) {
    FixedPatternFit fit;
    if (!IsDrawnVersion(matrix.version)) return fit;
    ModuleMatrix pattern;
    ModuleMatrix mask;
    FixedPatterns(matrix.version, pattern, mask);
    int32_t barModules = 0, barMismatches = 0;
    for (int32_t r = 0; r < matrix.rows; ++r) {
        bool wholeRow = true;
        int32_t rowMismatches = 0;
        for (int32_t c = 0; c < matrix.columns; ++c) {
            if (!mask.IsDark(c, r)) {
                // One codeword module is enough to take the row out of the centre pattern; its
                // rowMismatches are then dropped.
                wholeRow = false;
                continue;
            }
            if (pattern.IsDark(c, r) != matrix.IsDark(c, r)) ++rowMismatches;
        }
        if (wholeRow) {
            // Keeps the worst row rather than a mean, so one bad row is not hidden by good ones:
            // 10 differing modules in a row of 40 give 0.25.
            fit.worstCentreRow = std::max(fit.worstCentreRow, double(rowMismatches) / matrix.columns);
        } else {
            // Counts again, this time into totals over all rows that hold codeword modules, so the
            // bars get one share for the whole symbol.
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
