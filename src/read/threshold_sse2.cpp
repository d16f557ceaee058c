// The threshold's block extremes sixteen columns at a time (see threshold.h).
#include "src/read/threshold.h"

#if defined(KVCODEONE_HAVE_SSE2)
#include <emmintrin.h>

namespace kvcodeone::reader {

void FoldColumnsSse2(const uint8_t* row, int32_t width, uint8_t* lo, uint8_t* hi) {
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        __m128i* l = reinterpret_cast<__m128i*>(lo + x);
        __m128i* h = reinterpret_cast<__m128i*>(hi + x);
        _mm_storeu_si128(l, _mm_min_epu8(_mm_loadu_si128(l), p));
        _mm_storeu_si128(h, _mm_max_epu8(_mm_loadu_si128(h), p));
    }
    // The last columns one at a time.
    for (; x < width; ++x) {
        lo[x] = row[x] < lo[x] ? row[x] : lo[x];
        hi[x] = row[x] > hi[x] ? row[x] : hi[x];
    }
}

}  // namespace kvcodeone::reader

#endif
