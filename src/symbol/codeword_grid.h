// The walk of the codeword grid: which module every bit of every codeword
// occupies. The painter and the reader both go through this one traversal,
// so a symbol is read back exactly the way it was drawn.
//
// A codeword fills four codeword columns of a row pair: bits 7..4 in the
// upper row, bits 3..0 in the lower row, the more significant bit to the
// left. Reference bars and their companion columns are skipped over.
//
// Versions S and T have no reference bars: their codeword rows hold bits in
// every column but the centre one. A T codeword is laid out as in A to H, in
// row pairs from the top; an S codeword of 5 bits shares a group of five
// columns of a row pair with its neighbour (the data in the upper pair, the
// check codewords in the lower one).
#pragma once

#include <cstdint>

#include "src/symbol/version_table.h"

namespace kvcodeone {

namespace grid_detail {

// One walk along a row: the next codeword column, stepping over each
// reference bar with its companion column.
struct ColumnWalk {
    int32_t column;
    int32_t nextSkip;
    int32_t spacing;

    constexpr ColumnWalk(int32_t firstSkip, int32_t refSpacing)
        : column(0), nextSkip(firstSkip), spacing(refSpacing) {}

    constexpr int32_t Next() {
        if (column >= nextSkip) {
            column += 2;
            nextSkip += spacing + 2;
        }
        return column++;
    }

    // The next four, as four calls of Next give them; at once where no bar
    // falls among them.
    constexpr void Next4(int32_t (&cols)[4]) {
        if (column + 3 < nextSkip) {
            for (int32_t j = 0; j < 4; ++j) cols[j] = column + j;
            column += 4;
            return;
        }
        for (int32_t j = 0; j < 4; ++j) cols[j] = Next();
    }
};

template <typename Visit>
constexpr void VisitCodeword(int32_t position, const int32_t (&upperColumns)[4],
                             int32_t upperRow, const int32_t (&lowerColumns)[4],
                             int32_t lowerRow, Visit& visit) {
    for (int32_t j = 0; j < 4; ++j) visit(position, 7 - j, upperColumns[j], upperRow);
    for (int32_t j = 0; j < 4; ++j) visit(position, 3 - j, lowerColumns[j], lowerRow);
}

// The bits of each codeword handed on one by one: a codeword visitor over a
// bit visitor.
template <typename Visit>
struct CodewordBits {
    Visit& visit;
    constexpr void operator()(int32_t position, const int32_t (&upperColumns)[4], int32_t upperRow,
                              const int32_t (&lowerColumns)[4], int32_t lowerRow) const {
        VisitCodeword(position, upperColumns, upperRow, lowerColumns, lowerRow, visit);
    }
};

// One row pair whose rows skip the same columns, visiting each codeword once
// with its four columns. Returns the next buffer position.
template <typename VisitWhole>
constexpr int32_t WalkRowPair(int32_t columns, int32_t firstSkip, int32_t spacing, int32_t upperRow,
                              int32_t lowerRow, int32_t position, VisitWhole& visit) {
    ColumnWalk walk(firstSkip, spacing);
    while (walk.column < columns) {
        int32_t cols[4] = {};
        walk.Next4(cols);
        visit(position, cols, upperRow, cols, lowerRow);
        ++position;
    }
    return position;
}

// The pair of versions A and B that joins the last upper row with the first
// lower row: each row skips the reference bar of its own half.
template <typename VisitWhole>
constexpr int32_t WalkSplitPair(int32_t columns, int32_t firstRefColumn, int32_t refSpacing, int32_t upperRow,
                                int32_t lowerRow, int32_t position, VisitWhole& visit) {
    ColumnWalk upper(firstRefColumn, refSpacing);
    ColumnWalk lower(refSpacing, firstRefColumn);
    while (upper.column < columns) {
        int32_t upperCols[4] = {};
        int32_t lowerCols[4] = {};
        upper.Next4(upperCols);
        lower.Next4(lowerCols);
        visit(position, upperCols, upperRow, lowerCols, lowerRow);
        ++position;
    }
    return position;
}

}  // namespace grid_detail

// One row pair whose rows skip the same columns. Returns the next buffer
// position.
template <typename Visit>
constexpr int32_t PlaceRowPair(int32_t columns, int32_t firstSkip, int32_t spacing,
                               int32_t upperRow, int32_t lowerRow, int32_t position,
                               Visit& visit) {
    grid_detail::CodewordBits<Visit> bits{visit};
    return grid_detail::WalkRowPair(columns, firstSkip, spacing, upperRow, lowerRow, position, bits);
}

// The pair of versions A and B that joins the last upper row with the first
// lower row: each row skips the reference bar of its own half.
template <typename Visit>
constexpr int32_t PlaceSplitPair(int32_t columns, int32_t firstRefColumn, int32_t refSpacing,
                                 int32_t upperRow, int32_t lowerRow, int32_t position,
                                 Visit& visit) {
    grid_detail::CodewordBits<Visit> bits{visit};
    return grid_detail::WalkSplitPair(columns, firstRefColumn, refSpacing, upperRow, lowerRow, position, bits);
}

namespace grid_detail {

// Upper row pairs (0, 1), (2, 3), ... above the centre pattern; with an odd
// number of upper rows, one pair joining the last upper row with the first
// lower row; then the lower row pairs down to the last row. With
// lowerExchanged the lower half skips its single bar at column refSpacing:
// first skip and spacing exchanged, and the joining pair walks each row by
// its own half.
template <bool lowerExchanged, typename VisitWhole>
constexpr int32_t WalkAllPairs(int32_t columns, int32_t firstRefColumn, int32_t refSpacing,
                                int32_t rows, int32_t halfRows, VisitWhole& visit) {
    const int32_t lowerFirst = lowerExchanged ? refSpacing : firstRefColumn;
    const int32_t lowerSpacing = lowerExchanged ? firstRefColumn : refSpacing;
    int32_t position = 0;
    for (int32_t row = 0; row < halfRows - 1; row += 2)
        position = WalkRowPair(columns, firstRefColumn, refSpacing, row, row + 1, position, visit);
    int32_t lower = rows - halfRows;
    if (halfRows % 2 != 0) {
        if (lowerExchanged)
            position = WalkSplitPair(columns, firstRefColumn, refSpacing, halfRows - 1, lower,
                                      position, visit);
        else
            position = WalkRowPair(columns, firstRefColumn, refSpacing, halfRows - 1, lower,
                                    position, visit);
        ++lower;
    }
    for (; lower < rows; lower += 2)
        position = WalkRowPair(columns, lowerFirst, lowerSpacing, lower, lower + 1, position, visit);
    return position;
}

}  // namespace grid_detail

// Versions C to H: both halves have their bars in the same columns, so every
// pair, the one straddling the centre pattern included, skips alike.
template <typename Visit>
constexpr int32_t PlaceCodewords(int32_t columns, int32_t firstRefColumn, int32_t refSpacing,
                                 int32_t rows, int32_t halfRows, Visit& visit) {
    grid_detail::CodewordBits<Visit> bits{visit};
    return grid_detail::WalkAllPairs<false>(columns, firstRefColumn, refSpacing, rows, halfRows, bits);
}

// Versions A and B: the single lower bar stands at column refSpacing, so the
// lower pairs skip with first column and spacing exchanged.
template <typename Visit>
constexpr int32_t PlaceCodewordsAB(int32_t columns, int32_t firstRefColumn, int32_t refSpacing,
                                   int32_t rows, int32_t halfRows, Visit& visit) {
    grid_detail::CodewordBits<Visit> bits{visit};
    return grid_detail::WalkAllPairs<true>(columns, firstRefColumn, refSpacing, rows, halfRows, bits);
}

namespace grid_detail {

// Symbol column of body column b: every column but the centre one.
constexpr int32_t BodyColumn(int32_t b, int32_t centre) { return b < centre ? b : b + 1; }

template <typename Visit>
constexpr int32_t WalkT(const VersionInfo& v, Visit& visit) {
    const int32_t centre = (v.columns - 1) / 2;
    const int32_t perPair = (v.columns - 1) / 4;
    const int32_t total = TotalCodewords(v);
    for (int32_t k = 0; k < total; ++k) {
        const int32_t row = 2 * (k / perPair);
        const int32_t first = 4 * (k % perPair);
        for (int32_t j = 0; j < 4; ++j) visit(k, 7 - j, BodyColumn(first + j, centre), row);
        for (int32_t j = 0; j < 4; ++j) visit(k, 3 - j, BodyColumn(first + j, centre), row + 1);
    }
    return total;
}

// Codeword index i of a band takes the first or the second half of the
// group of five columns 5 (i / 2) .. 5 (i / 2) + 4: an even index three
// upper and two lower columns from the left, an odd one two upper and three
// lower columns from the right.
template <typename Visit>
constexpr int32_t WalkS(const VersionInfo& v, Visit& visit) {
    const int32_t centre = (v.columns - 1) / 2;
    const int32_t n = v.dataCapacity;
    const int32_t total = TotalCodewords(v);
    for (int32_t k = 0; k < total; ++k) {
        const int32_t upper = 2 * (k / n);
        const int32_t i = k % n;
        const int32_t q = 5 * (i / 2);
        // Bits 4 .. 0: the group's column and whether in the lower row.
        constexpr int32_t kPlaces[2][5][2] = {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}},
                                              {{3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}}};
        for (int32_t j = 0; j < 5; ++j) {
            const int32_t (&place)[2] = kPlaces[i % 2][j];
            visit(k, 4 - j, BodyColumn(q + place[0], centre), upper + place[1]);
        }
    }
    return total;
}

}  // namespace grid_detail

// Walks the grid of version 3 (A) to 10 (H), calling
// visit(position, bit, column, row) for bits 7 down to 0 of every codeword
// position in placement order; column and row are module coordinates of the
// symbol proper. Returns the position after the last codeword (the version's
// codewords in all); any other version visits nothing and returns 0. The
// painters of A to H walk this alone, so that their loops hold no more than
// A to H's.
template <typename Visit>
constexpr int32_t PlaceCodewordsAH(int32_t version, Visit&& visit) {
    if (version < kFirstVersion || version > kLastVersion) return 0;
    const VersionInfo& v = VersionTable[version];
    if (version <= kFirstVersion + 1)  // A and B
        return PlaceCodewordsAB(v.columns, v.firstRefColumn, v.refSpacing, v.rows, v.halfRows,
                                visit);
    return PlaceCodewords(v.columns, v.firstRefColumn, v.refSpacing, v.rows, v.halfRows, visit);
}

// PlaceCodewordsAH for A to H, and versions 11 to 16 (S and T) likewise, S
// with bits 4 down to 0.
template <typename Visit>
constexpr int32_t PlaceCodewords(int32_t version, Visit&& visit) {
    if (IsVersionS(version)) return grid_detail::WalkS(VersionTable[version], visit);
    if (IsVersionT(version)) return grid_detail::WalkT(VersionTable[version], visit);
    return PlaceCodewordsAH(version, visit);
}

// The same walk a codeword at a time: visit(position, upperColumns, upperRow,
// lowerColumns, lowerRow), the four columns of bits 7..4 in the upper row and
// of bits 3..0 in the lower row, left to right. Versions A to H only.
template <typename VisitWhole>
constexpr int32_t PlaceCodewordColumns(int32_t version, VisitWhole&& visit) {
    if (version < kFirstVersion || version > kLastVersion) return 0;
    const VersionInfo& v = VersionTable[version];
    if (version <= kFirstVersion + 1)  // A and B
        return grid_detail::WalkAllPairs<true>(v.columns, v.firstRefColumn, v.refSpacing, v.rows, v.halfRows,
                                               visit);
    return grid_detail::WalkAllPairs<false>(v.columns, v.firstRefColumn, v.refSpacing, v.rows, v.halfRows, visit);
}

namespace grid_detail {

constexpr bool GridCoversAllCodewords() {
    for (int32_t version = kFirstVersion; version <= kLastSmallVersion; ++version) {
        int32_t visits = 0;
        int32_t end = PlaceCodewords(version, [&](int32_t, int32_t, int32_t, int32_t) { ++visits; });
        if (end != TotalCodewords(VersionTable[version]) || visits != kvcodeone::CodewordBits(version) * end) return false;
    }
    return true;
}
static_assert(GridCoversAllCodewords(), "the grid holds every codeword of each version");

}  // namespace grid_detail

}  // namespace kvcodeone
