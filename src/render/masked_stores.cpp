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

// The dark bits of 64 bytes of a row by a mask plan's part: its 16 cells in
// every lane, spread over the bytes.
inline uint64_t PartMask(const uint8_t* cells, const uint8_t* index) {
    // (The zero-masked broadcast: the plain one draws a false warning from GCC.)
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
    const __m512i spread = _mm512_shuffle_epi8(_mm512_maskz_broadcast_i32x4(0xFFFF, sixteen), _mm512_load_si512(index));
    return _mm512_test_epi8_mask(spread, spread);
}

// Each 64-byte part of a module row in turn, as put(o, marked, kept): the
// part at byte o, the bits of its dark bytes, and the bits of the bytes the
// row has there (all but in the last part). The bits past the row are clear
// in both.
template <typename Put>
void EachPart(const uint8_t* cells, int32_t columns, int32_t moduleBytes, const MaskPlan& mp, Put put) {
    const int64_t n = int64_t{columns} * moduleBytes;
    const ShufflePlan& plan = *mp.plan;
    const uint8_t* base = cells;
    int64_t o = 0;
    int32_t p = 0;
    for (; o + 64 <= n; o += 64) {
        put(o, PartMask(base + mp.first[p], mp.index[p]), ~uint64_t{0});
        if (++p == mp.parts) {
            p = 0;
            base += 2 * plan.advance;
        }
    }
    if (o == n) return;
    // The rest from the row's last 32 bytes, and the shuffle plan's part
    // before them.
    const uint64_t last = PartBits(cells + plan.lastFirst, plan.lastIndex);
    uint64_t marked;
    if (o + 32 <= n) {
        marked = PartBits(base + PairPartAt(plan, 2 * p), plan.index[2 * p % plan.phases]);
        if (o + 32 < n) marked |= (last >> (o + 32 - (n - 32))) << 32;
    } else {
        marked = last >> (o - (n - 32));
    }
    put(o, marked, ~uint64_t{0} >> (64 - (n - o)));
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

void StoreRowsUnderMasks(uint8_t* d, int32_t stride, int64_t rows, const uint8_t* cells, int32_t columns,
                         int32_t moduleBytes, const MaskPlan& plan, const uint8_t* light, const uint8_t* dark) {
    EachPart(cells, columns, moduleBytes, plan, [&](int64_t o, uint64_t marked, uint64_t kept) {
        const __m512i v = _mm512_mask_blend_epi8(marked, _mm512_load_si512(light + o), _mm512_load_si512(dark + o));
        uint8_t* q = d + o;
        if (kept == ~uint64_t{0})
            for (int64_t y = 0; y < rows; ++y, q = Step(q, stride)) _mm512_storeu_si512(q, v);
        else  // the row's last part
            for (int64_t y = 0; y < rows; ++y, q = Step(q, stride)) _mm512_mask_storeu_epi8(q, kept, v);
    });
}

void StoreDarkUnderMasks(uint8_t* d, int32_t stride, int64_t rows, const uint8_t* cells, int32_t columns,
                         int32_t moduleBytes, const MaskPlan& plan, const uint8_t* dark) {
    EachPart(cells, columns, moduleBytes, plan, [&](int64_t o, uint64_t marked, uint64_t) {
        if (marked == 0) return;
        const __m512i v = _mm512_load_si512(dark + o);
        uint8_t* q = d + o;
        for (int64_t y = 0; y < rows; ++y, q = Step(q, stride)) _mm512_mask_storeu_epi8(q, marked, v);
    });
}

}  // namespace kvcodeone

#else

namespace kvcodeone {

// Without the kernels no mask plan is made, so the painter never asks for
// the stores under masks; they are here for the link alone.
bool MaskedStoresUsable() { return false; }
bool MakeMaskPlan(const ShufflePlan&, int32_t, MaskPlan&) { return false; }
void StoreRowsUnderMasks(uint8_t*, int32_t, int64_t, const uint8_t*, int32_t, int32_t, const MaskPlan&, const uint8_t*,
                         const uint8_t*) {}
void StoreDarkUnderMasks(uint8_t*, int32_t, int64_t, const uint8_t*, int32_t, int32_t, const MaskPlan&,
                         const uint8_t*) {}

}  // namespace kvcodeone

#endif
