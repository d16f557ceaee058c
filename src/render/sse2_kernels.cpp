// The painter's SSE2 kernels (see simd_kernels.h).
#include "src/render/simd_kernels.h"

#if defined(KVCODEONE_HAVE_SSE2)
#include <emmintrin.h>

#include "src/render/row_stores.h"
#include "src/render/short_bit_rows.h"

namespace kvcodeone {

namespace {

// As the words' edge stores with sixteen bytes at either end: most rows of
// small symbols are then two stores, the edge bytes merged in one of them
// at most. Both ends are read before either is stored, so that no read
// waits on a store it only partly overlaps. The middle by copyMiddle(d,
// from, n).
template <typename CopyMiddle>
struct EdgeSse2 {
    int32_t stride;
    int64_t height, byteCount;
    __m128i lowKeep, highKeep;
    CopyMiddle copyMiddle;
    void operator()(uint8_t* p, const uint8_t* composed) const {
        const __m128i low = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(composed)), lowKeep);
        const __m128i high = _mm_and_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(composed + byteCount - 16)), highKeep);
        const int64_t n = byteCount;
        for (int64_t y = 0; y < height; ++y, p = Step(p, stride)) {
            __m128i* const lowAt = reinterpret_cast<__m128i*>(p);
            __m128i* const highAt = reinterpret_cast<__m128i*>(p + n - 16);
            const __m128i oldLow = _mm_loadu_si128(lowAt), oldHigh = _mm_loadu_si128(highAt);
            _mm_storeu_si128(lowAt, _mm_or_si128(low, _mm_andnot_si128(lowKeep, oldLow)));
            copyMiddle(p + 16, composed + 16, n - 32);
            _mm_storeu_si128(highAt, _mm_or_si128(high, _mm_andnot_si128(highKeep, oldHigh)));
        }
    }
};

struct CopyMiddleExact {
    void operator()(uint8_t* d, const uint8_t* s, int64_t n) const { CopyExact(d, s, n); }
};
// Rows of 16 to 32 bytes: the two stores cover them.
struct NoMiddle {
    void operator()(uint8_t*, const uint8_t*, int64_t) const {}
};
#if defined(KVCODEONE_HAVE_AVX2)
struct CopyMiddleAvx2 {
    void operator()(uint8_t* d, const uint8_t* s, int64_t n) const { CopyAvx2(d, s, n); }
};
#endif

// The short rows' pixel rows over 16 bytes as the first sixteen bytes and
// the last sixteen, the last byte merged where the row ends inside it
// (read before the stores); shorter rows in words.
struct ShortRowsSse2 {
    template <int64_t byteCount>
    KVCODEONE_ALWAYS_INLINE static void PixelRows(uint8_t*& p, int32_t stride, int64_t height, uint64_t w0, uint64_t w1,
                                                  uint64_t w2, uint64_t w3, uint8_t lastMask) {
        if constexpr (byteCount <= 16) {
            ShortRowWords::PixelRows<byteCount>(p, stride, height, w0, w1, w2, w3, lastMask);
        } else {
            const uint64_t high = WordAt<byteCount - 8>(w0, w1, w2, w3);
            const __m128i low = _mm_set_epi64x(static_cast<int64_t>(w1), static_cast<int64_t>(w0));
            const __m128i tail = _mm_set_epi64x(static_cast<int64_t>(high),
                                                static_cast<int64_t>(WordAt<byteCount - 16>(w0, w1, w2, w3)));
            const uint8_t keepOld = static_cast<uint8_t>(~lastMask);
            const uint8_t lastBits = static_cast<uint8_t>((high >> 56) & lastMask);
            EachPixelRow(height, [&]() KVCODEONE_ALWAYS_INLINE {
                const uint8_t last = static_cast<uint8_t>((p[byteCount - 1] & keepOld) | lastBits);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), low);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + byteCount - 16), tail);
                p[byteCount - 1] = last;
                p = Step(p, stride);
            });
        }
    }
};

}  // namespace

void BlendSse2(uint8_t* d, const uint8_t* dark, const uint8_t* mask, int64_t n) {
    const auto part = [&](int64_t o) {
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + o));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + o));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + o));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + o), _mm_or_si128(v, _mm_andnot_si128(m, old)));
    };
    int64_t o = 0;
    for (; o + 16 < n; o += 16) part(o);
    part(n - 16);  // overlapping the part before: a byte blended twice is as once
}

void PaintEdgeBitRowsSse2(const ModuleRows& rows, const ModuleMap& map, BitComposer compose, const BitComposition& k,
                          uint8_t* composed, int64_t byteCount, const uint8_t* lowMask, const uint8_t* highMask,
                          EdgeMiddle middle) {
    const __m128i lowKeep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowMask));
    const __m128i highKeep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(highMask));
    switch (middle) {
        case EdgeMiddle::kNone:
            ComposedBitRows(rows, map, compose, k, composed,
                            EdgeSse2<NoMiddle>{rows.stride, rows.height, byteCount, lowKeep, highKeep, {}});
            return;
#if defined(KVCODEONE_HAVE_AVX2)
        case EdgeMiddle::kAvx2:
            ComposedBitRows(rows, map, compose, k, composed,
                            EdgeSse2<CopyMiddleAvx2>{rows.stride, rows.height, byteCount, lowKeep, highKeep, {}});
            return;
#endif
        default:
            ComposedBitRows(rows, map, compose, k, composed,
                            EdgeSse2<CopyMiddleExact>{rows.stride, rows.height, byteCount, lowKeep, highKeep, {}});
            return;
    }
}

void PaintShortBitRowsSse2(const ModuleRows& rows, const ModuleMap& map, const BitRows& b, bool lsbFirst) {
    if (lsbFirst)
        PaintShortRowsIn<true, ShortRowsSse2>(rows, map, b);
    else
        PaintShortRowsIn<false, ShortRowsSse2>(rows, map, b);
}

}  // namespace kvcodeone

#endif
