/*
 * Turns a call's two colours into the pixel values that get painted. ResolveBufferColors builds a
 * header for the surface, swaps both colours into the byte order of the palette entries, then
 * either picks the 1 bpp values by polarity or hands over to MatchColors. That looks up a palette
 * index at 4 and 8 bpp and passes the colours through at other depths. A lookup tries an exact
 * match first and measures distances only when there is none.
 */
#include "src/api/colors.h"

#include <algorithm>

namespace kvcodeone {

namespace {

// Gives the same 0x00RRGGBB form that SwapRedBlue produces, so entry and colour compare directly;
// the reserved byte is left out.
uint32_t EntryColour(const RGBQUAD& entry) {
    return (uint32_t{entry.rgbRed} << 16) | (uint32_t{entry.rgbGreen} << 8) | entry.rgbBlue;
}

// The bytes are subtracted as signed values because b's may be the larger; the square is at most
// 65025.
uint32_t SquaredByteDifference(uint32_t a, uint32_t b, int shift) {
    const int32_t d = static_cast<int32_t>((a >> shift) & 0xFFu) - static_cast<int32_t>((b >> shift) & 0xFFu);
    return static_cast<uint32_t>(d * d);
}

}  // namespace

// Applying it twice at the same depth restores the low 24 bits. At 24 bpp, red 0x000000FF becomes
// 0x00FF0000.
uint32_t SwapRedBlue(uint32_t colour, uint16_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1:
        case 4:
        case 8:
        case 24: {
            const uint32_t r = colour & 0xFFu;
            const uint32_t g = (colour >> 8) & 0xFFu;
            const uint32_t b = (colour >> 16) & 0xFFu;
            return (r << 16) | (g << 8) | b;
        }
        default:
            return colour;
    }
}

uint32_t ColorDistance(uint32_t a, uint32_t b) {
    if (((a ^ b) & 0x00FFFFFFu) == 0) return 0;
    return SquaredByteDifference(a, b, 0) + SquaredByteDifference(a, b, 8) +
           SquaredByteDifference(a, b, 16);
}

int32_t PaletteSearchCount(const HeaderWorkCopy& header) {
    int32_t full = 0;
    if (header.header.biBitCount == 4)
        full = 16;
    else if (header.header.biBitCount == 8)
        full = 256;
    else
        return 0;
    // Zero means a full table, and a count beyond the depth's range is capped: at 4 bpp, 5 gives 5
    // but 20 gives 16.
    const DWORD used = header.header.biClrUsed;
    return used != 0 && used < static_cast<DWORD>(full) ? static_cast<int32_t>(used) : full;
}

namespace {

// The lowest index whose entry is exactly the colour, or -1: the answer of
// the nearest-colour search whenever there is one (its distance is 0, and
// the search keeps the lowest index among equals), found without the
// distances. The usual colours (black, white) are in the default palettes.
int32_t ExactPaletteIndex(const RGBQUAD* table, int32_t count, uint32_t colour, simd::Level level) {
#if defined(KVCODEONE_HAVE_SSE2)
    if (level >= simd::Level::kSse2) return ExactPaletteIndexSse2(table, count, colour);
#endif
    static_cast<void>(level);
    colour &= 0x00FFFFFFu;
    for (int32_t i = 0; i < count; ++i)
        if (EntryColour(table[i]) == colour) return i;
    return -1;
}

uint32_t NearestAtLevel(const RGBQUAD* table, int32_t count, uint32_t colour, simd::Level level) {
    const int32_t exact = ExactPaletteIndex(table, count, colour, level);
    if (exact >= 0) return static_cast<uint32_t>(exact);
    // Above the largest possible distance, 195075, so the first entry is always taken; an empty
    // table yields index 0.
    uint32_t bestDistance = 0xFFFFFFFFu;
    uint32_t bestIndex = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t d = ColorDistance(EntryColour(table[i]), colour);
        // Strictly less, so a later entry at equal distance does not replace an earlier one. With
        // the 16-colour default palette, 0x00FF1010 is 512 away from red and gets index 9.
        if (d < bestDistance) {
            bestDistance = d;
            bestIndex = static_cast<uint32_t>(i);
            if (d == 0) break;
        }
    }
    return bestIndex;
}

}  // namespace

uint32_t NearestPaletteIndex(const RGBQUAD* table, int32_t count, uint32_t colour) {
    return NearestAtLevel(table, count, colour, simd::CurrentLevel());
}

uint32_t NearestPaletteIndex(const RGBQUAD* table, int32_t count, uint32_t colour, simd::Level level) {
    return NearestAtLevel(table, count, colour, simd::Capped(level));
}

void MatchColors(const HeaderWorkCopy& header, uint32_t foreColour, uint32_t backColour,
                 uint32_t& forePixel, uint32_t& backPixel) {
    const int32_t count = PaletteSearchCount(header);
    // No table to search: the colours, already in the surface's order, are the pixel values.
    if (count == 0) {
        forePixel = foreColour;
        backPixel = backColour;
        return;
    }
    // The level taken once for both searches.
    const simd::Level level = simd::CurrentLevel();
    forePixel = NearestAtLevel(header.colors, count, foreColour, level);
    backPixel = NearestAtLevel(header.colors, count, backColour, level);
}

void ResolveBufferColors(CallContext& ctx) {
    const KvCodeOneTarget& t = ctx.workTarget;
    // Only the header is cleared: the search reads palette entries only at 4
    // and 8 bpp, and only the ones the default palette copied below fills.
    ctx.header.header = BITMAPINFOHEADER{};
    ctx.header.header.biSize = sizeof(BITMAPINFOHEADER);
    ctx.header.header.biWidth = t.bmWidth;
    // Rows top-down. Negated in unsigned arithmetic: -2^31 stays defined.
    ctx.header.header.biHeight = static_cast<LONG>(0u - static_cast<uint32_t>(t.bmHeight));
    ctx.header.header.biPlanes = t.bmPlanes;
    ctx.header.header.biBitCount = t.bmBitsPixel;
    ctx.header.header.biCompression = BI_RGB;

    // Must come before MatchColors, which compares against entries in swapped order. The context's
    // colours are overwritten, so a second run on the same context would swap them back.
    ctx.foreColor = SwapRedBlue(ctx.foreColor, t.bmBitsPixel);
    ctx.backColor = SwapRedBlue(ctx.backColor, t.bmBitsPixel);

    switch (t.bmBitsPixel) {
        // Polarity alone decides here, not the colours. Returning at once keeps MatchColors from
        // overwriting the two bits with full colours.
        case 1:
            ctx.forePixel = t.monoPolarity == 0 ? 1u : 0u;
            ctx.backPixel = t.monoPolarity == 0 ? 0u : 1u;
            return;
        case 4:
            // biClrUsed is still 0 from the clearing above, so the search covers all 16 entries
            // copied here.
            std::copy(DefaultPalette16.begin(), DefaultPalette16.end(), ctx.header.colors);
            break;
        case 8:
            std::copy(DefaultPalette256.begin(), DefaultPalette256.end(), ctx.header.colors);
            break;
        default:
            break;
    }
    MatchColors(ctx.header, ctx.foreColor, ctx.backColor, ctx.forePixel, ctx.backPixel);
}

}  // namespace kvcodeone
