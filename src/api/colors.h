// Colour resolution: the fore and back colours of a call (0x00BBGGRR) become
// the two pixel values the fill writes, by the surface's bits per pixel and,
// for indexed surfaces, the colour table of the header work copy.
#pragma once

#include <array>
#include <cstdint>

#include "kvcodeone.h"
#include "src/api/call_context.h"
#include "src/simd/isa.h"

namespace kvcodeone {

// The 16-colour palette of indexed 4-bit surfaces without a table of their own.
inline constexpr std::array<RGBQUAD, 16> DefaultPalette16 = {{
    //  blue  green  red  reserved      index
    {0x00, 0x00, 0x00, 0},  //  0 black
    {0x00, 0x00, 0x80, 0},  //  1 dark red
    {0x00, 0x80, 0x00, 0},  //  2 dark green
    {0x00, 0x80, 0x80, 0},  //  3 olive
    {0x80, 0x00, 0x00, 0},  //  4 dark blue
    {0x80, 0x00, 0x80, 0},  //  5 purple
    {0x80, 0x80, 0x00, 0},  //  6 teal
    {0xC0, 0xC0, 0xC0, 0},  //  7 silver
    {0x80, 0x80, 0x80, 0},  //  8 grey
    {0x00, 0x00, 0xFF, 0},  //  9 red
    {0x00, 0xFF, 0x00, 0},  // 10 green
    {0x00, 0xFF, 0xFF, 0},  // 11 yellow
    {0xFF, 0x00, 0x00, 0},  // 12 blue
    {0xFF, 0x00, 0xFF, 0},  // 13 magenta
    {0xFF, 0xFF, 0x00, 0},  // 14 cyan
    {0xFF, 0xFF, 0xFF, 0},  // 15 white
}};

namespace colors_detail {

// Entry i: red from bits 5-7, green from bits 2-4 (eight levels each), blue
// from bits 0-1 (four levels). The top level is full intensity.
constexpr std::array<RGBQUAD, 256> BuildPalette256() {
    constexpr uint8_t kLevels8[8] = {0x00, 0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xFF};
    constexpr uint8_t kLevels4[4] = {0x00, 0x40, 0x80, 0xFF};
    std::array<RGBQUAD, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        palette[i].rgbRed = kLevels8[i >> 5];
        palette[i].rgbGreen = kLevels8[(i >> 2) & 7];
        palette[i].rgbBlue = kLevels4[i & 3];
        palette[i].rgbReserved = 0;
    }
    return palette;
}

}  // namespace colors_detail

// The 256-colour palette of indexed 8-bit surfaces without a table of their own.
inline constexpr std::array<RGBQUAD, 256> DefaultPalette256 = colors_detail::BuildPalette256();

// At 1, 4, 8 and 24 bpp: red into bits 16-23 and blue into bits 0-7
// (0x00RRGGBB, top byte dropped), the order colour tables are compared in and
// 24-bit pixels are stored in. At any other depth the colour is unchanged.
uint32_t SwapRedBlue(uint32_t colour, uint16_t bitsPerPixel);

// 0 when the low 24 bits agree, else the sum of the squared differences of
// the three bytes (at most 3 * 255^2).
uint32_t ColorDistance(uint32_t a, uint32_t b);

// Entries of the header's colour table that the search looks through: 16 at
// 4 bpp and 256 at 8 bpp, fewer when a nonzero biClrUsed declares a shorter
// table; 0 for every other depth (the colours are used directly).
int32_t PaletteSearchCount(const HeaderWorkCopy& header);

// Index of the entry nearest to colour (swapped form) among the first count
// entries of table: the lowest index at the smallest distance. The kernels
// are those of simd::CurrentLevel(), or of the level given where it is no
// wider (the tests); every level gives the same index.
uint32_t NearestPaletteIndex(const RGBQUAD* table, int32_t count, uint32_t colour);
uint32_t NearestPaletteIndex(const RGBQUAD* table, int32_t count, uint32_t colour, simd::Level level);

#if defined(KVCODEONE_HAVE_SSE2)
// colors_sse2.cpp, called at the SSE2 level or wider: the lowest index
// among the first count entries whose colour is exactly colour's low 24
// bits (the reserved byte left out), or -1.
int32_t ExactPaletteIndexSse2(const RGBQUAD* table, int32_t count, uint32_t colour);
#endif

// Sets both pixel values: palette indices at 4 and 8 bpp (searching
// PaletteSearchCount entries), the colours themselves otherwise.
void MatchColors(const HeaderWorkCopy& header, uint32_t foreColour, uint32_t backColour,
                 uint32_t& forePixel, uint32_t& backPixel);

// The colour step of a drawing call into a caller-described buffer, after
// validation: fills the header work copy from workTarget, swaps foreColor
// and backColor for the depth, and sets forePixel and backPixel (1 bpp by
// workTarget.monoPolarity, 4 and 8 bpp through the default palettes, 16, 24
// and 32 bpp directly).
void ResolveBufferColors(CallContext& ctx);

}  // namespace kvcodeone
