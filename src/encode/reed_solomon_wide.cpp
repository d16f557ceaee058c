#include "src/encode/reed_solomon_wide.h"

#if defined(KVCODEONE_WIDE_STORES) && (defined(__x86_64__) || defined(__i386__)) && defined(__AVX2__)
#include <immintrin.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace kvcodeone {

namespace {

// The register of one block in up to three 32-byte registers (96 cells),
// cell 0 in the lowest byte of r0; cells 0 to 3 also in a general register,
// as the 16-byte form keeps them, so that the feedback never waits on a
// move out of the vector unit. Named, not an array, and every loop over
// them written out, so that they stay in registers at -O2 as at -O3.
struct WideRegister {
    __m256i r0 = _mm256_setzero_si256();
    __m256i r1 = _mm256_setzero_si256();
    __m256i r2 = _mm256_setzero_si256();
    uint32_t head = 0;
};

// A lane shifted one cell towards cell 0, the first cell of the next lane
// (or zero behind the last) into its last.
inline __m256i ShiftLane(__m256i lane, __m256i next) {
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(lane, next, 0x21), lane, 1);
}

inline __m256i RowLane(const uint8_t* row, int32_t k) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32 * k));
}

template <int32_t kLanes>
inline void Step(const uint8_t* rows, int32_t rowBytes, uint32_t codeword, WideRegister& g) {
    static_assert(kLanes >= 1 && kLanes <= 3);
    const uint32_t f = (codeword ^ g.head) & 0xFF;
    const uint8_t* row = rows + static_cast<ptrdiff_t>(f) * rowBytes;
    const uint32_t cell4 = static_cast<uint32_t>(_mm_extract_epi16(_mm256_castsi256_si128(g.r0), 2)) & 0xFF;
    uint32_t head;
    std::memcpy(&head, row, 4);
    g.head = ((g.head >> 8) | (cell4 << 24)) ^ head;
    const __m256i zero = _mm256_setzero_si256();
    g.r0 = _mm256_xor_si256(ShiftLane(g.r0, kLanes > 1 ? g.r1 : zero), RowLane(row, 0));
    if constexpr (kLanes > 1) g.r1 = _mm256_xor_si256(ShiftLane(g.r1, kLanes > 2 ? g.r2 : zero), RowLane(row, 1));
    if constexpr (kLanes > 2) g.r2 = _mm256_xor_si256(ShiftLane(g.r2, zero), RowLane(row, 2));
}

template <int32_t kLanes>
void StoreChecks(const WideRegister& g, int32_t a, int32_t step, uint8_t* check) {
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
void EncodeTogether(const uint8_t* rows, int32_t rowBytes, int32_t a, const uint8_t* data, int32_t n,
                    int32_t step, uint8_t* check, std::index_sequence<B...>) {
    WideRegister g[sizeof...(B)];
    for (int32_t j = 0; j < n; ++j) {
        const uint8_t* d = data + static_cast<ptrdiff_t>(j) * step;
        (Step<kLanes>(rows, rowBytes, d[B], g[B]), ...);
    }
    (StoreChecks<kLanes>(g[B], a, step, check + B), ...);
}

template <int32_t kLanes>
void EncodeAll(const uint8_t* rows, int32_t rowBytes, int32_t a, int32_t blocks, int32_t n, int32_t capacity,
               uint8_t* buffer) {
    for (int32_t i = 0; i < blocks;) {
        const uint8_t* data = buffer + i;
        uint8_t* check = buffer + capacity + i;
        if (i + 4 <= blocks) {
            EncodeTogether<kLanes>(rows, rowBytes, a, data, n, blocks, check, std::make_index_sequence<4>{});
            i += 4;
        } else {
            EncodeTogether<kLanes>(rows, rowBytes, a, data, n, blocks, check, std::make_index_sequence<2>{});
            i += 2;
        }
    }
}

}  // namespace

bool WideRegistersUsable() {
    // The runtime fills in what the processor has before any constructor of
    // the library's users runs; asked earlier, it answers no, and the 16-byte
    // forms paint the same.
    return __builtin_cpu_supports("avx2");
}

bool EncodeBlocksWide(const uint8_t* rows, int32_t rowBytes, int32_t a, int32_t blocks, int32_t dataPerBlock,
                      int32_t dataCapacity, uint8_t* buffer) {
    if (a < 1 || rowBytes % 32 != 0 || rowBytes < a || blocks < 2 || blocks % 2 != 0) return false;
    switch ((a + 31) / 32) {
        case 1: EncodeAll<1>(rows, rowBytes, a, blocks, dataPerBlock, dataCapacity, buffer); return true;
        case 2: EncodeAll<2>(rows, rowBytes, a, blocks, dataPerBlock, dataCapacity, buffer); return true;
        case 3: EncodeAll<3>(rows, rowBytes, a, blocks, dataPerBlock, dataCapacity, buffer); return true;
        default: return false;
    }
}

}  // namespace kvcodeone

#else

namespace kvcodeone {

bool WideRegistersUsable() { return false; }
bool EncodeBlocksWide(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*) { return false; }

}  // namespace kvcodeone

#endif
