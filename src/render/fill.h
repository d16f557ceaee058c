// Painting one axis-aligned rectangle of one pixel value straight into the
// host's pixel memory, in each of the six pixel formats.
//
// Rectangles are half-open, [x0, x1) x [y0, y1), corners in either order, and
// clipped first: to rows 0 .. rows - 1 and to the width that |stride| holds in
// the format (|stride| * 8 at 1 bpp, * 2 at 4 bpp, / 1, / 2, / 3, / 4 at 8, 16,
// 24 and 32 bpp). So nothing is ever written outside the rows the surface
// describes, [bits, bits + rows * |stride|) in the direction of the stride.
// Coordinates and addresses are 64-bit / pointer-width: no surface size or
// stride (-2^31 included) overflows them. Nothing allocates, nothing is kept
// between calls, and only partial bytes at 1 and 4 bpp are read back.
#pragma once

#include <cstdint>

#include "src/render/surface.h"

namespace kvcodeone {

// Dispatches on the surface's bits per pixel; any depth but 1, 4, 8, 16, 24
// and 32 paints nothing. Always returns 0.
int32_t FillSurfaceRect(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                        uint32_t value);

// 1 bpp: a nonzero low byte of value sets the bits, a zero one clears them.
void Fill1Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value);
// 4 bpp: every whole byte gets the fill byte (value | value << 4) & 0xFF, and
// partial bytes its nibble; for the palette indices 0 to 15 both nibbles hold
// the index.
void Fill4Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value);
// 8, 16, 24, 32 bpp: the low 8, 16, 24 or 32 bits of value, low byte first.
void Fill8Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value);
void Fill16Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value);
void Fill24Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value);
void Fill32Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value);

// Column passes over the same byte of rows y0 .. y1 - 1: address is that byte
// in row y0, row y lies (y - y0) * stride further. Nothing when y1 <= y0.
void SetColumnBits(uint8_t* address, int32_t stride, int64_t y0, int64_t y1, uint8_t mask);
void ClearColumnBits(uint8_t* address, int32_t stride, int64_t y0, int64_t y1, uint8_t mask);
void MergeColumnNibble(uint8_t* address, int32_t stride, int64_t y0, int64_t y1, uint8_t mask,
                       uint8_t fillByte);

// Pixels one row of the surface holds in its format: the width fills clip to.
int64_t SurfaceWidth(const Surface& s);

}  // namespace kvcodeone
