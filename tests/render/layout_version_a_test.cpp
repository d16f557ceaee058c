// Version A against its published picture: every module of the fixed
// pattern and the cells of each of its 20 codewords.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/painted_symbol.h"
#include "support/symbol_model.h"

namespace kvcodeone {
namespace {

// The codeword at buffer position p is shown as 0-9 for p = 0-9 and a-j for
// p = 10-19; '#' is a dark module of the fixed pattern, '.' a light one.
const char* const kVersionA = R"(
    0000##111122223333
    0000#.111122223333
    4444#.555566667777
    4444#.555566667777
    8888#.9999aaaabbbb
    ....#.......#.....
    ##################
    ..................
    .################.
    .#..............#.
    .################.
    88889999aaaa#.bbbb
    ccccddddeeee#.ffff
    ccccddddeeee#.ffff
    gggghhhhiiii#.jjjj
    gggghhhhiiii##jjjj
)";

char Label(int32_t position) {
    return static_cast<char>(position < 10 ? '0' + position : 'a' + position - 10);
}

// The picture with the cells of the selected codeword dark, every other
// codeword cell light.
std::vector<std::string> PictureWith(const char* text, int32_t selected) {
    std::vector<std::string> rows = kvtest::Picture(text);
    for (std::string& row : rows)
        for (char& c : row)
            if (c != '#' && c != '.') c = (selected >= 0 && c == Label(selected)) ? '#' : '.';
    return rows;
}

std::vector<std::string> Paint(const uint8_t* codewords) {
    kvtest::PaintSetup setup;
    setup.version = 3;
    setup.moduleSize = 3;
    return kvtest::ReadModules(kvtest::PaintSymbol(setup, codewords));
}

TEST(VersionA, ZeroBufferPaintsThePictureFixedPattern) {
    const uint8_t zeros[2048] = {};
    const std::vector<std::string> expected = kvtest::WithQuietZone(PictureWith(kVersionA, -1));
    EXPECT_EQ(Paint(zeros), expected) << kvtest::Show(Paint(zeros));
    // The structure table gives the same picture.
    EXPECT_EQ(kvtest::FixedPattern(3), PictureWith(kVersionA, -1));
}

TEST(VersionA, EachCodewordFillsItsCellsOfThePicture) {
    for (int32_t p = 0; p < 20; ++p) {
        uint8_t buffer[2048] = {};
        buffer[p] = 0xFF;
        const std::vector<std::string> expected = kvtest::WithQuietZone(PictureWith(kVersionA, p));
        const std::vector<std::string> actual = Paint(buffer);
        EXPECT_EQ(actual, expected) << "position " << p << kvtest::Show(actual);
    }
}

TEST(VersionA, BufferOfOnesLeavesOnlyTheBarCompanionCellsLight) {
    uint8_t ones[2048];
    std::memset(ones, 0xFF, sizeof ones);
    const std::vector<std::string> painted = Paint(ones);
    for (int32_t row : {0, 1, 2, 3, 4, 11, 12, 13, 14, 15}) {
        for (int32_t column = 0; column < 18; ++column) {
            const bool light = (column == 5 && row >= 1 && row <= 4) || (column == 13 && row >= 11 && row <= 14);
            EXPECT_EQ(painted[row + 2][column + 2], light ? '.' : '#') << "column " << column << " row " << row;
        }
    }
}

// Bits 7..4 go left to right into the upper row, bits 3..0 into the lower.
TEST(VersionA, BitsOfACodewordInOrder) {
    uint8_t buffer[2048] = {};
    buffer[0] = 0xA6;  // 1010 0110
    buffer[9] = 0x1E;  // 0001 1110, across the bar in its upper row
    const std::vector<std::string> painted = Paint(buffer);
    EXPECT_EQ(painted[2].substr(2, 4), "#.#.");
    EXPECT_EQ(painted[3].substr(2, 4), ".##.");
    EXPECT_EQ(painted[6].substr(8, 4), "...#");   // row 4, columns 6-9
    EXPECT_EQ(painted[13].substr(6, 4), "###.");  // row 11, columns 4-7
}

}  // namespace
}  // namespace kvcodeone
