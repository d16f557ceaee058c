// The ways of painting a symbol's rows from its module map. Each is one
// function over the whole symbol; PaintSymbol (module_painter.cpp) chooses
// one per call, by ChoosePaintWay, before any row is painted, and nothing
// that stays the same from row to row is asked again inside a way's loop.
#pragma once

#include <cstdint>

#include "src/render/module_map.h"
#include "src/render/row_stores.h"
#include "src/render/surface.h"
#include "src/simd/isa.h"

namespace kvcodeone {

// What a way paints with: where, from which map, in which pixel values.
struct RowsToPaint {
    const Surface& surface;
    const Geometry& geometry;
    const ModuleMap& map;
    uint32_t fore;  // dark modules
    uint32_t back;  // light modules, unless transparent
};

// Modules up to this many bytes are composed by a plan of stores made once
// per call; larger ones by the general pattern fill.
constexpr int64_t kPlannedBytes = 128;
// Symbols of at least this many modules (quiet zone included) take the
// ways of painting that cost more to set up per call than small symbols
// gain from them: transparent rows blended, and at 1 bpp the patterns of
// eight modules other than five-pixel ones.
constexpr int64_t kLargeCells = 2048;
// Bytes of one composed row at 1 and 4 bits per pixel; wider rows (modules
// of hundreds of pixels) go to the reference painter.
constexpr int64_t kBitRowBytes = 4096;
// The module width, in bits, of the patterns of eight modules made at
// compile time, and of the short rows.
constexpr int32_t kOctetModuleBits = 5;

// 8 to 32 bits per pixel.
// Opaque: each module row's first pixel row composed from patterns of four
// modules (modules up to 32 bytes), from a plan of 16-byte stores (up to
// kPlannedBytes) or pixel by pixel, then copied down the others.
void PaintComposedBytes(const RowsToPaint& p, simd::Level level);
// Transparent, large symbols with modules up to 32 bytes: each module row's
// dark pixels and their mask composed once and blended into every pixel row.
void PaintBlendedBytes(const RowsToPaint& p, simd::Level level);
// Transparent otherwise: the dark runs alone, into every pixel row.
void PaintDarkRuns(const RowsToPaint& p);
#if defined(KVCODEONE_HAVE_AVX2)
// Opaque 8 bpp, modules of 2 to 32 pixels: rows by byte shuffles of the cells.
void PaintShuffledBytes(const RowsToPaint& p);
#endif
#if defined(KVCODEONE_HAVE_AVX512)
// Modules of 4 to 32 bytes: each 64-byte part under a mask of its dark
// bytes, from a register into every pixel row (opaque or transparent).
void PaintBytesUnderMasks(const RowsToPaint& p, bool transparent);
#endif

// 1 and 4 bits per pixel.
// Each module row's bytes composed once and written into its pixel rows,
// the bytes at the rectangle's edges merged with the pixels beside it;
// transparent rows take the fore bits under the composed dark mask.
void PaintComposedBits(const RowsToPaint& p, bool transparent, simd::Level level);
// Opaque 1 bpp rows of five-pixel modules that start on a byte, versions A
// to D (ShortBitRowsFit: rows of those widths, at SSE2 or wider in builds
// that have it): four words composed per module row, two to four stores
// per pixel row.
bool ShortBitRowsFit(int32_t columns, simd::Level level);
void PaintShortBitRows(const RowsToPaint& p, simd::Level level);
#if defined(KVCODEONE_HAVE_AVX512)
// Transparent 1 bpp rows that start on a byte, modules of 4 to 32 pixels:
// the byte masks with a pixel for a byte.
void PaintDarkBitsUnderMasks(const RowsToPaint& p);
#endif

// Where a symbol's bit rows lie in their bytes, and the bytes a mask of dark
// pixels becomes: base ^ (flip & mask), fore bits where dark and back bits
// elsewhere, or the mask itself when transparent.
struct BitRows {
    uint8_t foreByte, backByte;
    int64_t firstByte;  // the rows' first byte in a surface row
    int64_t byteCount;  // bytes each row touches
    int32_t lead;       // bits of the first byte before the rectangle
    uint8_t firstMask, lastMask;  // the bits of the edge bytes the rectangle covers
    uint64_t fore8, base, flip;
    int64_t moduleBits;
};
BitRows BitRowsOf(const Surface& s, const Geometry& g, uint32_t fore, uint32_t back, bool transparent);

}  // namespace kvcodeone
