// Reed-Solomon decoding: syndromes, Berlekamp-Massey, Chien search and
// Forney's formula, for codes whose generator has the roots alpha^0 ..
// alpha^(a-1). Blocks are gathered from and returned to the interleaved
// order in which they are painted.
#include <algorithm>
#include <cstddef>

#include "src/encode/reed_solomon.h"
#include "src/read/correct.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader {

namespace {

constexpr int32_t kMaxChecks = 70;
constexpr int32_t kMaxBlockLength = 255;

// Syndromes S_j = C(alpha^j), j = 0 .. a - 1; true when all are zero.
bool Syndromes(const GaloisTables& gf, const int32_t* c, int32_t length, int32_t a, int32_t* s) {
    bool clean = true;
    for (int32_t j = 0; j < a; ++j) {
        s[j] = GfEvaluate(gf, c, length, gf.GfExp[j]);
        if (s[j] != 0) clean = false;
    }
    return clean;
}

// The locator (lowest power first) of the errors and of the erasures whose
// locator gamma (degree erasures) is given: Berlekamp-Massey started from
// gamma. Returns its degree.
int32_t BerlekampMassey(const GaloisTables& gf, const int32_t* s, int32_t a, const int32_t* gamma,
                        int32_t erasures, int32_t* lambda) {
    int32_t previous[kMaxChecks + 1] = {};  // B(x)
    for (int32_t i = 0; i <= a; ++i) lambda[i] = previous[i] = i <= erasures ? gamma[i] : 0;
    int32_t degree = erasures;
    int32_t shift = 1;       // m: steps since previous was last replaced
    int32_t lastDiscrepancy = 1;
    for (int32_t n = erasures; n < a; ++n) {
        int32_t d = s[n];
        for (int32_t i = 1; i <= degree && i <= n; ++i) d ^= GfMultiply(gf, lambda[i], s[n - i]);
        if (d == 0) {
            ++shift;
            continue;
        }
        const int32_t factor = GfDivide(gf, d, lastDiscrepancy);
        int32_t saved[kMaxChecks + 1];
        for (int32_t i = 0; i <= a; ++i) saved[i] = lambda[i];
        for (int32_t i = 0; i + shift <= a; ++i)
            lambda[i + shift] ^= GfMultiply(gf, factor, previous[i]);
        if (2 * degree <= n + erasures) {
            degree = n + 1 + erasures - degree;
            for (int32_t i = 0; i <= a; ++i) previous[i] = saved[i];
            lastDiscrepancy = d;
            shift = 1;
        } else {
            ++shift;
        }
    }
    return degree;
}

}  // namespace

int32_t CorrectBlock(uint8_t* block, int32_t length, int32_t checkCount) {
    return CorrectBlockWithErasures(block, length, checkCount, nullptr, 0);
}

int32_t CorrectBlockWithErasures(uint8_t* block, int32_t length, int32_t checkCount, const int32_t* erased,
                                 int32_t erasures) {
    if (length < 1 || length > kMaxBlockLength || checkCount < 1 || checkCount > kMaxChecks ||
        checkCount >= length || erasures < 0 || erasures > checkCount)
        return -1;
    for (int32_t k = 0; k < erasures; ++k)
        if (erased[k] < 0 || erased[k] >= length) return -1;
    const GaloisTables& gf = kGaloisField;
    const int32_t a = checkCount;

    int32_t c[kMaxBlockLength];
    for (int32_t i = 0; i < length; ++i) c[i] = block[i];
    int32_t s[kMaxChecks];
    if (Syndromes(gf, c, length, a, s)) return 0;

    // The erasures' locator: the product of (1 - X x) over their locators.
    int32_t gamma[kMaxChecks + 1] = {1};
    for (int32_t k = 0; k < erasures; ++k) {
        const int32_t x = gf.GfExp[length - 1 - erased[k]];
        for (int32_t i = k + 1; i >= 1; --i) gamma[i] ^= GfMultiply(gf, x, gamma[i - 1]);
    }
    int32_t lambda[kMaxChecks + 1];
    const int32_t errors = BerlekampMassey(gf, s, a, gamma, erasures, lambda);
    // Each error costs two check codewords, each erasure one.
    if (errors < erasures || 2 * (errors - erasures) + erasures > a) return -1;

    // Evaluator Omega = S * Lambda mod x^a, lowest power first.
    int32_t omega[kMaxChecks] = {};
    for (int32_t i = 0; i < a; ++i)
        for (int32_t j = 0; j <= i && j <= errors; ++j) omega[i] ^= GfMultiply(gf, s[i - j], lambda[j]);
    // Formal derivative of Lambda: in characteristic 2 only the odd powers remain.
    int32_t derivative[kMaxChecks] = {};
    for (int32_t i = 1; i <= errors; i += 2) derivative[i - 1] = lambda[i];

    // Chien search over the block's own positions: codeword t stands at power
    // length - 1 - t, its locator is X = alpha^(length - 1 - t).
    int32_t found = 0;
    for (int32_t t = 0; t < length; ++t) {
        const int32_t power = length - 1 - t;
        const int32_t xInverse = gf.GfExp[(kFieldOrder - power) % kFieldOrder];
        if (GfEvaluateAscending(gf, lambda, errors + 1, xInverse) != 0) continue;
        const int32_t denominator = GfEvaluateAscending(gf, derivative, errors, xInverse);
        if (denominator == 0) return -1;
        // Forney with the first root alpha^0: e = X * Omega(X^-1) / Lambda'(X^-1).
        const int32_t magnitude = GfMultiply(
            gf, gf.GfExp[power],
            GfDivide(gf, GfEvaluateAscending(gf, omega, a, xInverse), denominator));
        c[t] ^= magnitude;
        ++found;
    }
    // Roots outside the block, or fewer than the degree: more errors than the
    // code can mend.
    if (found != errors) return -1;
    if (!Syndromes(gf, c, length, a, s)) return -1;

    int32_t changed = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (block[i] != c[i]) ++changed;
        block[i] = static_cast<uint8_t>(c[i]);
    }
    return changed;
}

int32_t CorrectCodewords(std::vector<uint8_t>& codewords, int32_t version) {
    if (version < kFirstVersion || version > kLastVersion) return -1;
    const VersionInfo& v = VersionTable[version];
    const int32_t length = v.dataPerBlock + v.checkPerBlock;
    if (static_cast<int64_t>(codewords.size()) < TotalCodewords(v)) return -1;

    std::vector<uint8_t> mended = codewords;
    int32_t changed = 0;
    for (int32_t block = 0; block < v.blocks; ++block) {
        uint8_t gathered[kMaxBlockLength];
        for (int32_t j = 0; j < length; ++j)
            gathered[j] = mended[static_cast<size_t>(BlockCodewordPosition(v, block, j))];
        const int32_t n = CorrectBlock(gathered, length, v.checkPerBlock);
        if (n < 0) return -1;
        changed += n;
        for (int32_t j = 0; j < length; ++j)
            mended[static_cast<size_t>(BlockCodewordPosition(v, block, j))] = gathered[j];
    }
    codewords.swap(mended);
    return changed;
}

int32_t CorrectCodewordsErasing(std::vector<uint8_t>& codewords, int32_t version,
                                const std::vector<double>& sureness, int32_t& erased) {
    erased = 0;
    if (version < kFirstVersion || version > kLastVersion) return -1;
    const VersionInfo& v = VersionTable[version];
    const int32_t length = v.dataPerBlock + v.checkPerBlock;
    const int32_t a = v.checkPerBlock;
    if (static_cast<int64_t>(codewords.size()) < TotalCodewords(v) ||
        static_cast<int64_t>(sureness.size()) < TotalCodewords(v))
        return -1;

    std::vector<uint8_t> mended = codewords;
    int32_t changed = 0;
    for (int32_t block = 0; block < v.blocks; ++block) {
        uint8_t gathered[kMaxBlockLength];
        double sure[kMaxBlockLength];
        for (int32_t j = 0; j < length; ++j) {
            const size_t at = static_cast<size_t>(BlockCodewordPosition(v, block, j));
            gathered[j] = mended[at];
            sure[j] = sureness[at];
        }
        int32_t n = CorrectBlock(gathered, length, a);
        if (n < 0) {
            int32_t order[kMaxBlockLength];
            for (int32_t j = 0; j < length; ++j) order[j] = j;
            std::stable_sort(order, order + length, [&](int32_t x, int32_t y) { return sure[x] < sure[y]; });
            for (const int32_t e : {a / 4, a / 2}) {
                if (e < 1) continue;
                uint8_t trial[kMaxBlockLength];
                std::copy(gathered, gathered + length, trial);
                const int32_t m = CorrectBlockWithErasures(trial, length, a, order, e);
                if (m < 0) continue;
                // The margin: errors beyond the erasures, two check codewords each.
                int32_t beyond = 0;
                for (int32_t j = 0; j < length; ++j)
                    if (trial[j] != gathered[j] && std::find(order, order + e, j) == order + e) ++beyond;
                if (2 * beyond + e > a - 2) continue;
                for (int32_t k = 0; k < e; ++k)
                    if (trial[order[k]] != gathered[order[k]]) ++erased;
                std::copy(trial, trial + length, gathered);
                n = m;
                break;
            }
        }
        if (n < 0) return -1;
        changed += n;
        for (int32_t j = 0; j < length; ++j)
            mended[static_cast<size_t>(BlockCodewordPosition(v, block, j))] = gathered[j];
    }
    codewords.swap(mended);
    return changed;
}

}  // namespace kvcodeone::reader
