#include "src/render/shuffle_plan.h"

namespace kvcodeone {

bool MakeShufflePlan(int32_t moduleBytes, int32_t columns, ShufflePlan& plan) {
    if (!ShufflePlanFits(moduleBytes, columns)) return false;
    const int64_t n = int64_t{columns} * moduleBytes;
    // The module of each byte by a multiplication, exact for every byte of
    // such rows (below 2^24 / 32^2), so that no byte waits on the one before.
    const uint32_t inverse = ((uint32_t{1} << 24) + static_cast<uint32_t>(moduleBytes) - 1) / moduleBytes;
    const auto moduleOf = [inverse](int32_t byte) {
        return static_cast<int32_t>((static_cast<uint32_t>(byte) * inverse) >> 24);
    };
    const int32_t lastAt = static_cast<int32_t>(n - 32);
    plan.lastFirst = moduleOf(lastAt);
    for (int32_t i = 0; i < 32; ++i) plan.lastIndex[i] = static_cast<uint8_t>(moduleOf(lastAt + i) - plan.lastFirst);
    int32_t common = 32;  // gcd(32, moduleBytes)
    while (moduleBytes % common != 0) common /= 2;
    plan.phases = moduleBytes / common;
    plan.advance = 32 / common;
    for (int32_t p = 0; p < plan.phases; ++p) {
        plan.first[p] = moduleOf(32 * p);
        for (int32_t i = 0; i < 32; ++i) plan.index[p][i] = static_cast<uint8_t>(moduleOf(32 * p + i) - plan.first[p]);
    }
    return true;
}

}  // namespace kvcodeone
