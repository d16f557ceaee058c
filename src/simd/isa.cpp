#include "src/simd/isa.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace kvcodeone::simd {
namespace {

constexpr Level kBuilt =
#if defined(KVCODEONE_HAVE_AVX512)
    Level::kAvx512;
#elif defined(KVCODEONE_HAVE_AVX2)
    Level::kAvx2;
#elif defined(KVCODEONE_HAVE_SSE2)
    Level::kSse2;
#else
    Level::kPlain;
#endif

constexpr Level Narrower(Level a, Level b) { return static_cast<int32_t>(a) < static_cast<int32_t>(b) ? a : b; }

// What the processor runs of what is built. SSE2 needs no asking: the
// build targets it wherever its kernels are built.
Level ProcessorRuns() {
    Level level = Narrower(kBuilt, Level::kSse2);
#if defined(KVCODEONE_HAVE_AVX2) && (defined(__GNUC__) || defined(__clang__))
    // Filled in here rather than trusted to the runtime's constructor, so
    // that a call from a host's own constructor gets the right answer too.
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) return level;
    level = Level::kAvx2;
#if defined(KVCODEONE_HAVE_AVX512)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        level = Level::kAvx512;
#endif
#endif
    return level;
}

// The cap of KVCODEONE_ISA; the widest level where it is unset or names
// no level.
Level CapOfEnvironment() {
    const char* cap = std::getenv("KVCODEONE_ISA");
    if (cap == nullptr) return Level::kAvx512;
    for (const Level level : {Level::kPlain, Level::kSse2, Level::kAvx2, Level::kAvx512})
        if (std::strcmp(cap, LevelName(level)) == 0) return level;
    return Level::kAvx512;
}

}  // namespace

Level CurrentLevel() {
    // Found on the first call and kept: a fact of the process, not of any
    // call. Threads that find it at once find the same value, so whichever
    // store lands is right; a plain atomic needs no lock and no thread
    // library (a guarded static would pull one into the DLL).
    static std::atomic<int32_t> found{-1};
    int32_t level = found.load(std::memory_order_relaxed);
    if (level < 0) {
        level = static_cast<int32_t>(Narrower(ProcessorRuns(), CapOfEnvironment()));
        found.store(level, std::memory_order_relaxed);
    }
    return static_cast<Level>(level);
}

Level Capped(Level level) { return Narrower(level, CurrentLevel()); }

Level BuiltLevel() { return kBuilt; }

const char* LevelName(Level level) {
    switch (level) {
        case Level::kPlain: return "plain";
        case Level::kSse2: return "sse2";
        case Level::kAvx2: return "avx2";
        case Level::kAvx512: return "avx512";
    }
    return "plain";
}

}  // namespace kvcodeone::simd
