// Where the bytes of a module row come from, for the kernels that compose
// or mask rows by byte shuffles of their cells (AVX2 and wider): the plans,
// and which rows they are made for. The kernels make them, once per call.
#pragma once

#include <cstdint>

namespace kvcodeone {

// Modules of 2 to 32 bytes: where each 32-byte part of a module row takes
// its bytes from. The parts repeat their pattern every `phases` parts (32 *
// phases bytes, `advance` modules); part p of a period starts at module
// first[p] of it, and byte i of the part belongs to module first[p] +
// index[p][i]. The row's last 32 bytes, which may end inside a period, are
// one part of their own: byte i of them belongs to module lastFirst +
// lastIndex[i].
struct ShufflePlan {
    int32_t phases;
    int32_t advance;
    int32_t first[32];  // the first `phases` set
    alignas(32) uint8_t index[32][32];
    int32_t lastFirst;
    alignas(32) uint8_t lastIndex[32];
};

// Plans are made for rows of `columns` modules of moduleBytes (2 .. 32)
// bytes, of 32 to kPlannedRowBytes bytes (MakeShufflePlanAvx2).
constexpr int64_t kPlannedRowBytes = 16384;

// Whether a plan is made for such rows. (Always inlined: see ModuleMap::Row.)
[[gnu::always_inline]] constexpr bool ShufflePlanFits(int64_t moduleBytes, int64_t columns) {
    return moduleBytes >= 2 && moduleBytes <= 32 && columns * moduleBytes >= 32 &&
           columns * moduleBytes <= kPlannedRowBytes;
}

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

}  // namespace kvcodeone
