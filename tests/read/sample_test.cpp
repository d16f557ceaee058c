// Painted pixels back to modules and codewords in all six pixel formats, both
// bit orders and both row orders, at a known place and found in the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "src/encode/reed_solomon.h"
#include "src/read/clean_search.h"
#include "src/read/grid.h"
#include "src/read/placement.h"
#include "src/read/reader.h"
#include "src/read/sample.h"
#include "src/symbol/version_table.h"
#include "support/painted_symbol.h"
#include "support/pixel_surface.h"

namespace kvcodeone::reader {
namespace {

// One pixel layout with the raw pixel values a symbol is painted in. fore and back are pixel
// values at that depth, not RGB colours to be converted, so at 1 bpp they are just 0 and 1.
struct Format {
    uint16_t bitsPerPixel;
    uint8_t bitOrder;
    bool bottomUp;
    uint32_t fore;
    uint32_t back;
    uint8_t surrounding;  // every byte of the surface before painting: neither colour
};

// The second row swaps polarity: dark modules are 0 bits there and 1 bits in the first. At 4 bpp
// the byte 0x55 puts 5 in both nibbles, which differs from 0 and 15 and from 3 and 12. At 1 bpp no
// third value exists, so the surrounding byte repeats the dark one.
const Format kFormats[] = {
    {1, 0, false, 1, 0, 0xFF},
    {1, 1, true, 0, 1, 0x00},
    {4, 0, false, 0, 15, 0x55},
    {4, 1, true, 3, 12, 0x55},
    {8, 0, false, 0, 215, 0x5A},
    {16, 0, true, 0x001F, 0xFFFF, 0x5A},
    {24, 0, false, 0x112233, 0xFFFFFF, 0x5A},
    {32, 0, true, 0xFF000000, 0x00FFFFFF, 0x5A},
};

// Random values go in through the surface helper's SetPixel and must come back through ReadPixel,
// so a layout mistake shows unless both sides share it. A width of 37 leaves the last byte of a
// row partly used at 1 bpp (4 bytes and 5 bits) and at 4 bpp (18 bytes and one nibble).
TEST(ReadPixel, AgreesWithAnIndependentWriterInEveryFormat) {
    std::mt19937 rng(5);
    for (const Format& f : kFormats) {
        kvtest::SurfaceShape shape;
        shape.width = 37;
        shape.rows = 9;
        shape.bitsPerPixel = f.bitsPerPixel;
        shape.bitOrder = f.bitOrder;
        shape.bottomUp = f.bottomUp;
        kvtest::GuardedSurface s(shape);
        std::vector<uint32_t> values;
        for (int32_t y = 0; y < shape.rows; ++y) {
            for (int32_t x = 0; x < shape.width; ++x) {
                // Cut to the bits this depth stores, since the random 32-bit value could not
                // otherwise compare equal after reading.
                const uint32_t v = kvtest::StoredPart(static_cast<uint32_t>(rng()), f.bitsPerPixel);
                s.SetPixel(x, y, v);
                values.push_back(v);
            }
        }
        const Surface surface = s.surface();
        size_t i = 0;
        for (int32_t y = 0; y < shape.rows; ++y)
            for (int32_t x = 0; x < shape.width; ++x)
                ASSERT_EQ(ReadPixel(surface, shape.width, x, y), values[i++])
                    << f.bitsPerPixel << " bpp, order " << int(f.bitOrder) << " at " << x << "," << y;
        // Coordinates just past the right edge, left of the first column and below the last row
        // read as 0.
        EXPECT_EQ(ReadPixel(surface, shape.width, shape.width, 0), 0u);
        EXPECT_EQ(ReadPixel(surface, shape.width, -1, 0), 0u);
        EXPECT_EQ(ReadPixel(surface, shape.width, 0, shape.rows), 0u);
    }
}

TEST(ReadPixel, KnownByteLayouts) {
    uint8_t byte = 0x80;
    // The initialiser gives the bytes per row, then the row count, depth and bit order. The width
    // in pixels is not part of the surface and is passed to ReadPixel separately.
    Surface s{&byte, 1, 1, 1, 0};
    EXPECT_EQ(ReadPixel(s, 8, 0, 0), 1u);
    // With bit order 1 the leftmost pixel is the lowest bit, so the single set bit of 0x80 moves
    // from x = 0 to x = 7.
    s.bitOrder = 1;
    EXPECT_EQ(ReadPixel(s, 8, 0, 0), 0u);
    EXPECT_EQ(ReadPixel(s, 8, 7, 0), 1u);
    uint8_t nibbles = 0x5A;
    Surface n{&nibbles, 1, 1, 4, 0};
    EXPECT_EQ(ReadPixel(n, 2, 0, 0), 5u);
    // Bit order swaps nibbles too: x = 0 is the high nibble 5 of 0x5A under order 0 and the low
    // nibble 10 under order 1.
    n.bitOrder = 1;
    EXPECT_EQ(ReadPixel(n, 2, 0, 0), 10u);
    uint8_t rgb[3] = {0x33, 0x22, 0x11};
    Surface t{rgb, 3, 1, 24, 0};
    // The first byte is the least significant, so 33 22 11 in memory reads as 0x112233.
    EXPECT_EQ(ReadPixel(t, 1, 0, 0), 0x112233u);
    // A depth of 2 is not one of the six formats and reads as 0.
    Surface bad{rgb, 3, 1, 2, 0};
    EXPECT_EQ(ReadPixel(bad, 1, 0, 0), 0u);
}

TEST(PlacementFromRect, NamesTheVersionBySize) {
    SymbolPlacement p;
    // The rectangle includes the quiet zone: 22 by 20 modules is version A's 18 by 16 with two
    // light modules on each side.
    ASSERT_TRUE(PlacementFromRect(7, 9, 22 * 5, 20 * 5, 5, p));
    EXPECT_EQ(p.version, 3);
    EXPECT_EQ(p.left, 7);
    EXPECT_EQ(p.top, 9);
    ASSERT_TRUE(PlacementFromRect(0, 0, 138 * 6, 152 * 6, 6, p));
    EXPECT_EQ(p.version, 10);
    // 22 by 22 modules matches no version, although the width alone would fit version A.
    EXPECT_FALSE(PlacementFromRect(0, 0, 22 * 5, 22 * 5, 5, p));
    EXPECT_FALSE(PlacementFromRect(0, 0, 0, 0, 0, p));
}

// Fills the whole buffer with random bytes, then adds the check codewords for the version and
// returns a copy of the codewords the symbol carries. The buffer must hold kCodewordBufferSize
// bytes and is what the caller paints from. The data need not decode to a message, as the callers
// work below that level.
std::vector<uint8_t> RandomSymbol(int32_t version, std::mt19937& rng, uint8_t* buffer) {
    const VersionInfo& v = VersionTable[version];
    for (int32_t i = 0; i < kCodewordBufferSize; ++i) buffer[i] = static_cast<uint8_t>(rng());
    GaloisTables gf{};
    AddCheckCodewords(gf, buffer, v.checkCase);
    return std::vector<uint8_t>(buffer, buffer + TotalCodewords(v));
}

// Paints a random symbol, samples it at its known place, then finds it from the pixels. The odd
// left edge of 3 makes the symbol start inside a byte at 1 and 4 bpp.
TEST(SampleModules, ReadsThePaintedCodewordsInEveryFormatAndVersion) {
    std::mt19937 rng(17);
    for (const Format& f : kFormats) {
        for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
            uint8_t buffer[kCodewordBufferSize];
            const std::vector<uint8_t> expected = RandomSymbol(version, rng, buffer);
            kvtest::PaintSetup setup;
            setup.version = version;
            setup.bitsPerPixel = f.bitsPerPixel;
            setup.bitOrder = f.bitOrder;
            setup.bottomUp = f.bottomUp;
            setup.left = 3;
            setup.top = 5;
            setup.margin = 4;
            setup.moduleSize = version % 2 == 0 ? 5 : 3;
            setup.forePixel = f.fore;
            setup.backPixel = f.back;
            setup.initial = f.surrounding;
            const kvtest::PaintedSymbol painted = kvtest::PaintSymbol(setup, buffer);
            const Surface s = painted.after.surface();
            const int32_t width = painted.after.shape().width;

            SymbolPlacement placement{3, 5, setup.moduleSize, version};
            ModuleMatrix matrix;
            ASSERT_TRUE(SampleModules(s, width, placement, PixelRule{}, matrix));
            // Checked apart from the codewords, which do not cover the modules of the fixed
            // pattern.
            EXPECT_EQ(FixedPatternMismatches(matrix), 0);
            ASSERT_EQ(ReadCodewords(matrix), expected)
                << f.bitsPerPixel << " bpp, order " << int(f.bitOrder) << ", version " << version;

            // The same with the dark pixel value given.
            PixelRule fore;
            fore.hasForePixel = true;
            // Given in stored form, because that is what ReadPixel returns for a painted pixel.
            fore.forePixel = kvtest::StoredPart(f.fore, f.bitsPerPixel);
            ASSERT_TRUE(SampleModules(s, width, placement, fore, matrix));
            EXPECT_EQ(ReadCodewords(matrix), expected);

            // Found from the pixels alone: the surface around the painted
            // quiet zone is of a third colour here (at 1 bpp, the dark one).
            SymbolPlacement found;
            uint32_t light = 0;
            ASSERT_TRUE(LocateSymbol(s, width, found, light))
                << f.bitsPerPixel << " bpp, version " << version;
            EXPECT_EQ(found.left, 3);
            EXPECT_EQ(found.top, 5);
            EXPECT_EQ(found.moduleSize, setup.moduleSize);
            EXPECT_EQ(found.version, version);
            EXPECT_EQ(light, kvtest::StoredPart(f.back, f.bitsPerPixel));
        }
    }
}

// Quiet zone and surface share one colour here, so no edge marks where the quiet zone begins. The
// reported corner must still be the quiet zone's: at 6 pixels a module the symbol proper starts 12
// pixels further in, at 52, 13.
TEST(LocateSymbol, FindsASymbolOnASurfaceOfItsLightColour) {
    std::mt19937 rng(23);
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        uint8_t buffer[kCodewordBufferSize];
        const std::vector<uint8_t> expected = RandomSymbol(version, rng, buffer);
        kvtest::PaintSetup setup;
        setup.version = version;
        setup.bitsPerPixel = 8;
        setup.left = 40;
        setup.top = 1;
        setup.margin = 30;
        setup.moduleSize = 6;
        setup.forePixel = 0;
        setup.backPixel = 0xFF;
        setup.initial = 0xFF;
        setup.transparent = version % 2 == 0;  // light modules left as the surface was
        const kvtest::PaintedSymbol painted = kvtest::PaintSymbol(setup, buffer);
        SymbolPlacement found;
        uint32_t light = 0;
        ASSERT_TRUE(LocateSymbol(painted.after.surface(), painted.after.shape().width, found, light));
        EXPECT_EQ(found.left, 40);
        EXPECT_EQ(found.top, 1);
        EXPECT_EQ(found.moduleSize, 6);
        EXPECT_EQ(found.version, version);
        EXPECT_EQ(light, 0xFFu);
    }
}

// A uniform surface offers no dark pixels, while the noise offers plenty without a symbol's
// structure. The fixed seed keeps the noise the same in each run.
TEST(LocateSymbol, FindsNothingInAnEmptyOrNoisyImage) {
    kvtest::SurfaceShape shape;
    shape.width = 200;
    shape.rows = 150;
    kvtest::GuardedSurface blank(shape, 0xFF);
    SymbolPlacement found;
    uint32_t light = 0;
    EXPECT_FALSE(LocateSymbol(blank.surface(), shape.width, found, light));

    kvtest::GuardedSurface noise(shape);
    std::mt19937 rng(29);
    for (int32_t y = 0; y < shape.rows; ++y)
        for (int32_t x = 0; x < shape.width; ++x) noise.SetPixel(x, y, rng() & 1 ? 0xFF : 0);
    EXPECT_FALSE(LocateSymbol(noise.surface(), shape.width, found, light));
    // The combined call must report that nothing was found, not a failure to decode.
    EXPECT_EQ(FindAndReadSymbol(noise.surface(), shape.width).status, ReadStatus::kNotFound);
}

// The surface is blank, so a true result speaks only for the geometry; SampleModules does not
// judge whether a symbol is there.
TEST(SampleModules, NeedsTheSymbolProperInsideTheSurface) {
    kvtest::SurfaceShape shape;
    shape.width = 110;
    shape.rows = 100;
    kvtest::GuardedSurface s(shape);
    const Surface surface = s.surface();
    ModuleMatrix m;
    // Version A at 5 pixels: the symbol proper is 90 by 80 pixels inside a
    // quiet zone of 10.
    EXPECT_TRUE(SampleModules(surface, 110, {10, 10, 5, 3}, PixelRule{}, m));
    // One pixel too far right: 11 + 10 + 90 = 111 exceeds 110. The accepted case above ends
    // exactly at 110 and 100, with its right and bottom quiet zone outside the surface.
    EXPECT_FALSE(SampleModules(surface, 110, {11, 0, 5, 3}, PixelRule{}, m));
    EXPECT_FALSE(SampleModules(surface, 110, {0, 11, 5, 3}, PixelRule{}, m));
    EXPECT_FALSE(SampleModules(surface, 109, {10, 0, 5, 3}, PixelRule{}, m));
    // The quiet zone's corner is needed only when it is to give the light colour.
    EXPECT_FALSE(SampleModules(surface, 110, {-10, -10, 5, 3}, PixelRule{}, m));
    // At -10, -10 the symbol proper starts at 0, 0 and lies inside; only the quiet zone's corner
    // is off the surface, and a given light value removes the need to read it.
    PixelRule back;
    back.hasBackPixel = true;
    EXPECT_TRUE(SampleModules(surface, 110, {-10, -10, 5, 3}, back, m));
    // A version beyond the last one and a module size of 0 are refused as well.
    EXPECT_FALSE(SampleModules(surface, 110, {0, 0, 5, 17}, PixelRule{}, m));
    EXPECT_FALSE(SampleModules(surface, 110, {0, 0, 0, 3}, PixelRule{}, m));
}

}  // namespace
}  // namespace kvcodeone::reader
