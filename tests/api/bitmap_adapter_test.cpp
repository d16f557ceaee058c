// Painting into GDI bitmap handles: the pixel copy, its write-back, the fixed
// 1-bit polarity and the failure paths. The same tests run against the real
// GDI in the Windows build and against the stand-ins elsewhere; bitmaps only
// GDI can make (compatible bitmaps, DIB sections) are tested under Windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "support/api_fixture.h"
#include "support/read_back.h"
#ifndef _WIN32
#include "src/platform/test_hooks.h"
#endif

namespace {

const char kMessage[] = "Bitmap 0123456789";

struct BitmapInfo {
    BITMAP bm;
    std::vector<uint8_t> bits;  // rows bmWidthBytes apart, as GetBitmapBits gives them
};

// A bitmap's description and pixels as GDI hands them out.
BitmapInfo Pixels(HBITMAP bitmap) {
    BitmapInfo info{};
    EXPECT_EQ(GetObject(bitmap, sizeof info.bm, &info.bm), static_cast<int>(sizeof info.bm));
    info.bits.assign(static_cast<size_t>(info.bm.bmWidthBytes) * info.bm.bmHeight, 0);
    EXPECT_NE(GetBitmapBits(bitmap, static_cast<LONG>(info.bits.size()), info.bits.data()), 0);
    return info;
}

// A bitmap with every byte set to fill.
HBITMAP MakeBitmap(int width, int height, UINT bitsPerPixel, uint8_t fill) {
    HBITMAP bitmap = CreateBitmap(width, height, 1, bitsPerPixel, nullptr);
    if (!bitmap) return nullptr;
    BITMAP bm{};
    GetObject(bitmap, sizeof bm, &bm);
    std::vector<uint8_t> bytes(static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight, fill);
    SetBitmapBits(bitmap, static_cast<DWORD>(bytes.size()), bytes.data());
    return bitmap;
}

std::string ReadBack(std::vector<uint8_t>& bits, int32_t stride, int32_t width, int32_t rows, uint16_t bpp) {
    return kvtest::FoundMessage(kvtest::Rows(bits, stride, rows, bpp), width);
}

std::string ReadVersionAAtOrigin(std::vector<uint8_t>& bits, int32_t stride, int32_t width, int32_t rows,
                                 uint16_t bpp) {
    return kvtest::VersionAMessageAtOrigin(kvtest::Rows(bits, stride, rows, bpp), width);
}

KvCodeOneTarget Resolution(int32_t dpi = 300) {
    KvCodeOneTarget t{};
    t.dpiX = dpi;
    t.recordSize = sizeof t;
    return t;
}

// Every depth GDI makes device-dependent bitmaps in, at widths whose rows
// are padded to an even number of bytes but not to four (130 bytes at 8 bpp,
// 18 at 1 bpp): the copy's rows are rounded up to 4, the painting must not be.
TEST(WriteBitmap, RoundTripAtEveryDepth) {
    struct Case {
        UINT bpp;
        int width;
    };
    const Case cases[] = {{1, 144}, {4, 132}, {8, 130}, {16, 131}, {24, 134}, {32, 140}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bpp " + std::to_string(c.bpp));
        HBITMAP bitmap = MakeBitmap(c.width, 130, c.bpp, 0xFF);
        ASSERT_NE(bitmap, nullptr);
        KvCodeOneTarget t = Resolution();
        KvCodeOneOptions o = kvtest::Options(kMessage);
        ASSERT_EQ(KvCodeOneWriteBitmap(&t, &o, bitmap), KV_OK);
        BitmapInfo after = Pixels(bitmap);
        EXPECT_EQ(ReadBack(after.bits, after.bm.bmWidthBytes, c.width, 130, static_cast<uint16_t>(c.bpp)), kMessage);
        DeleteObject(bitmap);
    }
}

TEST(WriteBitmap, RowsPaintedBmWidthBytesApart) {
    // 112 pixels at 1 bpp: rows of 14 bytes, a copy of 16 bytes per row.
    HBITMAP bitmap = MakeBitmap(112, 100, 1, 0xFF);
    ASSERT_NE(bitmap, nullptr);
    BitmapInfo before = Pixels(bitmap);
    ASSERT_EQ(before.bm.bmWidthBytes, 14);
    KvCodeOneTarget t = Resolution();
    KvCodeOneOptions o = kvtest::Options("A");
    o.version = 3;
    ASSERT_EQ(KvCodeOneWriteBitmap(&t, &o, bitmap), KV_OK);
#ifndef _WIN32
    EXPECT_EQ(kvcodeone::platform::LastAllocationSize(), 16u * 100u);
#endif
    BitmapInfo after = Pixels(bitmap);
    EXPECT_EQ(ReadBack(after.bits, 14, 112, 100, 1), "A");
    DeleteObject(bitmap);
}

// Monochrome bitmaps hold black as 0 bits: dark modules are 0 whatever the
// host's polarity byte or colours say, and the quiet zone is 1 bits.
TEST(WriteBitmap, OneBitPolarityIsFixed) {
    for (uint8_t polarity : {0, 1}) {
        for (bool swapColors : {false, true}) {
            HBITMAP bitmap = MakeBitmap(112, 100, 1, 0x00);
            ASSERT_NE(bitmap, nullptr);
            KvCodeOneTarget t = Resolution();
            t.monoPolarity = polarity;
            KvCodeOneOptions o = kvtest::Options("A");
            if (swapColors) {
                o.flags |= KV_COLORS;
                o.foreColor = 0xFFFFFF;
                o.backColor = 0x000000;
            }
            ASSERT_EQ(KvCodeOneWriteBitmap(&t, &o, bitmap), KV_OK);
            BitmapInfo after = Pixels(bitmap);
            // Pixel (0, 0) lies in the quiet zone.
            EXPECT_EQ(after.bits[0] & 0x80, 0x80) << int(polarity) << swapColors;
            size_t zeroBits = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 110; ++x) zeroBits += (after.bits[y * 14 + x / 8] >> (7 - x % 8) & 1) == 0;
            EXPECT_GT(zeroBits, 1000u);
            EXPECT_EQ(ReadVersionAAtOrigin(after.bits, 14, 112, 100, 1), "A");
            DeleteObject(bitmap);
        }
    }
}

TEST(WriteBitmap, DefaultPalettesAtFourAndEightBits) {
    struct Case {
        UINT bpp;
        uint8_t dark;   // the index black finds
        uint8_t light;  // the index of the default back colour, white
    };
    for (const Case& c : {Case{4, 0, 15}, Case{8, 0, 255}}) {
        HBITMAP bitmap = MakeBitmap(120, 100, c.bpp, 0x11);
        ASSERT_NE(bitmap, nullptr);
        KvCodeOneTarget t = Resolution();
        KvCodeOneOptions o = kvtest::Options("A");
        ASSERT_EQ(KvCodeOneWriteBitmap(&t, &o, bitmap), KV_OK);
        BitmapInfo after = Pixels(bitmap);
        const uint8_t first = after.bits[0];
        EXPECT_EQ(c.bpp == 4 ? first >> 4 : first, c.light);
        bool sawDark = false;
        for (size_t i = 0; i < after.bits.size(); ++i) {
            const uint8_t b = after.bits[i];
            if ((c.bpp == 4 ? b >> 4 : b) == c.dark) sawDark = true;
        }
        EXPECT_TRUE(sawDark);
        DeleteObject(bitmap);
    }
}

// A failure after the copy was made leaves the bitmap as it was and the
// copy freed; the pipeline's failures write the unchanged copy back.
TEST(WriteBitmap, FailuresLeaveTheBitmapUntouched) {
    struct Case {
        const char* name;
        LONG version;
        const char* message;
        int width;
        LONG status;
    };
    const Case cases[] = {
        {"bad version", 2, "A", 200, KV_ERR_VERSION},
        {"version does not fit", 10, "A", 200, KV_ERR_FITX},
        {"message too long for A", 3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 200, KV_ERR_TOOLONG},
        {"chosen version does not fit", 0, "A", 100, KV_ERR_FITX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP bitmap = MakeBitmap(c.width, 200, 8, 0x5A);
        ASSERT_NE(bitmap, nullptr);
        BitmapInfo before = Pixels(bitmap);
#ifndef _WIN32
        const size_t blocks = kvcodeone::platform::LiveBlocks();
#endif
        KvCodeOneTarget t = Resolution();
        KvCodeOneOptions o = kvtest::Options(c.message);
        o.version = c.version;
        EXPECT_EQ(KvCodeOneWriteBitmap(&t, &o, bitmap), c.status);
        EXPECT_EQ(Pixels(bitmap).bits, before.bits);
#ifndef _WIN32
        EXPECT_EQ(kvcodeone::platform::LiveBlocks(), blocks);
#endif
        DeleteObject(bitmap);
    }
}

TEST(WriteBitmap, RefusesWhatIsNoBitmap) {
    KvCodeOneTarget t = Resolution();
    KvCodeOneOptions o = kvtest::Options("A");
    EXPECT_EQ(KvCodeOneWriteBitmap(nullptr, &o, nullptr), KV_ERR_NOTARGET);
    EXPECT_EQ(KvCodeOneWriteBitmap(&t, &o, nullptr), KV_ERR_BITMAP);
    HBITMAP deleted = MakeBitmap(200, 200, 8, 0);
    ASSERT_NE(deleted, nullptr);
    DeleteObject(deleted);
    EXPECT_EQ(KvCodeOneWriteBitmap(&t, &o, deleted), KV_ERR_BITMAP);
    // Options are checked only after the bitmap was read.
    HBITMAP bitmap = MakeBitmap(200, 200, 8, 0);
    EXPECT_EQ(KvCodeOneWriteBitmap(&t, nullptr, bitmap), KV_ERR_NOOPTIONS);
    DeleteObject(bitmap);
#ifdef _WIN32
    // Another kind of GDI object: GetObject describes it, but not as a BITMAP.
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_EQ(KvCodeOneWriteBitmap(&t, &o, reinterpret_cast<HBITMAP>(pen)), KV_ERR_BITMAP);
    DeleteObject(pen);
#endif
}

#ifndef _WIN32
TEST(WriteBitmap, AllocationLockAndCopyFailures) {
    namespace platform = kvcodeone::platform;
    struct Case {
        const char* name;
        void (*arrange)();
        LONG status;
    };
    const Case cases[] = {
        {"allocation", platform::FailNextAllocation, KV_ERR_MEMORY},
        {"lock", platform::FailNextLock, KV_ERR_MEMORY},
        {"GetBitmapBits", platform::FailNextBitmapBits, KV_ERR_BITMAP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP bitmap = MakeBitmap(200, 200, 8, 0x5A);
        ASSERT_NE(bitmap, nullptr);
        BitmapInfo before = Pixels(bitmap);
        const size_t blocks = platform::LiveBlocks();
        KvCodeOneTarget t = Resolution();
        KvCodeOneOptions o = kvtest::Options("A");
        c.arrange();
        EXPECT_EQ(KvCodeOneWriteBitmap(&t, &o, bitmap), c.status);
        platform::ClearFailures();
        EXPECT_EQ(platform::LiveBlocks(), blocks);
        EXPECT_EQ(Pixels(bitmap).bits, before.bits);
        DeleteObject(bitmap);
    }
}
#endif

#ifdef _WIN32
// Bitmaps of the real GDI: the screen's compatible bitmaps and DIB sections,
// read back through GetDIBits as GDI itself sees them.
std::string ReadThroughGdi(HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * 4 * height);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (lines != height) return "<GetDIBits failed>";
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;  // the unused byte
    return ReadBack(pixels, width * 4, width, height, 32);
}

TEST(WriteBitmapGdi, CompatibleBitmapOfTheScreen) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 150, 140);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    GetObject(bitmap, sizeof bm, &bm);
    std::vector<uint8_t> white(static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight, 0xFF);
    SetBitmapBits(bitmap, static_cast<DWORD>(white.size()), white.data());
    KvCodeOneTarget t = Resolution();
    KvCodeOneOptions o = kvtest::Options(kMessage);
    o.flags = KV_ALIGN_HCENTER | KV_ALIGN_VCENTER;
    ASSERT_EQ(KvCodeOneWriteBitmap(&t, &o, bitmap), KV_OK);
    EXPECT_EQ(ReadThroughGdi(bitmap, 150, 140), kMessage);
    DeleteObject(bitmap);
}

// DIB sections report rows padded to 4 bytes, while GetBitmapBits hands out
// rows padded to 2: widths where the two differ show a sheared symbol if
// the copy is painted with the wrong one.
TEST(WriteBitmapGdi, DibSectionsAtEveryDepth) {
    struct Case {
        WORD bpp;
        int width;
    };
    const Case cases[] = {{1, 144}, {4, 132}, {8, 134}, {16, 135}, {24, 134}, {32, 133}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bpp " + std::to_string(c.bpp));
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[256];
        } info{};
        info.header.biSize = sizeof info.header;
        info.header.biWidth = c.width;
        info.header.biHeight = 140;
        info.header.biPlanes = 1;
        info.header.biBitCount = c.bpp;
        info.header.biCompression = BI_RGB;
        // Grey ramps: index 0 black, the last index white, as the default
        // palettes have them.
        const int entries = c.bpp <= 8 ? 1 << c.bpp : 0;
        for (int i = 0; i < entries; ++i) {
            const uint8_t v = static_cast<uint8_t>(i * 255 / (entries - 1));
            info.colors[i] = RGBQUAD{v, v, v, 0};
        }
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                          nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        // White: the last index of every ramp, all ones at 16 to 32 bpp.
        std::memset(bits, 0xFF, static_cast<size_t>((c.width * c.bpp + 31) / 32 * 4) * 140);
        KvCodeOneTarget t = Resolution();
        KvCodeOneOptions o = kvtest::Options(kMessage);
        ASSERT_EQ(KvCodeOneWriteBitmap(&t, &o, bitmap), KV_OK);
        GdiFlush();
        EXPECT_EQ(ReadThroughGdi(bitmap, c.width, 140), kMessage);
        DeleteObject(bitmap);
    }
}
#endif

}  // namespace
