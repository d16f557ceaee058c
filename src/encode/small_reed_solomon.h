// Reed-Solomon check codewords of versions S and T: one block each, the
// check codewords directly behind the data, generator roots alpha^0 ..
// alpha^(k-1) with alpha = 2. S counts in GF(32) with x^5 + x^2 + 1 (5-bit
// codewords), T in the GF(256) of A to H (0x12D).
#pragma once

#include <cstdint>

#include "src/symbol/version_table.h"

namespace kvcodeone {

// A field GF(2^m), m = 5 or 8, as exponent and logarithm tables.
struct SmallField {
    int32_t order = 0;  // nonzero elements: alpha^0 .. alpha^(order - 1)
    int32_t exp[255] = {};
    int32_t log[256] = {};

    constexpr int32_t Multiply(int32_t p, int32_t q) const {
        if (p == 0 || q == 0) return 0;
        return exp[(log[p] + log[q]) % order];
    }
    constexpr int32_t Divide(int32_t p, int32_t q) const {  // q nonzero
        if (p == 0) return 0;
        return exp[(log[p] + order - log[q]) % order];
    }
    constexpr int32_t Power(int32_t e) const { return exp[e % order]; }
};

constexpr SmallField MakeSmallField(int32_t bits, int32_t polynomial) {
    SmallField f;
    f.order = (1 << bits) - 1;
    int32_t v = 1;
    for (int32_t i = 0; i < f.order; ++i) {
        f.exp[i] = v;
        f.log[v] = i;
        v <<= 1;
        if (v > f.order) v ^= polynomial;
    }
    return f;
}

inline constexpr SmallField kFieldS = MakeSmallField(5, 0x25);
inline constexpr SmallField kFieldT = MakeSmallField(8, 0x12D);

// The field of version 11 (S-10) to 16 (T-48).
constexpr const SmallField& FieldOf(int32_t version) { return IsVersionS(version) ? kFieldS : kFieldT; }

constexpr int32_t kMaxSmallChecks = 22;  // T-48

// The generator of k check codewords (k <= 22): the coefficients below the
// leading 1, from x^(k-1) down to x^0.
struct SmallGenerator {
    int32_t count = 0;
    int32_t g[kMaxSmallChecks] = {};
};

constexpr SmallGenerator MakeSmallGenerator(const SmallField& f, int32_t k) {
    // Ascending coefficients of the product of (x - alpha^i), i < k.
    int32_t p[kMaxSmallChecks + 1] = {1};
    for (int32_t i = 0; i < k; ++i) {
        const int32_t root = f.Power(i);
        for (int32_t j = i + 1; j >= 1; --j) p[j] = p[j - 1] ^ f.Multiply(p[j], root);
        p[0] = f.Multiply(p[0], root);
    }
    SmallGenerator gen;
    gen.count = k;
    for (int32_t j = 0; j < k; ++j) gen.g[j] = p[k - 1 - j];
    return gen;
}

// Writes the check codewords of version 11 (S-10) to 16 (T-48) behind its
// data codewords in buffer; other versions leave the buffer untouched.
void AddSmallCheckCodewords(uint8_t* buffer, int32_t version);

}  // namespace kvcodeone
