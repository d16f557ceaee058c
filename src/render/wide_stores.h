// The painter's inner loops with 32-byte stores, for the processors that
// have them (x86 with AVX2; built where the compiler can target it outside
// the Windows build), and with 64-byte stores under byte masks (AVX-512BW
// and VL, built alike). The painter asks MaskedStoresUsable and
// WideStoresUsable on each call and otherwise keeps to its 16-byte stores;
// all paint the same bytes.
#pragma once

#include <cstdint>

#include "src/render/module_cells.h"

namespace kvcodeone {

// Cells a shuffle may read behind a module row's last cell (ignored): the
// map and the quiet zone's row hold them.
constexpr int32_t kShuffleSlack = 16;

// 8 bits per pixel, modules of 2 to 32 pixels: where each 32-byte part of a
// module row takes its pixels from. The parts repeat their pattern every
// `phases` parts (32 * phases bytes, `advance` modules); part p of a period
// starts at module first[p] of it, and byte i of the part belongs to module
// first[p] + index[p][i].
// The row's last 32 bytes, which may end inside a period, are one part of
// their own: byte i of them belongs to module lastFirst + lastIndex[i].
struct ShufflePlan {
    int32_t phases;
    int32_t advance;
    int32_t first[32];                // the first `phases` set
    alignas(32) uint8_t index[32][32];
    int32_t lastFirst;
    alignas(32) uint8_t lastIndex[32];
};

// The plan for rows of `columns` modules of moduleBytes (2 .. 32) bytes, of
// 32 to kPlannedRowBytes bytes; false for others.
constexpr int64_t kPlannedRowBytes = 16384;
bool MakeShufflePlan(int32_t moduleBytes, int32_t columns, ShufflePlan& plan);

// Where each cell of a map row of codewords comes from, in parts of 32
// cells: part p covers the row's cells at[p] to at[p] + 31 (the last part
// overlapping the one before), and each of its halves of 16 reads the 16
// codewords from[p][h] on (counted from the row's first codeword). Cell i
// of the part is the bit mask[n][p][i] of codeword from + index[p][i], for
// the row's nibble n (0 the upper, 1 the lower); a zero mask leaves the cell
// to the fixed patterns.
constexpr int32_t kCellParts = 5;  // the widest row, H's 138 cells
struct CellParts {
    int32_t count = 0;
    int32_t at[kCellParts] = {};
    int32_t from[kCellParts][2] = {};
    alignas(32) uint8_t index[kCellParts][32] = {};
    alignas(32) uint8_t mask[2][kCellParts][32] = {};
};

// True when the 32-byte kernels are built in and the processor runs them.
bool WideStoresUsable();

// The 32-byte composer that stores `stores` (1 .. 4) times 32 bytes per
// group; null where the kernels are not built in.
GroupComposer WideGroupComposer(int32_t stores);

// One module row at 8 bits per pixel from its cells (columns of them, then
// kShuffleSlack readable bytes): dark cells take fore, light ones back, 32
// pixels per store. Writes exactly columns * moduleBytes bytes from row on.
// Only where WideStoresUsable.
void ComposeShuffledWide(uint8_t* row, const uint8_t* cells, int32_t columns, int32_t moduleBytes,
                         const ShufflePlan& plan, uint8_t fore, uint8_t back);

// 4 bpp bytes from `count` pixels one byte each (0x0F dark, 0 light;
// readable to the next multiple of 32 past them): two to a byte, the first
// in the high nibble or (lsbFirst) the low one, each byte then base ^ (flip
// & its mask). Writes whole 16-byte parts, (count + 31) / 32 of them.
// Only where WideStoresUsable.
void PackNibblesWide(uint8_t* out, const uint8_t* pixels, int64_t count, bool lsbFirst, uint64_t base, uint64_t flip);

constexpr int32_t kCodewordMapRows = 148;  // H's rows, the most of any version

// A version's map of cells as BuildCodewordMapWide builds it: rows of
// `columns` cells one after the other, each from its row of the fixed
// patterns (fixed, laid out alike) and, unless its first codeword is -1,
// from the codewords first[r] on as the parts of its half say for its
// nibble (parts[0] for the rows below halfRows, parts[1] for the others).
// A row reads `reach` codewords from its first on; a row whose reads would
// pass the `total` codewords reads them from tail instead: the codewords
// from tailStart (at most total - reach) on, then zeros, total - tailStart +
// reach bytes in all.
struct CodewordMap {
    const CellParts* parts;  // the upper half's and the lower half's
    const int16_t* first;
    const uint8_t* nibble;
    int32_t halfRows;
    const uint8_t* fixed;
    int32_t columns;
    int32_t rows;
    const uint8_t* codewords;
    int32_t total;
    int32_t reach;
    const uint8_t* tail;
    int32_t tailStart;
};

// The map's cells, rows * columns of them, as m says; the fixed patterns are
// light wherever a codeword's cell stands. Only where WideStoresUsable.
void BuildCodewordMapWide(uint8_t* cells, const CodewordMap& m);

// n >= 32 bytes from s to d (not overlapping) in 32-byte stores.
void CopyWide(uint8_t* d, const uint8_t* s, int64_t n);

// n >= 32 bytes at d take the dark bytes of a composed row in 32-byte
// parts: d = dark | (d & ~mask), dark zero wherever mask is.
void BlendWide(uint8_t* d, const uint8_t* dark, const uint8_t* mask, int64_t n);

// True when the 64-byte kernels are built in and the processor runs them
// (then WideStoresUsable is true too).
bool MaskedStoresUsable();

// A shuffle plan's parts two at a time, for the masks of modules of 4 to 32
// bytes, whose 64 bytes never span more than 16 cells: the plan's period is
// `parts` 64-byte parts here (two of its own periods, 2 * plan.advance
// modules), and byte i of part p belongs to module first[p] + index[p][i] of
// the period. The plan itself stays along for the row's tail.
struct MaskPlan {
    const ShufflePlan* plan;
    int32_t parts;
    int32_t first[32];
    alignas(64) uint8_t index[32][64];
};

// The mask plan of a shuffle plan for modules of moduleBytes bytes; false
// where they are narrower than 4 bytes. Only where MaskedStoresUsable.
bool MakeMaskPlan(const ShufflePlan& plan, int32_t moduleBytes, MaskPlan& masks);

// Every pixel row of a module row at once, `rows` of them from d on, stride
// bytes apart, n = columns * moduleBytes bytes each, from the row's cells
// (columns of them, then kShuffleSlack readable bytes) as the mask plan lays
// them out. Each 64-byte part's dark bytes are found by one shuffle of its
// cells, and the part is then stored into every pixel row in turn, so that
// nothing composed goes through memory; no byte past a row is written. The
// lines are 64-byte aligned and readable to the end of the last part.
// StoreRowsUnderMasks writes every byte, dark's where the module is dark and
// light's elsewhere; StoreDarkUnderMasks writes dark's alone, under byte
// masks, and no other byte of the rows is read or written.
void StoreRowsUnderMasks(uint8_t* d, int32_t stride, int64_t rows, const uint8_t* cells, int32_t columns,
                         int32_t moduleBytes, const MaskPlan& plan, const uint8_t* light, const uint8_t* dark);
void StoreDarkUnderMasks(uint8_t* d, int32_t stride, int64_t rows, const uint8_t* cells, int32_t columns,
                         int32_t moduleBytes, const MaskPlan& plan, const uint8_t* dark);

// The mask plan for bit rows of modules of modulePixels pixels, its masks
// in the surface's bit order: the most significant bit first unless
// lsbFirst. Only where MaskedStoresUsable.
bool MakeBitMaskPlan(const ShufflePlan& plan, int32_t modulePixels, bool lsbFirst, MaskPlan& masks);

// StoreDarkUnderMasks at 1 bit per pixel, for rows that start on a byte,
// by a bit mask plan for modules of modulePixels pixels: each 64-pixel part
// is eight bytes of bits in the surface's order (lsbFirst, or the most
// significant bit first), which take fore's bits where the module is dark
// and keep their own elsewhere. Eight parts with no dark pixel among them
// are left alone; of the row's last byte only its bits are touched, and no
// byte past the row is read or written.
void StoreDarkBitsUnderMasks(uint8_t* d, int32_t stride, int64_t rows, const uint8_t* cells, int32_t columns,
                             int32_t modulePixels, const MaskPlan& plan, bool lsbFirst, uint64_t fore);

}  // namespace kvcodeone
