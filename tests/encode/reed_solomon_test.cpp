/*
 * Exercises the Galois field arithmetic and the check codewords from the bottom up. The field
 * tables are held to a bit-by-bit multiplication, the generator polynomials to their roots, and
 * the finished buffers to fixed examples, zero syndromes and a plain shift register. Check case c
 * is paired with VersionTable[c + 2] throughout, so case 1 is entry 3 and case 6 is entry 8.
 * Buffers are filled with known or seeded bytes before AddCheckCodewords runs, so a stale check
 * position or a write outside the check area shows up as a mismatch.
 */
#include "src/encode/reed_solomon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "src/symbol/version_table.h"

namespace kvcodeone {
namespace {

GaloisTables Tables() {
    GaloisTables gf{};
    BuildGaloisTables(gf);
    return gf;
}

TEST(GaloisField, ExponentTableFollowsTheFieldPolynomial) {
    const GaloisTables gf = Tables();
    const int32_t expected[] = {1, 2, 4, 8, 16, 32, 64, 128, 45, 90, 180, 69};
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(gf.GfExp[i], expected[i]) << i;
    EXPECT_EQ(gf.GfExp[254], 150);
    // Every nonzero element appears once, and the logarithm inverts it.
    std::array<int32_t, 256> seen{};
    for (int32_t i = 0; i < 255; ++i) {
        // Stops the test on a zero entry, which would otherwise be counted in seen[0], a cell the
        // loop below does not look at.
        ASSERT_GT(gf.GfExp[i], 0);
        ++seen[gf.GfExp[i]];
        EXPECT_EQ(gf.GfLog[gf.GfExp[i]], i);
    }
    for (int32_t v = 1; v < 256; ++v) EXPECT_EQ(seen[v], 1) << v;
    // Zero has no logarithm, yet its entry reads 0, the same as the logarithm of 1. A zero operand
    // therefore cannot be recognised from GfLog alone.
    EXPECT_EQ(gf.GfLog[0], 0);
}

// Carry-less multiplication reduced by 0x12D: the field's definition.
int32_t SlowMultiply(int32_t p, int32_t q) {
    // Horner's scheme over the bits of q, highest first: double r, reduce, then add p if the bit
    // is set. r is below 256 before each shift, so one XOR is enough to clear bit 8. For 128 * 2,
    // bit 1 makes r 128, and bit 0 doubles it to 256, which reduces to 256 ^ 0x12D = 45.
    int32_t r = 0;
    for (int32_t bit = 7; bit >= 0; --bit) {
        r <<= 1;
        if (r & 0x100) r ^= 0x12D;
        if (q & (1 << bit)) r ^= p;
    }
    return r;
}

TEST(GaloisField, MultiplyDivideAndInverseAgreeWithTheDefinition) {
    const GaloisTables gf = Tables();
    for (int32_t p = 0; p < 256; ++p) {
        for (int32_t q = 0; q < 256; ++q) {
            ASSERT_EQ(GfMultiply(gf, p, q), SlowMultiply(p, q)) << p << " * " << q;
            if (q != 0) {
                // Division is checked by multiplying back, which relies on the product comparison
                // just above. A divisor of 0 is left out because it has no quotient.
                ASSERT_EQ(GfMultiply(gf, GfDivide(gf, p, q), q), p);
            }
        }
        if (p != 0) {
            EXPECT_EQ(GfMultiply(gf, p, GfInverse(gf, p)), 1) << p;
        }
    }
    // The powers of 2 repeat after 255 steps, so exponent 255 gives 1 again and 263 = 255 + 8
    // gives the same 45 as exponent 8.
    EXPECT_EQ(GfPower(gf, 255), 1);
    EXPECT_EQ(GfPower(gf, 263), 45);
}

TEST(GeneratorPolynomial, TenCheckCodewordsHasRootsFromAlphaZero) {
    // Coefficients from x^9 down to the constant, without the leading 1. The first is the XOR of
    // the ten roots: 1 ^ 2 ^ ... ^ 128 = 255, then 255 ^ 45 ^ 90 = 136.
    const int32_t expected[10] = {136, 141, 113, 76, 218, 43, 85, 182, 31, 52};
    const int32_t* g = GeneratorPolynomial(10);
    ASSERT_NE(g, nullptr);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(g[i], expected[i]) << i;
}

TEST(GeneratorPolynomial, EveryGeneratorVanishesAtItsRootsOnly) {
    const GaloisTables gf = Tables();
    for (int32_t a : {10, 16, 26, 44, 70}) {
        const int32_t* g = GeneratorPolynomial(a);
        ASSERT_NE(g, nullptr) << a;
        // The leading 1 that GeneratorPolynomial leaves out has to be put back before evaluating,
        // which makes a + 1 coefficients.
        std::vector<int32_t> monic{1};
        monic.insert(monic.end(), g, g + a);
        for (int32_t e = 0; e < 255; ++e) {
            int32_t y = GfEvaluate(gf, monic.data(), a + 1, gf.GfExp[e]);
            if (e < a) {
                EXPECT_EQ(y, 0) << "a=" << a << " root alpha^" << e;
            } else {
                EXPECT_NE(y, 0) << "a=" << a << " alpha^" << e;
            }
        }
    }
    // A check count without a generator yields a null pointer, not an empty polynomial.
    EXPECT_EQ(GeneratorPolynomial(0), nullptr);
    EXPECT_EQ(GeneratorPolynomial(12), nullptr);
}

TEST(CheckCodewords, VersionAExample) {
    GaloisTables gf{};
    uint8_t buffer[kCodewordBufferSize] = {};
    for (int32_t i = 0; i < 10; ++i) buffer[i] = static_cast<uint8_t>(i + 1);
    for (int32_t i = 10; i < kCodewordBufferSize; ++i) buffer[i] = 0xA5;  // stale contents
    AddCheckCodewords(gf, buffer, 1);
    const uint8_t expected[10] = {54, 86, 232, 169, 255, 37, 21, 225, 186, 190};
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(buffer[i], i + 1);
        EXPECT_EQ(buffer[10 + i], expected[i]) << "position " << 10 + i;
    }
    // Version A ends after 10 data and 10 check codewords, so the filler from position 20 on must
    // survive.
    for (int32_t i = 20; i < kCodewordBufferSize; ++i) ASSERT_EQ(buffer[i], 0xA5) << i;
}

TEST(CheckCodewords, ZeroDataGivesZeroChecksInEveryCase) {
    GaloisTables gf{};
    for (int32_t checkCase = 1; checkCase <= 8; ++checkCase) {
        const VersionInfo& v = VersionTable[checkCase + 2];
        uint8_t buffer[kCodewordBufferSize];
        // Nonzero filler proves that the check positions are really written: with zero data the
        // feedback stays 0, so every check must come out 0 over the old 0x77.
        for (uint8_t& b : buffer) b = 0x77;
        for (int32_t i = 0; i < v.dataCapacity; ++i) buffer[i] = 0;
        AddCheckCodewords(gf, buffer, checkCase);
        const int32_t total = TotalCodewords(v);
        for (int32_t i = v.dataCapacity; i < total; ++i) ASSERT_EQ(buffer[i], 0) << checkCase;
        for (int32_t i = total; i < kCodewordBufferSize; ++i) ASSERT_EQ(buffer[i], 0x77);
    }
}

TEST(CheckCodewords, CasesOutsideOneToEightLeaveTheBufferAlone) {
    GaloisTables gf{};
    for (int32_t checkCase : {0, 9, -1, 100}) {
        uint8_t buffer[kCodewordBufferSize];
        // Neighbouring bytes differ in this pattern, so a fill or a shift of the buffer would be
        // noticed. The cast wraps at 256: i = 37 gives 259, stored as 3.
        for (int32_t i = 0; i < kCodewordBufferSize; ++i) buffer[i] = static_cast<uint8_t>(i * 7);
        AddCheckCodewords(gf, buffer, checkCase);
        for (int32_t i = 0; i < kCodewordBufferSize; ++i)
            ASSERT_EQ(buffer[i], static_cast<uint8_t>(i * 7)) << checkCase;
    }
}

// The codewords of one block, data then check, gathered from the buffer.
std::vector<int32_t> Block(const uint8_t* buffer, const VersionInfo& v, int32_t block) {
    std::vector<int32_t> out;
    // j runs through the data codewords and on into the checks, which gives the coefficients from
    // the highest power down, the order GfEvaluate needs for the syndromes.
    for (int32_t j = 0; j < v.dataPerBlock + v.checkPerBlock; ++j)
        out.push_back(buffer[BlockCodewordPosition(v, block, j)]);
    return out;
}

TEST(CheckCodewords, VersionFInterleavesEvenAndOddPositions) {
    GaloisTables gf{};
    BuildGaloisTables(gf);
    const VersionInfo& f = VersionTable[8];
    std::mt19937 rng(8);
    uint8_t buffer[kCodewordBufferSize] = {};
    for (int32_t i = 0; i < f.dataCapacity; ++i) buffer[i] = static_cast<uint8_t>(rng());
    AddCheckCodewords(gf, buffer, 6);

    // Each half, encoded on its own as a one-block code, gives the checks
    // found at the even (block 0) or odd (block 1) positions from 370 on.
    for (int32_t block = 0; block < 2; ++block) {
        int32_t reg[70] = {};
        const int32_t* g = GeneratorPolynomial(70);
        for (int32_t j = 0; j < 185; ++j) {
            // The feedback must be taken before the shift, which overwrites reg[0]. The loop then
            // goes upwards so that reg[m + 1] is still the old value when it is read.
            const int32_t fb = buffer[block + 2 * j] ^ reg[0];
            for (int32_t m = 0; m < 69; ++m) reg[m] = reg[m + 1] ^ GfMultiply(gf, fb, g[m]);
            reg[69] = GfMultiply(gf, fb, g[69]);
        }
        for (int32_t m = 0; m < 70; ++m)
            EXPECT_EQ(buffer[370 + block + 2 * m], reg[m]) << "block " << block << " check " << m;
    }
}

// Every block of every case is a multiple of its generator: the block
// polynomial vanishes at alpha^0 .. alpha^(a-1).
TEST(CheckCodewords, EveryBlockHasZeroSyndromesForRandomData) {
    GaloisTables gf{};
    std::mt19937 rng(20240607);
    for (int32_t checkCase = 1; checkCase <= 8; ++checkCase) {
        const VersionInfo& v = VersionTable[checkCase + 2];
        for (int32_t trial = 0; trial < 20; ++trial) {
            uint8_t buffer[kCodewordBufferSize];
            // Random bytes go into the check positions too, so the result must not depend on what
            // was there.
            for (uint8_t& b : buffer) b = static_cast<uint8_t>(rng());
            // gf starts out zeroed and is not built here, so the evaluation below relies on this
            // call to fill the tables.
            AddCheckCodewords(gf, buffer, checkCase);
            for (int32_t block = 0; block < v.blocks; ++block) {
                std::vector<int32_t> c = Block(buffer, v, block);
                for (int32_t root = 0; root < v.checkPerBlock; ++root)
                    ASSERT_EQ(GfEvaluate(gf, c.data(), static_cast<int32_t>(c.size()),
                                         gf.GfExp[root]),
                              0)
                        << "case " << checkCase << " block " << block << " root " << root;
            }
        }
    }
}

// The rows of products that the register XORs in are the generator's
// coefficients times every field element, padded with zero cells.
TEST(CheckCodewords, ProductRowsAreTheGeneratorTimesEveryElement) {
    const GaloisTables gf = Tables();
    for (int32_t a : {10, 16, 26, 44, 70}) {
        const int32_t* g = GeneratorPolynomial(a);
        ASSERT_NE(g, nullptr);
        const int32_t bytes = CheckRowBytes(a);
        // Together these three bounds fix the row length as a rounded up to a multiple of 32: 10
        // gives 32, 44 gives 64 and 70 gives 96.
        ASSERT_EQ(bytes % 32, 0) << a;  // whole 32-byte registers
        ASSERT_GE(bytes, a);
        ASSERT_LT(bytes, a + 32);
        for (int32_t f = 0; f < 256; ++f) {
            for (int32_t m = 0; m < a; ++m)
                ASSERT_EQ(CheckRowEntry(a, f, m), SlowMultiply(f, g[m])) << "a=" << a << " f=" << f << " m=" << m;
            // With zeros in the padding, XORing a whole row leaves the cells past the last check
            // unchanged.
            for (int32_t m = a; m < bytes; ++m) ASSERT_EQ(CheckRowEntry(a, f, m), 0) << "a=" << a << " m=" << m;
        }
        EXPECT_EQ(CheckRowEntry(a, 1, 0), GfMultiply(gf, 1, g[0]));
    }
    EXPECT_EQ(CheckRowBytes(12), 0);
    EXPECT_EQ(CheckRowEntry(12, 1, 0), 0);
}

// The register as written out cell by cell, in place at the check
// positions, multiplying by the definition: the reference for the fast forms.
void ReferenceCheckCodewords(uint8_t* buffer, int32_t checkCase) {
    const VersionInfo& v = VersionTable[checkCase + 2];
    const int32_t k = v.blocks, a = v.checkPerBlock;
    const int32_t* g = GeneratorPolynomial(a);
    for (int32_t i = 0; i < k; ++i) {
        // The blocks are interleaved, so the register cells of block i lie k bytes apart, starting
        // at its first check position.
        uint8_t* r = buffer + v.dataCapacity + i;
        // The register lives in the buffer itself and must start from zero, whatever bytes the
        // check positions held.
        for (int32_t m = 0; m < a; ++m) r[m * k] = 0;
        for (int32_t j = 0; j < v.dataPerBlock; ++j) {
            const int32_t f = buffer[i + j * k] ^ r[0];
            for (int32_t m = 0; m < a - 1; ++m) r[m * k] = static_cast<uint8_t>(r[(m + 1) * k] ^ SlowMultiply(f, g[m]));
            r[(a - 1) * k] = static_cast<uint8_t>(SlowMultiply(f, g[a - 1]));
        }
    }
}

// Every level the processor runs: 32-byte registers (AVX2 and wider), 16-byte
// ones (SSE2) and 64-bit words.
TEST(CheckCodewords, EveryFormMatchesTheCellByCellRegisterInEveryCase) {
    std::mt19937 rng(11);
    for (int32_t checkCase = 1; checkCase <= 8; ++checkCase) {
        for (int32_t trial = 0; trial < 30; ++trial) {
            uint8_t expected[kCodewordBufferSize];
            for (uint8_t& b : expected) b = static_cast<uint8_t>(rng());
            // Runs of equal and of zero data codewords, too.
            if (trial % 3 == 1) std::fill(expected, expected + 300, static_cast<uint8_t>(trial));
            uint8_t data[kCodewordBufferSize];
            // The input is copied before the reference writes its checks into expected, so every
            // form starts from the same bytes.
            std::copy(expected, expected + kCodewordBufferSize, data);
            ReferenceCheckCodewords(expected, checkCase);
            for (int32_t l = static_cast<int32_t>(simd::CurrentLevel()); l >= 0; --l) {
                const simd::Level level = static_cast<simd::Level>(l);
                uint8_t form[kCodewordBufferSize];
                std::copy(data, data + kCodewordBufferSize, form);
                // The highest level goes through the overload without a level argument, so the
                // default path is compared as well as the explicit ones.
                if (level == simd::CurrentLevel())
                    AddCheckCodewords(form, checkCase);
                else
                    AddCheckCodewords(form, checkCase, level);
                // Comparing the whole buffer also catches a wide store that spills past the last
                // check codeword or into the data.
                for (int32_t i = 0; i < kCodewordBufferSize; ++i)
                    ASSERT_EQ(form[i], expected[i]) << "case " << checkCase << " position " << i << " level "
                                                    << simd::LevelName(level);
            }
        }
    }
}

}  // namespace
}  // namespace kvcodeone
