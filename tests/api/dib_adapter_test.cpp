// Painting into packed DIBs: both header kinds with their colour tables, row
// sizes, row order, the 1-bit pixel values and the refusals. Under Windows
// the painted pixels are also handed to the real GDI and read back as it
// sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/api/adapters.h"
#include "src/api/colors.h"
#include "support/api_fixture.h"
#include "support/read_back.h"

namespace {

const char kMessage[] = "DIB 2024-12-23 #42";

// A packed DIB header with its colour table, in exactly the bytes it takes,
// so that reading past it shows under the address sanitizer.
struct Dib {
    std::vector<uint8_t> bytes;
    bool core = false;

    const void* header() const { return bytes.data(); }
};

Dib InfoHeader(LONG width, LONG height, WORD bpp, std::vector<RGBQUAD> table, DWORD clrUsed = 0) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bpp;
    h.biCompression = BI_RGB;
    h.biClrUsed = clrUsed;
    Dib d;
    d.bytes.resize(sizeof h + table.size() * sizeof(RGBQUAD));
    std::memcpy(d.bytes.data(), &h, sizeof h);
    if (!table.empty()) std::memcpy(d.bytes.data() + sizeof h, table.data(), table.size() * sizeof(RGBQUAD));
    return d;
}

Dib CoreHeader(WORD width, WORD height, WORD bpp, const std::vector<RGBQUAD>& table) {
    BITMAPCOREHEADER h{};
    h.bcSize = sizeof h;
    h.bcWidth = width;
    h.bcHeight = height;
    h.bcPlanes = 1;
    h.bcBitCount = bpp;
    Dib d;
    d.core = true;
    d.bytes.resize(sizeof h);
    std::memcpy(d.bytes.data(), &h, sizeof h);
    for (const RGBQUAD& q : table) {
        d.bytes.push_back(q.rgbBlue);
        d.bytes.push_back(q.rgbGreen);
        d.bytes.push_back(q.rgbRed);
    }
    return d;
}

// Black at index 0, white at the last index, greys between.
std::vector<RGBQUAD> GreyRamp(WORD bpp) {
    if (bpp > 8) return {};
    const int n = 1 << bpp;
    std::vector<RGBQUAD> table(n);
    for (int i = 0; i < n; ++i) {
        const uint8_t v = static_cast<uint8_t>(i * 255 / (n - 1));
        table[i] = RGBQUAD{v, v, v, 0};
    }
    return table;
}

KvCodeOneTarget PixelsAt(void* bits, int32_t dpi = 300) {
    KvCodeOneTarget t{};
    t.bmBits = bits;
    t.dpiX = dpi;
    t.recordSize = sizeof t;
    return t;
}

// The picture in DIB rows of rowBytes, bottom-up or top-down, top row first.
kvcodeone::Surface Picture(std::vector<uint8_t>& pixels, int32_t rowBytes, int32_t rows, uint16_t bpp,
                           bool bottomUp) {
    kvcodeone::Surface s;
    s.bits = pixels.data() + (bottomUp ? static_cast<size_t>(rows - 1) * rowBytes : 0);
    s.stride = bottomUp ? -rowBytes : rowBytes;
    s.rows = rows;
    s.bitsPerPixel = bpp;
    return s;
}

std::string ReadDib(std::vector<uint8_t>& pixels, int32_t rowBytes, int32_t width, int32_t rows, uint16_t bpp,
                    bool bottomUp) {
    return kvtest::FoundMessage(Picture(pixels, rowBytes, rows, bpp, bottomUp), width);
}

std::string ReadVersionAAtOrigin(std::vector<uint8_t>& pixels, int32_t rowBytes, int32_t width, int32_t rows,
                                 uint16_t bpp, bool bottomUp) {
    return kvtest::VersionAMessageAtOrigin(Picture(pixels, rowBytes, rows, bpp, bottomUp), width);
}

TEST(DibRowBytes, RoundsEveryRowUpToFourBytes) {
    struct Case {
        uint64_t width, bpp, bytes;
    };
    const Case cases[] = {{1, 1, 4},   {33, 1, 8},  {9, 4, 8},   {5, 8, 8},     {3, 16, 8},
                          {2, 16, 4},  {5, 24, 16}, {3, 32, 12}, {141, 24, 424}, {0x7FFFFFFF, 32, 0x1FFFFFFFCull}};
    for (const Case& c : cases)
        EXPECT_EQ(kvcodeone::DibRowBytes(c.width, c.bpp), c.bytes) << c.width << " x " << c.bpp;
}

// Every header kind, row order and bit count paints a symbol that reads
// back from rows of the DIB's own size, and not one byte past the image.
TEST(WriteDIB, RoundTripEveryHeaderOrderAndDepth) {
    constexpr int32_t kWidth = 141;  // rows padded at every depth but 32
    constexpr int32_t kRows = 135;
    for (bool core : {false, true}) {
        for (bool bottomUp : {true, false}) {
            if (core && !bottomUp) continue;  // a 12-byte header is always bottom-up
            for (WORD bpp : {1, 4, 8, 16, 24, 32}) {
                if (core && (bpp == 16 || bpp == 32)) continue;
                SCOPED_TRACE(std::string(core ? "12-byte" : "40-byte") + (bottomUp ? " bottom-up " : " top-down ") +
                             std::to_string(bpp) + " bpp");
                const Dib dib = core ? CoreHeader(kWidth, kRows, bpp, GreyRamp(bpp))
                                     : InfoHeader(kWidth, bottomUp ? kRows : -kRows, bpp, GreyRamp(bpp));
                const int32_t rowBytes = static_cast<int32_t>(kvcodeone::DibRowBytes(kWidth, bpp));
                std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * kRows, 0xFF);
                KvCodeOneTarget t = PixelsAt(pixels.data());
                KvCodeOneOptions o = kvtest::Options(kMessage);
                o.flags = KV_ALIGN_HCENTER;
                ASSERT_EQ(KvCodeOneWriteDIB(&t, &o, dib.header()), KV_OK);
                EXPECT_EQ(ReadDib(pixels, rowBytes, kWidth, kRows, bpp, bottomUp), kMessage);
            }
        }
    }
}

// Row 0 of the picture is the last stored row of a bottom-up DIB: a symbol
// at the top of a taller picture leaves the first stored rows alone.
TEST(WriteDIB, PlacementFollowsTheRowOrder) {
    constexpr int32_t kRows = 150;  // version A takes 100
    struct Case {
        const char* name;
        Dib dib;
        bool bottomUp;
    };
    const Case cases[] = {
        {"40-byte, biHeight 150", InfoHeader(120, kRows, 8, GreyRamp(8)), true},
        {"40-byte, biHeight -150", InfoHeader(120, -kRows, 8, GreyRamp(8)), false},
        {"40-byte, biWidth -120", InfoHeader(-120, kRows, 8, GreyRamp(8)), true},
        {"12-byte", CoreHeader(120, kRows, 8, GreyRamp(8)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pixels(120 * kRows, 0x77);
        KvCodeOneTarget t = PixelsAt(pixels.data());
        KvCodeOneOptions o = kvtest::Options("A");
        o.version = 3;
        ASSERT_EQ(KvCodeOneWriteDIB(&t, &o, c.dib.header()), KV_OK);
        for (int32_t stored = 0; stored < kRows; ++stored) {
            const int32_t pictureRow = c.bottomUp ? kRows - 1 - stored : stored;
            const bool painted = pictureRow < 100;
            // The quiet zone's first pixel is white: index 255.
            ASSERT_EQ(pixels[static_cast<size_t>(stored) * 120], painted ? 255 : 0x77) << "stored row " << stored;
        }
        EXPECT_EQ(ReadVersionAAtOrigin(pixels, 120, 120, kRows, 8, c.bottomUp), "A");
    }
}

TEST(WriteDIB, OneBitValuesFollowTheColourTable) {
    const RGBQUAD black{0, 0, 0, 0}, white{0xFF, 0xFF, 0xFF, 0}, red{0, 0, 0xFF, 0}, green{0, 0xFF, 0, 0};
    struct Case {
        const char* name;
        std::vector<RGBQUAD> table;
        DWORD clrUsed;
        int darkBit;
    };
    const Case cases[] = {
        {"black, white", {black, white}, 0, 0},
        {"white, black", {white, black}, 0, 1},
        {"white, white", {white, white}, 0, 1},
        {"black, black", {black, black}, 0, 1},
        {"red, green", {red, green}, 0, 0},
        // One entry declared: entry 1 is not there, so not black.
        {"black alone", {black}, 1, 0},
        {"red alone", {red}, 1, 0},
        {"white alone", {white}, 1, 1},
    };
    for (bool core : {false, true}) {
        for (const Case& c : cases) {
            if (core && c.clrUsed) continue;
            SCOPED_TRACE(std::string(c.name) + (core ? " (12-byte)" : " (40-byte)"));
            const Dib dib = core ? CoreHeader(112, 100, 1, c.table) : InfoHeader(112, -100, 1, c.table, c.clrUsed);
            std::vector<uint8_t> pixels(16 * 100, 0x3C);
            KvCodeOneTarget t = PixelsAt(pixels.data());
            t.monoPolarity = 1;  // the host's polarity byte is not consulted
            KvCodeOneOptions o = kvtest::Options("A");
            o.flags = KV_COLORS;
            o.foreColor = 0xFFFFFF;  // nor are the colours
            o.backColor = 0x000000;
            ASSERT_EQ(KvCodeOneWriteDIB(&t, &o, dib.header()), KV_OK);
            // Picture row 0 (stored first, or last when bottom-up) is quiet zone.
            const size_t top = core ? 99 * 16 : 0;
            EXPECT_EQ(pixels[top] >> 7, 1 - c.darkBit);
            EXPECT_EQ(ReadVersionAAtOrigin(pixels, 16, 112, 100, 1, core), "A");
        }
    }
}

// At 4 and 8 bits the colours are looked up in the DIB's own table, and
// only in the entries it declares.
TEST(WriteDIB, IndexedColoursSearchTheDibsTable) {
    const RGBQUAD navy{0x80, 0, 0, 0}, ivory{0xF0, 0xFF, 0xFF, 0}, grey{0x80, 0x80, 0x80, 0};
    struct Case {
        const char* name;
        WORD bpp;
        std::vector<RGBQUAD> table;
        DWORD clrUsed;
        DWORD foreColor;
        uint8_t dark, light;
    };
    std::vector<RGBQUAD> table8(256, grey);
    table8[7] = navy;
    table8[200] = ivory;
    table8[201] = ivory;  // the lower of two equal entries wins
    std::vector<RGBQUAD> table4(16, grey);
    table4[3] = navy;
    table4[12] = ivory;
    // Four entries declared; what follows them is not the DIB's.
    const std::vector<RGBQUAD> short8 = {grey, grey, navy, ivory};
    const Case cases[] = {
        {"8 bpp", 8, table8, 0, 0x800000, 7, 200},
        {"4 bpp", 4, table4, 0, 0x800000, 3, 12},
        // Black is nearest to navy among the four; the zeroed rest of a
        // full table would hold it exactly.
        {"8 bpp, four entries", 8, short8, 4, 0x000000, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dib dib = InfoHeader(120, -100, c.bpp, c.table, c.clrUsed);
        const int32_t rowBytes = static_cast<int32_t>(kvcodeone::DibRowBytes(120, c.bpp));
        std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * 100, 0x99);
        KvCodeOneTarget t = PixelsAt(pixels.data());
        KvCodeOneOptions o = kvtest::Options("A");
        o.flags = KV_COLORS;
        o.foreColor = c.foreColor;  // 0x00BBGGRR: 0x800000 is navy
        o.backColor = 0xF0FFFF;     // ivory
        ASSERT_EQ(KvCodeOneWriteDIB(&t, &o, dib.header()), KV_OK);
        bool sawDark = false, onlyTwo = true;
        for (int32_t y = 0; y < 100; ++y) {
            for (int32_t x = 0; x < 110; ++x) {
                const uint8_t b = pixels[static_cast<size_t>(y) * rowBytes + (c.bpp == 4 ? x / 2 : x)];
                const uint8_t v = c.bpp == 4 ? (x % 2 ? b & 15 : b >> 4) : b;
                sawDark |= v == c.dark;
                onlyTwo &= v == c.dark || v == c.light;
            }
        }
        EXPECT_TRUE(sawDark);
        EXPECT_TRUE(onlyTwo);
        EXPECT_EQ(c.bpp == 4 ? pixels[0] >> 4 : pixels[0], c.light);
    }
}

// Headers that cannot be painted are refused before anything else is read
// (the options may be missing), and nothing is painted.
TEST(WriteDIB, RefusedHeaders) {
    struct Case {
        const char* name;
        Dib dib;
        LONG status;
    };
    auto sized = [](DWORD size) {
        Dib d = InfoHeader(120, 100, 8, GreyRamp(8));
        std::memcpy(d.bytes.data(), &size, sizeof size);
        return d;
    };
    const Case cases[] = {
        {"size 108", sized(108), KV_ERR_BITMAP},
        {"size 124", sized(124), KV_ERR_BITMAP},
        {"size 0", sized(0), KV_ERR_BITMAP},
        {"size 41", sized(41), KV_ERR_BITMAP},
        {"40-byte, 0 bpp", InfoHeader(120, 100, 0, {}), KV_ERR_FORMAT},
        {"40-byte, 2 bpp", InfoHeader(120, 100, 2, {}), KV_ERR_FORMAT},
        {"40-byte, 64 bpp", InfoHeader(120, 100, 64, {}), KV_ERR_FORMAT},
        {"12-byte, 16 bpp", CoreHeader(120, 100, 16, {}), KV_ERR_FORMAT},
        {"12-byte, 32 bpp", CoreHeader(120, 100, 32, {}), KV_ERR_FORMAT},
        {"12-byte, 3 bpp", CoreHeader(120, 100, 3, {}), KV_ERR_FORMAT},
        {"biWidth -2^31", InfoHeader(INT_MIN, 100, 24, {}), KV_ERR_BITMAP},
        {"biHeight -2^31", InfoHeader(120, INT_MIN, 24, {}), KV_ERR_BITMAP},
        {"row of 2^31 bytes", InfoHeader(1 << 29, 1, 32, {}), KV_ERR_BITMAP},
        {"row of 3 * (2^31 - 1) bytes", InfoHeader(INT_MAX, 1, 24, {}), KV_ERR_BITMAP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pixels(360 * 100, 0x42);
        KvCodeOneTarget t = PixelsAt(pixels.data());
        KvCodeOneOptions o = kvtest::Options("A");
        EXPECT_EQ(KvCodeOneWriteDIB(&t, &o, c.dib.header()), c.status);
        EXPECT_EQ(KvCodeOneWriteDIB(&t, nullptr, c.dib.header()), c.status);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0x42; }));
    }
    // The largest row that still fits in 32 bits is accepted by the header
    // checks and fails only where the surface is measured.
    const Dib wide = InfoHeader((1 << 29) - 1, 1, 32, {});
    std::vector<uint8_t> pixels(16, 0);
    KvCodeOneTarget t = PixelsAt(pixels.data());
    EXPECT_EQ(KvCodeOneWriteDIB(&t, nullptr, wide.header()), KV_ERR_NOOPTIONS);
    // 16 and 32 bpp have no colour table and are accepted with a 40-byte header.
    for (WORD bpp : {16, 32}) {
        const Dib dib = InfoHeader(120, 100, bpp, {});
        std::vector<uint8_t> image(static_cast<size_t>(kvcodeone::DibRowBytes(120, bpp)) * 100);
        KvCodeOneTarget target = PixelsAt(image.data());
        KvCodeOneOptions o = kvtest::Options("A");
        EXPECT_EQ(KvCodeOneWriteDIB(&target, &o, dib.header()), KV_OK) << bpp;
    }
}

// The header's bytes in a chosen order, whatever the host's: little-endian
// as a .bmp file holds it, or big-endian.
struct HeaderBytes {
    std::vector<uint8_t> bytes;
    bool little;

    void Put(size_t at, uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes[at + (little ? i : width - 1 - i)] = static_cast<uint8_t>(value >> (8 * i));
    }
};

enum class Layout { kStruct, kLittleEndian, kBigEndian };

Dib DibIn(Layout layout, bool core, LONG width, LONG height, WORD bpp, const std::vector<RGBQUAD>& table) {
    if (layout == Layout::kStruct)
        return core ? CoreHeader(static_cast<WORD>(width), static_cast<WORD>(height), bpp, table)
                    : InfoHeader(width, height, bpp, table);
    HeaderBytes h{std::vector<uint8_t>(core ? 12 : 40), layout == Layout::kLittleEndian};
    h.Put(0, core ? 12 : 40, 4);
    if (core) {
        h.Put(4, static_cast<uint32_t>(width), 2);
        h.Put(6, static_cast<uint32_t>(height), 2);
        h.Put(8, 1, 2);
        h.Put(10, bpp, 2);
    } else {
        h.Put(4, static_cast<uint32_t>(width), 4);
        h.Put(8, static_cast<uint32_t>(height), 4);
        h.Put(12, 1, 2);
        h.Put(14, bpp, 2);
    }
    Dib d;
    d.core = core;
    d.bytes = std::move(h.bytes);
    for (const RGBQUAD& q : table) {
        d.bytes.insert(d.bytes.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed});
        if (!core) d.bytes.push_back(0);
    }
    return d;
}

// A header filled through the struct and one in a .bmp file's
// little-endian bytes paint what KvCodeOneWrite paints into the same rows,
// on every host; big-endian bytes are a header only where that is the
// host's own order.
TEST(WriteDIB, HeaderInHostOrFileOrderPaintsAsTheBuffer) {
    constexpr LONG kWidth = 141, kRows = 135;
    struct Case {
        bool core;
        WORD bpp;
        bool bottomUp;
    };
    const Case cases[] = {{false, 1, true}, {false, 4, false}, {false, 8, true}, {false, 16, false},
                          {false, 24, true}, {false, 32, false}, {true, 1, true},  {true, 4, true},
                          {true, 8, true}, {true, 24, true}};
    const bool bigEndianHost = std::endian::native == std::endian::big;
    for (const Case& c : cases) {
        // The buffer's default palettes as the DIB's table, and white first
        // at 1 bpp: both calls then paint the same values.
        std::vector<RGBQUAD> table;
        if (c.bpp == 1) table = {RGBQUAD{0xFF, 0xFF, 0xFF, 0}, RGBQUAD{0, 0, 0, 0}};
        if (c.bpp == 4) table.assign(kvcodeone::DefaultPalette16.begin(), kvcodeone::DefaultPalette16.end());
        if (c.bpp == 8) table.assign(kvcodeone::DefaultPalette256.begin(), kvcodeone::DefaultPalette256.end());
        const int32_t rowBytes = static_cast<int32_t>(kvcodeone::DibRowBytes(kWidth, c.bpp));
        KvCodeOneOptions o = kvtest::Options(kMessage);
        o.flags = KV_ALIGN_HCENTER | KV_COLORS;
        o.foreColor = 0x204A7E;  // every byte its own, so that one out of place shows
        o.backColor = 0xD8F0E4;

        std::vector<uint8_t> expected(static_cast<size_t>(rowBytes) * kRows, 0x5A);
        KvCodeOneTarget buffer = PixelsAt(expected.data() + (c.bottomUp ? (kRows - 1) * rowBytes : 0));
        buffer.bmWidth = kWidth;
        buffer.bmHeight = kRows;
        buffer.bmWidthBytes = c.bottomUp ? -rowBytes : rowBytes;
        buffer.bmPlanes = 1;
        buffer.bmBitsPixel = c.bpp;
        buffer.monoPolarity = 0;  // dark modules 1 bits, as white-first tables give
        ASSERT_EQ(KvCodeOneWrite(&buffer, &o), KV_OK);

        for (Layout layout : {Layout::kStruct, Layout::kLittleEndian, Layout::kBigEndian}) {
            SCOPED_TRACE(std::string(c.core ? "12-byte " : "40-byte ") + std::to_string(c.bpp) + " bpp" +
                         (layout == Layout::kStruct         ? ", struct"
                          : layout == Layout::kLittleEndian ? ", little-endian bytes"
                                                            : ", big-endian bytes"));
            const Dib dib = DibIn(layout, c.core, kWidth, c.bottomUp ? kRows : -kRows, c.bpp, table);
            std::vector<uint8_t> pixels(expected.size(), 0x5A);
            KvCodeOneTarget t = PixelsAt(pixels.data());
            const LONG status = KvCodeOneWriteDIB(&t, &o, dib.header());
            if (layout == Layout::kBigEndian && !bigEndianHost) {
                EXPECT_EQ(status, KV_ERR_BITMAP);
                EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0x5A; }));
                continue;
            }
            ASSERT_EQ(status, KV_OK);
            const size_t firstDifference = std::mismatch(pixels.begin(), pixels.end(), expected.begin()).first -
                                           pixels.begin();
            EXPECT_EQ(firstDifference, pixels.size()) << "the first byte that differs";
        }
    }
}

TEST(WriteDIB, PixelMemoryComesFromTheTarget) {
    const Dib dib = InfoHeader(120, 100, 8, GreyRamp(8));
    KvCodeOneOptions o = kvtest::Options("A");
    KvCodeOneTarget none = PixelsAt(nullptr);
    EXPECT_EQ(KvCodeOneWriteDIB(&none, &o, dib.header()), KV_ERR_MEMORY);
    EXPECT_EQ(KvCodeOneWriteDIB(nullptr, &o, dib.header()), KV_ERR_NOTARGET);
    EXPECT_EQ(KvCodeOneWriteDIB(&none, &o, nullptr), KV_ERR_BITMAP);

    // By handle: locked for the call only, painted bottom-up like any DIB.
    std::vector<uint8_t> white(120 * 100, 0xFF);
    HGLOBAL block = kvtest::Block(white.data(), white.size());
    ASSERT_NE(block, nullptr);
    KvCodeOneTarget byHandle = PixelsAt(nullptr);
    byHandle.bitsHandle = block;
    ASSERT_EQ(KvCodeOneWriteDIB(&byHandle, &o, dib.header()), KV_OK);
    EXPECT_EQ(kvtest::LockCount(block), 0u);
    std::vector<uint8_t> painted(white.size());
    std::memcpy(painted.data(), GlobalLock(block), painted.size());
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ(ReadDib(painted, 120, 120, 100, 8, true), "A");
}

#ifdef _WIN32
// The pixels a DIB call paints, as the real GDI reads them: a DIB section
// made from the same header, painted in place, converted by GetDIBits.
TEST(WriteDIBGdi, GdiReadsWhatWasPainted) {
    constexpr int32_t kWidth = 142, kRows = 140;
    for (bool core : {false, true}) {
        for (bool bottomUp : {true, false}) {
            if (core && !bottomUp) continue;
            for (WORD bpp : {1, 4, 8, 16, 24, 32}) {
                if (core && (bpp == 16 || bpp == 32)) continue;
                SCOPED_TRACE(std::string(core ? "12-byte" : "40-byte") + (bottomUp ? " bottom-up " : " top-down ") +
                             std::to_string(bpp) + " bpp");
                const Dib dib = core ? CoreHeader(kWidth, kRows, bpp, GreyRamp(bpp))
                                     : InfoHeader(kWidth, bottomUp ? kRows : -kRows, bpp, GreyRamp(bpp));
                void* bits = nullptr;
                HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(dib.header()),
                                                   DIB_RGB_COLORS, &bits, nullptr, 0);
                ASSERT_NE(section, nullptr);
                std::memset(bits, 0xFF, static_cast<size_t>(kvcodeone::DibRowBytes(kWidth, bpp)) * kRows);
                KvCodeOneTarget t = PixelsAt(bits);
                KvCodeOneOptions o = kvtest::Options(kMessage);
                o.flags = KV_ALIGN_HCENTER | KV_ALIGN_VCENTER;
                ASSERT_EQ(KvCodeOneWriteDIB(&t, &o, dib.header()), KV_OK);
                GdiFlush();

                BITMAPINFO info{};
                info.bmiHeader.biSize = sizeof info.bmiHeader;
                info.bmiHeader.biWidth = kWidth;
                info.bmiHeader.biHeight = -kRows;
                info.bmiHeader.biPlanes = 1;
                info.bmiHeader.biBitCount = 32;
                std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * 4 * kRows);
                HDC dc = CreateCompatibleDC(nullptr);
                EXPECT_EQ(GetDIBits(dc, section, 0, kRows, rgb.data(), &info, DIB_RGB_COLORS), kRows);
                DeleteDC(dc);
                for (size_t i = 3; i < rgb.size(); i += 4) rgb[i] = 0;
                EXPECT_EQ(ReadDib(rgb, kWidth * 4, kWidth, kRows, 32, false), kMessage);
                DeleteObject(section);
            }
        }
    }
}
#endif

}  // namespace
