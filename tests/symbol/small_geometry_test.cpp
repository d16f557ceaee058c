// The symbol geometry: each version's fixed modules as the painter draws
// them, S's and T's patterns and codeword walk as the other writers' symbols
// show them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/render/layout.h"
#include "src/symbol/codeword_grid.h"
#include "src/symbol/fixed_modules.h"
#include "src/symbol/version_table.h"

namespace {

using namespace kvcodeone;

// The painter at one pixel per module with no codeword bit set, the symbol
// proper as rows of '#' dark and '-' light, codeword modules as '.'.
std::vector<std::string> PaintedFixed(int32_t version) {
    const VersionInfo& v = VersionTable[version];
    std::vector<std::string> rows(static_cast<size_t>(v.rows), std::string(static_cast<size_t>(v.columns), '-'));
    static constexpr uint8_t kNoBits[kCodewordBufferSize] = {};
    DrawSymbolWith(ModuleUnitDescription(v.totalColumns, v.totalRows), kNoBits, version,
                   [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) {
                       for (int64_t y = y0; y < y1; ++y)
                           for (int64_t x = x0; x < x1; ++x) {
                               const int64_t c = x - kQuietZoneModules, r = y - kQuietZoneModules;
                               if (c >= 0 && r >= 0 && c < v.columns && r < v.rows)
                                   rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = value != 0 ? '#' : '-';
                           }
                   });
    PlaceCodewords(version, [&](int32_t, int32_t, int32_t c, int32_t r) {
        rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = '.';
    });
    return rows;
}

std::vector<std::string> TableFixed(int32_t version) {
    const FixedModulesView f = FixedModulesOf(version);
    std::vector<std::string> rows;
    for (int32_t r = 0; r < f.rows; ++r) {
        std::string row;
        for (int32_t c = 0; c < f.columns; ++c) row += !f.IsFixed(c, r) ? '.' : f.IsDark(c, r) ? '#' : '-';
        rows.push_back(row);
    }
    return rows;
}

// The compile-time fixed modules are the painter's, for every version.
TEST(SymbolGeometry, FixedModulesAreWhatThePainterDraws) {
    for (int32_t version = kFirstVersion; version <= kLastSmallVersion; ++version)
        EXPECT_EQ(TableFixed(version), PaintedFixed(version)) << version;
    EXPECT_EQ(FixedModulesOf(2).columns, 0);
    EXPECT_EQ(FixedModulesOf(17).pattern, nullptr);
}

// S-10 and T-16 as the other writers draw them; the bottom rows of the
// others with their size marks.
TEST(SymbolGeometry, SmallPatterns) {
    const std::vector<std::string> s10 = {
        ".....#.....", ".....-.....", ".....-.....", ".....-.....",
        "-----------", "###########", "#---------#", "#-#######-#",
    };
    EXPECT_EQ(TableFixed(KV_VERSION_S10), s10);
    std::vector<std::string> t16(10, "........-........");
    t16[0] = "........#........";
    for (const char* row : {"--------#--------", "#################", "#---------------#", "#-#############-#",
                            "#---------------#", "#-#############-#"})
        t16.push_back(row);
    EXPECT_EQ(TableFixed(KV_VERSION_T16), t16);
    // The size marks: the dark centre modules of the bottom pattern's rows 0, 2, 4.
    const struct {
        int32_t version;
        std::vector<int32_t> marks;
    } cases[] = {{KV_VERSION_S10, {}},      {KV_VERSION_S20, {4}},      {KV_VERSION_S30, {4, 6}},
                 {KV_VERSION_T16, {10}},    {KV_VERSION_T32, {10, 12}}, {KV_VERSION_T48, {10, 12, 14}}};
    for (const auto& c : cases) {
        const FixedModulesView f = FixedModulesOf(c.version);
        const int32_t centre = (f.columns - 1) / 2;
        std::vector<int32_t> marks;
        for (int32_t r = 1; r < f.rows; ++r)
            if (f.IsDark(centre, r) && !f.IsDark(centre - 1, r)) marks.push_back(r);
        EXPECT_EQ(marks, c.marks) << c.version;
    }
}

// T-16's codewords laid out as the other writers lay them: codeword k's
// letter ('0'-'9' data, 'a'-'j' check) on each of its modules.
TEST(SymbolGeometry, WalkOfT16) {
    std::vector<std::string> rows(10, std::string(17, '-'));
    PlaceCodewords(KV_VERSION_T16, [&](int32_t k, int32_t, int32_t c, int32_t r) {
        rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<char>(k < 10 ? '0' + k : 'a' + k - 10);
    });
    const std::vector<std::string> expected = {
        "00001111-22223333", "00001111-22223333", "44445555-66667777", "44445555-66667777",
        "88889999-aaaabbbb", "88889999-aaaabbbb", "ccccdddd-eeeeffff", "ccccdddd-eeeeffff",
        "gggghhhh-iiiijjjj", "gggghhhh-iiiijjjj",
    };
    EXPECT_EQ(rows, expected);
    // The first check codeword of T-32 and T-48.
    const struct {
        int32_t version, row, column;
    } firstChecks[] = {{KV_VERSION_T32, 6, 0}, {KV_VERSION_T48, 6, 8}};
    for (const auto& f : firstChecks) {
        const int32_t data = VersionTable[f.version].dataCapacity;
        int32_t firstRow = -1, firstColumn = -1;
        PlaceCodewords(f.version, [&](int32_t k, int32_t bit, int32_t c, int32_t r) {
            if (k == data && bit == 7) firstRow = r, firstColumn = c;
        });
        EXPECT_EQ(firstRow, f.row);
        EXPECT_EQ(firstColumn, f.column);
    }
}

// S-10's bits as the other writers place them: "dK.b" for bit b of data
// codeword K, "cK.b" for the check codewords.
TEST(SymbolGeometry, WalkOfS10) {
    std::vector<std::vector<std::string>> rows(4, std::vector<std::string>(11, "##"));
    PlaceCodewords(KV_VERSION_S10, [&](int32_t k, int32_t bit, int32_t c, int32_t r) {
        rows[static_cast<size_t>(r)][static_cast<size_t>(c)] =
            std::string(1, k < 4 ? 'd' : 'c') + std::to_string(k % 4) + "." + std::to_string(bit);
    });
    const std::vector<std::vector<std::string>> expected = {
        {"d0.4", "d0.3", "d0.2", "d1.4", "d1.3", "##", "d2.4", "d2.3", "d2.2", "d3.4", "d3.3"},
        {"d0.1", "d0.0", "d1.2", "d1.1", "d1.0", "##", "d2.1", "d2.0", "d3.2", "d3.1", "d3.0"},
        {"c0.4", "c0.3", "c0.2", "c1.4", "c1.3", "##", "c2.4", "c2.3", "c2.2", "c3.4", "c3.3"},
        {"c0.1", "c0.0", "c1.2", "c1.1", "c1.0", "##", "c2.1", "c2.0", "c3.2", "c3.1", "c3.0"},
    };
    EXPECT_EQ(rows, expected);
}

}  // namespace
