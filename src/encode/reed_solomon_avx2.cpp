#include "src/encode/reed_solomon_avx2.h"

#if defined(KVCODEONE_HAVE_AVX2)
#include <immintrin.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace kvcodeone {

namespace {

// The register of one block in up to three 32-byte registers (96 cells),
// cell 0 in the lowest byte of r0; cells 0 to 7 also in a general register,
// kept by the same steps, so that the feedback never waits on a move out of
// the vector unit: the cells a step moves in from the vector registers
// reach the feedback's cells only steps later. Named, not an array, and
// every loop over them written out, so that they stay in registers at -O2
// as at -O3.
struct WideRegisterAvx2 {
    __m256i r0 = _mm256_setzero_si256();
    __m256i r1 = _mm256_setzero_si256();
    __m256i r2 = _mm256_setzero_si256();
    uint64_t head = 0;
};

// A lane shifted `cells` cells towards cell 0, the first cells of the next
// lane (or zeros behind the last) into its last.
template <int32_t cells>
inline __m256i ShiftLaneAvx2(__m256i lane, __m256i next) {
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(lane, next, 0x21), lane, cells);
}

inline __m256i RowLaneAvx2(const uint8_t* row, int32_t k) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32 * k));
}

// The register moved `cells` cells towards cell 0, lane k taking row(k).
template <int32_t kLanes, int32_t cells, typename Row>
inline void MoveAndAddAvx2(WideRegisterAvx2& g, const Row& row) {
    static_assert(kLanes >= 1 && kLanes <= 3);
    const __m256i zero = _mm256_setzero_si256();
    g.r0 = _mm256_xor_si256(ShiftLaneAvx2<cells>(g.r0, kLanes > 1 ? g.r1 : zero), row(0));
    if constexpr (kLanes > 1) g.r1 = _mm256_xor_si256(ShiftLaneAvx2<cells>(g.r1, kLanes > 2 ? g.r2 : zero), row(1));
    if constexpr (kLanes > 2) g.r2 = _mm256_xor_si256(ShiftLaneAvx2<cells>(g.r2, zero), row(2));
}

// Cells 0 to 7 of a row.
inline uint64_t HeadOf(const uint8_t* row) {
    uint64_t cells;
    std::memcpy(&cells, row, 8);
    return cells;
}

// Rows of kLanes * 32 bytes: the row's address without a multiplication
// on the feedback's path.
template <int32_t kLanes>
inline const uint8_t* RowOf(const uint8_t* rows, uint64_t f) {
    return rows + static_cast<ptrdiff_t>(f) * (32 * kLanes);
}

template <int32_t kLanes>
inline void StepAvx2(const uint8_t* rows, uint32_t codeword, WideRegisterAvx2& g) {
    const uint8_t* row = RowOf<kLanes>(rows, (codeword ^ g.head) & 0xFF);
    const uint64_t cell8 = static_cast<uint64_t>(_mm_extract_epi16(_mm256_castsi256_si128(g.r0), 4)) & 0xFF;
    g.head = ((g.head >> 8) | (cell8 << 56)) ^ HeadOf(row);
    MoveAndAddAvx2<kLanes, 1>(g, [&](int32_t k) { return RowLaneAvx2(row, k); });
}

// Two data codewords at once, through the rows of pairs (as the 16-byte
// form does for a single block): half the shifts of two steps.
template <int32_t kLanes>
inline void StepPairAvx2(const uint8_t* rows, const uint8_t* pairs, uint32_t d0, uint32_t d1, WideRegisterAvx2& g) {
    const uint8_t* p = RowOf<kLanes>(pairs, (d0 ^ g.head) & 0xFF);
    const uint8_t* q = RowOf<kLanes>(rows, (d1 ^ (g.head >> 8)) & 0xFF);
    const uint64_t cells89 = static_cast<uint64_t>(_mm_extract_epi16(_mm256_castsi256_si128(g.r0), 4));
    g.head = ((g.head >> 16) | (cells89 << 48)) ^ HeadOf(p) ^ HeadOf(q);
    MoveAndAddAvx2<kLanes, 2>(g, [&](int32_t k) { return _mm256_xor_si256(RowLaneAvx2(p, k), RowLaneAvx2(q, k)); });
}

template <int32_t kLanes>
void StoreChecksAvx2(const WideRegisterAvx2& g, int32_t a, int32_t step, uint8_t* check) {
    alignas(32) uint8_t cells[96];
    _mm256_store_si256(reinterpret_cast<__m256i*>(cells), g.r0);
    if constexpr (kLanes > 1) _mm256_store_si256(reinterpret_cast<__m256i*>(cells + 32), g.r1);
    if constexpr (kLanes > 2) _mm256_store_si256(reinterpret_cast<__m256i*>(cells + 64), g.r2);
    for (int32_t m = 0; m < a; ++m) check[static_cast<ptrdiff_t>(m) * step] = cells[m];
}

// Neighbouring blocks at once (data at data[0], data[1], ..., step apart),
// one for each B: each waits on its own feedback only, so their chains of
// table loads overlap.
template <int32_t kLanes, size_t... B>
void EncodeTogetherAvx2(const uint8_t* rows, const uint8_t* pairs, int32_t a, const uint8_t* data,
                        int32_t n, int32_t step, uint8_t* check, std::index_sequence<B...>) {
    WideRegisterAvx2 g[sizeof...(B)];
    int32_t j = 0;
    for (; j + 2 <= n; j += 2) {
        const uint8_t* d = data + static_cast<ptrdiff_t>(j) * step;
        (StepPairAvx2<kLanes>(rows, pairs, d[B], d[step + static_cast<ptrdiff_t>(B)], g[B]), ...);
    }
    if (j < n) {
        const uint8_t* d = data + static_cast<ptrdiff_t>(j) * step;
        (StepAvx2<kLanes>(rows, d[B], g[B]), ...);
    }
    (StoreChecksAvx2<kLanes>(g[B], a, step, check + B), ...);
}

template <int32_t kLanes>
void EncodeAllAvx2(const uint8_t* rows, const uint8_t* pairs, int32_t a, int32_t blocks, int32_t n,
                   int32_t capacity, uint8_t* buffer) {
    for (int32_t i = 0; i < blocks;) {
        const uint8_t* data = buffer + i;
        uint8_t* check = buffer + capacity + i;
        if (i + 4 <= blocks) {
            EncodeTogetherAvx2<kLanes>(rows, pairs, a, data, n, blocks, check, std::make_index_sequence<4>{});
            i += 4;
        } else {
            EncodeTogetherAvx2<kLanes>(rows, pairs, a, data, n, blocks, check, std::make_index_sequence<2>{});
            i += 2;
        }
    }
}

}  // namespace

bool EncodeBlocksAvx2(const uint8_t* rows, const uint8_t* pairs, int32_t rowBytes, int32_t a, int32_t blocks,
                      int32_t dataPerBlock, int32_t dataCapacity, uint8_t* buffer) {
    const int32_t lanes = (a + 31) / 32;
    if (a < 10 || rowBytes != 32 * lanes || blocks < 2 || blocks % 2 != 0) return false;
    switch (lanes) {
        case 1: EncodeAllAvx2<1>(rows, pairs, a, blocks, dataPerBlock, dataCapacity, buffer); return true;
        case 2: EncodeAllAvx2<2>(rows, pairs, a, blocks, dataPerBlock, dataCapacity, buffer); return true;
        case 3: EncodeAllAvx2<3>(rows, pairs, a, blocks, dataPerBlock, dataCapacity, buffer); return true;
        default: return false;
    }
}

}  // namespace kvcodeone

#endif
