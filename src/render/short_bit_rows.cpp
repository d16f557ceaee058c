// Rows of at most six octets of five-bit modules that start on a byte and
// take 8 to 32 bytes (1 bpp, five pixels per module, versions A to D): each
// module row's bits are put together in four words from the octets'
// patterns, without a store read back, and written into its pixel rows as
// a few stores, the last byte merged where the row ends inside it
// (short_bit_rows.h).
#include "src/render/short_bit_rows.h"

#include "src/render/simd_kernels.h"

namespace kvcodeone {

bool ShortBitRowsFit(int32_t columns, simd::Level level) {
    // Builds with SSE2 take its stores alone (sixteen bytes at either end
    // of rows over 16 bytes), so that the DLL holds one form; narrower
    // levels there paint by the composed rows.
#if defined(KVCODEONE_HAVE_SSE2)
    if (level < simd::Level::kSse2) return false;
#endif
    static_cast<void>(level);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && (defined(__GNUC__) || defined(__clang__))
    for (int32_t version = 3; version <= 6; ++version)
        if (columns == VersionTable[version].totalColumns) return true;
#else
    static_cast<void>(columns);
#endif
    return false;
}

void PaintShortBitRows(const RowsToPaint& p, simd::Level level) {
    const BitRows b = BitRowsOf(p.surface, p.geometry, p.fore, p.back, false);
    const ModuleRows rows = ModuleRowsOf(p.surface, p.geometry, b.firstByte);
    const bool lsbFirst = p.surface.bitOrder != 0;
#if defined(KVCODEONE_HAVE_SSE2)
    if (level >= simd::Level::kSse2) {
        PaintShortBitRowsSse2(rows, p.map, b, lsbFirst);
        return;
    }
    // Not chosen below SSE2 (ShortBitRowsFit); were it, the composed rows
    // paint the same bytes.
    PaintComposedBits(p, false, level);
#else
    static_cast<void>(level);
    if (lsbFirst)
        PaintShortRowsIn<true, ShortRowWords>(rows, p.map, b);
    else
        PaintShortRowsIn<false, ShortRowWords>(rows, p.map, b);
#endif
}

}  // namespace kvcodeone
