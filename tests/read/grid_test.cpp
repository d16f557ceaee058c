// Module matrix to codewords, and the fixed patterns the reader expects.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "src/read/grid.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"
#include "support/symbol_model.h"

namespace kvcodeone::reader {
namespace {

// The picture is indexed row first, while Set takes the column first. Nothing checks its size: it
// must hold at least the rows and columns that Resize gives the version.
ModuleMatrix FromPicture(int32_t version, const std::vector<std::string>& rows) {
    ModuleMatrix m;
    m.Resize(version);
    for (int32_t r = 0; r < m.rows; ++r)
        for (int32_t c = 0; c < m.columns; ++c) m.Set(c, r, rows[r][c] == '#');
    return m;
}

TEST(FixedPatterns, MatchTheIndependentModelOfEveryVersion) {
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        ModuleMatrix pattern;
        ModuleMatrix mask;
        FixedPatterns(version, pattern, mask);
        const std::vector<std::string> model = kvtest::FixedPattern(version);
        int32_t codewordModules = 0;
        for (int32_t r = 0; r < pattern.rows; ++r) {
            for (int32_t c = 0; c < pattern.columns; ++c) {
                ASSERT_EQ(pattern.IsDark(c, r), model[r][c] == '#') << version << " at " << c << "," << r;
                // The mask is dark on fixed modules, so a light cell here is one that carries a
                // codeword bit.
                if (!mask.IsDark(c, r)) {
                    ++codewordModules;
                    ASSERT_FALSE(pattern.IsDark(c, r)) << "codeword cells are light without bits";
                }
            }
        }
        // A codeword fills eight modules, so 135 codewords need 1080 light mask cells. The count
        // catches a mask that is wrong where the pattern is light anyway.
        EXPECT_EQ(codewordModules, 8 * TotalCodewords(VersionTable[version])) << version;
        EXPECT_EQ(FixedPatternMismatches(pattern), 0) << version;
    }
}

TEST(FixedPatternMismatches, CountsFixedModulesOnly) {
    std::mt19937 rng(3);
    uint8_t codewords[kCodewordBufferSize];
    // Random bits leave the codeword modules in both colours, so zero mismatches below means they
    // were skipped.
    for (uint8_t& b : codewords) b = static_cast<uint8_t>(rng());
    ModuleMatrix m = FromPicture(6, kvtest::SymbolMatrix(6, codewords));
    int32_t fixed = 0;
    EXPECT_EQ(FixedPatternMismatches(m, &fixed), 0);
    // 1680 modules less 1080 for codewords leaves 600 fixed ones.
    EXPECT_EQ(fixed, 42 * 40 - 8 * 135);
    m.Set(0, 16, false);  // the full-width bar of D
    m.Set(5, 0, false);   // the companion module of the first reference bar
    // Inverted, not set, because the random codewords decide its colour and a set value might
    // change nothing. The count stays at the two fixed modules.
    m.Set(0, 0, !m.IsDark(0, 0));  // a codeword bit
    EXPECT_EQ(FixedPatternMismatches(m), 2);
    // Never resized, so it has no version to compare with; -1 keeps that apart from 0, a perfect
    // match.
    ModuleMatrix none;
    EXPECT_EQ(FixedPatternMismatches(none), -1);
}

TEST(ReadCodewords, InvertsThePlacementOfEveryVersion) {
    std::mt19937 rng(11);
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        uint8_t codewords[kCodewordBufferSize];
        for (uint8_t& b : codewords) b = static_cast<uint8_t>(rng());
        const std::vector<uint8_t> read = ReadCodewords(FromPicture(version, kvtest::SymbolMatrix(version, codewords)));
        // Stops on a wrong size before the loop uses it to index codewords.
        ASSERT_EQ(static_cast<int32_t>(read.size()), TotalCodewords(VersionTable[version]));
        for (size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], codewords[i]) << version << " @" << i;
    }
}

TEST(ReadCodewords, VersionAModulesOfSingleCodewords) {
    // The picture of A: 8 holds row 4 columns 0-3 and row 11 columns 0-3; 9
    // row 4 columns 6-9 and row 11 columns 4-7; 11 columns 14-17 of both.
    struct Cells {
        int32_t position;
        int32_t upperRow, upperColumns[4];
        int32_t lowerRow, lowerColumns[4];
    };
    // Positions 8 and 11 touch the left and right edges; in 9 the two halves start at different
    // columns, 6 and 4.
    const Cells cases[] = {
        {8, 4, {0, 1, 2, 3}, 11, {0, 1, 2, 3}},
        {9, 4, {6, 7, 8, 9}, 11, {4, 5, 6, 7}},
        {11, 4, {14, 15, 16, 17}, 11, {14, 15, 16, 17}},
    };
    for (const Cells& cell : cases) {
        // A new matrix for each case, as modules left dark by the last one would show up in
        // another position.
        ModuleMatrix m;
        m.Resize(3);
        m.Set(cell.upperColumns[0], cell.upperRow, true);   // bit 7
        m.Set(cell.upperColumns[3], cell.upperRow, true);   // bit 4
        // Bits 7, 4 and 2 make 0x80 + 0x10 + 0x04 = 0x94. Swapped halves would give 0x49, and a
        // reversed lower half 0x92.
        m.Set(cell.lowerColumns[1], cell.lowerRow, true);   // bit 2
        const std::vector<uint8_t> read = ReadCodewords(m);
        for (int32_t p = 0; p < 20; ++p)
            EXPECT_EQ(read[p], p == cell.position ? 0x94 : 0) << "position " << p;
    }
}

}  // namespace
}  // namespace kvcodeone::reader
