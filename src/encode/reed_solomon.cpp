// Reed-Solomon check codewords: the generator polynomials and the division of
// each block by its generator, in place in the codeword buffer.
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

    for (int32_t m = 0; m < k * a; ++m) buffer[first + m] = 0;

    for (int32_t i = 0; i < k; ++i) {
        // The shift register R_0 .. R_(a-1) lives at the block's check positions.
        uint8_t* r = buffer + first + i;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t f = buffer[i + j * k] ^ r[0];
            for (int32_t m = 0; m < a - 1; ++m)
                r[m * k] = static_cast<uint8_t>(r[(m + 1) * k] ^ GfMultiply(gf, f, g[m]));
            r[(a - 1) * k] = static_cast<uint8_t>(GfMultiply(gf, f, g[a - 1]));
        }
    }
}

void AddCheckCodewords(GaloisTables& gf, uint8_t* buffer, int32_t checkCase) {
    BuildGaloisTables(gf);
    EncodeCheckBlocks(gf, buffer, checkCase);
}

}  // namespace kvcodeone
