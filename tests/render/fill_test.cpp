/*
 * Checks rectangle filling on raw pixel memory by comparing stored bytes, so bit order, clipping,
 * row direction and stray writes all show up. A table of one-row fills pins exact bytes, and a
 * slow per-pixel model then replays random rectangles beside the real fill on an identical copy of
 * the memory. Further tests cover rectangles that clip to nothing, the column helpers that patch
 * part of a byte down a band of rows, and the entry point that takes its surface from a call
 * context. The last two reserve gigabytes of address space to exercise row offsets that do not fit
 * in 32 bits.
 */
#include "src/render/fill.h"

#include "src/api/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/pixel_surface.h"

#if defined(__linux__) && UINTPTR_MAX > 0xFFFFFFFFu
#include <sys/mman.h>
// Defined only on Linux with pointers wider than 32 bits. Without it the two huge-stride tests
// still compile and report themselves as skipped.
#define KVTEST_HAVE_HUGE_RESERVATIONS 1
#endif

namespace kvcodeone {
namespace {

using kvtest::GuardedSurface;
using kvtest::SurfaceShape;

// Two uppercase digits per byte, high nibble first, with single spaces between bytes and none at
// the end, so results compare directly with the literals in the tests.
std::string Hex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// One row of a two-row surface painted, the first row's bytes compared.
struct RowCase {
    const char* name;
    uint16_t bpp;
    uint8_t bitOrder;
    // Full length of a row in bytes; the expected string must list exactly this many.
    int32_t strideBytes;
    uint8_t initial;
    // The span is half-open, and x0 may be greater than x1: 20 to 5 paints the same pixels as 5 to
    // 20.
    int64_t x0;
    int64_t x1;
    // Formats narrower than 32 bits use only the low part: 0x1234 stores 34 at 8 bits per pixel,
    // and 0x100 counts as zero in mono.
    uint32_t value;
    const char* expected;  // the whole first row
};

class FillRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(FillRowTest, PaintsExactlyTheseBytes) {
    const RowCase& c = GetParam();
    for (bool bottomUp : {false, true}) {
        SurfaceShape shape;
        // With no pixel width, the padding alone makes up the row. Pixels are still expected to be
        // painted, so the right-hand limit has to follow from the stride: 10 bytes at 24 bits per
        // pixel hold 3 whole pixels and leave one byte over.
        shape.width = 0;
        shape.padBytes = c.strideBytes;
        shape.rows = 2;
        shape.bitsPerPixel = c.bpp;
        shape.bitOrder = c.bitOrder;
        shape.bottomUp = bottomUp;
        GuardedSurface s(shape, c.initial);
        EXPECT_EQ(FillSurfaceRect(s.surface(), c.x0, 0, c.x1, 1, c.value), 0);
        EXPECT_EQ(Hex(s.row(0), static_cast<size_t>(c.strideBytes)), c.expected)
            << (bottomUp ? "bottom-up" : "top-down");
        // The rectangle ends at y = 1, which is exclusive, so the second row must keep its initial
        // bytes whichever way the rows run in memory.
        const std::vector<uint8_t> untouched(static_cast<size_t>(c.strideBytes), c.initial);
        EXPECT_EQ(Hex(s.row(1), untouched.size()), Hex(untouched.data(), untouched.size()));
        EXPECT_TRUE(s.GuardsIntact());
    }
}

// Pixels 3 to 6 in mono give 0001 1110 = 1E when the top bit is leftmost and 0111 1000 = 78 when
// the bottom bit is. Clearing 5 to 19 over FF keeps the five leading bits of byte 0 (F8), empties
// byte 1 and keeps the last four bits of byte 2 (0F). With 4 bits per pixel and the low nibble
// first, pixel 3 is the high half of byte 1, hence 50.
INSTANTIATE_TEST_SUITE_P(
    Formats, FillRowTest,
    ::testing::Values(
        RowCase{"mono_inside_one_byte_msb", 1, 0, 4, 0x00, 3, 7, 1, "1E 00 00 00"},
        RowCase{"mono_inside_one_byte_lsb", 1, 1, 4, 0x00, 3, 7, 1, "78 00 00 00"},
        RowCase{"mono_set_across_bytes_msb", 1, 0, 4, 0x00, 5, 20, 1, "07 FF F0 00"},
        RowCase{"mono_set_across_bytes_lsb", 1, 1, 4, 0x00, 5, 20, 1, "E0 FF 0F 00"},
        RowCase{"mono_low_byte_zero_clears", 1, 0, 4, 0xFF, 5, 20, 0x100, "F8 00 0F FF"},
        RowCase{"mono_reversed_corners", 1, 0, 4, 0x00, 20, 5, 1, "07 FF F0 00"},
        RowCase{"mono_one_whole_byte", 1, 0, 4, 0x00, 8, 16, 1, "00 FF 00 00"},
        RowCase{"mono_one_whole_byte_clear", 1, 1, 4, 0xFF, 8, 16, 0, "FF 00 FF FF"},
        RowCase{"mono_many_whole_bytes", 1, 0, 8, 0x00, 8, 56, 1, "00 FF FF FF FF FF FF 00"},
        RowCase{"nibble_msb_first", 4, 0, 4, 0x00, 3, 8, 5, "00 05 55 55"},
        RowCase{"nibble_lsb_first", 4, 1, 4, 0x00, 3, 8, 5, "00 50 55 55"},
        RowCase{"nibble_two_partials_msb", 4, 0, 4, 0x00, 1, 3, 0x0A, "0A A0 00 00"},
        RowCase{"nibble_two_partials_lsb", 4, 1, 4, 0x00, 1, 3, 0x0A, "A0 0A 00 00"},
        RowCase{"nibble_trailing_partial_lsb", 4, 1, 4, 0x00, 2, 7, 0x0A, "00 AA AA 0A"},
        RowCase{"nibble_merge_keeps_neighbour", 4, 0, 3, 0x77, 1, 4, 0x02, "72 22 77"},
        RowCase{"byte_words_then_singles", 8, 0, 9, 0x00, 1, 8, 0x1234, "00 34 34 34 34 34 34 34 00"},
        RowCase{"word16_low_byte_first", 16, 0, 6, 0x00, 1, 2, 0x12345678, "00 00 78 56 00 00"},
        RowCase{"word16_all_ones", 16, 0, 4, 0x00, 0, 2, 0xFFFFFFFF, "FF FF FF FF"},
        RowCase{"rgb24_byte_order", 24, 0, 6, 0x00, 0, 2, 0x00112233, "33 22 11 33 22 11"},
        RowCase{"rgb24_width_from_stride", 24, 0, 10, 0x00, 0, 4, 0x00112233,
                "33 22 11 33 22 11 33 22 11 00"},
        RowCase{"word32_low_byte_first", 32, 0, 8, 0x00, 1, 2, 0x11223344, "00 00 00 00 44 33 22 11"},
        RowCase{"word32_all_ones", 32, 0, 4, 0x00, 0, 1, 0xFFFFFFFF, "FF FF FF FF"},
        RowCase{"two_bpp_paints_nothing", 2, 0, 4, 0x00, 0, 16, 0xFF, "00 00 00 00"}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// The formats the library paints, with both orders where they matter.
struct Format {
    uint16_t bpp;
    // 0 puts the leftmost pixel in the high bits of a byte, 1 in the low bits. It matters only
    // below 8 bits per pixel.
    uint8_t bitOrder;
};
// 2 bits per pixel is left out because the fill paints nothing there, while the model below would
// store the value.
constexpr Format kFormats[] = {{1, 0}, {1, 1}, {4, 0}, {4, 1}, {8, 0}, {16, 0}, {24, 0}, {32, 0}};

// What the fill stores at pixel x, independently of how it gets there.
uint32_t ModelPixel(uint32_t value, const Format& f, int64_t x) {
    switch (f.bpp) {
        case 1: return (value & 0xFFu) != 0;
        case 4: {
            // The low nibble is copied up and merged with what the value already has there, so
            // neighbouring pixels can differ: 0x12 gives 0x32, which is 3 in the high half and 2
            // in the low half.
            const uint32_t fillByte = (value | (value << 4)) & 0xFFu;
            // Even pixels take the high half in order 0 and odd pixels take it in order 1.
            const bool high = (x % 2 == 0) == (f.bitOrder == 0);
            return high ? fillByte >> 4 : fillByte & 0x0Fu;
        }
        default: return value;
    }
}

// Sorts the corners first and then clips to the surface, treating right and bottom as exclusive.
// When clipping leaves right at or below left, or bottom at or below top, the loops do not run and
// nothing is painted.
void ModelFill(GuardedSurface& s, const Format& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               uint32_t value) {
    const int64_t left = std::max<int64_t>(0, std::min(x0, x1));
    // The limit is the surface's clip width, not the shape's width, as the two need not be equal.
    const int64_t right = std::min(s.clipWidth(), std::max(x0, x1));
    const int64_t top = std::max<int64_t>(0, std::min(y0, y1));
    const int64_t bottom = std::min<int64_t>(s.shape().rows, std::max(y0, y1));
    for (int64_t y = top; y < bottom; ++y)
        for (int64_t x = left; x < right; ++x) s.SetPixel(x, y, ModelPixel(value, f, x));
}

// Random rectangles, some inside, some across an edge, some wholly outside,
// over random memory: the fill must agree with a pixel-by-pixel painting
// everywhere, guard bytes and row padding included.
TEST(FillSurfaceRect, AgreesWithPixelModelInEveryFormat) {
    // The fixed seed makes a failure repeatable. One generator feeds all the formats in turn, so
    // adding or removing one changes the rectangles of those after it.
    std::mt19937 rng(20240611);
    for (const Format& f : kFormats) {
        for (bool bottomUp : {false, true}) {
            for (int32_t pad : {0, 3}) {
                SurfaceShape shape;
                // An odd width makes the 1-bit and 4-bit rows end inside a byte: 37 pixels take 4
                // bytes and 5 bits, or 18 bytes and 4 bits.
                shape.width = 37;
                shape.rows = 7;
                shape.bitsPerPixel = f.bpp;
                shape.bitOrder = f.bitOrder;
                shape.bottomUp = bottomUp;
                shape.padBytes = pad;
                GuardedSurface actual(shape);
                for (int32_t y = 0; y < shape.rows; ++y)
                    for (int32_t i = 0; i < actual.rowBytes(); ++i)
                        actual.row(y)[i] = static_cast<uint8_t>(rng());
                // Copied after the random bytes are written, so both surfaces start out identical
                // and any later difference comes from the painting.
                GuardedSurface expected = actual;

                const int64_t w = actual.clipWidth();
                std::uniform_int_distribution<int64_t> xs(-9, w + 9);
                std::uniform_int_distribution<int64_t> ys(-3, shape.rows + 3);
                for (int i = 0; i < 400; ++i) {
                    const int64_t x0 = xs(rng), x1 = xs(rng), y0 = ys(rng), y1 = ys(rng);
                    const uint32_t value = static_cast<uint32_t>(rng());
                    FillSurfaceRect(actual.surface(), x0, y0, x1, y1, value);
                    ModelFill(expected, f, x0, y0, x1, y1, value);
                    // Rectangles pile up on the same memory. Comparing after each one makes the
                    // message name the fill that first went wrong.
                    ASSERT_EQ(actual.memory(), expected.memory())
                        << "bpp " << f.bpp << " order " << int{f.bitOrder} << (bottomUp ? " bottom-up" : "")
                        << " pad " << pad << " rect (" << x0 << ", " << y0 << ", " << x1 << ", " << y1
                        << ") value " << value;
                }
            }
        }
    }
}

// Rectangles that clip to nothing leave every byte alone.
TEST(FillSurfaceRect, EmptyAfterClippingPaintsNothing) {
    for (const Format& f : kFormats) {
        SurfaceShape shape;
        shape.width = 24;
        shape.rows = 4;
        shape.bitsPerPixel = f.bpp;
        shape.bitOrder = f.bitOrder;
        // Zero memory and an all-ones value make a stray write visible in each format.
        GuardedSurface s(shape, 0x00);
        const int64_t w = s.clipWidth();
        const int64_t h = shape.rows;
        const int64_t rects[][4] = {
            {-3, 0, 0, h},     // x1 = 0
            {0, -2, w, 0},     // y1 = 0
            {w, 0, w + 5, h},  // x0 = W
            {0, h, w, h + 9},  // y0 = H
            {-8, 0, -1, h},    // left of the surface
            {0, -5, w, -1},    // above the surface
            {5, 1, 5, 3},      // no width
            {1, 2, 7, 2},      // no height
        };
        for (const auto& r : rects) {
            FillSurfaceRect(s.surface(), r[0], r[1], r[2], r[3], 0xFFFFFFFF);
            for (int32_t y = 0; y < shape.rows; ++y)
                for (int32_t i = 0; i < s.rowBytes(); ++i)
                    ASSERT_EQ(s.row(y)[i], 0) << "bpp " << f.bpp << " rect " << r[0] << "," << r[1]
                                              << "," << r[2] << "," << r[3];
        }
        // One check after the loop is enough, since nothing restores a guard byte between
        // rectangles.
        EXPECT_TRUE(s.GuardsIntact());
    }
}

// Higher rows lie at lower addresses when the stride is negative.
TEST(FillSurfaceRect, NegativeStrideWalksDownInMemory) {
    SurfaceShape shape;
    shape.width = 4;
    shape.rows = 3;
    shape.bitsPerPixel = 8;
    shape.bottomUp = true;
    GuardedSurface s(shape, 0);
    FillSurfaceRect(s.surface(), 1, 1, 3, 3, 0x77);
    const uint8_t* first = s.memory().data() + GuardedSurface::kGuardBytes;
    // Memory order: row 2, row 1, row 0.
    EXPECT_EQ(Hex(first, 12), "00 77 77 00 00 77 77 00 00 00 00 00");
}

TEST(ColumnPasses, StepByTheStrideAndSkipEmptyBands) {
    uint8_t rows[3][2] = {{0x0F, 0xF0}, {0x0F, 0xF0}, {0x0F, 0xF0}};
    SetColumnBits(&rows[0][0], 2, 4, 4, 0xFF);  // empty band
    // A loop that stopped only when its counter equalled the end would run far past the array
    // here.
    SetColumnBits(&rows[0][0], 2, 5, 4, 0xFF);  // reversed band: nothing either
    EXPECT_EQ(rows[0][0], 0x0F);
    // The pointer is already the first row to change; the band limits only give the row count. 10
    // to 12 therefore touches rows 0 and 1, turning 0F into 3F. The next call walks upwards from
    // row 2 and turns F0 into C0 in rows 2 and 1, and the merge replaces just the high nibble of
    // the last row's 0F, giving AF.
    SetColumnBits(&rows[0][0], 2, 10, 12, 0x30);
    ClearColumnBits(&rows[2][1], -2, 0, 2, 0x30);
    MergeColumnNibble(&rows[2][0], -4, 7, 8, 0xF0, 0xAB);
    EXPECT_EQ(Hex(&rows[0][0], 6), "3F F0 3F C0 AF C0");
}

TEST(FillPixelRect, PaintsTheCallSurfaceWithRowsTakenSigned) {
    SurfaceShape shape;
    shape.width = 8;
    shape.rows = 2;
    shape.bitsPerPixel = 4;
    shape.bitOrder = 1;
    GuardedSurface s(shape, 0);
    CallContext ctx;
    s.BindTo(ctx);
    FillPixelRect(ctx, 1, 1, 4, 2, 0x0C);
    EXPECT_EQ(Hex(s.row(1), 4), "C0 CC 00 00");

    GuardedSurface untouched(shape, 0);
    untouched.BindTo(ctx);
    // Read as unsigned, this would be over four billion rows and the rectangle would be painted.
    ctx.surfaceHeight = 0xFFFFFFFFu;  // -1 rows: nothing to paint
    FillPixelRect(ctx, 0, 0, 8, 2, 0x0C);
    EXPECT_EQ(Hex(untouched.row(0), 4), "00 00 00 00");
    EXPECT_EQ(Hex(untouched.row(1), 4), "00 00 00 00");
}

#ifdef KVTEST_HAVE_HUGE_RESERVATIONS
// Address space reserved without backing store; only touched pages cost memory.
class Reservation {
public:
    // Anonymous pages read as zero until written, which the tests rely on for unpainted bytes. If
    // the mapping fails, base() is null and the caller has to skip.
    explicit Reservation(size_t bytes) : size_(bytes) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    ~Reservation() {
        if (base_) munmap(base_, size_);
    }
    uint8_t* base() const { return base_; }

private:
    size_t size_;
    uint8_t* base_;
};
#endif

// A stride of -2^31: its magnitude and the offset of row 1 need 64 bits.
TEST(FillSurfaceRect, StrideOfMinusTwoToTheThirtyFirst) {
#ifndef KVTEST_HAVE_HUGE_RESERVATIONS
    GTEST_SKIP() << "needs a 64-bit address space";
#else
    const size_t span = size_t{1} << 31;
    Reservation r(span + 4096);
    if (!r.base()) GTEST_SKIP() << "cannot reserve address space";
    for (const Format& f : {Format{1, 0}, Format{8, 0}, Format{32, 0}}) {
        Surface s;
        // Row 0 sits 2^31 bytes above the base, so row 1 lands exactly on the base. The extra 4096
        // bytes reserved hold row 0 itself.
        s.bits = r.base() + span;
        s.stride = INT32_MIN;
        s.rows = 2;
        s.bitsPerPixel = f.bpp;
        // The reservation is reused for each format, so the checked bytes of both rows are cleared
        // first.
        std::memset(s.bits, 0, 64);
        std::memset(r.base(), 0, 64);
        // 256, 32 and 8 pixels for 1, 8 and 32 bits per pixel.
        const int64_t x1 = 64 * 8 / f.bpp / 2;  // the first 32 bytes of each row
        FillSurfaceRect(s, 0, 0, x1, 2, 0xFFFFFFFF);
        for (uint8_t* row : {s.bits, r.base()}) {
            EXPECT_EQ(std::count(row, row + 32, 0xFF), 32) << "bpp " << f.bpp;
            EXPECT_EQ(std::count(row + 32, row + 64, 0x00), 32) << "bpp " << f.bpp;
        }
    }
#endif
}

// Rows that start more than 2 GiB (and 4 GiB) past the first one.
TEST(FillSurfaceRect, RowsBeyondFourGiB) {
#ifndef KVTEST_HAVE_HUGE_RESERVATIONS
    GTEST_SKIP() << "needs a 64-bit address space";
#else
    const int32_t stride = 1 << 20;
    const int32_t rows = 4200;  // 4.1 GiB
    // The leading size_t keeps the product in 64 bits; 4200 rows of 1 MiB overflow an int32_t.
    Reservation r(size_t{1} * stride * rows);
    if (!r.base()) GTEST_SKIP() << "cannot reserve address space";
    for (bool bottomUp : {false, true}) {
        Surface s;
        s.bits = bottomUp ? r.base() + size_t{1} * stride * (rows - 1) : r.base();
        s.stride = bottomUp ? -stride : stride;
        s.rows = rows;
        s.bitsPerPixel = 24;
        const uint32_t value = bottomUp ? 0x00445566 : 0x00112233;
        // Only pixel 1 of the last row remains after clipping, bytes 3 to 5. That row starts 4199
        // MiB from row 0, and an offset cut to 32 bits would hit row 103 instead in the top-down
        // case.
        FillSurfaceRect(s, 1, rows - 1, 2, rows + 5, value);
        const uint8_t* last = bottomUp ? r.base() : r.base() + size_t{1} * stride * (rows - 1);
        EXPECT_EQ(Hex(last, 7), bottomUp ? "00 00 00 66 55 44 00" : "00 00 00 33 22 11 00");
    }
#endif
}

}  // namespace
}  // namespace kvcodeone
