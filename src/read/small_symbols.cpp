/*
 * Turns a sampled module matrix of version S or T into message bytes. ReadSmallMatrix drives it:
 * SmallFixedMismatch turns away a matrix of the wrong pattern before any codewords are read,
 * CorrectSmallBlock mends the codewords in place, and only then are the data codewords at their
 * front decoded. S is mended by the GF(32) decoder here and read as one number, while T goes
 * through CorrectBlock and DecodeCodewords. Each stage returns early on failure, so a result can
 * hold codewords without a message.
 */
#include "src/read/small_symbols.h"

#include <algorithm>
#include <cstddef>

#include "src/encode/small_reed_solomon.h"
#include "src/read/correct.h"
#include "src/read/decode.h"
#include "src/read/grid.h"
#include "src/symbol/fixed_modules.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader {

namespace {

// A matrix whose fixed modules are this far off is no symbol of its version:
// the bottom pattern of S and T is most of what tells them from data.
constexpr double kWorstFixed = 0.2;

// Errors-only decoding in GF(32): Berlekamp-Massey, Chien search, Forney,
// for a block of length <= 31 with k <= 12 check codewords.
int32_t CorrectInField(const SmallField& f, uint8_t* block, int32_t length, int32_t k) {
    constexpr int32_t kMax = kMaxSmallChecks;
    int32_t s[kMax] = {};
    bool clean = true;
    for (int32_t j = 0; j < k; ++j) {
        int32_t y = 0;
        // Horner's rule at the field's j-th power: block[0] is the highest coefficient, so
        // codeword t stands for power length - 1 - t, which the root search below relies on.
        for (int32_t i = 0; i < length; ++i) y = f.Multiply(y, f.Power(j)) ^ block[i];
        s[j] = y;
        clean = clean && y == 0;
    }
    if (clean) return 0;
    int32_t lambda[kMax + 1] = {1}, previous[kMax + 1] = {1};
    int32_t degree = 0, shift = 1, last = 1;
    for (int32_t n = 0; n < k; ++n) {
        int32_t d = s[n];
        for (int32_t i = 1; i <= degree; ++i) d ^= f.Multiply(lambda[i], s[n - i]);
        if (d == 0) {
            ++shift;
            continue;
        }
        // Kept before lambda changes, since the old lambda becomes previous when the degree grows.
        int32_t saved[kMax + 1];
        std::copy(lambda, lambda + kMax + 1, saved);
        // For a single error, n = 0 gives lambda[1] = s[0] and degree 1; n = 1 then corrects it to
        // s[1] / s[0], the error's locator, with the degree unchanged.
        const int32_t factor = f.Divide(d, last);
        for (int32_t i = 0; i + shift <= kMax; ++i) lambda[i + shift] ^= f.Multiply(factor, previous[i]);
        if (2 * degree <= n) {
            degree = n + 1 - degree;
            std::copy(saved, saved + kMax + 1, previous);
            last = d;
            shift = 1;
        } else {
            ++shift;
        }
    }
    // Each error takes two check codewords: k = 4 allows degree 2 at most.
    if (2 * degree > k) return -1;
    int32_t omega[kMax] = {};
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j <= i && j <= degree; ++j) omega[i] ^= f.Multiply(s[i - j], lambda[j]);
    auto evaluate = [&](const int32_t* p, int32_t count, int32_t x) {  // lowest power first
        int32_t y = 0;
        for (int32_t i = count - 1; i >= 0; --i) y = f.Multiply(y, x) ^ p[i];
        return y;
    };
    // Mended in a copy, because a failure may show only after some codewords have changed.
    uint8_t mended[31];
    std::copy(block, block + length, mended);
    int32_t found = 0;
    for (int32_t t = 0; t < length; ++t) {
        const int32_t power = length - 1 - t;
        const int32_t xInverse = f.Power(f.order - power);
        if (evaluate(lambda, degree + 1, xInverse) != 0) continue;
        int32_t derivative = 0;  // odd powers of lambda only, in characteristic 2
        for (int32_t i = degree - (degree % 2 == 0 ? 1 : 0); i >= 1; i -= 2)
            derivative = f.Multiply(derivative, f.Multiply(xInverse, xInverse)) ^ lambda[i];
        // A zero derivative at a root means a repeated root, which no set of distinct error
        // positions gives, and it could not be divided by.
        if (derivative == 0) return -1;
        const int32_t magnitude = f.Multiply(f.Power(power), f.Divide(evaluate(omega, k, xInverse), derivative));
        mended[t] = static_cast<uint8_t>(mended[t] ^ magnitude);
        ++found;
    }
    // Fewer roots than the degree means some lie outside this block's positions or outside the
    // field, so lambda describes no real error pattern.
    if (found != degree) return -1;
    for (int32_t i = 0; i < length; ++i)
        if (mended[i] > f.order) return -1;
    std::copy(mended, mended + length, block);
    return found;
}

}  // namespace

double SmallFixedMismatch(const ModuleMatrix& matrix) {
    if (!IsSmallVersion(matrix.version)) return 1;
    const FixedModulesView fixed = FixedModulesOf(matrix.version);
    if (fixed.columns != matrix.columns || fixed.rows != matrix.rows) return 1;
    int32_t count = 0, differ = 0;
    for (int32_t r = 0; r < fixed.rows; ++r)
        for (int32_t c = 0; c < fixed.columns; ++c) {
            if (!fixed.IsFixed(c, r)) continue;
            ++count;
            if (fixed.IsDark(c, r) != matrix.IsDark(c, r)) ++differ;
        }
    // No fixed modules counts as a full mismatch, which also avoids dividing by zero.
    return count == 0 ? 1 : static_cast<double>(differ) / count;
}

int32_t CorrectSmallBlock(std::vector<uint8_t>& codewords, int32_t version) {
    if (!IsSmallVersion(version)) return -1;
    const VersionInfo& v = VersionTable[version];
    const int32_t length = TotalCodewords(v);
    if (static_cast<int32_t>(codewords.size()) != length) return -1;
    if (IsVersionT(version)) return CorrectBlock(codewords.data(), length, v.checkPerBlock);
    return CorrectInField(kFieldS, codewords.data(), length, v.checkPerBlock);
}

bool DecodeNumberS(const uint8_t* data, int32_t count, std::vector<uint8_t>& digits) {
    // Up to 12 codewords of 5 bits: 60 bits, held whole in 64.
    uint64_t x = 0;
    for (int32_t i = 0; i < count; ++i) x = (x << 5) | (data[i] & 31u);
    if (x == 0) return false;
    // Numbers are stored one higher, so 0 is held as 1. Codewords 1, 10 give x = 32 + 10 = 42,
    // hence the number 41.
    uint64_t n = x - 1;
    char text[24];
    int32_t length = 0;
    do {
        text[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    digits.clear();
    // text holds the lowest digit first, so it is copied backwards; the digits are characters, '4'
    // then '1' for 41.
    for (int32_t i = length - 1; i >= 0; --i) digits.push_back(static_cast<uint8_t>(text[i]));
    return true;
}

ReadResult ReadSmallMatrix(const ModuleMatrix& matrix) {
    ReadResult result;
    if (!IsSmallVersion(matrix.version)) return result;
    result.placement.version = matrix.version;
    if (SmallFixedMismatch(matrix) > kWorstFixed) return result;
    result.codewords = ReadCodewords(matrix);
    // Two check codewords kept beyond the errors mended: the codes of S are
    // short, and a block mended up to its last check codeword is too often
    // another one.
    const int32_t corrected = CorrectSmallBlock(result.codewords, matrix.version);
    // With 4 check codewords the limit is (4 - 2) / 2 = 1: a block mended in two places is
    // refused, though result.codewords already holds the mended values.
    if (corrected < 0 || corrected > (VersionTable[matrix.version].checkPerBlock - 2) / 2) {
        result.status = ReadStatus::kUncorrectable;
        return result;
    }
    result.corrected = corrected;
    const int32_t data = VersionTable[matrix.version].dataCapacity;
    if (IsVersionS(matrix.version)) {
        result.status = DecodeNumberS(result.codewords.data(), data, result.message.bytes) ? ReadStatus::kOk
                                                                                           : ReadStatus::kBadData;
    } else {
        result.status = DecodeCodewords(result.codewords.data(), data, result.message);
    }
    return result;
}

}  // namespace kvcodeone::reader
