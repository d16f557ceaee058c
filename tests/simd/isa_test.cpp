// The processor level: what a caller may ask for, and the names the cap
// of the environment takes.
#include "src/simd/isa.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kvcodeone::simd {
namespace {

constexpr Level kLevels[] = {Level::kPlain, Level::kSse2, Level::kAvx2, Level::kAvx512};

TEST(ProcessorLevel, NeverWiderThanTheBuildAndCappedBelowIt) {
    const Level current = CurrentLevel();
    EXPECT_LE(static_cast<int32_t>(current), static_cast<int32_t>(BuiltLevel()));
    EXPECT_EQ(CurrentLevel(), current);  // the same answer on every call
    for (const Level level : kLevels) {
        const Level capped = Capped(level);
        EXPECT_LE(static_cast<int32_t>(capped), static_cast<int32_t>(level)) << LevelName(level);
        EXPECT_LE(static_cast<int32_t>(capped), static_cast<int32_t>(current)) << LevelName(level);
        EXPECT_EQ(capped, static_cast<int32_t>(level) <= static_cast<int32_t>(current) ? level : current);
    }
    EXPECT_EQ(Capped(Level::kPlain), Level::kPlain);
}

TEST(ProcessorLevel, NamesAreTheCapsTheEnvironmentTakes) {
    const char* names[] = {"plain", "sse2", "avx2", "avx512"};
    for (int32_t i = 0; i < 4; ++i) EXPECT_STREQ(LevelName(kLevels[i]), names[i]);
}

}  // namespace
}  // namespace kvcodeone::simd
