#include "src/symbol/codeword_grid.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "support/symbol_model.h"

namespace kvcodeone {
namespace {

using Cell = std::pair<int32_t, int32_t>;  // column, row

struct Visit {
    int32_t position, bit, column, row;
};

std::vector<Visit> Walk(int32_t version) {
    std::vector<Visit> visits;
    PlaceCodewords(version, [&](int32_t p, int32_t b, int32_t c, int32_t r) { visits.push_back({p, b, c, r}); });
    return visits;
}

// Cells of one codeword position: high nibble cells first, bit 7 to 4, then
// the low nibble's, bit 3 to 0.
std::vector<Cell> CellsOf(int32_t version, int32_t position) {
    std::vector<Cell> cells;
    for (const Visit& v : Walk(version))
        if (v.position == position) cells.push_back({v.column, v.row});
    return cells;
}

class GridTest : public ::testing::TestWithParam<kvtest::RowStructure> {};

// Every cell of a codeword row outside the reference bar and companion
// columns of its half holds exactly one bit, and no bit lands anywhere else.
TEST_P(GridTest, CoversEveryFreeCellOfTheCodewordRowsOnce) {
    const kvtest::RowStructure& s = GetParam();
    const std::vector<std::string> fixed = kvtest::FixedPattern(s.version);
    std::map<Cell, int> hits;
    int32_t expectedPosition = 0;
    int32_t expectedBit = 7;
    for (const Visit& v : Walk(s.version)) {
        ASSERT_EQ(v.position, expectedPosition);
        ASSERT_EQ(v.bit, expectedBit);
        if (--expectedBit < 0) {
            expectedBit = 7;
            ++expectedPosition;
        }
        ++hits[{v.column, v.row}];
    }
    EXPECT_EQ(expectedPosition, s.codewords);
    EXPECT_EQ(PlaceCodewords(s.version, [](int32_t, int32_t, int32_t, int32_t) {}), s.codewords);

    for (int32_t r = 0; r < s.rows; ++r) {
        const bool upper = r <= s.upperRowsEnd;
        const bool codewordRow = upper || r >= s.lowerRowsBegin;
        for (int32_t c = 0; c < s.columns; ++c) {
            bool barColumn = false;
            for (int32_t b : upper ? s.upperRefColumns : s.lowerRefColumns) barColumn |= c == b || c == b + 1;
            const bool free = codewordRow && !barColumn;
            if (free) {
                ASSERT_EQ(fixed[r][c], '.') << s.name << " column " << c << " row " << r;
            }
            const auto it = hits.find({c, r});
            const int n = it == hits.end() ? 0 : it->second;
            ASSERT_EQ(n, free ? 1 : 0) << s.name << " column " << c << " row " << r;
        }
    }
}

// A codeword's two nibbles stand in the same (or, in the split pair of A and
// B, corresponding) columns of two rows, left to right by falling bit.
TEST_P(GridTest, NibblesRunLeftToRightInTheirRows) {
    const kvtest::RowStructure& s = GetParam();
    for (int32_t p = 0; p < s.codewords; ++p) {
        const std::vector<Cell> cells = CellsOf(s.version, p);
        ASSERT_EQ(cells.size(), 8u);
        for (int half = 0; half < 2; ++half)
            for (int j = 1; j < 4; ++j) {
                ASSERT_EQ(cells[4 * half + j].second, cells[4 * half].second);
                ASSERT_GT(cells[4 * half + j].first, cells[4 * half + j - 1].first);
            }
        ASSERT_LT(cells[0].second, cells[4].second);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, GridTest, ::testing::ValuesIn(kvtest::RowStructures()),
                         [](const auto& info) { return std::string(1, info.param.name); });

TEST(PlaceCodewords, OtherVersionsVisitNothing) {
    for (int32_t version : {-1, 0, 1, 2, 17, 1000}) {
        int visits = 0;
        EXPECT_EQ(PlaceCodewords(version, [&](int32_t, int32_t, int32_t, int32_t) { ++visits; }), 0);
        EXPECT_EQ(visits, 0) << version;
    }
}

std::vector<Cell> Cells(std::vector<int32_t> upperColumns, int32_t upperRow, std::vector<int32_t> lowerColumns,
                        int32_t lowerRow) {
    std::vector<Cell> cells;
    for (int32_t c : upperColumns) cells.push_back({c, upperRow});
    for (int32_t c : lowerColumns) cells.push_back({c, lowerRow});
    return cells;
}

TEST(PlaceCodewords, VersionAPositions) {
    EXPECT_EQ(CellsOf(3, 8), Cells({0, 1, 2, 3}, 4, {0, 1, 2, 3}, 11));
    EXPECT_EQ(CellsOf(3, 9), Cells({6, 7, 8, 9}, 4, {4, 5, 6, 7}, 11));
    EXPECT_EQ(CellsOf(3, 11), Cells({14, 15, 16, 17}, 4, {14, 15, 16, 17}, 11));
}

TEST(PlaceCodewords, VersionBPositions) {
    // Row pair (0, 1) holds positions 0 to 4.
    for (int32_t p = 0; p < 5; ++p)
        for (const Cell& c : CellsOf(4, p)) EXPECT_TRUE(c.second == 0 || c.second == 1) << p;
    EXPECT_EQ(CellsOf(4, 5)[0].second, 2);
    // The split pair, rows 6 and 15, holds positions 15 to 19.
    for (int32_t p = 15; p < 20; ++p) {
        const std::vector<Cell> cells = CellsOf(4, p);
        EXPECT_EQ(cells[0].second, 6) << p;
        EXPECT_EQ(cells[4].second, 15) << p;
    }
    EXPECT_EQ(CellsOf(4, 14)[0].second, 4);
    EXPECT_EQ(CellsOf(4, 20)[0].second, 16);
    // Upper row skips the bar at 4, lower row the bar at 16.
    EXPECT_EQ(CellsOf(4, 16), Cells({6, 7, 8, 9}, 6, {4, 5, 6, 7}, 15));
    EXPECT_EQ(CellsOf(4, 19), Cells({18, 19, 20, 21}, 6, {18, 19, 20, 21}, 15));
    // The last codeword.
    EXPECT_EQ(CellsOf(4, 34), Cells({18, 19, 20, 21}, 20, {18, 19, 20, 21}, 21));
}

TEST(PlaceCodewords, VersionDPositions) {
    EXPECT_EQ(CellsOf(6, 4), Cells({18, 19, 22, 23}, 0, {18, 19, 22, 23}, 1));
    // The pair across the centre pattern, rows 14 and 25, holds 63 to 71 in
    // the same columns of both rows.
    for (int32_t p = 63; p <= 71; ++p) {
        const std::vector<Cell> cells = CellsOf(6, p);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(cells[j].second, 14) << p;
            EXPECT_EQ(cells[4 + j].second, 25) << p;
            EXPECT_EQ(cells[j].first, cells[4 + j].first) << p;
        }
    }
    EXPECT_EQ(CellsOf(6, 62)[0].second, 12);
    EXPECT_EQ(CellsOf(6, 72)[0].second, 26);
}

TEST(PlaceCodewords, VersionHHasNoSplitPair) {
    // 30 codewords a pair: (66, 67) holds 990 to 1019, (80, 81) from 1020 on.
    EXPECT_EQ(CellsOf(10, 990), Cells({0, 1, 2, 3}, 66, {0, 1, 2, 3}, 67));
    EXPECT_EQ(CellsOf(10, 1019), Cells({130, 131, 132, 133}, 66, {130, 131, 132, 133}, 67));
    EXPECT_EQ(CellsOf(10, 1020), Cells({0, 1, 2, 3}, 80, {0, 1, 2, 3}, 81));
    EXPECT_EQ(CellsOf(10, 2039), Cells({130, 131, 132, 133}, 146, {130, 131, 132, 133}, 147));
    // The bar at 6 with its companion splits the second codeword.
    EXPECT_EQ(CellsOf(10, 1), Cells({4, 5, 8, 9}, 0, {4, 5, 8, 9}, 1));
}

}  // namespace
}  // namespace kvcodeone
