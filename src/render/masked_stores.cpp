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

// Where part j of two periods of a plan starts, in modules from the first.
inline int32_t PairPartAt(const ShufflePlan& plan, int32_t j) {
    return (j < plan.phases ? 0 : plan.advance) + plan.first[j % plan.phases];
}

}  // namespace

bool MaskedStoresUsable() {
    // As WideStoresUsable: asked before the runtime has filled in what the
    // processor has, it answers no, and the narrower forms paint the same.
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

bool MakeMaskPlan(const ShufflePlan& plan, int32_t moduleBytes, MaskPlan& masks) {
    if (moduleBytes < 4) return false;
    const int32_t phases = plan.phases;
    masks.plan = &plan;
    masks.parts = phases;
    // Part p's second half from the plan's part after, its modules counted
    // from the first half's.
    for (int32_t p = 0; p < phases; ++p) {
        const int32_t j = 2 * p;
        masks.first[p] = PairPartAt(plan, j);
        const int32_t later = PairPartAt(plan, j + 1) - masks.first[p];
        const __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.index[j % phases]));
        const __m256i next = _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.index[(j + 1) % phases]));
        const __m256i high = _mm256_add_epi8(next, _mm256_set1_epi8(static_cast<char>(later)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(masks.index[p]), low);
        _mm256_store_si256(reinterpret_cast<__m256i*>(masks.index[p] + 32), high);
    }
    return true;
}

bool DarkMasksOfCells(const uint8_t* cells, int32_t columns, int32_t moduleBytes, const MaskPlan& mp,
                      uint64_t* masks) {
    const int64_t n = int64_t{columns} * moduleBytes;
    const ShufflePlan& plan = *mp.plan;
    const uint8_t* base = cells;
    const int64_t period = 64 * int64_t{mp.parts};
    uint64_t any = 0;
    int64_t o = 0, k = 0;
    // The cells of a part, 16 of them in every lane, spread over its bytes.
    const auto bits = [&](int32_t p) {
        // (The zero-masked form: the plain one draws a false warning from GCC.)
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + mp.first[p]));
        const __m512i c = _mm512_maskz_broadcast_i32x4(0xFFFF, sixteen);
        const __m512i spread = _mm512_shuffle_epi8(c, _mm512_load_si512(mp.index[p]));
        return static_cast<uint64_t>(_mm512_test_epi8_mask(spread, spread));
    };
    for (; o + period <= n; o += period, base += 2 * plan.advance)
        for (int32_t p = 0; p < mp.parts; ++p, ++k) any |= masks[k] = bits(p);
    int32_t p = 0;
    for (; o + 64 <= n; o += 64, ++k, ++p) any |= masks[k] = bits(p);
    // The rest from the row's last 32 bytes, and the shuffle plan's part
    // before them.
    const uint64_t last = PartBits(cells + plan.lastFirst, plan.lastIndex);
    if (o + 32 <= n) {
        const uint64_t low = PartBits(base + PairPartAt(plan, 2 * p), plan.index[2 * p % plan.phases]);
        o += 32;
        masks[k] = o == n ? low : low | (last >> (o - (n - 32))) << 32;
        any |= masks[k];
    } else if (o < n) {
        any |= masks[k] = last >> (o - (n - 32));
    }
    return any != 0;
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
bool MakeMaskPlan(const ShufflePlan&, int32_t, MaskPlan&) { return false; }
bool DarkMasksOfCells(const uint8_t* cells, int32_t columns, int32_t moduleBytes, const MaskPlan&, uint64_t* masks) {
    const int64_t n = int64_t{columns} * moduleBytes;
    uint64_t any = 0;
    for (int64_t o = 0, k = 0; o < n; o += 64, ++k) {
        uint64_t m = 0;
        for (int64_t i = 0; i < 64 && o + i < n; ++i)
            if (cells[(o + i) / moduleBytes] != 0) m |= uint64_t{1} << i;
        any |= masks[k] = m;
    }
    return any != 0;
}
void StoreDarkMasked(uint8_t* d, const uint8_t* line, const uint64_t* masks, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if ((masks[i / 64] >> (i % 64)) & 1) d[i] = line[i];
}

}  // namespace kvcodeone

#endif
