// Reed-Solomon check codewords: the generator polynomials, their rows of
// products, and the division of each block by its generator.
//
// The division is the shift register of the block's a check codewords: per
// data codeword d, with f = d XOR R_0, the register moves one cell towards R_0
// and takes f * G[m] into cell m. The products f * G[0 .. a-1] for each of the
// 256 values of f are one constant row, built at compile time, so a step is
// one shift and one XOR of a whole row: 32 cells at a time at the AVX2
// level (reed_solomon_avx2.cpp), 16 at SSE2, 8 in a 64-bit word otherwise.
#include "src/encode/reed_solomon.h"
#include "src/encode/reed_solomon_avx2.h"

#include <cstddef>
#include <cstring>
#include <utility>

#if defined(KVCODEONE_HAVE_SSE2)
#include <emmintrin.h>
#endif

namespace kvcodeone {

namespace {

// Coefficients of (x - alpha^0)(x - alpha^1) ... (x - alpha^(A-1)) below the
// leading 1, highest power first. Derived at compile time from the field.
template <int32_t A>
struct Generator {
    int32_t coefficients[A];

    constexpr Generator() : coefficients() {
        const GaloisTables& gf = kGaloisField;
        // product[0] is the leading coefficient; degree grows by one per root.
        int32_t product[A + 1] = {1};
        for (int32_t degree = 0; degree < A; ++degree) {
            const int32_t root = gf.GfExp[degree];
            // (x + root) * P: subtraction is addition in GF(2^8).
            for (int32_t j = degree + 1; j >= 1; --j)
                product[j] ^= GfMultiply(gf, root, product[j - 1]);
        }
        for (int32_t j = 0; j < A; ++j) coefficients[j] = product[j + 1];
    }
};

constexpr Generator<10> kGenerator10;
constexpr Generator<16> kGenerator16;
constexpr Generator<26> kGenerator26;
constexpr Generator<44> kGenerator44;
constexpr Generator<70> kGenerator70;

// The 256 rows of products f * G[m] of one generator. Cell m of a row is
// byte m % 8 (from the least significant) of word m / 8, so the words read
// as bytes on a little-endian target are the cells in order; a row is padded
// with zero cells to whole 32 bytes, for the 32-byte registers.
template <int32_t A>
struct ProductRows {
    static constexpr int32_t kLanes = (A + 15) / 16;  // 16-byte parts of a row that hold cells
    static constexpr int32_t kWords = 4 * ((A + 31) / 32);
    alignas(32) uint64_t rows[256][kWords];

    constexpr explicit ProductRows(const Generator<A>& g) : rows() {
        for (int32_t f = 0; f < 256; ++f)
            for (int32_t m = 0; m < A; ++m)
                rows[f][m / 8] |= static_cast<uint64_t>(GfMultiply(kGaloisField, f, g.coefficients[m]))
                                  << (8 * (m % 8));
    }
};

constexpr ProductRows<10> kRows10(kGenerator10);
constexpr ProductRows<16> kRows16(kGenerator16);
constexpr ProductRows<26> kRows26(kGenerator26);
constexpr ProductRows<44> kRows44(kGenerator44);
constexpr ProductRows<70> kRows70(kGenerator70);

template <int32_t A>
constexpr uint64_t CellOf(const ProductRows<A>& t, int32_t f, int32_t m) {
    return m < A ? (t.rows[f][m / 8] >> (8 * (m % 8))) & 0xFFu : 0;
}

// Two steps at once, for a single block, whose steps otherwise wait on each
// other's table loads. With u0 = d0 XOR R_0 and u1 = d1 XOR R_1, both read
// before either step, the second feedback is u1 XOR u0 * G[0], so the
// register moves two cells and takes Pair[u0] XOR Row[u1], where Pair[u] is
// Row[u] moved one cell towards R_0 XOR Row[u * G[0]]. The two loads wait on
// the register only. Laid out as the product rows.
template <int32_t A>
struct PairRows {
    alignas(32) uint64_t rows[256][ProductRows<A>::kWords];

    constexpr explicit PairRows(const ProductRows<A>& t) : rows() {
        for (int32_t u = 0; u < 256; ++u) {
            const int32_t second = static_cast<int32_t>(CellOf(t, u, 0));  // u * G[0]
            for (int32_t m = 0; m < A; ++m)
                rows[u][m / 8] |= (CellOf(t, u, m + 1) ^ CellOf(t, second, m)) << (8 * (m % 8));
        }
    }
};

constexpr PairRows<10> kPairs10(kRows10);
constexpr PairRows<16> kPairs16(kRows16);
constexpr PairRows<26> kPairs26(kRows26);
constexpr PairRows<44> kPairs44(kRows44);
constexpr PairRows<70> kPairs70(kRows70);

// One step of the register in words: every word one cell down, the first
// cell of the next word into its last, one row XORed in. Written out word by
// word (the words stay in registers at -O2 as at -O3).
template <size_t... W>
inline void StepWords(uint64_t* r, const uint64_t* row, std::index_sequence<W...>) {
    ((r[W] = ((r[W] >> 8) | (r[W + 1] << 56)) ^ row[W]), ...);
}

// One block through the register in 64-bit words: data codewords at
// data[0], data[step], ..., its n check codewords to check[0], check[step], ...
template <int32_t A>
void EncodeBlockWords(const ProductRows<A>& t, const uint8_t* data, int32_t n, int32_t step, uint8_t* check) {
    constexpr int32_t kUsed = (A + 7) / 8;  // words that hold cells
    uint64_t r[kUsed] = {};
    for (int32_t j = 0; j < n; ++j) {
        const uint64_t* row = t.rows[(data[static_cast<ptrdiff_t>(j) * step] ^ r[0]) & 0xFF];
        StepWords(r, row, std::make_index_sequence<kUsed - 1>{});
        r[kUsed - 1] = (r[kUsed - 1] >> 8) ^ row[kUsed - 1];
    }
    for (int32_t m = 0; m < A; ++m)
        check[static_cast<ptrdiff_t>(m) * step] = static_cast<uint8_t>(r[m / 8] >> (8 * (m % 8)));
}

#if defined(KVCODEONE_HAVE_SSE2)
// Lane l of the register shifted `cells` cells towards R_0, taking the first
// cells of lane l + 1 into its last.
template <int32_t cells>
inline __m128i ShiftLane(__m128i lane, __m128i next) {
    return _mm_or_si128(_mm_srli_si128(lane, cells), _mm_slli_si128(next, 16 - cells));
}

// The register of one block in up to five SSE2 registers (70 cells), cells
// 0 to 7 also in a general register, kept by the same step: the next
// feedback then never waits for a move out of the vector unit, as the cells
// a step moves in from there reach the feedback's cells only steps later.
struct Sse2Register {
    __m128i r0, r1, r2, r3, r4;
    uint64_t head;
};

// Cells 0 to 7 of a row of products or of pairs.
template <typename Rows>
inline uint64_t HeadOf(const Rows& t, uint32_t f) {
    return t.rows[f][0];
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

template <int32_t A>
inline void StepSse2(const ProductRows<A>& t, uint32_t codeword, Sse2Register& g) {
    const uint32_t f = static_cast<uint32_t>(codeword ^ g.head) & 0xFF;
    const __m128i* row = reinterpret_cast<const __m128i*>(t.rows[f]);
    const uint64_t cell8 = static_cast<uint64_t>(_mm_extract_epi16(g.r0, 4)) & 0xFF;
    g.head = ((g.head >> 8) | (cell8 << 56)) ^ HeadOf(t, f);
    MoveAndAdd<ProductRows<A>::kLanes, 1>(g, [&](int32_t lane) { return _mm_load_si128(row + lane); });
}

// Two data codewords of one block (see PairRows).
template <int32_t A>
inline void StepPairSse2(const ProductRows<A>& t, const PairRows<A>& pairs, uint32_t d0, uint32_t d1,
                         Sse2Register& g) {
    const uint32_t u0 = static_cast<uint32_t>(d0 ^ g.head) & 0xFF;
    const uint32_t u1 = static_cast<uint32_t>(d1 ^ (g.head >> 8)) & 0xFF;
    const __m128i* p = reinterpret_cast<const __m128i*>(pairs.rows[u0]);
    const __m128i* q = reinterpret_cast<const __m128i*>(t.rows[u1]);
    const uint64_t cells89 = static_cast<uint64_t>(_mm_extract_epi16(g.r0, 4));
    g.head = ((g.head >> 16) | (cells89 << 48)) ^ HeadOf(pairs, u0) ^ HeadOf(t, u1);
    MoveAndAdd<ProductRows<A>::kLanes, 2>(
        g, [&](int32_t lane) { return _mm_xor_si128(_mm_load_si128(p + lane), _mm_load_si128(q + lane)); });
}

template <int32_t A>
inline void StoreChecks(const Sse2Register& g, int32_t step, uint8_t* check) {
    constexpr int32_t kLanes = ProductRows<A>::kLanes;
    alignas(16) uint8_t cells[16 * kLanes];
    __m128i* out = reinterpret_cast<__m128i*>(cells);
    _mm_store_si128(out, g.r0);
    if constexpr (kLanes > 1) _mm_store_si128(out + 1, g.r1);
    if constexpr (kLanes > 2) _mm_store_si128(out + 2, g.r2);
    if constexpr (kLanes > 3) _mm_store_si128(out + 3, g.r3);
    if constexpr (kLanes > 4) _mm_store_si128(out + 4, g.r4);
    for (int32_t m = 0; m < A; ++m) check[static_cast<ptrdiff_t>(m) * step] = cells[m];
}

template <int32_t A>
void EncodeBlockSse2(const ProductRows<A>& t, const PairRows<A>& pairs, const uint8_t* data, int32_t n,
                     int32_t step, uint8_t* check) {
    Sse2Register g;
    ClearRegister(g);
    int32_t j = 0;
    for (; j + 2 <= n; j += 2) {
        const uint8_t* d = data + static_cast<ptrdiff_t>(j) * step;
        StepPairSse2(t, pairs, d[0], d[step], g);
    }
    if (j < n) StepSse2(t, data[static_cast<ptrdiff_t>(j) * step], g);
    StoreChecks<A>(g, step, check);
}

// Two neighbouring blocks (data at data[0] and data[1], step apart) at once:
// each step of one waits on its own feedback only, so the two chains of
// table loads overlap.
template <int32_t A>
void EncodeBlockPairSse2(const ProductRows<A>& t, const uint8_t* data, int32_t n, int32_t step, uint8_t* check) {
    Sse2Register g, h;
    ClearRegister(g);
    ClearRegister(h);
    for (int32_t j = 0; j < n; ++j) {
        const uint8_t* d = data + static_cast<ptrdiff_t>(j) * step;
        StepSse2(t, d[0], g);
        StepSse2(t, d[1], h);
    }
    StoreChecks<A>(g, step, check);
    StoreChecks<A>(h, step, check + 1);
}
#endif

template <int32_t A>
void EncodeBlocks(const ProductRows<A>& t, const PairRows<A>& pairs, const VersionInfo& v, uint8_t* buffer,
                  simd::Level level) {
#if defined(KVCODEONE_HAVE_AVX2)
    if (level >= simd::Level::kAvx2 &&
        EncodeBlocksAvx2(reinterpret_cast<const uint8_t*>(t.rows), reinterpret_cast<const uint8_t*>(pairs.rows),
                         static_cast<int32_t>(sizeof t.rows[0]), A, v.blocks, v.dataPerBlock, v.dataCapacity, buffer))
        return;
#endif
#if defined(KVCODEONE_HAVE_SSE2)
    if (level >= simd::Level::kSse2) {
        for (int32_t i = 0; i < v.blocks; ++i) {
            const uint8_t* data = buffer + i;
            uint8_t* check = buffer + v.dataCapacity + i;
            if (i + 1 < v.blocks) {
                EncodeBlockPairSse2(t, data, v.dataPerBlock, v.blocks, check);
                ++i;
            } else {
                EncodeBlockSse2(t, pairs, data, v.dataPerBlock, v.blocks, check);
            }
        }
        return;
    }
#endif
    static_cast<void>(level);
    static_cast<void>(pairs);
    for (int32_t i = 0; i < v.blocks; ++i) EncodeBlockWords(t, buffer + i, v.dataPerBlock, v.blocks, buffer + v.dataCapacity + i);
}

void EncodeCheckBlocks(uint8_t* buffer, int32_t checkCase, simd::Level level) {
    if (checkCase < 1 || checkCase > kLastVersion - kFirstVersion + 1) return;
    const VersionInfo& v = VersionTable[checkCase + kFirstVersion - 1];
    switch (v.checkPerBlock) {
        case 10: EncodeBlocks(kRows10, kPairs10, v, buffer, level); break;
        case 16: EncodeBlocks(kRows16, kPairs16, v, buffer, level); break;
        case 26: EncodeBlocks(kRows26, kPairs26, v, buffer, level); break;
        case 44: EncodeBlocks(kRows44, kPairs44, v, buffer, level); break;
        case 70: EncodeBlocks(kRows70, kPairs70, v, buffer, level); break;
        default: break;
    }
}

template <int32_t A>
int32_t RowEntry(const ProductRows<A>& t, int32_t f, int32_t m) {
    if (f < 0 || f > 255 || m < 0 || m >= 8 * ProductRows<A>::kWords) return 0;
    return static_cast<int32_t>((t.rows[f][m / 8] >> (8 * (m % 8))) & 0xFF);
}

}  // namespace

const int32_t* GeneratorPolynomial(int32_t checkCount) {
    switch (checkCount) {
        case 10: return kGenerator10.coefficients;
        case 16: return kGenerator16.coefficients;
        case 26: return kGenerator26.coefficients;
        case 44: return kGenerator44.coefficients;
        case 70: return kGenerator70.coefficients;
        default: return nullptr;
    }
}

int32_t CheckRowEntry(int32_t checkCount, int32_t f, int32_t m) {
    switch (checkCount) {
        case 10: return RowEntry(kRows10, f, m);
        case 16: return RowEntry(kRows16, f, m);
        case 26: return RowEntry(kRows26, f, m);
        case 44: return RowEntry(kRows44, f, m);
        case 70: return RowEntry(kRows70, f, m);
        default: return 0;
    }
}

int32_t CheckRowBytes(int32_t checkCount) {
    switch (checkCount) {
        case 10: case 16: case 26: case 44: case 70: return 32 * ((checkCount + 31) / 32);
        default: return 0;
    }
}

void AddCheckCodewords(uint8_t* buffer, int32_t checkCase) {
    EncodeCheckBlocks(buffer, checkCase, simd::CurrentLevel());
}

void AddCheckCodewords(uint8_t* buffer, int32_t checkCase, simd::Level level) {
    EncodeCheckBlocks(buffer, checkCase, simd::Capped(level));
}

void AddCheckCodewords(GaloisTables& gf, uint8_t* buffer, int32_t checkCase) {
    gf = kGaloisField;
    AddCheckCodewords(buffer, checkCase);
}

}  // namespace kvcodeone
