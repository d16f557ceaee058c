// The painter's AVX-512 kernels (see simd_kernels.h).
#include "src/render/simd_kernels.h"

#if defined(KVCODEONE_HAVE_AVX512)
#include <immintrin.h>

#include "src/render/avx2_cells.h"

namespace kvcodeone {

namespace {

// The dark bits of 32 bytes of a row by a plan's part, bit i for byte i.
inline uint32_t PartBitsAvx512(const uint8_t* cells, const uint8_t* index) {
    const __m256i spread = SpreadCellsAvx2(cells, _mm256_load_si256(reinterpret_cast<const __m256i*>(index)));
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(spread, 7)));
}

// Where part j of two periods of a plan starts, in modules from the first.
inline int32_t PairPartAt(const ShufflePlan& plan, int32_t j) {
    return (j < plan.phases ? 0 : plan.advance) + plan.first[j % plan.phases];
}

// The dark bits of 64 bytes of a row by a mask plan's part: its 16 cells in
// every lane, spread over the bytes.
inline uint64_t PartMaskAvx512(const uint8_t* cells, const uint8_t* index) {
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
void EachPartAvx512(const uint8_t* cells, int32_t columns, int32_t moduleBytes, const MaskPlan& mp, Put put) {
    const int64_t n = int64_t{columns} * moduleBytes;
    const ShufflePlan& plan = *mp.plan;
    const uint8_t* base = cells;
    int64_t o = 0;
    int32_t p = 0;
    for (; o + 64 <= n; o += 64) {
        put(o, PartMaskAvx512(base + mp.first[p], mp.index[p]), ~uint64_t{0});
        if (++p == mp.parts) {
            p = 0;
            base += 2 * plan.advance;
        }
    }
    if (o == n) return;
    // The rest from the row's last 32 bytes, and the shuffle plan's part
    // before them.
    const uint64_t last = PartBitsAvx512(cells + plan.lastFirst, plan.lastIndex);
    uint64_t marked;
    if (o + 32 <= n) {
        marked = PartBitsAvx512(base + PairPartAt(plan, 2 * p), plan.index[2 * p % plan.phases]);
        if (o + 32 < n) marked |= (last >> (o + 32 - (n - 32))) << 32;
    } else {
        marked = last >> (o - (n - 32));
    }
    put(o, marked, ~uint64_t{0} >> (64 - (n - o)));
}

// The bits of each byte of x in the other order: a part's bit i is pixel i
// of it, the leftmost pixel of a byte in its low bit, where a surface with
// the most significant bit first wants it high.
inline uint64_t BitsReversedInBytes(uint64_t x) {
    x = ((x >> 1) & 0x5555555555555555u) | ((x & 0x5555555555555555u) << 1);
    x = ((x >> 2) & 0x3333333333333333u) | ((x & 0x3333333333333333u) << 2);
    return ((x >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((x & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// The low 32 and 16 bytes of a register. (Zero-masked: the plain casts draw
// a false warning from GCC.)
inline __m256i Low32Avx512(__m512i v) { return _mm512_maskz_extracti64x4_epi64(0xF, v, 0); }
inline __m128i Low16Avx512(__m512i v) { return _mm512_maskz_extracti32x4_epi32(0xF, v, 0); }

// The dark bits of `bytes` bytes at q taken into them: the fore bits where
// marked, their own elsewhere. No byte past them is read or written, and
// none is touched with a wider store than needed, so that a row's store
// does not stand over the next row's read.
inline void TakeDarkBitsAvx512(uint8_t* q, int32_t bytes, __m512i marked, __m512i dark) {
    constexpr int kSelect = 0xCA;  // a ? b : c, bit by bit
    if (bytes == 64) {
        const __m512i old = _mm512_loadu_si512(q);
        _mm512_storeu_si512(q, _mm512_ternarylogic_epi64(marked, dark, old, kSelect));
    } else if (bytes > 32) {
        const __mmask64 k = (__mmask64{1} << bytes) - 1;
        const __m512i old = _mm512_maskz_loadu_epi8(k, q);
        _mm512_mask_storeu_epi8(q, k, _mm512_ternarylogic_epi64(marked, dark, old, kSelect));
    } else if (bytes > 16) {
        const __mmask32 k = static_cast<__mmask32>((uint64_t{1} << bytes) - 1);
        const __m256i old = _mm256_maskz_loadu_epi8(k, q);
        _mm256_mask_storeu_epi8(q, k, _mm256_ternarylogic_epi64(Low32Avx512(marked), Low32Avx512(dark), old, kSelect));
    } else {
        const __mmask16 k = static_cast<__mmask16>((1u << bytes) - 1);
        const __m128i old = _mm_maskz_loadu_epi8(k, q);
        _mm_mask_storeu_epi8(q, k, _mm_ternarylogic_epi64(Low16Avx512(marked), Low16Avx512(dark), old, kSelect));
    }
}

// Transparent bit rows: the dark bits of eight 64-pixel parts at a time
// gathered in a register, one part to each eight-byte lane, and taken into
// every pixel row of the module row; the row's last part, which may end
// inside a byte, joins the last group with the bytes it has (its bits past
// the row are clear, so those of its last byte stay). Groups without a
// dark pixel are left alone.
template <bool reversed>
void StoreDarkBitsAvx512(uint8_t* d, int32_t stride, int64_t rows, const uint8_t* cells, int32_t columns,
                         int32_t modulePixels, const MaskPlan& plan, uint64_t fore) {
    const __m512i dark = _mm512_set1_epi64(static_cast<int64_t>(fore));
    __m512i group = _mm512_setzero_si512();
    uint64_t any = 0;  // the group's dark bits together
    int32_t lanes = 0;
    int64_t groupAt = 0;  // the group's first byte
    const auto take = [&](int32_t bytes) {
        if (any != 0) {
            uint8_t* q = d + groupAt;
            for (int64_t y = 0; y < rows; ++y, q = Step(q, stride)) TakeDarkBitsAvx512(q, bytes, group, dark);
        }
        lanes = 0;
        any = 0;
        group = _mm512_setzero_si512();
    };
    const auto add = [&](int64_t o, uint64_t marked) {
        if (lanes == 0) groupAt = o / 8;
        group = _mm512_mask_set1_epi64(group, static_cast<__mmask8>(1u << lanes), static_cast<int64_t>(marked));
        any |= marked;
        ++lanes;
    };
    EachPartAvx512(cells, columns, modulePixels, plan, [&](int64_t o, uint64_t marked, uint64_t kept) {
        if (kept == ~uint64_t{0}) {
            // (A whole part's bits are in the surface's order already: the
            // plan's index was turned for it.)
            add(o, marked);
            if (lanes == 8) take(64);
            return;
        }
        if constexpr (reversed) marked = BitsReversedInBytes(marked);
        // (The row's pixels come first in the part, so its bytes do too.)
        const int32_t bytes = 8 * lanes + (__builtin_popcountll(kept) + 7) / 8;
        add(o, marked);
        take(bytes);
    });
    // A row of whole parts only: its last group, if not yet taken.
    if (lanes > 0) take(8 * lanes);
}

}  // namespace

bool MakeBitMaskPlanAvx512(const ShufflePlan& plan, int32_t modulePixels, bool lsbFirst, MaskPlan& masks) {
    if (!MakeMaskPlanAvx512(plan, modulePixels, masks)) return false;
    if (lsbFirst) return true;
    // Each byte's eight pixels in the other order, so that a part's mask
    // comes out as the surface's bytes.
    const __m512i turned = _mm512_set4_epi32(0x08090A0B, 0x0C0D0E0F, 0x00010203, 0x04050607);
    for (int32_t p = 0; p < masks.parts; ++p) {
        __m512i* const at = reinterpret_cast<__m512i*>(masks.index[p]);
        _mm512_store_si512(at, _mm512_shuffle_epi8(_mm512_load_si512(at), turned));
    }
    return true;
}

bool MakeMaskPlanAvx512(const ShufflePlan& plan, int32_t moduleBytes, MaskPlan& masks) {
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

namespace {

void StoreRowsUnderMasksAvx512(uint8_t* d, int32_t stride, int64_t rows, const uint8_t* cells, int32_t columns,
                               int32_t moduleBytes, const MaskPlan& plan, const uint8_t* light, const uint8_t* dark) {
    EachPartAvx512(cells, columns, moduleBytes, plan, [&](int64_t o, uint64_t marked, uint64_t kept) {
        const __m512i v = _mm512_mask_blend_epi8(marked, _mm512_load_si512(light + o), _mm512_load_si512(dark + o));
        uint8_t* q = d + o;
        if (kept == ~uint64_t{0})
            for (int64_t y = 0; y < rows; ++y, q = Step(q, stride)) _mm512_storeu_si512(q, v);
        else  // the row's last part
            for (int64_t y = 0; y < rows; ++y, q = Step(q, stride)) _mm512_mask_storeu_epi8(q, kept, v);
    });
}

void StoreDarkUnderMasksAvx512(uint8_t* d, int32_t stride, int64_t rows, const uint8_t* cells, int32_t columns,
                               int32_t moduleBytes, const MaskPlan& plan, const uint8_t* dark) {
    EachPartAvx512(cells, columns, moduleBytes, plan, [&](int64_t o, uint64_t marked, uint64_t) {
        if (marked == 0) return;
        const __m512i v = _mm512_load_si512(dark + o);
        uint8_t* q = d + o;
        for (int64_t y = 0; y < rows; ++y, q = Step(q, stride)) _mm512_mask_storeu_epi8(q, marked, v);
    });
}

void StoreDarkBitsUnderMasksAvx512(uint8_t* d, int32_t stride, int64_t rows, const uint8_t* cells, int32_t columns,
                                   int32_t modulePixels, const MaskPlan& plan, bool lsbFirst, uint64_t fore) {
    if (lsbFirst)
        StoreDarkBitsAvx512<false>(d, stride, rows, cells, columns, modulePixels, plan, fore);
    else
        StoreDarkBitsAvx512<true>(d, stride, rows, cells, columns, modulePixels, plan, fore);
}

}  // namespace

void PaintRowsUnderMasksAvx512(const ModuleRows& rows, const ModuleMap& map, int32_t moduleBytes, const MaskPlan& plan,
                         const uint8_t* light, const uint8_t* dark) {
    for (int64_t r = 0; r < rows.count; ++r)
        StoreRowsUnderMasksAvx512(ModuleRowAt(rows, r), rows.stride, rows.height, CellsOf(map, r), rows.columns,
                                  moduleBytes, plan, light, dark);
}

void PaintDarkUnderMasksAvx512(const ModuleRows& rows, const ModuleMap& map, int32_t moduleBytes, const MaskPlan& plan,
                         const uint8_t* dark) {
    for (int64_t r = 0; r < rows.count; ++r)
        StoreDarkUnderMasksAvx512(ModuleRowAt(rows, r), rows.stride, rows.height, CellsOf(map, r), rows.columns,
                                  moduleBytes, plan, dark);
}

void PaintDarkBitsUnderMasksAvx512(const ModuleRows& rows, const ModuleMap& map, int32_t modulePixels,
                             const MaskPlan& plan, bool lsbFirst, uint64_t fore) {
    for (int64_t r = 0; r < rows.count; ++r)
        StoreDarkBitsUnderMasksAvx512(ModuleRowAt(rows, r), rows.stride, rows.height, CellsOf(map, r), rows.columns,
                                      modulePixels, plan, lsbFirst, fore);
}

}  // namespace kvcodeone

#endif
