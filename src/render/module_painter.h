// The fast painter: the same pixels as DrawSymbolReference, byte for byte,
// from a map of the symbol's modules.
//
// The map (one byte per module, at most 138 x 148 for H, on the stack) is
// built from the layout's own marks, sent to a sink that marks modules, and
// from the codeword grid walk, four modules at a time (with 32-byte stores,
// a map row at a time by byte shuffles of its codewords). Each module row's
// first pixel row is then composed once, without a branch per module, and
// copied down the module's other pixel rows with whole-row copies. So every
// pixel of an opaque symbol is written by one pass, not by the background
// and then by its module. Rows are composed and copied with 32-byte stores
// where the processor has them (AVX2, asked on each call), 16-byte ones
// otherwise; at 8 bpp the 32-byte form composes by byte shuffles of the
// cells. With AVX-512BW, modules of 4 to 32 bytes at 8 bpp and more (opaque
// ones up to 24 bpp) are painted 64 bytes at a time instead: each part of a
// module row finds a mask of its dark bytes by the same shuffles and is
// stored from a register into all the module row's pixel rows; transparent
// symbols at 1 bpp find the bits of their dark pixels alike. Transparent
// symbols change only their dark pixels: under those masks, or otherwise
// small ones run by run and large ones by blending each composed row into
// the surface's rows, a light pixel written back as it was (at 1 and 4 bits
// per pixel, bytes shared with light pixels are merged, as the reference
// does). Nothing outside the symbol's rectangle is touched.
//
// Where the rectangle does not lie whole inside the surface (the fill's
// clipping would then decide), or its size is not the version's modules
// times the module size, the reference painter paints instead.
#pragma once

#include <cstdint>

#include "src/render/paint_description.h"

namespace kvcodeone {

// The stores the painter composes and copies rows with: the widest the
// processor runs (64 bytes under byte masks with AVX-512BW and VL, 32 bytes with
// AVX2), at most 32 bytes, or 16 bytes wherever it runs, as the tests also
// ask for. All paint the same bytes.
enum class PaintStores { kWidest, kThirtyTwoBytes, kSixteenBytes };

// Paints version 3 (A) to 10 (H) from codewords into the described surface
// and narrows the description's rectangle to the symbol proper, exactly as
// DrawSymbolReference. Other versions draw nothing.
void PaintSymbol(PaintDescription& paint, const uint8_t* codewords, int32_t version,
                 PaintStores stores = PaintStores::kWidest);

}  // namespace kvcodeone
