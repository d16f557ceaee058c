/*
 * Checks how foreground and background colours become pixel values for a target of a given bit
 * depth. A colour comes in as 0x00BBGGRR and is turned to 0x00RRGGBB except at 16 and 32 bpp. At 4
 * and 8 bpp it is then replaced by the index of the nearest palette entry, the lowest index among
 * equals, while 1 bpp goes by the polarity byte and the other depths keep the value. The tests run
 * from the palettes and the arithmetic to the whole step and then the search alone. Each builds
 * its own context or table, so their order does not matter.
 */
#include "src/api/colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kvcodeone {
namespace {

// Packs an entry as 0x00RRGGBB, the form the search compares, and leaves rgbReserved out. Being
// constexpr, it can also serve in the static_asserts below.
constexpr uint32_t Swapped(const RGBQUAD& q) {
    return (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}

// The index holds three bits of red, three of green and two of blue. A 3-bit level counts in steps
// of 0x20 and a 2-bit one in steps of 0x40, but the top level is 0xFF, so that 255 is true white:
// 0xDA is 6, 6, 2 and gives C0, C0, 80.
TEST(DefaultPalettes, Palette256FollowsItsRule) {
    static_assert(Swapped(DefaultPalette256[0]) == 0x000000);
    static_assert(Swapped(DefaultPalette256[3]) == 0x0000FF);
    static_assert(Swapped(DefaultPalette256[28]) == 0x00FF00);
    static_assert(Swapped(DefaultPalette256[224]) == 0xFF0000);
    static_assert(Swapped(DefaultPalette256[255]) == 0xFFFFFF);
    EXPECT_EQ(Swapped(DefaultPalette256[0x25]), 0x202040u);  // 001 001 01
    EXPECT_EQ(Swapped(DefaultPalette256[0xDA]), 0xC0C080u);  // 110 110 10
    for (const RGBQUAD& q : DefaultPalette256) EXPECT_EQ(q.rgbReserved, 0);
}

TEST(DefaultPalettes, Palette16Corners) {
    EXPECT_EQ(Swapped(DefaultPalette16[0]), 0x000000u);
    EXPECT_EQ(Swapped(DefaultPalette16[1]), 0x800000u);
    EXPECT_EQ(Swapped(DefaultPalette16[7]), 0xC0C0C0u);
    EXPECT_EQ(Swapped(DefaultPalette16[9]), 0xFF0000u);
    EXPECT_EQ(Swapped(DefaultPalette16[12]), 0x0000FFu);
    EXPECT_EQ(Swapped(DefaultPalette16[15]), 0xFFFFFFu);
}

TEST(SwapRedBlue, SwapsOnlyWhereTheDepthStoresBlueFirst) {
    struct Case {
        uint16_t bpp;
        uint32_t expected;
    };
    // Where the swap applies, the top byte is cleared as well: 0xAB112233 becomes 0x00332211. At
    // 16 and 32 bpp the value comes back whole, 0xAB included.
    for (const Case& c : {Case{1, 0x00332211u}, Case{4, 0x00332211u}, Case{8, 0x00332211u},
                          Case{24, 0x00332211u}, Case{16, 0xAB112233u}, Case{32, 0xAB112233u}})
        EXPECT_EQ(SwapRedBlue(0xAB112233u, c.bpp), c.expected) << c.bpp;
}

TEST(ColorDistance, SquaresPerChannelAndIgnoresTheTopByte) {
    EXPECT_EQ(ColorDistance(0x12345678u, 0xFF345678u), 0u);
    // The largest possible distance, 3 * 255 * 255, fits easily in 32 bits.
    EXPECT_EQ(ColorDistance(0x000000u, 0xFFFFFFu), 195075u);
    // The differences are 3, -4 and -4; squaring makes the direction irrelevant.
    EXPECT_EQ(ColorDistance(0x102030u, 0x0D2434u), 9u + 16u + 16u);
    // Each channel is 0x40 off, so 3 * 64 * 64. Black is just as far from this grey, which is why
    // the 4 bpp case for 0x00404040 further down ends at index 0.
    EXPECT_EQ(ColorDistance(0x404040u, 0x800000u), 12288u);
}

// The context as validation leaves it for a buffer call, before the colour step.
std::unique_ptr<CallContext> BufferContext(uint16_t bpp, uint32_t fore, uint32_t back, uint8_t polarity = 0) {
    auto ctx = std::make_unique<CallContext>();
    ctx->workTarget.bmWidth = 120;
    ctx->workTarget.bmHeight = 80;
    ctx->workTarget.bmPlanes = 1;
    ctx->workTarget.bmBitsPixel = bpp;
    ctx->workTarget.monoPolarity = polarity;
    // 77 is below 256, so if it survived, the 8 bpp search would stop before entry 224 or 255 and
    // the pixel cases would fail.
    ctx->header.header.biClrUsed = 77;  // stale: the step clears the work copy
    ctx->foreColor = fore;
    ctx->backColor = back;
    return ctx;
}

// The inputs are in 0x00BBGGRR order. The expected values are palette indices at 4 and 8 bpp and
// whole colours at the greater depths.
struct PixelCase {
    uint16_t bpp;
    uint32_t fore;
    uint32_t back;
    uint32_t forePixel;
    uint32_t backPixel;
};

class BufferColorsTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(BufferColorsTest, ResolvesPixelValues) {
    const PixelCase& c = GetParam();
    auto ctx = BufferContext(c.bpp, c.fore, c.back);
    ResolveBufferColors(*ctx);
    EXPECT_EQ(ctx->forePixel, c.forePixel);
    EXPECT_EQ(ctx->backPixel, c.backPixel);
}

// The 8 bpp results can be worked out channel by channel. 0x00303030 has red and green midway
// between 0x20 and 0x40, and the tie goes to the lower index, so level 1 for both; blue 0x30 is
// nearer to 0x40 than to 0, also level 1. Together 001 001 01 is 0x25. For 0x00E0E0E0 the level
// 0xFF is 31 away and 0xC0 is 32 away, so it ends at white, 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Depths, BufferColorsTest,
    ::testing::Values(
        // Defaults: black and 0xFFFFFFFF.
        PixelCase{4, 0x00000000, 0xFFFFFFFF, 0, 15}, PixelCase{8, 0x00000000, 0xFFFFFFFF, 0, 255},
        PixelCase{16, 0x00000000, 0xFFFFFFFF, 0, 0xFFFFFFFF},
        PixelCase{24, 0x00000000, 0xFFFFFFFF, 0, 0x00FFFFFF},
        PixelCase{32, 0x00000000, 0xFFFFFFFF, 0, 0xFFFFFFFF},
        // Exact matches: pure red, pure blue, silver.
        PixelCase{4, 0x000000FF, 0x00FF0000, 9, 12}, PixelCase{8, 0x000000FF, 0x00FF0000, 224, 3},
        PixelCase{4, 0x00C0C0C0, 0x00808000, 7, 6}, PixelCase{8, 0x0000FF00, 0x0080A060, 28, 0x76},
        // Nearest: dark grey ties among 0-6 and 8 at 4 bpp and the lowest
        // index wins; near-reds and near-blues.
        PixelCase{4, 0x00404040, 0x001010F0, 0, 9}, PixelCase{8, 0x001010F0, 0x00D00808, 224, 3},
        PixelCase{8, 0x00303030, 0x00B0B0B0, 0x25, 0xB6},
        PixelCase{8, 0x0080C0C0, 0x00E0E0E0, 0xDA, 0xFF},
        // Direct depths carry the colour through, swapped only at 24 bpp.
        PixelCase{16, 0x00112233, 0x00ABCDEF, 0x00112233, 0x00ABCDEF},
        PixelCase{24, 0x00112233, 0x00ABCDEF, 0x00332211, 0x00EFCDAB},
        PixelCase{32, 0x00112233, 0x7FABCDEF, 0x00112233, 0x7FABCDEF}),
    [](const ::testing::TestParamInfo<PixelCase>& info) { return "case" + std::to_string(info.index); });

TEST(ResolveBufferColors, FillsTheHeaderWorkCopy) {
    for (uint16_t bpp : {1, 4, 8, 16, 24, 32}) {
        auto ctx = BufferContext(bpp, 0x000000FF, 0x00FFFFFF);
        ResolveBufferColors(*ctx);
        const BITMAPINFOHEADER& h = ctx->header.header;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 120);
        // A negative biHeight marks a DIB whose top row is stored first.
        EXPECT_EQ(h.biHeight, -80);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, bpp);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biClrUsed, 0u);
        // All 256 entries are checked, so that the ones past the first 16 at 4 bpp, and the whole
        // table at depths without a palette, are known to be zero.
        for (int i = 0; i < 256; ++i) {
            const uint32_t expected = bpp == 4 && i < 16    ? Swapped(DefaultPalette16[i])
                                      : bpp == 8            ? Swapped(DefaultPalette256[i])
                                                            : 0u;
            ASSERT_EQ(Swapped(ctx->header.colors[i]), expected) << bpp << " entry " << i;
        }
        // The colours are stored in their swapped form.
        EXPECT_EQ(ctx->foreColor, SwapRedBlue(0x000000FF, bpp));
    }
}

// The step stores the negated height, but +2^31 does not fit in an int32_t and negating INT32_MIN
// directly would be undefined behaviour. The value has to come back unchanged.
TEST(ResolveBufferColors, HeightOfMinusTwoToTheThirtyFirstDoesNotOverflow) {
    auto ctx = BufferContext(24, 0, 0xFFFFFF);
    ctx->workTarget.bmHeight = INT32_MIN;
    ResolveBufferColors(*ctx);
    EXPECT_EQ(ctx->header.header.biHeight, INT32_MIN);
}

TEST(ResolveBufferColors, MonoPolarityAloneDecidesAtOneBit) {
    // Any nonzero polarity counts as 1. The foreground varies as well, to show that it has no
    // influence at this depth.
    for (uint8_t polarity : {0, 1, 2, 255})
        for (uint32_t fore : {0x00000000u, 0x00FFFFFFu, 0x000000FFu}) {
            auto ctx = BufferContext(1, fore, 0x00123456, polarity);
            ResolveBufferColors(*ctx);
            // Streamed as an int, because a uint8_t would be printed as a character.
            EXPECT_EQ(ctx->forePixel, polarity == 0 ? 1u : 0u) << int{polarity};
            EXPECT_EQ(ctx->backPixel, polarity == 0 ? 0u : 1u) << int{polarity};
        }
}

// Builds a table from 0x00RRGGBB values. Entries not listed stay zero and so are black, which a
// search over the full table can find; the list must not be longer than the colors array.
HeaderWorkCopy TableHeader(uint16_t bpp, std::initializer_list<uint32_t> swappedEntries, uint32_t clrUsed = 0) {
    HeaderWorkCopy h{};
    h.header.biBitCount = bpp;
    h.header.biClrUsed = clrUsed;
    int i = 0;
    for (uint32_t c : swappedEntries) {
        h.colors[i].rgbRed = static_cast<BYTE>(c >> 16);
        h.colors[i].rgbGreen = static_cast<BYTE>(c >> 8);
        h.colors[i].rgbBlue = static_cast<BYTE>(c);
        h.colors[i].rgbReserved = 0xEE;  // never compared
        ++i;
    }
    return h;
}

TEST(MatchColors, EqualEntriesGiveTheLowerIndex) {
    const HeaderWorkCopy h = TableHeader(4, {0x101010, 0x00FF00, 0x808080, 0x00FF00, 0x808080});
    // 99 is no valid index at 4 bpp, so an output left unwritten would show.
    uint32_t fore = 99, back = 99;
    // 0x818181 has no exact entry; entries 2 and 4 are both at distance 3, and 2 is kept.
    MatchColors(h, 0x00FF00, 0x818181, fore, back);
    EXPECT_EQ(fore, 1u);
    EXPECT_EQ(back, 2u);
}

TEST(MatchColors, SearchesNoFurtherThanADeclaredShorterTable) {
    // Entry 3 would match exactly but lies past the two entries declared.
    const HeaderWorkCopy shortTable = TableHeader(8, {0x000000, 0xFFFFFF, 0x000000, 0xFF0000}, 2);
    uint32_t fore = 99, back = 99;
    // Among the two declared entries, red is 255 * 255 = 65025 from black and twice that from
    // white, so entry 0 is nearest.
    MatchColors(shortTable, 0xFF0000, 0x202020, fore, back);
    EXPECT_EQ(fore, 0u);  // black and white are equally far from red: the lower wins
    EXPECT_EQ(back, 0u);
    EXPECT_EQ(PaletteSearchCount(shortTable), 2);
    // A biClrUsed of zero, or larger than the depth allows, means the full table.
    EXPECT_EQ(PaletteSearchCount(TableHeader(8, {}, 0)), 256);
    EXPECT_EQ(PaletteSearchCount(TableHeader(4, {}, 300)), 16);
    EXPECT_EQ(PaletteSearchCount(TableHeader(24, {}, 2)), 0);
}

// The search against the plain scan it stands for (the smallest distance,
// the lowest index among equals): tables of every length up to 256 drawn
// from a few colours, so that exact entries stand at every position and
// more than once, with reserved bytes set and colours with a top byte.
TEST(NearestPaletteIndex, AgreesWithThePlainScan) {
    const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x808080, 0x00FF00, 0x123456, 0x7F7F80};
    uint32_t seed = 1;
    // The low bits of such a generator repeat after a few steps, so they are shifted out before
    // the % 6 and % 4 below use the value.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int32_t count = 1; count <= 256; ++count) {
        RGBQUAD table[256];
        for (int32_t i = 0; i < count; ++i) {
            // About one entry in four has the low two bits of its channels altered, which puts
            // near misses beside the exact colours.
            const uint32_t c = colours[next() % 6] ^ (next() % 4 == 0 ? next() & 0x030303u : 0);
            table[i] = {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16),
                        static_cast<BYTE>(next())};
        }
        for (uint32_t want : colours) {
            const uint32_t query = want | (next() & 0xFF000000u);
            uint32_t best = 0, bestDistance = UINT32_MAX;
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t d = ColorDistance(Swapped(table[i]), query);
                // The strict comparison keeps the first of several equal entries. UINT32_MAX is
                // above any distance, so entry 0 is always taken at first.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = static_cast<uint32_t>(i);
                }
            }
            ASSERT_EQ(NearestPaletteIndex(table, count, query), best) << "count " << count << " colour " << want;
        }
    }
}

// The plain and the SSE2 search give the same index, and the one of the
// plain scan: palettes whose length is no multiple of four (the SSE2 form
// takes four entries at a time), exact entries only past the last whole
// four, several equal entries, reserved bytes set, no exact entry at all;
// every entry's colour and a few between them asked for, with a top byte.
TEST(NearestPaletteIndex, EveryLevelGivesThePlainScansIndex) {
    struct Palette {
        const char* name;
        std::vector<uint32_t> colours;  // swapped form
        BYTE reserved;
    };
    const auto defaults = [](const auto& palette) {
        std::vector<uint32_t> colours;
        for (const RGBQUAD& q : palette) colours.push_back(Swapped(q));
        return colours;
    };
    // In the last palette, entry 0 lies in memory as 12 56 34 12, whose last three bytes read as
    // the colour 0x123456. A comparison one byte out of place would stop there instead of at entry
    // 2.
    const Palette palettes[] = {
        {"default 16", defaults(DefaultPalette16), 0},
        {"default 256", defaults(DefaultPalette256), 0},
        {"empty", {}, 0},
        {"one entry", {0x123456}, 0xFF},
        {"three entries", {0x000000, 0x808080, 0xFFFFFF}, 0xFF},
        {"exact only past four", {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606, 0xFF0000}, 0x7F},
        {"equal entries", {0x808080, 0x00FF00, 0x0000FF, 0x00FF00, 0x808080, 0x0000FF, 0x00FF00, 0x808080, 0x00FF00},
         0xFF},
        {"reserved byte of a colour", {0x345612, 0x561234, 0x123456, 0x654321, 0x123456}, 0x12},
    };
    const uint32_t between[] = {0x000000, 0xFFFFFF, 0x7F7F7F, 0x123457, 0xFE0101, 0x00FE00, 0x000001};
    const simd::Level widest = simd::Capped(simd::Level::kSse2);
    for (const Palette& p : palettes) {
        // The unused entries are zero, hence black. With the seven-entry palette and the query
        // 0x000000, a search running past the count would return 7 instead of 0.
        RGBQUAD table[256] = {};
        const int32_t count = static_cast<int32_t>(p.colours.size());
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t c = p.colours[static_cast<size_t>(i)];
            table[i] = {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), p.reserved};
        }
        std::vector<uint32_t> queries(p.colours.begin(), p.colours.end());
        queries.insert(queries.end(), std::begin(between), std::end(between));
        for (uint32_t query : queries) {
            // 0xAB equals none of the reserved bytes used above, so a comparison that took in the
            // fourth byte would never find an exact match.
            query = (query & 0x00FFFFFFu) | 0xAB000000u;
            // For the empty palette the loop does not run and best stays 0, so each search must
            // return 0 for a count of zero.
            uint32_t best = 0, bestDistance = UINT32_MAX;
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t d = ColorDistance(Swapped(table[i]), query);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = static_cast<uint32_t>(i);
                }
            }
            // Walks the levels as integers, which relies on their being numbered from 0 without
            // gaps.
            for (int32_t l = 0; l <= static_cast<int32_t>(widest); ++l) {
                const simd::Level level = static_cast<simd::Level>(l);
                ASSERT_EQ(NearestPaletteIndex(table, count, query, level), best)
                    << p.name << ", colour " << std::hex << query << ", level " << simd::LevelName(level);
            }
        }
    }
}

TEST(MatchColors, OtherDepthsPassTheColoursThrough) {
    for (uint16_t bpp : {1, 2, 16, 24, 32}) {
        const HeaderWorkCopy h = TableHeader(bpp, {0x112233});
        uint32_t fore = 0, back = 0;
        MatchColors(h, 0xDEADBEEF, 0x00112233, fore, back);
        EXPECT_EQ(fore, 0xDEADBEEFu) << bpp;
        EXPECT_EQ(back, 0x00112233u) << bpp;
    }
}

// Since the lowest index wins among equals, this also proves that neither default palette holds a
// colour twice. biClrUsed stays zero, so the full tables are searched.
TEST(MatchColors, EveryDefaultEntryMatchesItself) {
    HeaderWorkCopy h16{};
    h16.header.biBitCount = 4;
    std::copy(DefaultPalette16.begin(), DefaultPalette16.end(), h16.colors);
    HeaderWorkCopy h256{};
    h256.header.biBitCount = 8;
    std::copy(DefaultPalette256.begin(), DefaultPalette256.end(), h256.colors);
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t fore = 0, back = 0;
        if (i < 16) {
            // Foreground and background take entries from opposite ends, for example 3 and 12, so
            // that swapped outputs would show.
            MatchColors(h16, Swapped(DefaultPalette16[i]), Swapped(DefaultPalette16[15 - i]), fore, back);
            EXPECT_EQ(fore, i);
            EXPECT_EQ(back, 15 - i);
        }
        MatchColors(h256, Swapped(DefaultPalette256[i]), 0, fore, back);
        EXPECT_EQ(fore, i);
    }
}

}  // namespace
}  // namespace kvcodeone
