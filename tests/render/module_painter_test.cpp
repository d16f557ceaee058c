// The module-map painter against the reference painter (one fill per mark),
// byte for byte over the whole memory, guard bytes included: every version,
// every format and bit order, both stride signs, left offsets 0 to 9,
// module sizes 5 to 9 and a large one, opaque and transparent, random
// codewords on random surfaces.
#include "src/render/module_painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "src/render/layout.h"
#include "src/symbol/version_table.h"
#include "support/pixel_surface.h"

namespace kvcodeone {
namespace {

using kvtest::GuardedSurface;
using kvtest::SurfaceShape;

using Format = kvtest::PaintFormat;

// Pixel values beyond what the format stores too: the fill takes only its part.
constexpr Format kFormats[] = {
    {1, 0, 1, 0},           {1, 1, 0x100, 0x2A},     {4, 0, 0x3, 0xC},        {4, 1, 0x1A, 0x05},
    {8, 0, 0x11, 0xEE},     {16, 0, 0x12345, 0xFEDC}, {24, 0, 0xAB123456, 0x00FFFFFF},
    {32, 0, 0x00112233, 0xFFEEDDCC},
};

struct Case {
    int32_t version;
    Format format;
    bool bottomUp;
    uint32_t left;
    uint32_t top;
    int32_t moduleSize;
    bool transparent;
    int32_t padBytes;
    int32_t margin;  // pixels of surface right of the symbol
};

std::string Describe(const Case& c) {
    return "version " + std::to_string(c.version) + " bpp " + std::to_string(c.format.bpp) + " order " +
           std::to_string(c.format.bitOrder) + (c.bottomUp ? " bottom-up" : " top-down") + " left " +
           std::to_string(c.left) + " top " + std::to_string(c.top) + " module " + std::to_string(c.moduleSize) +
           (c.transparent ? " transparent" : " opaque") + " pad " + std::to_string(c.padBytes) + " margin " +
           std::to_string(c.margin);
}

// A surface of the shape with random pixels, and random codewords.
GuardedSurface RandomSurface(const SurfaceShape& shape, std::mt19937& rng) {
    GuardedSurface surface(shape, 0);
    for (int32_t y = 0; y < shape.rows; ++y)
        for (int32_t i = 0; i < surface.rowBytes(); ++i) surface.row(y)[i] = static_cast<uint8_t>(rng());
    return surface;
}

void RandomCodewords(uint8_t (&codewords)[kCodewordBufferSize], std::mt19937& rng) {
    for (uint8_t& b : codewords) b = static_cast<uint8_t>(rng());
}

// Paints the case both ways on copies of one random surface: the reference
// once, then the fast painter with the kernels of each level the processor
// runs, widest first (so that each form is checked wherever the tests run);
// a success when every byte, guards included, agrees at every level.
::testing::AssertionResult PaintsAlike(const Case& c, std::mt19937& rng) {
    const VersionInfo& v = VersionTable[c.version];
    const int64_t width = int64_t{v.totalColumns} * c.moduleSize;
    const int64_t height = int64_t{v.totalRows} * c.moduleSize;
    SurfaceShape shape;
    shape.width = static_cast<int32_t>(c.left + width + c.margin);
    shape.rows = static_cast<int32_t>(c.top + height + 1);
    shape.bitsPerPixel = c.format.bpp;
    shape.bitOrder = c.format.bitOrder;
    shape.bottomUp = c.bottomUp;
    shape.padBytes = c.padBytes;
    const GuardedSurface start = RandomSurface(shape, rng);
    GuardedSurface reference(start);

    uint8_t codewords[kCodewordBufferSize];
    RandomCodewords(codewords, rng);

    PaintDescription paint;
    paint.rectLeft = c.left;
    paint.rectTop = c.top;
    paint.rectWidth = static_cast<uint32_t>(width);
    paint.rectHeight = static_cast<uint32_t>(height);
    paint.moduleWidth = c.moduleSize;
    paint.moduleHeight = c.moduleSize;
    paint.forePixel = c.format.fore;
    paint.backPixel = c.format.back;
    paint.transparent = c.transparent;
    PaintDescription referencePaint = paint;
    referencePaint.surface = reference.surface();
    DrawSymbolReference(referencePaint, codewords, c.version);
    const std::vector<uint8_t>& a = reference.memory();

    for (int32_t l = static_cast<int32_t>(simd::CurrentLevel()); l >= 0; --l) {
        const simd::Level level = static_cast<simd::Level>(l);
        GuardedSurface fast(start);
        paint.surface = fast.surface();
        PaintSymbol(paint, codewords, c.version, level);

        if (!fast.GuardsIntact())
            return ::testing::AssertionFailure() << Describe(c) << ": guard bytes changed (level "
                                                 << simd::LevelName(level) << ")";
        const std::vector<uint8_t>& b = fast.memory();
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) {
                const int64_t offset = static_cast<int64_t>(i) - static_cast<int64_t>(GuardedSurface::kGuardBytes);
                return ::testing::AssertionFailure()
                       << Describe(c) << ": byte " << offset << " of the rows (row "
                       << (c.bottomUp ? shape.rows - 1 - offset / reference.rowBytes()
                                      : offset / reference.rowBytes())
                       << ", byte " << offset % reference.rowBytes() << ") is " << int(b[i]) << ", reference "
                       << int(a[i]) << " (level " << simd::LevelName(level) << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Every version and format, each left offset 0 to 9 with the module sizes 5
// to 9 in turn (so each version meets every offset and every size), and one
// large module.
TEST(ModulePainter, PaintsLikeTheReferenceEverywhere) {
    std::mt19937 rng(2027);
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        // The large versions at fewer offsets: their surfaces are big, and the
        // offsets matter through their remainders at 1 and 4 bpp.
        const int32_t offsets = version <= kFirstVersion + 3 ? 10 : 4;
        for (const Format& f : kFormats) {
            for (bool bottomUp : {false, true}) {
                for (bool transparent : {false, true}) {
                    for (int32_t i = 0; i < offsets; ++i) {
                        const uint32_t left = static_cast<uint32_t>(offsets == 10 ? i : (version + 3 * i) % 10);
                        const Case c{version, f, bottomUp, left, static_cast<uint32_t>(i % 3),
                                     5 + (i + version) % 5, transparent, i % 3, i % 2};
                        ASSERT_TRUE(PaintsAlike(c, rng));
                    }
                    const Case large{version, f, bottomUp, static_cast<uint32_t>(version % 10), 1,
                                     version <= kFirstVersion + 3 ? 23 : 12, transparent, 1, 3};
                    ASSERT_TRUE(PaintsAlike(large, rng));
                }
            }
        }
    }
}

// Version A at every offset with every module size 5 to 9: the sub-byte
// starts at 1 and 4 bpp and every short module row at 8 to 32 bpp.
TEST(ModulePainter, VersionAAtEveryOffsetAndModuleSize) {
    std::mt19937 rng(5);
    for (const Format& f : kFormats)
        for (uint32_t left = 0; left < 10; ++left)
            for (int32_t size = 5; size <= 9; ++size)
                for (bool transparent : {false, true})
                    ASSERT_TRUE(PaintsAlike({3, f, left % 2 == 1, left, 2, size, transparent, 0, 0}, rng));
}

// Modules wider than the painter's planned stores (more than 128 bytes at
// 24 and 32 bpp), which fill each module as a run of the pixel pattern.
TEST(ModulePainter, ModulesOfManyBytesPaintLikeTheReference) {
    std::mt19937 rng(29);
    for (const Format& f : kFormats)
        for (bool transparent : {false, true})
            for (int32_t size : {33, 43})
                ASSERT_TRUE(PaintsAlike({3, f, size == 43, static_cast<uint32_t>(size % 7), 1, size, transparent, 1, 2}, rng));
}

// Rows that follow each other without a gap (the symbol as wide as the
// surface, no padding), where the pixel rows of a module row are copied as
// one block: every version and format, both stride signs.
TEST(ModulePainter, GaplessRowsPaintLikeTheReference) {
    std::mt19937 rng(13);
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version)
        for (const Format& f : kFormats)
            for (bool bottomUp : {false, true})
                for (int32_t size : {1, 2, 5, 8})
                    ASSERT_TRUE(PaintsAlike({version, f, bottomUp, 0, 0, size, false, 0, 0}, rng));
}

// Transparent symbols of 1- to 4-pixel modules at 8 to 32 bpp: modules of 1
// to 16 bytes, where the byte masks take 64 bytes from at most 16 cells (4
// bytes a module, the narrowest they take) and narrower modules keep to the
// blend and the runs.
TEST(ModulePainter, SmallTransparentModulesPaintLikeTheReference) {
    std::mt19937 rng(31);
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version)
        for (const Format& f : kFormats) {
            if (f.bpp < 8) continue;
            for (int32_t size = 1; size <= 4; ++size)
                ASSERT_TRUE(PaintsAlike({version, f, size % 2 == 0, static_cast<uint32_t>(version + size) % 10, 1,
                                         size, true, size % 3, size % 2},
                                        rng));
        }
}

// Narrow rows at 1 and 4 bpp, modules of 1 to 4 pixels at every offset, in
// every version: every row length from one byte to a few words, and so every
// way the edge bytes fall within the words at either end (version E at two
// pixels and an offset of 5 is a row of exactly 16 bytes that starts inside
// its first byte).
TEST(ModulePainter, NarrowBitRowsPaintLikeTheReference) {
    std::mt19937 rng(17);
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version)
        for (const Format& f : kFormats) {
            if (f.bpp != 1 && f.bpp != 4) continue;
            for (int32_t size = 1; size <= 4; ++size)
                for (uint32_t left = 0; left < 10; ++left)
                    for (bool transparent : {false, true})
                        ASSERT_TRUE(PaintsAlike(
                            {version, f, left % 2 == 0, left, 1, size, transparent, int32_t(left % 3), int32_t(left % 2)},
                            rng));
        }
}

// Where the rectangle is not whole modules inside the surface, the reference
// paints: a rectangle that reaches past the last row, or past the width the
// stride holds, is clipped as the fill clips it.
TEST(ModulePainter, ClippedRectanglesPaintLikeTheReference) {
    std::mt19937 rng(9);
    for (const Format& f : kFormats) {
        const VersionInfo& v = VersionTable[3];
        SurfaceShape shape;
        shape.width = v.totalColumns * 5 - 7;
        shape.rows = v.totalRows * 5 - 9;
        shape.bitsPerPixel = f.bpp;
        shape.bitOrder = f.bitOrder;
        GuardedSurface reference = RandomSurface(shape, rng);
        GuardedSurface fast(reference);
        uint8_t codewords[kCodewordBufferSize];
        RandomCodewords(codewords, rng);
        PaintDescription paint;
        paint.rectWidth = static_cast<uint32_t>(v.totalColumns * 5);
        paint.rectHeight = static_cast<uint32_t>(v.totalRows * 5);
        paint.moduleWidth = paint.moduleHeight = 5;
        paint.forePixel = f.fore;
        paint.backPixel = f.back;
        PaintDescription referencePaint = paint;
        referencePaint.surface = reference.surface();
        paint.surface = fast.surface();
        DrawSymbolReference(referencePaint, codewords, 3);
        PaintSymbol(paint, codewords, 3);
        EXPECT_EQ(fast.memory(), reference.memory()) << f.bpp;
    }
}

TEST(ModulePainter, VersionsOutsideAToHPaintNothing) {
    SurfaceShape shape;
    shape.width = 200;
    shape.rows = 200;
    shape.bitsPerPixel = 8;
    GuardedSurface s(shape, 0x5A);
    const GuardedSurface before(s);
    const uint8_t codewords[kCodewordBufferSize] = {};
    for (int32_t version : {0, 1, 2, 17, -1}) {
        PaintDescription paint;
        paint.surface = s.surface();
        paint.rectWidth = 110;
        paint.rectHeight = 100;
        paint.moduleWidth = paint.moduleHeight = 5;
        paint.forePixel = 1;
        PaintSymbol(paint, codewords, version);
        EXPECT_EQ(s.memory(), before.memory()) << version;
    }
}

}  // namespace
}  // namespace kvcodeone
