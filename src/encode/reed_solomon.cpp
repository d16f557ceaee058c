// Reed-Solomon check codewords: the generator polynomials, their rows of
// products, and the division of each block by its generator.
//
// The division is the shift register of the block's a check codewords: per
// data codeword d, with f = d XOR R_0, the register moves one cell towards R_0
// and takes f * G[m] into cell m. The products f * G[0 .. a-1] for each of the
// 256 values of f are one constant row, built at compile time, so a step is
// one shift and one XOR of a whole row: 32 cells at a time at the AVX2
// level (reed_solomon_avx2.cpp), 16 at SSE2 (reed_solomon_sse2.cpp), 8 in a
// 64-bit word otherwise.
#include "src/encode/reed_solomon.h"
#include "src/encode/reed_solomon_avx2.h"
#include "src/encode/reed_solomon_sse2.h"

#include <cstddef>
#include <cstring>
#include <utility>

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
    if (level >= simd::Level::kSse2 &&
        EncodeBlocksSse2(reinterpret_cast<const uint8_t*>(t.rows), reinterpret_cast<const uint8_t*>(pairs.rows),
                         static_cast<int32_t>(sizeof t.rows[0]), A, v.blocks, v.dataPerBlock, v.dataCapacity, buffer))
        return;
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
