// The one place that asks the processor what it runs. The painter and the
// check codewords take one answer at the top of each call and choose their
// kernels from it; no other code asks the processor.
//
// A level stands for the kernels built for it and everything below it:
// SSE2 (every x86 processor this library is built for), AVX2, and AVX-512
// with the byte and word instructions and the 16- and 32-byte forms of
// its masked stores (F, BW, VL). Other processors, and builds without our
// SIMD code (KVCODEONE_SIMD=OFF), run the plain C++ forms only; every form
// writes the same bytes.
#pragma once

#include <cstdint>

namespace kvcodeone::simd {

enum class Level : int32_t { kPlain = 0, kSse2 = 1, kAvx2 = 2, kAvx512 = 3 };

// The widest level whose kernels this build holds and this processor runs,
// capped by the environment variable KVCODEONE_ISA ("plain", "sse2",
// "avx2", "avx512"), which the tests use to run every suite at each level.
// The cap can only narrow the answer, never widen it past the processor's.
// Found on the first call; the same answer on every thread after.
Level CurrentLevel();

// The narrower of level and CurrentLevel(): what a caller that asks for a
// level (the tests) may run.
Level Capped(Level level);

// The widest level this build holds kernels for, whatever the processor.
Level BuiltLevel();

// "plain", "sse2", "avx2" or "avx512".
const char* LevelName(Level level);

}  // namespace kvcodeone::simd
