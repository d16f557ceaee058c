// The exact palette match four entries at a time (see colors.h).
#include "src/api/colors.h"

#if defined(KVCODEONE_HAVE_SSE2)
#include <emmintrin.h>

namespace kvcodeone {

int32_t ExactPaletteIndexSse2(const RGBQUAD* table, int32_t count, uint32_t colour) {
    colour &= 0x00FFFFFFu;
    // An entry read as a little-endian word (every x86 is) is 0xXXRRGGBB:
    // its colour with the reserved byte on top.
    const __m128i want = _mm_set1_epi32(static_cast<int32_t>(colour));
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i entries = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + i)), rgb);
        const int hits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(entries, want)));
        if (hits != 0) return i + __builtin_ctz(static_cast<unsigned>(hits));
    }
    for (; i < count; ++i) {
        const RGBQUAD& e = table[i];
        if (((uint32_t{e.rgbRed} << 16) | (uint32_t{e.rgbGreen} << 8) | e.rgbBlue) == colour) return i;
    }
    return -1;
}

}  // namespace kvcodeone

#endif
