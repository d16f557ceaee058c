// Reed-Solomon check codewords over GF(256): field polynomial 0x12D,
// primitive element 2, generator roots alpha^0 .. alpha^(a-1).
// The one GF(256) implementation of the library, shared by writer and reader.
//
// Polynomials are arrays of field elements, highest power first, as the
// codewords stand in a block.
#pragma once

#include <cstdint>

#include "src/simd/isa.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {

constexpr int32_t kFieldPolynomial = 0x12D;
constexpr int32_t kFieldOrder = 255;  // nonzero elements: alpha^0 .. alpha^254

// Exponent and logarithm tables.
struct GaloisTables {
    int32_t GfExp[255];  // GfExp[i] = alpha^i
    int32_t GfLog[256];  // GfLog[GfExp[i]] = i; entry 0 unused
};

// Fills both tables. constexpr, so that the field and everything derived
// from it (generators, product rows) are built once, at compile time.
constexpr void BuildGaloisTables(GaloisTables& gf) {
    for (int32_t& entry : gf.GfLog) entry = 0;
    int32_t v = 1;
    for (int32_t i = 0; i < kFieldOrder; ++i) {
        gf.GfExp[i] = v;
        gf.GfLog[v] = i;
        v <<= 1;
        if (v > 255) v ^= kFieldPolynomial;
    }
}

constexpr GaloisTables MakeGaloisTables() {
    GaloisTables gf{};
    BuildGaloisTables(gf);
    return gf;
}

// The field's tables, for writer and reader alike: constant data, never
// built or copied at run time.
inline constexpr GaloisTables kGaloisField = MakeGaloisTables();

// Product of two field elements 0..255.
constexpr int32_t GfMultiply(const GaloisTables& gf, int32_t p, int32_t q) {
    if (p == 0 || q == 0) return 0;
    int32_t s = gf.GfLog[p] + gf.GfLog[q];
    if (s > kFieldOrder - 1) s -= kFieldOrder;
    return gf.GfExp[s];
}

// alpha^e for any e >= 0.
constexpr int32_t GfPower(const GaloisTables& gf, int32_t e) { return gf.GfExp[e % kFieldOrder]; }

// Multiplicative inverse of a nonzero element 1..255.
constexpr int32_t GfInverse(const GaloisTables& gf, int32_t p) {
    return gf.GfExp[(kFieldOrder - gf.GfLog[p]) % kFieldOrder];
}

// p / q for q nonzero.
constexpr int32_t GfDivide(const GaloisTables& gf, int32_t p, int32_t q) {
    return GfMultiply(gf, p, GfInverse(gf, q));
}

// Value at x of the polynomial of count coefficients, highest power first
// (Horner's rule).
constexpr int32_t GfEvaluate(const GaloisTables& gf, const int32_t* coefficients, int32_t count,
                             int32_t x) {
    int32_t y = 0;
    for (int32_t i = 0; i < count; ++i) y = GfMultiply(gf, y, x) ^ coefficients[i];
    return y;
}

// The same with the coefficients lowest power first, as error locator and
// evaluator polynomials are kept.
constexpr int32_t GfEvaluateAscending(const GaloisTables& gf, const int32_t* coefficients,
                                      int32_t count, int32_t x) {
    int32_t y = 0;
    for (int32_t i = count - 1; i >= 0; --i) y = GfMultiply(gf, y, x) ^ coefficients[i];
    return y;
}

// The coefficients below the leading 1 of the generator for checkCount check
// codewords (10, 16, 26, 44 or 70): G[0] for x^(a-1) down to G[a-1] for x^0.
// Null for any other count.
const int32_t* GeneratorPolynomial(int32_t checkCount);

// Buffer position of codeword index (0 .. n + a - 1: data first, then check
// codewords) of block (0 .. blocks - 1) in a version with the given block
// structure: blocks are interleaved codeword by codeword.
constexpr int32_t BlockCodewordPosition(const VersionInfo& v, int32_t block, int32_t index) {
    if (index < v.dataPerBlock) return block + index * v.blocks;
    return v.dataCapacity + block + (index - v.dataPerBlock) * v.blocks;
}

// Writes the check codewords of every block of checkCase (1 to 8, versions A
// to H) behind the data capacity, interleaved block by block. Other cases
// leave the buffer untouched; nothing behind the last check codeword is
// touched. buffer holds at least 2048 bytes. Each data codeword XORs one
// constant row of products (the feedback times every generator coefficient)
// into the register: 32 cells at a time at the AVX2 level, 16 at SSE2, in
// 64-bit words otherwise; the level is simd::CurrentLevel(), or the one
// given where it is no wider. Every level gives the same codewords.
void AddCheckCodewords(uint8_t* buffer, int32_t checkCase);
void AddCheckCodewords(uint8_t* buffer, int32_t checkCase, simd::Level level);

// The same, for callers that also want the field tables: gf receives a copy
// of kGaloisField.
void AddCheckCodewords(GaloisTables& gf, uint8_t* buffer, int32_t checkCase);

// Entry m (0 .. checkCount - 1) of row f (0 .. 255) of the product rows of
// the generator for checkCount check codewords: f times G[m]. 0 for any
// other count or index, and for the padding of a row up to whole 32 bytes
// (m from checkCount up to the row's length in bytes, CheckRowBytes).
int32_t CheckRowEntry(int32_t checkCount, int32_t f, int32_t m);
int32_t CheckRowBytes(int32_t checkCount);

}  // namespace kvcodeone
