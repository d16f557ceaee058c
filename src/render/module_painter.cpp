#include "src/render/module_painter.h"

#include "src/render/fill.h"
#include "src/render/layout.h"
#include "src/render/module_map.h"
#include "src/render/paint_ways.h"
#include "src/render/shuffle_plan.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {

namespace {

enum class PaintWay {
    kComposedBytes,
    kBlendedBytes,
    kDarkRuns,
    kShuffledBytes,       // AVX2
    kBytesUnderMasks,     // AVX-512
    kDarkBytesUnderMasks, // AVX-512
    kComposedBits,
    kShortBitRows,
    kDarkBitsUnderMasks,  // AVX-512
};

// The way a call paints its rows: the one choice of the call, made before
// anything is painted.
PaintWay ChoosePaintWay(const Surface& s, const Geometry& g, bool transparent, simd::Level level) {
    const int32_t bpp = s.bitsPerPixel;
    const bool avx2 = level >= simd::Level::kAvx2, avx512 = level >= simd::Level::kAvx512;
    const bool large = int64_t{g.columns} * g.totalRows >= kLargeCells;
    if (bpp == 1 || bpp == 4) {
        const bool aligned = (g.left * bpp) % 8 == 0;
        if (!transparent && bpp == 1 && g.moduleWidth == kOctetModuleBits && aligned && ShortBitRowsFit(g.columns, level))
            return PaintWay::kShortBitRows;
        if (avx512 && transparent && bpp == 1 && aligned && g.moduleWidth >= 4 &&
            ShufflePlanFits(g.moduleWidth, g.columns))
            return PaintWay::kDarkBitsUnderMasks;
        return PaintWay::kComposedBits;
    }
    const int32_t pixelBytes = bpp / 8;
    const int64_t moduleBytes = g.moduleWidth * pixelBytes;
    // The byte shuffles of the cells compose opaque rows at 8 bpp with AVX2
    // and, with AVX-512, find the dark bytes of every row but opaque ones
    // at 32 bpp (where whole rows copied in 32-byte stores measured faster).
    const bool shuffles = avx512 ? transparent || pixelBytes < 4 : !transparent && pixelBytes == 1;
    const bool planned = avx2 && shuffles && ShufflePlanFits(moduleBytes, g.columns);
    if (planned && avx512 && moduleBytes >= 4)
        return transparent ? PaintWay::kDarkBytesUnderMasks : PaintWay::kBytesUnderMasks;
    if (transparent) {
        // Small symbols keep to their runs, as the second set of patterns
        // would cost them more than it saves.
        const bool blended = 4 * moduleBytes <= kGroupBytes && g.columns * moduleBytes >= 16 && large;
        return blended ? PaintWay::kBlendedBytes : PaintWay::kDarkRuns;
    }
    return planned && pixelBytes == 1 ? PaintWay::kShuffledBytes : PaintWay::kComposedBytes;
}

void PaintRows(PaintWay way, const RowsToPaint& rows, bool transparent, simd::Level level) {
    switch (way) {
        case PaintWay::kComposedBytes: PaintComposedBytes(rows, level); break;
        case PaintWay::kBlendedBytes: PaintBlendedBytes(rows, level); break;
        case PaintWay::kDarkRuns: PaintDarkRuns(rows); break;
        case PaintWay::kComposedBits: PaintComposedBits(rows, transparent, level); break;
        case PaintWay::kShortBitRows: PaintShortBitRows(rows, level); break;
#if defined(KVCODEONE_HAVE_AVX2)
        case PaintWay::kShuffledBytes: PaintShuffledBytes(rows); break;
#endif
#if defined(KVCODEONE_HAVE_AVX512)
        case PaintWay::kBytesUnderMasks: PaintBytesUnderMasks(rows, false); break;
        case PaintWay::kDarkBytesUnderMasks: PaintBytesUnderMasks(rows, true); break;
        case PaintWay::kDarkBitsUnderMasks: PaintDarkBitsUnderMasks(rows); break;
#endif
        default: break;  // levels this build has no kernels of are never chosen
    }
}

}  // namespace

void PaintSymbol(const PaintDescription& paint, const uint8_t* codewords, int32_t version) {
    PaintSymbol(paint, codewords, version, simd::CurrentLevel());
}

void PaintSymbol(const PaintDescription& paint, const uint8_t* codewords, int32_t version, simd::Level level) {
    // S and T, at most 16 x 49 modules, take the plain painter.
    if (IsSmallVersion(version)) {
        DrawSymbolReference(paint, codewords, version);
        return;
    }
    if (version < kFirstVersion || version > kLastVersion) return;
    level = simd::Capped(level);
    const VersionInfo& v = VersionTable[version];
    const Surface& s = paint.surface;

    Geometry g;
    g.left = paint.rectLeft;
    g.top = paint.rectTop;
    g.moduleWidth = paint.moduleWidth;
    g.moduleHeight = paint.moduleHeight;
    g.columns = v.totalColumns;
    g.totalRows = v.totalRows;
    const int64_t width = g.columns * g.moduleWidth;
    const int64_t height = g.totalRows * g.moduleHeight;
    const int32_t bpp = s.bitsPerPixel;
    const bool bits = bpp == 1 || bpp == 4;
    const bool known = bits || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    // Only a rectangle of whole modules inside the surface: elsewhere the
    // fill's clipping decides, and the reference paints.
    const bool whole = known && g.moduleWidth >= 1 && g.moduleHeight >= 1 && paint.rectWidth == width &&
                       paint.rectHeight == height && g.left + width <= SurfaceWidth(s) && s.rows > 0 &&
                       g.top + height <= s.rows && (!bits || (width * bpp) / 8 + 2 <= kBitRowBytes);
    if (!whole) {
        DrawSymbolReference(paint, codewords, version);
        return;
    }

    const PaintWay way = ChoosePaintWay(s, g, paint.transparent, level);
    ModuleMap map;
    BuildModuleMap(map, version, codewords, level);
    PaintRows(way, RowsToPaint{s, g, map, paint.forePixel, paint.backPixel}, paint.transparent, level);
}

}  // namespace kvcodeone
