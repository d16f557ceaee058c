// The fast painter: the same pixels as DrawSymbolReference, byte for byte,
// from a map of the symbol's modules (module_map.h). One way of painting
// the rows is chosen per call (paint_ways.h) from the surface's format, the
// module size, the symbol's size and the processor's level (simd/isa.h);
// the files that hold each piece:
//   module_map.*        the map: fixed patterns and codeword places, made at
//                       compile time; the map built per call
//   byte_rows.cpp       8 to 32 bpp: rows composed and copied down, blended,
//                       dark runs
//   bit_rows.cpp        1 and 4 bpp: rows composed and stored with their
//                       edge bytes merged; bit_patterns.h, the bit writer
//   short_bit_rows.cpp  1 bpp, five-pixel modules, versions A to D
//   row_stores.h        copies, pattern fills and blends of rows
//   shuffle_plan.h      where a row's bytes come from, for the shuffles
//   avx2_kernels.cpp, avx512_kernels.cpp   the kernels of those levels
//                       (simd_kernels.h)
// Every pixel of an opaque symbol is written once; transparent symbols
// change only their dark pixels (at 1 and 4 bpp, bytes shared with light
// pixels are merged, as the reference does). Nothing outside the symbol's
// rectangle is touched.
//
// Where the rectangle does not lie whole inside the surface (the fill's
// clipping would then decide), or its size is not the version's modules
// times the module size, the reference painter paints instead.
#pragma once

#include <cstdint>

#include "src/render/paint_description.h"
#include "src/simd/isa.h"

namespace kvcodeone {

// Paints version 3 (A) to 10 (H) from codewords into the described surface,
// exactly as DrawSymbolReference; S and T (11 to 16) through
// DrawSymbolReference itself. Other versions draw nothing. The kernels
// are those of simd::CurrentLevel(), or of the level given where it is no
// wider (the tests ask for each level the processor has).
void PaintSymbol(const PaintDescription& paint, const uint8_t* codewords, int32_t version);
void PaintSymbol(const PaintDescription& paint, const uint8_t* codewords, int32_t version, simd::Level level);

}  // namespace kvcodeone
