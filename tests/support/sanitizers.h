// Whether this program is built with AddressSanitizer, in either
// compiler's way of saying so: GCC defines __SANITIZE_ADDRESS__, clang
// answers __has_feature(address_sanitizer).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KVCODEONE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVCODEONE_TEST_ASAN 1
#endif
#endif
#ifndef KVCODEONE_TEST_ASAN
#define KVCODEONE_TEST_ASAN 0
#endif

// The build says whether it asked for AddressSanitizer; a compiler whose
// answer is not heard here would otherwise run the tests that cannot run
// under it.
#if defined(KVCODEONE_TEST_BUILT_WITH_ASAN)
static_assert(KVCODEONE_TEST_ASAN == KVCODEONE_TEST_BUILT_WITH_ASAN,
              "this compiler's AddressSanitizer is not detected");
#endif
