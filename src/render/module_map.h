// The module map a symbol is painted from: one byte per module, 1 dark and
// 0 light, each row holding the quiet zone's columns too, so that a module
// row paints from one run of cells. At most 138 x 148 cells (H), on the
// caller's stack.
#pragma once

#include <cstdint>

#include "src/render/layout.h"
#include "src/simd/isa.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {

constexpr int32_t kMapColumns = 134 + 2 * kQuietZoneModules;  // H, the widest symbol, with its quiet zone
constexpr int32_t kMapRows = 148;                             // H, the tallest symbol proper

// Cells a shuffle may read behind a module row's last cell (ignored): the
// map and the quiet zone's row hold them.
constexpr int32_t kShuffleSlack = 16;

struct ModuleMap {
    int32_t columns = 0;  // columns of the symbol proper plus the quiet zone's
    int32_t rows = 0;     // rows of the symbol proper
    uint8_t cells[kMapRows * kMapColumns + kShuffleSlack];
    // Always inlined, as CellsOf and the other helpers of the headers the
    // kernel files include: an out-of-line copy compiled for AVX2 there
    // could be the one the linker keeps for every caller.
    [[gnu::always_inline]] const uint8_t* Row(int64_t r) const { return cells + r * columns; }
};

// The quiet zone's rows above and below the symbol.
inline constexpr uint8_t kLightRow[kMapColumns + kShuffleSlack] = {};

// The cells of module row r (0 .. the version's totalRows - 1, quiet zone
// included), then kShuffleSlack readable bytes.
[[gnu::always_inline]] inline const uint8_t* CellsOf(const ModuleMap& map, int64_t r) {
    if (r < kQuietZoneModules || r >= kQuietZoneModules + map.rows) return kLightRow;
    return map.Row(r - kQuietZoneModules);
}

// The map of version 3 (A) to 10 (H) from its codewords (the version's
// codewords in all, from position 0): with AVX2 a row at a time by byte
// shuffles of the codewords (versions C to H), otherwise from the table of
// each codeword's places.
void BuildModuleMap(ModuleMap& map, int32_t version, const uint8_t* codewords, simd::Level level);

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

// A version's map of cells as the AVX2 builder builds it: rows of `columns`
// cells one after the other, each from its row of the fixed patterns
// (fixed, laid out alike) and, unless its first codeword is -1, from the
// codewords first[r] on as the parts of its half say for its nibble
// (parts[0] for the rows below halfRows, parts[1] for the others). A row
// reads `reach` codewords from its first on; a row whose reads would pass
// the `total` codewords reads them from tail instead: the codewords from
// tailStart (at most total - reach) on, then zeros, total - tailStart +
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

}  // namespace kvcodeone
