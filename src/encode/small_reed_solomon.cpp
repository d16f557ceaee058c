/*
 * Computes the Reed-Solomon check codewords of the small versions by dividing the data by a
 * generator polynomial built at compile time, with the runtime version choosing field, generator
 * and block length.
 */
#include "src/encode/small_reed_solomon.h"

namespace kvcodeone {
namespace {

template <int32_t version>
inline constexpr SmallGenerator kGenerator =
    MakeSmallGenerator(FieldOf(version), VersionTable[version].checkPerBlock);

// The generators as the symbols of other writers show them.
static_assert(kGenerator<11>.g[0] == 15 && kGenerator<11>.g[1] == 19 && kGenerator<11>.g[2] == 23 &&
              kGenerator<11>.g[3] == 10);
static_assert(kGenerator<13>.g[0] == 5 && kGenerator<13>.g[11] == 16);
static_assert(kGenerator<14>.g[0] == 136 && kGenerator<14>.g[9] == 52);
static_assert(kGenerator<16>.g[0] == 118 && kGenerator<16>.g[21] == 109);

// Turns a runtime version into a template argument; the default serves 16, so callers must rule
// out other versions first.
const SmallGenerator& GeneratorOf(int32_t version) {
    switch (version) {
        case 11: return kGenerator<11>;
        case 12: return kGenerator<12>;
        case 13: return kGenerator<13>;
        case 14: return kGenerator<14>;
        case 15: return kGenerator<15>;
        default: return kGenerator<16>;
    }
}

}  // namespace

void AddSmallCheckCodewords(uint8_t* buffer, int32_t version) {
    if (!IsSmallVersion(version)) return;
    const SmallField& f = FieldOf(version);
    const SmallGenerator& gen = GeneratorOf(version);
    const int32_t n = VersionTable[version].dataCapacity;
    const int32_t k = gen.count;
    int32_t r[kMaxSmallChecks] = {};  // the remainder, highest power first
    for (int32_t i = 0; i < n; ++i) {
        // Taken before the shift overwrites r[0]. In version 11, zeros followed by a final 1 give
        // feedback 1 and leave 15, 19, 23, 10, the generator itself.
        const int32_t feedback = buffer[i] ^ r[0];
        // Ascending j reads r[j + 1] before it is replaced.
        for (int32_t j = 0; j + 1 < k; ++j) r[j] = r[j + 1] ^ f.Multiply(feedback, gen.g[j]);
        r[k - 1] = f.Multiply(feedback, gen.g[k - 1]);
    }
    for (int32_t j = 0; j < k; ++j) buffer[n + j] = static_cast<uint8_t>(r[j]);
}

}  // namespace kvcodeone
