// Reed-Solomon check codewords: the generator polynomials and the division of
// each block by its generator through a shift register of its check codewords.
#include "src/encode/reed_solomon.h"

namespace kvcodeone {

namespace {

// Coefficients of (x - alpha^0)(x - alpha^1) ... (x - alpha^(A-1)) below the
// leading 1, highest power first. Derived at compile time from the field.
template <int32_t A>
struct Generator {
    int32_t coefficients[A];

    constexpr Generator() : coefficients() {
        GaloisTables gf{};
        BuildGaloisTables(gf);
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

template <int32_t A>
constexpr bool NoZeroCoefficient(const Generator<A>& g) {
    for (int32_t c : g.coefficients)
        if (c == 0) return false;
    return true;
}
// EncodeCheckBlocks takes the logarithm of every coefficient.
static_assert(NoZeroCoefficient(kGenerator10) && NoZeroCoefficient(kGenerator16) &&
              NoZeroCoefficient(kGenerator26) && NoZeroCoefficient(kGenerator44) &&
              NoZeroCoefficient(kGenerator70));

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

void EncodeCheckBlocks(const GaloisTables& gf, uint8_t* buffer, int32_t checkCase) {
    if (checkCase < 1 || checkCase > kLastVersion - kFirstVersion + 1) return;
    const VersionInfo& v = VersionTable[checkCase + kFirstVersion - 1];
    const int32_t k = v.blocks;
    const int32_t n = v.dataPerBlock;
    const int32_t a = v.checkPerBlock;
    const int32_t* g = GeneratorPolynomial(a);
    const int32_t first = v.dataCapacity;  // N: the first check position

    // The generator's logarithms, once: each step then costs one exponent
    // lookup and one conditional subtraction per cell (no coefficient is 0).
    int32_t logG[70];
    for (int32_t m = 0; m < a; ++m) logG[m] = gf.GfLog[g[m]];

    for (int32_t i = 0; i < k; ++i) {
        // The shift register R_0 .. R_(a-1), kept contiguous while the block
        // goes through and then stored at the block's check positions.
        uint8_t r[70] = {};
        for (int32_t j = 0; j < n; ++j) {
            const int32_t f = buffer[i + j * k] ^ r[0];
            if (f == 0) {
                for (int32_t m = 0; m < a - 1; ++m) r[m] = r[m + 1];
                r[a - 1] = 0;
                continue;
            }
            const int32_t logF = gf.GfLog[f];
            auto product = [&](int32_t m) {
                int32_t e = logF + logG[m];
                if (e > kFieldOrder - 1) e -= kFieldOrder;
                return gf.GfExp[e];
            };
            for (int32_t m = 0; m < a - 1; ++m) r[m] = static_cast<uint8_t>(r[m + 1] ^ product(m));
            r[a - 1] = static_cast<uint8_t>(product(a - 1));
        }
        for (int32_t m = 0; m < a; ++m) buffer[first + i + m * k] = r[m];
    }
}

void AddCheckCodewords(GaloisTables& gf, uint8_t* buffer, int32_t checkCase) {
    BuildGaloisTables(gf);
    EncodeCheckBlocks(gf, buffer, checkCase);
}

}  // namespace kvcodeone
