// The marks the layout hands to the fill: how many, in which order, with
// which value, and where the rectangle of the call context puts them.
#include "src/render/layout.h"

#include "src/api/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "support/symbol_model.h"

namespace kvcodeone {
namespace {

struct Mark {
    int64_t x0, y0, x1, y1;
    uint32_t value;
    bool operator==(const Mark&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Mark& m) {
    return os << "(" << m.x0 << ", " << m.y0 << ")-(" << m.x1 << ", " << m.y1 << ") = " << m.value;
}

struct Recorder {
    std::vector<Mark> marks;
    void operator()(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) {
        marks.push_back({x0, y0, x1, y1, value});
    }
};

constexpr uint32_t kFore = 0xF0F0;
constexpr uint32_t kBack = 0x0B0B;

class MarksTest : public ::testing::Test {
protected:
    // Symbol rectangle at (left, top); modules of size pixels.
    void SetUpContext(int32_t version, uint32_t left, uint32_t top, int32_t size, bool transparent) {
        ctx_ = std::make_unique<CallContext>();
        const VersionInfo& v = VersionTable[version];
        ctx_->rectLeft = left;
        ctx_->rectTop = top;
        ctx_->rectWidth = static_cast<uint32_t>(v.totalColumns * size);
        ctx_->rectHeight = static_cast<uint32_t>(v.totalRows * size);
        ctx_->moduleWidth = size;
        ctx_->moduleHeight = size;
        ctx_->forePixel = kFore;
        ctx_->backPixel = kBack;
        ctx_->transparent = transparent ? 1 : 0;
        left_ = left;
        top_ = top;
        size_ = size;
    }

    std::vector<Mark> Draw(int32_t version, const uint8_t* codewords) {
        Recorder r;
        DrawSymbolWith(*ctx_, codewords, version, r);
        return r.marks;
    }

    // Modules c0..c1, r0..r1 of the symbol proper, inclusive.
    Mark Modules(int64_t c0, int64_t r0, int64_t c1, int64_t r1, uint32_t value) const {
        const int64_t x = left_ + 2 * size_, y = top_ + 2 * size_;
        return {x + c0 * size_, y + r0 * size_, x + (c1 + 1) * size_, y + (r1 + 1) * size_, value};
    }

    std::unique_ptr<CallContext> ctx_;
    int64_t left_ = 0, top_ = 0, size_ = 0;
};

TEST_F(MarksTest, ZeroBufferInVersionAIsNineMarksInOrder) {
    SetUpContext(3, 7, 3, 5, false);
    const uint8_t zeros[2048] = {};
    const std::vector<Mark> expected = {
        {7, 3, 7 + 110, 3 + 100, kBack},  // background with the quiet zone
        Modules(0, 6, 17, 6, kFore),      // full-width bar
        Modules(1, 8, 16, 10, kFore),     // box
        Modules(2, 9, 15, 9, kBack),      // its interior
        Modules(4, 0, 4, 5, kFore),       // upper reference bar
        Modules(5, 0, 5, 0, kFore),       // its companion module
        Modules(12, 10, 12, 15, kFore),   // lower reference bar
        Modules(13, 15, 13, 15, kFore),   // its companion module
        Modules(12, 5, 12, 5, kFore),     // extra module
    };
    EXPECT_EQ(Draw(3, zeros), expected);
    // Drawing leaves the context as it was; the symbol proper lies inside
    // its rectangle.
    EXPECT_EQ(ctx_->rectLeft, 7u);
    EXPECT_EQ(ctx_->rectWidth, 110u);
    const PixelRect proper = SymbolProperRect(DescribePaint(*ctx_));
    EXPECT_EQ(proper.left, 17);
    EXPECT_EQ(proper.top, 13);
    EXPECT_EQ(proper.width, 90);
    EXPECT_EQ(proper.height, 80);
}

TEST_F(MarksTest, TransparentVersionAOutlinesTheBoxAndPaintsNoLight) {
    SetUpContext(3, 0, 0, 5, true);
    const uint8_t zeros[2048] = {};
    const std::vector<Mark> expected = {
        Modules(0, 6, 17, 6, kFore),    Modules(1, 8, 16, 8, kFore),    Modules(1, 10, 16, 10, kFore),
        Modules(1, 9, 1, 9, kFore),     Modules(16, 9, 16, 9, kFore),   Modules(4, 0, 4, 5, kFore),
        Modules(5, 0, 5, 0, kFore),     Modules(12, 10, 12, 15, kFore), Modules(13, 15, 13, 15, kFore),
        Modules(12, 5, 12, 5, kFore),
    };
    EXPECT_EQ(Draw(3, zeros), expected);
}

// Version H: three full-width bars, a box with one bar, seven bars a half
// with alternating upper lengths, six companion modules each.
TEST_F(MarksTest, VersionHFixedMarksInOrder) {
    SetUpContext(10, 0, 0, 5, false);
    const uint8_t zeros[2048] = {};
    std::vector<Mark> expected = {{0, 0, 138 * 5, 152 * 5, kBack}};
    for (int32_t r : {69, 71, 73}) expected.push_back(Modules(0, r, 133, r, kFore));
    expected.push_back(Modules(1, 75, 132, 79, kFore));
    expected.push_back(Modules(2, 76, 131, 78, kBack));
    expected.push_back(Modules(2, 77, 131, 77, kFore));
    int k = 0;
    for (int32_t c = 6; c < 134; c += 20, ++k) {
        expected.push_back(Modules(c, 0, c, k % 2 ? 72 : 68, kFore));
        for (int32_t i = 0; i < 6; ++i) expected.push_back(Modules(c + 1, 12 * i, c + 1, 12 * i, kFore));
    }
    for (int32_t c = 126; c > 0; c -= 20) {
        expected.push_back(Modules(c, 79, c, 147, kFore));
        for (int32_t i = 0; i < 6; ++i) expected.push_back(Modules(c + 1, 147 - 12 * i, c + 1, 147 - 12 * i, kFore));
    }
    EXPECT_EQ(Draw(10, zeros), expected);
}

// After the fixed pattern, one single-module mark per set bit, in placement
// order, and nothing for clear bits.
TEST_F(MarksTest, OneMarkPerSetBitInPlacementOrder) {
    std::mt19937 rng(7);
    for (int32_t version = 3; version <= 10; ++version) {
        uint8_t buffer[2048];
        for (uint8_t& b : buffer) b = static_cast<uint8_t>(rng());
        SetUpContext(version, 0, 0, 5, false);
        const uint8_t zeros[2048] = {};
        const size_t fixedMarks = Draw(version, zeros).size();

        SetUpContext(version, 11, 4, 5, false);
        const std::vector<Mark> marks = Draw(version, buffer);
        std::vector<Mark> expected;
        PlaceCodewords(version, [&](int32_t p, int32_t bit, int32_t c, int32_t r) {
            if ((buffer[p] >> bit) & 1) expected.push_back(Modules(c, r, c, r, kFore));
        });
        int32_t setBits = 0;
        for (int32_t p = 0; p < TotalCodewords(VersionTable[version]); ++p) setBits += std::popcount(buffer[p]);
        ASSERT_EQ(marks.size(), fixedMarks + static_cast<size_t>(setBits)) << version;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), marks.begin() + static_cast<ptrdiff_t>(fixedMarks)))
            << version;
    }
}

TEST_F(MarksTest, OtherVersionsDrawNothing) {
    const uint8_t ones[2048] = {0xFF};
    for (int32_t version : {-5, 0, 1, 2, 17, 255}) {
        SetUpContext(3, 0, 0, 5, false);
        EXPECT_TRUE(Draw(version, ones).empty()) << version;
        EXPECT_EQ(ctx_->rectLeft, 0u);
        EXPECT_EQ(ctx_->rectWidth, 110u);
    }
}

// Pixel corners are computed in 64 bits: a symbol rectangle near the top of
// the 32-bit range gives corners above it, not wrapped ones.
TEST_F(MarksTest, CornersDoNotWrap) {
    SetUpContext(10, 0xFFFFF000u, 0xFFFFFF00u, 1000, false);
    const uint8_t zeros[2048] = {};
    const std::vector<Mark> marks = Draw(10, zeros);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks[0].x1, int64_t{0xFFFFF000u} + 138000);
    const auto lowest = std::max_element(marks.begin(), marks.end(),
                                         [](const Mark& a, const Mark& b) { return a.y1 < b.y1; });
    EXPECT_EQ(lowest->y1, int64_t{0xFFFFFF00u} + 152000);  // the background
}

}  // namespace
}  // namespace kvcodeone
