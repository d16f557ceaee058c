// Prints the processor levels this build holds kernels for, widest first,
// and of those the ones this processor runs, for scripts/test to run the
// suites at each: "built: avx512 avx2 sse2 plain" and "runs: avx2 sse2 plain".
#include <cstdio>

#include "src/simd/isa.h"

int main() {
    using kvcodeone::simd::Level;
    const auto list = [](const char* title, Level widest) {
        std::printf("%s:", title);
        for (int level = static_cast<int>(widest); level >= 0; --level)
            std::printf(" %s", kvcodeone::simd::LevelName(static_cast<Level>(level)));
        std::printf("\n");
    };
    list("built", kvcodeone::simd::BuiltLevel());
    list("runs", kvcodeone::simd::CurrentLevel());
    return 0;
}
