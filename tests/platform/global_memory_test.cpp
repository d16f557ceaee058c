// The movable-memory services behave as the Windows kernel's: these tests
// run natively against our stand-ins and under wine against kernel32.
#include <gtest/gtest.h>

#include <cstring>

#include "kvcodeone.h"

namespace {

// Follows one movable block through nested locks. Each GlobalLock adds one to the count in the low
// bits of GlobalFlags and each GlobalUnlock takes one away.
TEST(GlobalMemory, LockCountsAndZeroFill) {
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(h, nullptr);
    // The size may be rounded up on allocation, so only the lower bound is checked.
    EXPECT_GE(GlobalSize(h), 100u);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);

    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);

    std::memset(p, 0xAB, 100);
    auto* q = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(q, p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);

    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);

    auto* r = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[99], 0xAB);  // contents survive unlocking
    GlobalUnlock(h);
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// A GPTR block is fixed: the handle is the pointer. Locking it returns the same value and leaves
// the lock count at zero.
TEST(GlobalMemory, FixedBlocksAreTheirOwnAddress) {
    HGLOBAL h = GlobalAlloc(GPTR, 16);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<unsigned char*>(h);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(p[i], 0);
    p[15] = 7;  // usable without a lock
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    GlobalUnlock(h);
    EXPECT_GE(GlobalSize(h), 16u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// A movable allocation of no bytes still yields a handle, but one with no memory behind it: it
// can't be locked, its size is zero and it must still be freed.
TEST(GlobalMemory, EmptyMovableBlockIsDiscarded) {
    HGLOBAL h = GlobalAlloc(GHND, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_NE(GlobalFlags(h) & GMEM_DISCARDED, 0u);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, NullHandleIsRefused) {
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

// MulDiv forms the product in 64 bits and rounds halves away from zero: 15 * 300 / 1000 is 4.5 and
// gives 5, and -4.5 gives -5. A zero divisor or a quotient that does not fit gives -1. 0x7FFFFFFF
// * 2 / 2 fits although its product needs more than 32 bits.
TEST(MulDivRounding, HalvesAwayFromZeroAndOverflow) {
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {10, 600, 1000, 6},     {10, 300, 1000, 3},   {15, 300, 1000, 5},   {25, 300, 1000, 8},
        {-15, 300, 1000, -5},   {-25, 300, 1000, -8}, {15, -300, 1000, -5}, {15, 300, -1000, -5},
        {-15, -300, 1000, 5},   {14, 300, 1000, 4},   {100, 300, 100, 300}, {10, 3000, 254, 118},
        {1, 1, 0, -1},          {0, 5, 7, 0},         {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},
        {0x7FFFFFFF, 2, 1, -1}, {65536, 65536, 1, -1}, {-0x7FFFFFFF, 1, 1, -0x7FFFFFFF},
        {-0x7FFFFFFF - 1, 1, 1, -1},  // -2^31 counts as not fitting
        {-0x7FFFFFFF - 1, 100, 100, -1},
        {110, 100, 300, 37},    {100, 100, 300, 33},  {110, 254, 3000, 9},  {100, 254, 3000, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

// A row takes its bits rounded up to whole 16-bit words: 33 pixels at 1 bit need 5 bytes and get
// 6, and 3 pixels at 24 bits need 9 and get 10.
TEST(Bitmaps, RowsArePaddedToEvenBytes) {
    struct Case {
        int width;
        UINT bits;
        LONG widthBytes;
    };
    const Case cases[] = {{33, 1, 6}, {16, 1, 2}, {17, 1, 4}, {3, 4, 2}, {5, 8, 6}, {3, 24, 10}, {3, 32, 12}};
    for (const Case& c : cases) {
        HBITMAP bm = CreateBitmap(c.width, 10, 1, c.bits, nullptr);
        ASSERT_NE(bm, nullptr);
        BITMAP d{};
        // GetObject returns the number of bytes it stored, here the whole BITMAP.
        ASSERT_EQ(GetObject(bm, sizeof d, &d), static_cast<int>(sizeof d));
        EXPECT_EQ(d.bmWidth, c.width);
        EXPECT_EQ(d.bmHeight, 10);
        EXPECT_EQ(d.bmWidthBytes, c.widthBytes) << c.width << " x " << c.bits;
        EXPECT_EQ(d.bmPlanes, 1);
        EXPECT_EQ(d.bmBitsPixel, c.bits);
        EXPECT_TRUE(DeleteObject(bm));
    }
}

TEST(Bitmaps, BitsRoundTrip) {
    // 48 pixels fill their 6-byte rows: GDI keeps no bits past a row's width.
    unsigned char initial[6 * 2];
    for (int i = 0; i < 12; ++i) initial[i] = static_cast<unsigned char>(i + 1);
    HBITMAP bm = CreateBitmap(48, 2, 1, 1, initial);
    ASSERT_NE(bm, nullptr);
    unsigned char out[12] = {};
    EXPECT_EQ(GetBitmapBits(bm, sizeof out, out), 12);
    EXPECT_EQ(std::memcmp(out, initial, 12), 0);

    unsigned char changed[12];
    std::memset(changed, 0x5A, sizeof changed);
    EXPECT_EQ(SetBitmapBits(bm, sizeof changed, changed), 12);
    // Cleared first, so that the comparison can't pass on bytes left from the earlier read.
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(GetBitmapBits(bm, sizeof out, out), 12);
    EXPECT_EQ(std::memcmp(out, changed, 12), 0);
    EXPECT_TRUE(DeleteObject(bm));
}

}  // namespace
