// Symbols painted into real pixel memory: the module matrix read back at
// module centres, nothing written outside the symbol's rectangle, light
// pixels left alone under transparency.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/painted_symbol.h"
#include "support/pixel_surface.h"
#include "support/symbol_model.h"

namespace kvcodeone {
namespace {

using kvtest::PaintedSymbol;
using kvtest::PaintSetup;

using Format = kvtest::PaintFormat;

// Fore and back values that use every byte the format stores.
constexpr Format kFormats[] = {
    {1, 0, 1, 0},      {1, 1, 0, 1},          {4, 0, 0x3, 0xC},         {4, 1, 0xC, 0x3},
    {8, 0, 0x5A, 0xA5}, {16, 0, 0x1234, 0xEDCB}, {24, 0, 0x00332211, 0x00CCDDEE},
    {32, 0, 0x44332211, 0xBBCCDDEE},
};

std::vector<uint8_t> RandomCodewords(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> buffer(2048);
    for (uint8_t& b : buffer) b = static_cast<uint8_t>(rng());
    return buffer;
}

bool InsideSymbol(const PaintedSymbol& p, int64_t x, int64_t y) {
    return x >= p.setup.left && x < p.setup.left + p.width && y >= p.setup.top && y < p.setup.top + p.height;
}

// Every format, both bit orders, both row directions, an origin off the byte
// grid: the matrix reads back, no pixel outside the rectangle changes (so
// neither do the partial bytes' other pixels), nor the row padding, nor the
// guard bytes around the rows.
TEST(LayoutSurface, PaintsOnlyTheSymbolRectangleInEveryFormat) {
    for (const Format& f : kFormats) {
        for (bool bottomUp : {false, true}) {
            for (int32_t version : {3, 5, 8}) {
                PaintSetup setup;
                setup.version = version;
                setup.bitsPerPixel = f.bpp;
                setup.bitOrder = f.bitOrder;
                setup.bottomUp = bottomUp;
                setup.padBytes = 5;
                setup.left = 3;
                setup.top = 2;
                setup.margin = 7;
                setup.moduleSize = 5;
                setup.forePixel = f.fore;
                setup.backPixel = f.back;
                const std::vector<uint8_t> codewords = RandomCodewords(100 + version);
                const PaintedSymbol p = kvtest::PaintSymbol(setup, codewords.data(), 99);
                const std::string where = "bpp " + std::to_string(f.bpp) + " order " +
                                          std::to_string(f.bitOrder) + (bottomUp ? " bottom-up" : "") +
                                          " version " + std::to_string(version);

                const std::vector<std::string> expected =
                    kvtest::WithQuietZone(kvtest::SymbolMatrix(version, codewords.data()));
                EXPECT_EQ(kvtest::ReadModules(p), expected) << where;

                ASSERT_TRUE(p.after.GuardsIntact()) << where;
                const int32_t rows = p.after.shape().rows;
                const int64_t pixels = p.after.shape().width;
                for (int32_t y = 0; y < rows; ++y) {
                    for (int64_t x = 0; x < pixels; ++x) {
                        if (!InsideSymbol(p, x, y)) {
                            ASSERT_EQ(p.after.Pixel(x, y), p.before.Pixel(x, y)) << where << " x " << x << " y " << y;
                        }
                    }
                    // Bytes past the last whole pixel of the row: padding.
                    const int64_t used = (pixels * f.bpp + 7) / 8;
                    for (int64_t i = used; i < p.after.rowBytes(); ++i)
                        ASSERT_EQ(p.after.row(y)[i], p.before.row(y)[i]) << where << " padding of row " << y;
                }
            }
        }
    }
}

// Every version: the fixed pattern alone from a buffer of zeros, every
// codeword cell dark from a buffer of 255s.
TEST(LayoutSurface, FixedPatternAndFullGridOfEveryVersion) {
    const std::vector<uint8_t> zeros(2048, 0x00);
    const std::vector<uint8_t> ones(2048, 0xFF);
    for (const kvtest::RowStructure& s : kvtest::RowStructures()) {
        PaintSetup setup;
        setup.version = s.version;
        setup.moduleSize = 3;
        setup.forePixel = 0x00;
        setup.backPixel = 0xFF;
        setup.initial = 0x77;
        const std::vector<std::string> fixed = kvtest::WithQuietZone(kvtest::FixedPattern(s.version));
        const std::vector<std::string> zerosRead = kvtest::ReadModules(kvtest::PaintSymbol(setup, zeros.data()));
        EXPECT_EQ(zerosRead, fixed) << s.name << kvtest::Show(zerosRead);

        std::vector<std::string> full = kvtest::FixedPattern(s.version);
        for (int32_t r = 0; r < s.rows; ++r)
            if (r <= s.upperRowsEnd || r >= s.lowerRowsBegin)
                for (int32_t c = 0; c < s.columns; ++c) {
                    // Reference columns and companions stay as the fixed pattern has them.
                    const auto in = [c](const std::vector<int32_t>& cols) {
                        for (int32_t b : cols)
                            if (c == b || c == b + 1) return true;
                        return false;
                    };
                    const bool upper = r <= s.upperRowsEnd;
                    if (!in(upper ? s.upperRefColumns : s.lowerRefColumns)) full[r][c] = '#';
                }
        const std::vector<std::string> onesRead = kvtest::ReadModules(kvtest::PaintSymbol(setup, ones.data()));
        EXPECT_EQ(onesRead, kvtest::WithQuietZone(full)) << s.name << kvtest::Show(onesRead);
    }
}

// Transparent: every pixel of a dark module takes the fore value, every other
// pixel, in the symbol or not, keeps what the surface held.
TEST(LayoutSurface, TransparentLeavesEveryLightPixelUntouched) {
    for (const Format& f : kFormats) {
        if (f.bpp == 1) continue;  // never transparent at 1 bpp
        for (const kvtest::RowStructure& s : kvtest::RowStructures()) {
            PaintSetup setup;
            setup.version = s.version;
            setup.bitsPerPixel = f.bpp;
            setup.bitOrder = f.bitOrder;
            setup.left = 1;
            setup.top = 1;
            setup.margin = 2;
            setup.moduleSize = 2;
            setup.forePixel = f.fore;
            setup.backPixel = f.back;
            setup.transparent = true;
            const std::vector<uint8_t> codewords = RandomCodewords(s.version);
            const PaintedSymbol p = kvtest::PaintSymbol(setup, codewords.data(), 1234);
            const std::vector<std::string> matrix =
                kvtest::WithQuietZone(kvtest::SymbolMatrix(s.version, codewords.data()));
            const uint32_t fore = kvtest::StoredPart(f.fore, f.bpp);
            for (int32_t y = 0; y < p.after.shape().rows; ++y)
                for (int64_t x = 0; x < p.after.shape().width; ++x) {
                    bool dark = false;
                    if (InsideSymbol(p, x, y)) dark = matrix[(y - 1) / 2][(x - 1) / 2] == '#';
                    ASSERT_EQ(p.after.Pixel(x, y), dark ? fore : p.before.Pixel(x, y))
                        << s.name << " bpp " << f.bpp << " x " << x << " y " << y;
                }
            ASSERT_TRUE(p.after.GuardsIntact());
        }
    }
}

// The symbol stands where the call context's rectangle says, whatever the
// origin, and its opaque background covers exactly that rectangle.
TEST(LayoutSurface, HonoursTheRectangleOrigin) {
    const std::vector<uint8_t> codewords = RandomCodewords(5);
    for (uint32_t left : {0u, 1u, 9u, 40u})
        for (uint32_t top : {0u, 3u, 17u}) {
            PaintSetup setup;
            setup.version = 4;
            setup.bitsPerPixel = 8;
            setup.left = left;
            setup.top = top;
            setup.margin = 6;
            setup.moduleSize = 5;
            setup.forePixel = 0x10;
            setup.backPixel = 0x20;
            setup.initial = 0x30;
            const PaintedSymbol p = kvtest::PaintSymbol(setup, codewords.data());
            EXPECT_EQ(kvtest::ReadModules(p), kvtest::WithQuietZone(kvtest::SymbolMatrix(4, codewords.data())));
            for (int32_t y = 0; y < p.after.shape().rows; ++y)
                for (int64_t x = 0; x < p.after.shape().width; ++x)
                    ASSERT_EQ(p.after.Pixel(x, y) != 0x30, InsideSymbol(p, x, y))
                        << "origin " << left << "," << top << " pixel " << x << "," << y;
            EXPECT_EQ(p.rectLeft, left + 10);
            EXPECT_EQ(p.rectTop, top + 10);
        }
}

TEST(LayoutSurface, OtherVersionsPaintNothing) {
    const std::vector<uint8_t> ones(2048, 0xFF);
    for (int32_t version : {0, 1, 2, 17}) {
        PaintSetup setup;
        setup.version = version;
        setup.initial = 0x42;
        const PaintedSymbol p = kvtest::PaintSymbol(setup, ones.data());
        EXPECT_EQ(p.after.memory(), p.before.memory()) << version;
    }
}

}  // namespace
}  // namespace kvcodeone
