#include "src/render/wide_stores.h"

#if defined(KVCODEONE_WIDE_STORES) && (defined(__x86_64__) || defined(__i386__)) && defined(__AVX512F__) && \
    defined(__AVX512BW__)
#include <immintrin.h>

namespace kvcodeone {

namespace {

// The dark bits of 32 bytes of a row by a plan's part, bit i for byte i.
inline uint32_t PartBits(const uint8_t* cells, const uint8_t* index) {
    const __m256i spread = SpreadCells(cells, _mm256_load_si256(reinterpret_cast<const __m256i*>(index)));
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(spread, 7)));
}

}  // namespace

bool MaskedStoresUsable() {
    // As WideStoresUsable: asked before the runtime has filled in what the
    // processor has, it answers no, and the narrower forms paint the same.
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

void DarkMasksOfCells(const uint8_t* cells, int32_t columns, int32_t moduleBytes, const ShufflePlan& plan,
                      uint64_t* masks) {
    const int64_t n = int64_t{columns} * moduleBytes;
    const uint8_t* base = cells;
    int64_t o = 0, k = 0;
    int32_t p = 0;
    const auto next = [&]() {
        const uint32_t bits = PartBits(base + plan.first[p], plan.index[p]);
        if (++p == plan.phases) {
            p = 0;
            base += plan.advance;
        }
        return uint64_t{bits};
    };
    for (; o + 64 <= n; o += 64, ++k) {
        const uint64_t low = next();
        masks[k] = low | next() << 32;
    }
    // The rest from the row's last 32 bytes, and the part before them.
    const uint64_t last = PartBits(cells + plan.lastFirst, plan.lastIndex);
    if (o + 32 <= n) {
        const uint64_t low = next();
        o += 32;
        masks[k] = o == n ? low : low | (last >> (o - (n - 32))) << 32;
    } else if (o < n) {
        masks[k] = last >> (o - (n - 32));
    }
}

void StoreDarkMasked(uint8_t* d, const uint8_t* line, const uint64_t* masks, int64_t n) {
    int64_t o = 0, k = 0;
    for (; o + 128 <= n; o += 128, k += 2) {
        _mm512_mask_storeu_epi8(d + o, masks[k], _mm512_loadu_si512(line + o));
        _mm512_mask_storeu_epi8(d + o + 64, masks[k + 1], _mm512_loadu_si512(line + o + 64));
    }
    for (; o < n; o += 64, ++k) _mm512_mask_storeu_epi8(d + o, masks[k], _mm512_loadu_si512(line + o));
}

}  // namespace kvcodeone

#else

namespace kvcodeone {

bool MaskedStoresUsable() { return false; }
void DarkMasksOfCells(const uint8_t* cells, int32_t columns, int32_t moduleBytes, const ShufflePlan&,
                      uint64_t* masks) {
    const int64_t n = int64_t{columns} * moduleBytes;
    for (int64_t o = 0, k = 0; o < n; o += 64, ++k) {
        uint64_t m = 0;
        for (int64_t i = 0; i < 64 && o + i < n; ++i)
            if (cells[(o + i) / moduleBytes] != 0) m |= uint64_t{1} << i;
        masks[k] = m;
    }
}
void StoreDarkMasked(uint8_t* d, const uint8_t* line, const uint64_t* masks, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if ((masks[i / 64] >> (i % 64)) & 1) d[i] = line[i];
}

}  // namespace kvcodeone

#endif
