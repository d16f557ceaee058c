// The fixed marks of every version as rectangles of whole modules, in the
// order the painter draws them: visit(c0, r0, c1, r1, dark), columns c0..c1
// and rows r0..r1 inclusive, coordinates of the symbol proper. A later mark
// overrides an earlier one where they overlap; the light background under
// them all is the painter's, not a mark.
//
// Versions A to H: full-width bars, the box with the bars inside it, the
// vertical reference bars with their companion modules, the extra module of
// A and B. Where light areas are left unpainted (transparent) the box is
// drawn as its four dark sides instead of a dark block with a light inside.
//
// Versions S and T: the dark top of the centre column, then the bottom
// pattern: the full-width dark row, the dark outer columns below it, the
// dark rows between the light columns 1 and w - 2, and the size marks. Every
// other module of the bottom pattern and of the centre column is light, and
// no mark is needed for it.
#pragma once

#include <cstdint>

#include "src/symbol/version_table.h"

namespace kvcodeone {

namespace marks_detail {

constexpr int32_t CompanionCount(int32_t span) { return (span + 11) / 12; }

}  // namespace marks_detail

// The centre pattern of A to H: full-width bars, box, bars inside the box.
template <typename Visit>
constexpr void VisitCentrePattern(const VersionInfo& v, bool transparent, Visit&& visit) {
    const int32_t w = v.columns;
    const int32_t h = v.halfRows;
    const int32_t b = v.fullBars;
    const int32_t x = v.boxBars;
    for (int32_t k = 0; k < b; ++k) visit(0, h + 1 + 2 * k, w - 1, h + 1 + 2 * k, true);
    const int32_t r0 = h + 2 * b + 1;
    const int32_t r1 = r0 + 2 * x + 2;
    if (!transparent) {
        visit(1, r0, w - 2, r1, true);
        visit(2, r0 + 1, w - 3, r1 - 1, false);
    } else {
        visit(1, r0, w - 2, r0, true);
        visit(1, r1, w - 2, r1, true);
        visit(1, r0 + 1, 1, r1 - 1, true);
        visit(w - 2, r0 + 1, w - 2, r1 - 1, true);
    }
    for (int32_t k = 1; k <= x; ++k) visit(2, r0 + 2 * k, w - 3, r0 + 2 * k, true);
}

// The reference bars of A to H: upper bars left to right (each from row 0,
// its companion column dark at rows 0, 12, 24, ...), then lower bars right
// to left (each to the last row, companions at the last row, 12 above, ...).
template <typename Visit>
constexpr void VisitReferenceBars(const VersionInfo& v, Visit&& visit) {
    const int32_t w = v.columns;
    const int32_t h = v.halfRows;
    const int32_t b = v.fullBars;
    const int32_t step = v.refSpacing + 2;
    const int32_t span = h + 1;
    const int32_t companions = marks_detail::CompanionCount(span);
    int32_t k = 0;
    for (int32_t c = v.firstRefColumn; c < w; c += step, ++k) {
        const int32_t length = k % 2 == 0 ? span : h + 2 * b - 1;
        visit(c, 0, c, length - 1, true);
        for (int32_t i = 0; i < companions; ++i) visit(c + 1, 12 * i, c + 1, 12 * i, true);
    }
    const int32_t last = v.rows - 1;
    for (int32_t c = w - v.firstRefColumn - 2; c > 0; c -= step) {
        visit(c, last - span + 1, c, last, true);
        for (int32_t i = 0; i < companions; ++i) visit(c + 1, last - 12 * i, c + 1, last - 12 * i, true);
    }
}

// A and B: one dark module in the gap row, in the lower bar's column.
template <typename Visit>
constexpr void VisitExtraModule(const VersionInfo& v, Visit&& visit) {
    if (v.extraModule) visit(v.columns - 6, v.halfRows, v.columns - 6, v.halfRows, true);
}

// The marks of S and T.
template <typename Visit>
constexpr void VisitSmallPattern(int32_t version, Visit&& visit) {
    const VersionInfo& v = VersionTable[version];
    const int32_t w = v.columns;
    const int32_t c = (w - 1) / 2;
    const int32_t top = v.halfRows;  // first row of the bottom pattern
    const int32_t last = v.rows - 1;
    visit(c, 0, c, 0, true);
    visit(0, top + 1, w - 1, top + 1, true);
    visit(0, top + 2, 0, last, true);
    visit(w - 1, top + 2, w - 1, last, true);
    for (int32_t r = top + 3; r <= last; r += 2) visit(2, r, w - 3, r, true);
    for (int32_t i = 0; i < SizeMarks(version); ++i) visit(c, top + 2 * i, c, top + 2 * i, true);
}

// Every fixed mark of any version (A to H, S, T) in drawing order; others
// have none.
template <typename Visit>
constexpr void VisitFixedMarks(int32_t version, bool transparent, Visit&& visit) {
    if (IsVersionAH(version)) {
        const VersionInfo& v = VersionTable[version];
        VisitCentrePattern(v, transparent, visit);
        VisitReferenceBars(v, visit);
        VisitExtraModule(v, visit);
    } else if (IsSmallVersion(version)) {
        VisitSmallPattern(version, visit);
    }
}

}  // namespace kvcodeone
