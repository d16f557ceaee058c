// The row loop of the composed bit rows (bit_rows.cpp), shared with the
// stores built for SSE2 (sse2_kernels.cpp): each module row composed by the
// call's composer, then stored into its pixel rows.
#pragma once

#include <cstdint>

#include "src/render/module_cells.h"
#include "src/render/module_map.h"

namespace kvcodeone {

// How a module row's cells become bits, made once per call (bit_rows.cpp).
struct BitComposition;

using BitComposer = void (*)(uint8_t* out, const uint8_t* cells, const BitComposition& k);

namespace {

// Each module row composed, then stored into its pixel rows by store(p,
// composed), p at the row's first byte in the module row's first pixel row.
template <typename Store>
void ComposedBitRows(const ModuleRows& rows, const ModuleMap& map, BitComposer compose, const BitComposition& k,
                     uint8_t* composed, const Store& store) {
    for (int64_t r = 0; r < rows.count; ++r) {
        compose(composed, CellsOf(map, r), k);
        store(ModuleRowAt(rows, r), composed);
    }
}

}  // namespace
}  // namespace kvcodeone
