// Module cells in 32-byte registers, for the AVX2 and AVX-512 kernels
// (files built with -mavx2 or wider only). In an unnamed namespace, as the
// helpers of module_cells.h, so that no other file can be handed this copy.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace kvcodeone {
namespace {

// 32 bytes of a module row from its cells by a shuffle plan's part: the 16
// cells from `cells` on, each spread over its module's bytes as index says,
// 1 dark and 0 light.
inline __m256i SpreadCellsAvx2(const uint8_t* cells, __m256i index) {
    const __m256i c = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells)));
    return _mm256_shuffle_epi8(c, index);
}

}  // namespace
}  // namespace kvcodeone
