// Module cells (one byte per module, 1 dark, 0 light) gathered into numbers,
// for the painter's pattern lookups and the composing of module rows from
// the patterns of four cells; and the step from one pixel row to the next.
// (Cells spread over their bytes in 32-byte registers: avx2_cells.h.)
//
// Shared by the painter and its AVX2 and AVX-512 kernels, which are compiled
// for wider instruction sets: the functions live in an unnamed namespace so
// that every file keeps its own copy, and the linker never hands a caller
// the copy built for instructions its processor may lack.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

// Where a helper must be written into its caller for the caller's values to
// stay in registers (the compiler's own weighing varies with what else the
// file holds).
#if defined(__GNUC__) || defined(__clang__)
#define KVCODEONE_ALWAYS_INLINE __attribute__((always_inline))
#else
#define KVCODEONE_ALWAYS_INLINE
#endif

namespace kvcodeone {

// A group's pixels: four modules of at most kGroupBytes bytes, padded so
// that a whole 32-byte store may read past them.
constexpr int64_t kGroupBytes = 128;
using GroupPatterns = uint8_t[kGroupBytes + 32];

// Composes count groups of four modules, groupBytes apart from row on, each
// from the pattern of its four cells (cells, cells + 4, ...), as whole
// stores of the composer's width; the bytes a group's last store writes
// beyond it are overwritten by the next group, so the caller leaves the
// last groups of a row to exact copies.
using GroupComposer = void (*)(uint8_t* row, const uint8_t* cells, int64_t groupBytes, int32_t count,
                               const GroupPatterns* groups);

// The pixel rows of a symbol's module rows, as a way of painting walks them.
struct ModuleRows {
    uint8_t* first = nullptr;  // module row 0's first pixel row, at the symbol's first byte
    int32_t stride = 0;
    int64_t height = 0;        // pixel rows of a module row
    int32_t count = 0;         // module rows, quiet zone included
    int32_t columns = 0;       // cells of a module row
};

namespace {

// The same byte one row further down: the stride added as an address, so
// that a bottom-up surface's negative stride steps back without pointer
// arithmetic outside the rows.
inline uint8_t* Step(uint8_t* p, int32_t stride) {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(int64_t{stride}));
}

// The first pixel row of module row r (0 .. rows.count - 1), the same way.
inline uint8_t* ModuleRowAt(const ModuleRows& rows, int64_t r) {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(rows.first) +
                                      static_cast<uintptr_t>(r * rows.height * rows.stride));
}

// Four neighbouring cells as a number, the first in bit 3. On a
// little-endian target one load and one multiplication gather them: the
// cells stand at bits 0, 8, 16, 24 and the factor moves them to 27, 26, 25,
// 24, every other product landing on a distinct bit outside those four.
inline uint32_t CellNibble(const uint8_t* c) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t x;
    std::memcpy(&x, c, 4);
    return ((x * 0x08040201u) >> 24) & 0xFu;
#else
    return (uint32_t{c[0]} << 3) | (uint32_t{c[1]} << 2) | (uint32_t{c[2]} << 1) | c[3];
#endif
}

// Eight neighbouring cells as a number, the first in bit 7, on a
// little-endian target: cell k stands at bit 8k, and the factor's terms
// 2^(9j) move it to bit 63 - k, every other product landing on a distinct
// bit below 56 or above 63.
inline uint32_t CellOctet(const uint8_t* c) {
    uint64_t x;
    std::memcpy(&x, c, 8);
    return static_cast<uint32_t>((x * 0x8040201008040201u) >> 56);
}

// count groups of four modules, groupBytes apart from row on, each from the
// pattern of its four cells (cells, cells + 4, ...) as `stores` whole
// stores of `width` bytes by copy; the bytes a group's last store writes
// beyond it are overwritten by the next group. The number of stores is
// fixed at compile time, so that each group is a run of loads and stores
// without a loop.
template <int32_t stores, int32_t width, void (*copy)(uint8_t*, const uint8_t*)>
void ComposeGroupsWith(uint8_t* row, const uint8_t* cells, int64_t groupBytes, int32_t count,
                       const GroupPatterns* groups) {
    for (int32_t k = 0; k < count; ++k, cells += 4, row += groupBytes) {
        const uint8_t* p = groups[CellNibble(cells)];
        for (int32_t i = 0; i < stores; ++i) copy(row + width * i, p + width * i);
    }
}

// The composer of `stores` (1 .. kGroupBytes / width) stores of `width`
// bytes by copy.
template <int32_t width, void (*copy)(uint8_t*, const uint8_t*), size_t... S>
GroupComposer GroupComposerOf(int32_t stores, std::index_sequence<S...>) {
    static_assert(sizeof...(S) == kGroupBytes / width, "one composer for each count of stores");
    constexpr GroupComposer composers[] = {ComposeGroupsWith<static_cast<int32_t>(S) + 1, width, copy>...};
    return composers[stores < 1 ? 0 : stores > static_cast<int32_t>(sizeof...(S)) ? sizeof...(S) - 1 : stores - 1];
}

template <int32_t width, void (*copy)(uint8_t*, const uint8_t*)>
GroupComposer GroupComposerOf(int32_t stores) {
    return GroupComposerOf<width, copy>(stores, std::make_index_sequence<kGroupBytes / width>{});
}

}  // namespace
}  // namespace kvcodeone
