// The check codewords in 16-byte registers (see reed_solomon_sse2.h).
#include "src/encode/reed_solomon_sse2.h"

#if defined(KVCODEONE_HAVE_SSE2)
#include <emmintrin.h>

#include <cstddef>
#include <cstring>

namespace kvcodeone {

namespace {

// Lane l of the register shifted `cells` cells towards R_0, taking the first
// cells of lane l + 1 into its last.
template <int32_t cells>
inline __m128i ShiftLane(__m128i lane, __m128i next) {
    return _mm_or_si128(_mm_srli_si128(lane, cells), _mm_slli_si128(next, 16 - cells));
}

// The register of one block in up to five SSE2 registers (80 cells), cells
// 0 to 7 also in a general register, kept by the same step: the next
// feedback then never waits for a move out of the vector unit, as the cells
// a step moves in from there reach the feedback's cells only steps later.
struct Sse2Register {
    __m128i r0, r1, r2, r3, r4;
    uint64_t head;
};

// Rows of kLanes 16-byte lanes, padded to whole 32 bytes: the row's address
// without a multiplication on the feedback's path.
template <int32_t kLanes>
inline const __m128i* RowOf(const uint8_t* rows, uint32_t f) {
    constexpr ptrdiff_t kRowBytes = 32 * ((kLanes + 1) / 2);
    return reinterpret_cast<const __m128i*>(rows + static_cast<ptrdiff_t>(f) * kRowBytes);
}

// Cells 0 to 7 of a row.
inline uint64_t HeadOf(const __m128i* row) {
    uint64_t cells;
    std::memcpy(&cells, row, 8);
    return cells;
}

inline void ClearRegister(Sse2Register& g) {
    const __m128i zero = _mm_setzero_si128();
    g.r0 = g.r1 = g.r2 = g.r3 = g.r4 = zero;
    g.head = 0;
}

// The register moved `cells` cells towards R_0, lane k taking row(k).
template <int32_t kLanes, int32_t cells, typename Row>
inline void MoveAndAdd(Sse2Register& g, const Row& row) {
    static_assert(kLanes >= 1 && kLanes <= 5);
    g.r0 = _mm_xor_si128(ShiftLane<cells>(g.r0, g.r1), row(0));
    if constexpr (kLanes > 1) g.r1 = _mm_xor_si128(ShiftLane<cells>(g.r1, g.r2), row(1));
    if constexpr (kLanes > 2) g.r2 = _mm_xor_si128(ShiftLane<cells>(g.r2, g.r3), row(2));
    if constexpr (kLanes > 3) g.r3 = _mm_xor_si128(ShiftLane<cells>(g.r3, g.r4), row(3));
    if constexpr (kLanes > 4) g.r4 = _mm_xor_si128(_mm_srli_si128(g.r4, cells), row(4));
}

template <int32_t kLanes>
inline void Step(const uint8_t* rows, uint32_t codeword, Sse2Register& g) {
    const __m128i* row = RowOf<kLanes>(rows, static_cast<uint32_t>(codeword ^ g.head) & 0xFF);
    const uint64_t cell8 = static_cast<uint64_t>(_mm_extract_epi16(g.r0, 4)) & 0xFF;
    g.head = ((g.head >> 8) | (cell8 << 56)) ^ HeadOf(row);
    MoveAndAdd<kLanes, 1>(g, [&](int32_t lane) { return _mm_load_si128(row + lane); });
}

// Two data codewords of one block, through the rows of pairs.
template <int32_t kLanes>
inline void StepPair(const uint8_t* rows, const uint8_t* pairs, uint32_t d0, uint32_t d1, Sse2Register& g) {
    const __m128i* p = RowOf<kLanes>(pairs, static_cast<uint32_t>(d0 ^ g.head) & 0xFF);
    const __m128i* q = RowOf<kLanes>(rows, static_cast<uint32_t>(d1 ^ (g.head >> 8)) & 0xFF);
    const uint64_t cells89 = static_cast<uint64_t>(_mm_extract_epi16(g.r0, 4));
    g.head = ((g.head >> 16) | (cells89 << 48)) ^ HeadOf(p) ^ HeadOf(q);
    MoveAndAdd<kLanes, 2>(
        g, [&](int32_t lane) { return _mm_xor_si128(_mm_load_si128(p + lane), _mm_load_si128(q + lane)); });
}

template <int32_t kLanes>
inline void StoreChecks(const Sse2Register& g, int32_t a, int32_t step, uint8_t* check) {
    alignas(16) uint8_t cells[16 * kLanes];
    __m128i* out = reinterpret_cast<__m128i*>(cells);
    _mm_store_si128(out, g.r0);
    if constexpr (kLanes > 1) _mm_store_si128(out + 1, g.r1);
    if constexpr (kLanes > 2) _mm_store_si128(out + 2, g.r2);
    if constexpr (kLanes > 3) _mm_store_si128(out + 3, g.r3);
    if constexpr (kLanes > 4) _mm_store_si128(out + 4, g.r4);
    for (int32_t m = 0; m < a; ++m) check[static_cast<ptrdiff_t>(m) * step] = cells[m];
}

// One block: data codewords at data[0], data[step], ..., its a check
// codewords to check[0], check[step], ...
template <int32_t kLanes>
void EncodeBlock(const uint8_t* rows, const uint8_t* pairs, int32_t a, const uint8_t* data, int32_t n, int32_t step,
                 uint8_t* check) {
    Sse2Register g;
    ClearRegister(g);
    int32_t j = 0;
    for (; j + 2 <= n; j += 2) {
        const uint8_t* d = data + static_cast<ptrdiff_t>(j) * step;
        StepPair<kLanes>(rows, pairs, d[0], d[step], g);
    }
    if (j < n) Step<kLanes>(rows, data[static_cast<ptrdiff_t>(j) * step], g);
    StoreChecks<kLanes>(g, a, step, check);
}

// Two neighbouring blocks (data at data[0] and data[1], step apart) at once:
// each step of one waits on its own feedback only, so the two chains of
// table loads overlap.
template <int32_t kLanes>
void EncodeBlockPair(const uint8_t* rows, int32_t a, const uint8_t* data, int32_t n, int32_t step, uint8_t* check) {
    Sse2Register g, h;
    ClearRegister(g);
    ClearRegister(h);
    for (int32_t j = 0; j < n; ++j) {
        const uint8_t* d = data + static_cast<ptrdiff_t>(j) * step;
        Step<kLanes>(rows, d[0], g);
        Step<kLanes>(rows, d[1], h);
    }
    StoreChecks<kLanes>(g, a, step, check);
    StoreChecks<kLanes>(h, a, step, check + 1);
}

template <int32_t kLanes>
void EncodeAll(const uint8_t* rows, const uint8_t* pairs, int32_t a, int32_t blocks, int32_t n, int32_t capacity,
               uint8_t* buffer) {
    for (int32_t i = 0; i < blocks; ++i) {
        const uint8_t* data = buffer + i;
        uint8_t* check = buffer + capacity + i;
        if (i + 1 < blocks) {
            EncodeBlockPair<kLanes>(rows, a, data, n, blocks, check);
            ++i;
        } else {
            EncodeBlock<kLanes>(rows, pairs, a, data, n, blocks, check);
        }
    }
}

}  // namespace

bool EncodeBlocksSse2(const uint8_t* rows, const uint8_t* pairs, int32_t rowBytes, int32_t a, int32_t blocks,
                      int32_t dataPerBlock, int32_t dataCapacity, uint8_t* buffer) {
    const int32_t lanes = (a + 15) / 16;
    const bool aligned = (reinterpret_cast<uintptr_t>(rows) | reinterpret_cast<uintptr_t>(pairs)) % 16 == 0;
    if (a < 1 || rowBytes != 32 * ((a + 31) / 32) || !aligned || blocks < 1) return false;
    switch (lanes) {
        case 1: EncodeAll<1>(rows, pairs, a, blocks, dataPerBlock, dataCapacity, buffer); return true;
        case 2: EncodeAll<2>(rows, pairs, a, blocks, dataPerBlock, dataCapacity, buffer); return true;
        case 3: EncodeAll<3>(rows, pairs, a, blocks, dataPerBlock, dataCapacity, buffer); return true;
        case 4: EncodeAll<4>(rows, pairs, a, blocks, dataPerBlock, dataCapacity, buffer); return true;
        case 5: EncodeAll<5>(rows, pairs, a, blocks, dataPerBlock, dataCapacity, buffer); return true;
        default: return false;
    }
}

}  // namespace kvcodeone

#endif
