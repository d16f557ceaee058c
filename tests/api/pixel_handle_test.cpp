// Pixels given by handle: the block's rows in both orders, and blocks that
// are too small for the surface described.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/read/placement.h"
#include "src/read/reader.h"
#include "support/api_fixture.h"

namespace {

namespace rd = kvcodeone::reader;
using kvtest::LockCount;

constexpr int32_t kWidth = 200;
constexpr int32_t kRows = 150;

// A movable block of n bytes, every byte fill.
HGLOBAL FilledBlock(size_t n, uint8_t fill) {
    std::vector<uint8_t> bytes(n, fill);
    return kvtest::Block(bytes.data(), n);
}

KvCodeOneTarget HandleTarget(HGLOBAL pixels, int32_t stride, uint16_t bpp) {
    KvCodeOneTarget t{};
    t.bmWidth = kWidth;
    t.bmHeight = kRows;
    t.bmWidthBytes = stride;
    t.bmPlanes = 1;
    t.bmBitsPixel = bpp;
    t.dpiX = 300;
    t.recordSize = sizeof t;
    t.bitsHandle = pixels;
    return t;
}

// With a negative stride the rows lie bottom-up in the block, as in a
// bottom-up DIB: the top row is the last one stored.
TEST(PixelHandle, NegativeStrideStoresTheRowsBottomUp) {
    const uint16_t depths[] = {1, 4, 8, 16, 24, 32};
    for (uint16_t bpp : depths) {
        const int32_t rowBytes = (kWidth * bpp + 31) / 32 * 4;
        const size_t blockSize = static_cast<size_t>(rowBytes) * kRows;
        HGLOBAL pixels = FilledBlock(blockSize, 0x5A);
        ASSERT_NE(pixels, nullptr);
        ASSERT_GE(GlobalSize(pixels), blockSize);
        KvCodeOneTarget t = HandleTarget(pixels, -rowBytes, bpp);
        KvCodeOneOptions o = kvtest::Options("HELLO");
        o.flags = KV_ALIGN_HCENTER | KV_ALIGN_VCENTER;
        ASSERT_EQ(KvCodeOneWrite(&t, &o), KV_OK) << bpp << " bpp";
        EXPECT_EQ(LockCount(pixels), 0u);

        auto* block = static_cast<uint8_t*>(GlobalLock(pixels));
        ASSERT_NE(block, nullptr);
        kvcodeone::Surface s{block + static_cast<size_t>(rowBytes) * (kRows - 1), -rowBytes, kRows, bpp, 0};
        // Version A at 5-pixel modules, centred.
        rd::SymbolPlacement placement;
        ASSERT_TRUE(rd::PlacementFromRect(45, 25, 110, 100, 5, placement));
        const rd::ReadResult read = rd::ReadSymbol(s, kWidth, placement);
        ASSERT_EQ(read.status, rd::ReadStatus::kOk) << bpp << " bpp";
        EXPECT_EQ(std::string(read.message.bytes.begin(), read.message.bytes.end()), "HELLO");
        // Rows 25 to 124 from the top: the first and last stored rows keep their bytes.
        EXPECT_EQ(block[0], 0x5A) << bpp << " bpp";
        EXPECT_EQ(block[blockSize - 1], 0x5A) << bpp << " bpp";
        GlobalUnlock(pixels);
        GlobalFree(pixels);
    }
}

// Both orders paint the same picture: the bottom-up block is the top-down
// one with its rows reversed.
TEST(PixelHandle, BothStrideSignsGiveTheSamePicture) {
    const int32_t rowBytes = kWidth * 3;
    const size_t blockSize = static_cast<size_t>(rowBytes) * kRows;
    HGLOBAL down = FilledBlock(blockSize, 0x11);
    HGLOBAL up = FilledBlock(blockSize, 0x11);
    KvCodeOneTarget td = HandleTarget(down, rowBytes, 24);
    KvCodeOneTarget tu = HandleTarget(up, -rowBytes, 24);
    KvCodeOneOptions o = kvtest::Options("Code One");
    o.flags = KV_ALIGN_BOTTOM | KV_ALIGN_RIGHT;
    ASSERT_EQ(KvCodeOneWrite(&td, &o), KV_OK);
    ASSERT_EQ(KvCodeOneWrite(&tu, &o), KV_OK);
    const auto* a = static_cast<const uint8_t*>(GlobalLock(down));
    const auto* b = static_cast<const uint8_t*>(GlobalLock(up));
    for (int32_t y = 0; y < kRows; ++y)
        ASSERT_EQ(std::memcmp(a + static_cast<size_t>(y) * rowBytes,
                              b + static_cast<size_t>(kRows - 1 - y) * rowBytes, rowBytes),
                  0)
            << "row " << y;
    GlobalUnlock(down);
    GlobalUnlock(up);
    GlobalFree(down);
    GlobalFree(up);
}

// The block must hold every row the surface describes: (rows - 1) strides
// and the bytes of one row. Anything smaller is refused before painting.
TEST(PixelHandle, BlocksSmallerThanTheSurfaceAreRefused) {
    struct Case {
        int32_t stride;
        uint16_t bpp;
        size_t blockSize;
        int32_t status;
    };
    // Rows of 200 pixels: 25 bytes at 1 bpp, 200 at 8, 600 at 24.
    const Case cases[] = {
        {200, 8, 100, KV_ERR_MEMORY},
        {200, 8, 200 * 149 + 199, KV_ERR_MEMORY},
        {200, 8, 200 * 149 + 200, KV_OK},
        {-200, 8, 200 * 149 + 199, KV_ERR_MEMORY},
        {-200, 8, 200 * 149 + 200, KV_OK},
        {256, 8, 256 * 149 + 199, KV_ERR_MEMORY},
        {256, 8, 256 * 149 + 200, KV_OK},  // the last row's padding need not be there
        {-256, 8, 256 * 149 + 200, KV_OK},
        {28, 1, 28 * 149 + 24, KV_ERR_MEMORY},
        {28, 1, 28 * 149 + 25, KV_OK},
        {600, 24, 600 * 150 - 1, KV_ERR_MEMORY},
        {-600, 24, 600 * 150, KV_OK},
    };
    for (const Case& c : cases) {
        HGLOBAL pixels = FilledBlock(c.blockSize, 0x77);
        ASSERT_NE(pixels, nullptr);
        const SIZE_T blockSize = GlobalSize(pixels);
        KvCodeOneTarget t = HandleTarget(pixels, c.stride, c.bpp);
        KvCodeOneOptions o = kvtest::Options("HELLO");
        const std::string what = std::to_string(c.stride) + " x " + std::to_string(c.bpp) + " bpp in " +
                                 std::to_string(c.blockSize) + " bytes";
        // The kernel may round a block up; the library goes by the size it reports.
        const size_t needed = static_cast<size_t>(c.stride < 0 ? -c.stride : c.stride) * (kRows - 1) +
                              (static_cast<size_t>(kWidth) * c.bpp + 7) / 8;
        const int32_t expected = blockSize >= needed ? KV_OK : KV_ERR_MEMORY;
        if (blockSize == c.blockSize) {
            EXPECT_EQ(expected, c.status) << what;
        }
        EXPECT_EQ(KvCodeOneWrite(&t, &o), expected) << what;
        EXPECT_EQ(LockCount(pixels), 0u) << what;
        if (expected != KV_OK) {
            const auto* p = static_cast<const uint8_t*>(GlobalLock(pixels));
            for (size_t i = 0; i < c.blockSize; ++i) ASSERT_EQ(p[i], 0x77) << what << ", byte " << i;
            GlobalUnlock(pixels);
        }
        GlobalFree(pixels);
    }
}

}  // namespace
