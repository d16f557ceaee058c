// The painter's kernels built for one instruction set each: sse2_kernels.cpp
// (SSE2 intrinsics, in the baseline of every x86 build), avx2_kernels.cpp
// (compiled with -mavx2) and avx512_kernels.cpp (-mavx512f, -mavx512bw,
// -mavx512vl). They exist only in builds that hold that level's kernels
// (KVCODEONE_HAVE_SSE2, KVCODEONE_HAVE_AVX2, KVCODEONE_HAVE_AVX512), and the
// painter calls them only where the call's simd::Level is that level or
// wider. Every kernel paints the same bytes as the plain forms.
#pragma once

#include <cstdint>

#include "src/render/bit_rows.h"
#include "src/render/module_cells.h"
#include "src/render/module_map.h"
#include "src/render/shuffle_plan.h"

namespace kvcodeone {

struct BitRows;

#if defined(KVCODEONE_HAVE_SSE2)

// n >= 16 bytes at d take the dark bytes of a composed row in 16-byte
// parts: d = dark | (d & ~mask), dark zero wherever mask is.
void BlendSse2(uint8_t* d, const uint8_t* dark, const uint8_t* mask, int64_t n);

// What lies between the first and the last 16 bytes of a bit row: nothing
// (rows of 16 to 32 bytes, which the two stores cover), bytes copied in
// 16-byte parts, or in 32-byte ones (AVX2, callers at that level only).
enum class EdgeMiddle { kNone, kExact, kAvx2 };

// Opaque bit rows of byteCount >= 16 bytes: each module row composed, then
// each of its pixel rows written as its first and last 16 bytes, the edge
// bytes merged under lowMask and highMask (16 bytes each: the bits of the
// composed row those stores take), and the middle between them.
void PaintEdgeBitRowsSse2(const ModuleRows& rows, const ModuleMap& map, BitComposer compose, const BitComposition& k,
                          uint8_t* composed, int64_t byteCount, const uint8_t* lowMask, const uint8_t* highMask,
                          EdgeMiddle middle);

// The short bit rows (short_bit_rows.h) of versions A to D, their rows over
// 16 bytes as the first and the last 16 bytes.
void PaintShortBitRowsSse2(const ModuleRows& rows, const ModuleMap& map, const BitRows& b, bool lsbFirst);

#endif

#if defined(KVCODEONE_HAVE_AVX2)

// The shuffle plan for rows of `columns` modules of moduleBytes bytes
// (ShufflePlanFits); false for others.
bool MakeShufflePlanAvx2(int32_t moduleBytes, int32_t columns, ShufflePlan& plan);

// The composer that stores `stores` (1 .. 4) times 32 bytes per group.
GroupComposer GroupComposerAvx2(int32_t stores);

// One module row at 8 bits per pixel from its cells (columns of them, then
// kShuffleSlack readable bytes): dark cells take fore, light ones back, 32
// pixels per store. Writes exactly columns * moduleBytes bytes from row on.
void ComposeShuffledAvx2(uint8_t* row, const uint8_t* cells, int32_t columns, int32_t moduleBytes,
                         const ShufflePlan& plan, uint8_t fore, uint8_t back);

// Opaque 8 bpp symbols by the shuffles: each module row composed into its
// first pixel row and copied down the others in 32-byte stores.
void PaintShuffledRowsAvx2(const ModuleRows& rows, const ModuleMap& map, int32_t moduleBytes, const ShufflePlan& plan,
                           uint8_t fore, uint8_t back);

// 4 bpp bytes from `count` pixels one byte each (0x0F dark, 0 light;
// readable to the next multiple of 32 past them): two to a byte, the first
// in the high nibble or (lsbFirst) the low one, each byte then base ^ (flip
// & its mask). Writes whole 16-byte parts, (count + 31) / 32 of them.
void PackNibblesAvx2(uint8_t* out, const uint8_t* pixels, int64_t count, bool lsbFirst, uint64_t base, uint64_t flip);

// The map's cells, rows * columns of them, as m says; the fixed patterns are
// light wherever a codeword's cell stands.
void BuildCodewordMapAvx2(uint8_t* cells, const CodewordMap& m);

// n >= 32 bytes from s to d (not overlapping) in 32-byte stores.
void CopyAvx2(uint8_t* d, const uint8_t* s, int64_t n);

// n >= 32 bytes at d take the dark bytes of a composed row in 32-byte
// parts: d = dark | (d & ~mask), dark zero wherever mask is.
void BlendAvx2(uint8_t* d, const uint8_t* dark, const uint8_t* mask, int64_t n);

#endif

#if defined(KVCODEONE_HAVE_AVX512)

// The mask plan of a shuffle plan for modules of moduleBytes bytes; false
// where they are narrower than 4 bytes.
bool MakeMaskPlanAvx512(const ShufflePlan& plan, int32_t moduleBytes, MaskPlan& masks);

// The mask plan for bit rows of modules of modulePixels pixels, its masks
// in the surface's bit order: the most significant bit first unless
// lsbFirst.
bool MakeBitMaskPlanAvx512(const ShufflePlan& plan, int32_t modulePixels, bool lsbFirst, MaskPlan& masks);

// Every module row of a symbol, rows.columns * moduleBytes bytes a pixel
// row, from the map's cells as the mask plan lays them out. Each 64-byte
// part's dark bytes are found by one shuffle of its cells, and the part is
// then stored into every pixel row of its module row in turn, so that
// nothing composed goes through memory; no byte past a row is written. The
// lines are 64-byte aligned and readable to the end of the last part.
// PaintRowsUnderMasks writes every byte, dark's where the module is dark and
// light's elsewhere; PaintDarkUnderMasks writes dark's alone, under byte
// masks, and no other byte of the rows is read or written.
void PaintRowsUnderMasksAvx512(const ModuleRows& rows, const ModuleMap& map, int32_t moduleBytes, const MaskPlan& plan,
                         const uint8_t* light, const uint8_t* dark);
void PaintDarkUnderMasksAvx512(const ModuleRows& rows, const ModuleMap& map, int32_t moduleBytes, const MaskPlan& plan,
                         const uint8_t* dark);

// PaintDarkUnderMasks at 1 bit per pixel, for rows that start on a byte,
// by a bit mask plan for modules of modulePixels pixels: each 64-pixel part
// is eight bytes of bits in the surface's order (lsbFirst, or the most
// significant bit first), which take fore's bits where the module is dark
// and keep their own elsewhere. Eight parts with no dark pixel among them
// are left alone; of the row's last byte only its bits are touched, and no
// byte past the row is read or written.
void PaintDarkBitsUnderMasksAvx512(const ModuleRows& rows, const ModuleMap& map, int32_t modulePixels,
                             const MaskPlan& plan, bool lsbFirst, uint64_t fore);

#endif

}  // namespace kvcodeone
