// The painter's AVX2 kernels (see simd_kernels.h).
#include "src/render/simd_kernels.h"

#if defined(KVCODEONE_HAVE_AVX2)
#include <immintrin.h>

#include <cstring>
#include <utility>

#include "src/render/avx2_cells.h"

namespace kvcodeone {

namespace {

// Neither address needs alignment. The whole 32 bytes are loaded before any is stored.
inline void Copy32Avx2(uint8_t* d, const uint8_t* s) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
}

}  // namespace

// Works out, for each 32-byte part of a module row, which cell every byte comes from, so that
// ComposeShuffledAvx2 only loads, shuffles and stores. False, with the plan untouched, when
// ShufflePlanFits refuses the sizes.
bool MakeShufflePlanAvx2(int32_t moduleBytes, int32_t columns, ShufflePlan& plan) {
    if (!ShufflePlanFits(moduleBytes, columns)) return false;
    const int64_t n = int64_t{columns} * moduleBytes;
    // The module of each byte by a multiplication, exact for every byte of
    // such rows (below 2^24 / 32^2), so that no byte waits on the one before.
    const uint32_t inverse = ((uint32_t{1} << 24) + static_cast<uint32_t>(moduleBytes) - 1) / moduleBytes;
    // For 5-byte modules inverse is 3355444, and byte 7 gives 23488108 >> 24 = 1, the same as 7 /
    // 5.
    const auto moduleOf = [inverse](int32_t byte) {
        return static_cast<int32_t>((static_cast<uint32_t>(byte) * inverse) >> 24);
    };
    // The last part is placed from the row's end, not from a multiple of 32, so that it never
    // writes past the row.
    const int32_t lastAt = static_cast<int32_t>(n - 32);
    plan.lastFirst = moduleOf(lastAt);
    // Kept relative to lastFirst because the shuffle picks among the 16 cells loaded from there.
    for (int32_t i = 0; i < 32; ++i) plan.lastIndex[i] = static_cast<uint8_t>(moduleOf(lastAt + i) - plan.lastFirst);
    // 32 is a power of two, so halving until it divides moduleBytes ends at the gcd, at 1 for odd
    // sizes.
    int32_t common = 32;  // gcd(32, moduleBytes)
    while (moduleBytes % common != 0) common /= 2;
    // After phases parts the pattern of modules and parts repeats, advance cells further on. For
    // 6-byte modules common is 2: 3 parts make 96 bytes, which are 16 whole modules.
    plan.phases = moduleBytes / common;
    plan.advance = 32 / common;
    for (int32_t p = 0; p < plan.phases; ++p) {
        // With 6-byte modules part 1 begins at byte 32, in module 5. Its first four bytes have
        // index 0, and byte 36 starts module 6 with index 1.
        plan.first[p] = moduleOf(32 * p);
        for (int32_t i = 0; i < 32; ++i) plan.index[p][i] = static_cast<uint8_t>(moduleOf(32 * p + i) - plan.first[p]);
    }
    return true;
}

GroupComposer GroupComposerAvx2(int32_t stores) { return GroupComposerOf<32, Copy32Avx2>(stores); }

// n must be at least 32, since the last copy starts at n - 32.
void CopyAvx2(uint8_t* d, const uint8_t* s, int64_t n) {
    int64_t o = 0;
    for (; o + 128 <= n; o += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + o));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + o + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + o + 64));
        const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + o + 96));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + o), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + o + 32), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + o + 64), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + o + 96), e);
    }
    // Stops while 1 to 32 bytes are left, which the copy ending exactly at n then covers. For n =
    // 100 the copies start at 0, 32 and 64, then at 68, writing bytes 68 to 95 twice.
    for (; o + 32 < n; o += 32) Copy32Avx2(d + o, s + o);
    Copy32Avx2(d + n - 32, s + n - 32);
}

namespace {

// Cells spread over their modules' bytes and looked up in the two colours,
// back at 0 and fore at 1.
inline __m256i ColoredAvx2(const uint8_t* cells, __m256i index, __m256i colors) {
    // The first shuffle gives each byte its cell, 0 or 1, and the second uses that value as an
    // index into colors.
    return _mm256_shuffle_epi8(colors, SpreadCellsAvx2(cells, index));
}

// Whole periods of `phases` parts, the index vectors held in registers.
template <int32_t phases, size_t... P>
int64_t ComposePeriodsAvx2(uint8_t* row, const uint8_t*& base, int64_t n, const ShufflePlan& plan, __m256i colors,
                           std::index_sequence<P...>) {
    // An aligned load, so plan.index must lie on 32-byte boundaries.
    const __m256i index[phases] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(plan.index[P]))...};
    const int32_t first[phases] = {plan.first[P]...};
    constexpr int64_t period = 32 * int64_t{phases};
    const int32_t advance = plan.advance;
    int64_t o = 0;
    // The fold writes the parts of one period in order. base is a reference and moves with o, so
    // the caller can go on with the rest of the row from the right cell.
    for (; o + period <= n; o += period, base += advance)
        (_mm256_storeu_si256(reinterpret_cast<__m256i*>(row + o + 32 * P),
                             ColoredAvx2(base + first[P], index[P], colors)),
         ...);
    return o;
}

template <int32_t phases>
int64_t ComposePeriodsOfAvx2(uint8_t* row, const uint8_t*& base, int64_t n, const ShufflePlan& plan, __m256i colors) {
    return ComposePeriodsAvx2<phases>(row, base, n, plan, colors, std::make_index_sequence<phases>());
}

}  // namespace

// The plan must have been made for these same columns and moduleBytes, as its indices and its last
// part hold for that row length only.
void ComposeShuffledAvx2(uint8_t* row, const uint8_t* cells, int32_t columns, int32_t moduleBytes,
                         const ShufflePlan& plan, uint8_t fore, uint8_t back) {
    const int64_t n = int64_t{columns} * moduleBytes;
    // The shuffle looks up within each 16-byte lane on its own, so both lanes carry the two
    // colours.
    const __m256i colors = _mm256_setr_epi8(static_cast<char>(back), static_cast<char>(fore), 0, 0, 0, 0, 0, 0, 0,
                                            0, 0, 0, 0, 0, 0, 0, static_cast<char>(back), static_cast<char>(fore),
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const auto part = [&](const uint8_t* base, int32_t p) {
        return ColoredAvx2(base + plan.first[p], _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.index[p])),
                       colors);
    };
    const uint8_t* base = cells;
    int64_t o = 0;
    // The periods of 5- to 9-pixel modules (and of the smaller ones they
    // share) unrolled; others part by part.
    switch (plan.phases) {
        case 1: o = ComposePeriodsOfAvx2<1>(row, base, n, plan, colors); break;
        case 3: o = ComposePeriodsOfAvx2<3>(row, base, n, plan, colors); break;
        case 5: o = ComposePeriodsOfAvx2<5>(row, base, n, plan, colors); break;
        case 7: o = ComposePeriodsOfAvx2<7>(row, base, n, plan, colors); break;
        case 9: o = ComposePeriodsOfAvx2<9>(row, base, n, plan, colors); break;
        default: {
            const int64_t period = 32 * int64_t{plan.phases};
            for (; o + period <= n; o += period, base += plan.advance)
                for (int32_t p = 0; p < plan.phases; ++p)
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + o + 32 * p), part(base, p));
        }
    }
    // Whole periods are done, so the rest starts again at part 0 from the advanced base. Less than
    // a period is left, which keeps p below plan.phases.
    int32_t p = 0;
    for (; o + 32 <= n; o += 32, ++p) _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + o), part(base, p));
    if (o == n) return;
    // The row's last 32 bytes, over the ones before them.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + n - 32),
                        ColoredAvx2(cells + plan.lastFirst,
                                _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.lastIndex)), colors));
}

// Works in steps of 32 pixels and 16 output bytes, and a count between multiples is rounded up: 40
// reads 64 pixel bytes and writes 32. Both buffers must reach that far.
void PackNibblesAvx2(uint8_t* out, const uint8_t* pixels, int64_t count, bool lsbFirst, uint64_t base,
                     uint64_t flip) {
    // Each pair of pixel bytes a, b as a * 16 + b (or a + b * 16), then the
    // 16-bit sums packed back to bytes.
    const __m256i weights = _mm256_set1_epi16(lsbFirst ? 0x1001 : 0x0110);
    const __m128i b = _mm_set1_epi64x(static_cast<int64_t>(base));
    const __m128i f = _mm_set1_epi64x(static_cast<int64_t>(flip));
    for (int64_t o = 0; o < count; o += 32, out += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + o));
        const __m256i sums = _mm256_maddubs_epi16(v, weights);
        // The pack works lane by lane and leaves each half's eight bytes twice. The permutation
        // brings quarters 0 and 2 together as the low 16 bytes, in pixel order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(sums, sums), 0x08);
        const __m128i mask = _mm256_castsi256_si128(packed);
        // Where a mask bit is 0 the output is base; where it is 1, base with the flip bit applied.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(b, _mm_and_si128(f, mask)));
    }
}

void BuildCodewordMapAvx2(uint8_t* cells, const CodewordMap& m) {
    const __m256i one = _mm256_set1_epi8(1);
    // The record's fields held apart: the stores into the cells could
    // otherwise be taken to change them.
    const int64_t columns = m.columns;
    const uint8_t* const fixed = m.fixed;
    const uint8_t* const nibble = m.nibble;
    // Each row's codewords found once; rows without any are the fixed
    // patterns' own.
    const uint8_t* words[kMapRows];
    for (int32_t r = 0; r < m.rows; ++r) {
        const int32_t first = m.first[r];
        // The parts below may load up to reach bytes from a row's first codeword. With a total of
        // 100 and a reach of 20, a row starting at 80 reads the codewords themselves, while one
        // starting at 81 reads tail, whose first byte stands for codeword tailStart.
        words[r] = first < 0                     ? nullptr
                   : first + m.reach <= m.total ? m.codewords + first
                                                : m.tail + (first - m.tailStart);
        if (first < 0) std::memcpy(cells + r * columns, fixed + r * columns, static_cast<size_t>(columns));
    }
    // A part at a time down all the rows of its half, so that its reads,
    // shuffle and place stay in registers.
    for (int32_t half = 0; half < 2; ++half) {
        // The two halves of the rows have their own parts; halfRows is the first row of the
        // second.
        const CellParts& parts = m.parts[half];
        const int32_t top = half == 0 ? 0 : m.halfRows, bottom = half == 0 ? m.halfRows : m.rows;
        for (int32_t p = 0; p < parts.count; ++p) {
            const int32_t low = parts.from[p][0], high = parts.from[p][1];
            const __m256i index = _mm256_load_si256(reinterpret_cast<const __m256i*>(parts.index[p]));
            // One mask for each value of nibble, which must therefore be 0 or 1.
            const uint8_t* const masks[2] = {parts.mask[0][p], parts.mask[1][p]};
            uint8_t* out = cells + top * columns + parts.at[p];
            const uint8_t* in = fixed + top * columns + parts.at[p];
            for (int32_t r = top; r < bottom; ++r, out += columns, in += columns) {
                const uint8_t* w = words[r];
                // Already copied whole above. The loop's step still moves out and in to the next
                // row.
                if (w == nullptr) continue;
                // The shuffle cannot cross lanes, so each half of the part gets its own 16
                // codeword bytes, from low and from high.
                const __m256i both = _mm256_inserti128_si256(
                    _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + low))),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + high)), 1);
                const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(masks[nibble[r]]));
                // The shuffle brings each cell the codeword byte it depends on, and the mask keeps
                // the bits wanted of it.
                const __m256i bits = _mm256_and_si256(_mm256_shuffle_epi8(both, index), mask);
                const __m256i fixedCells = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
                // The minimum with 1 turns whatever bit was kept into a plain dark cell: 0x40
                // becomes 1 and 0 stays 0. The fixed patterns are then added by the or.
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                                    _mm256_or_si256(_mm256_min_epu8(bits, one), fixedCells));
            }
        }
    }
}

// Only the first pixel row of each module row is composed; the other height - 1 are copies of it.
// A row must hold at least 32 bytes for CopyAvx2.
void PaintShuffledRowsAvx2(const ModuleRows& rows, const ModuleMap& map, int32_t moduleBytes, const ShufflePlan& plan,
                           uint8_t fore, uint8_t back) {
    const int64_t rowBytes = int64_t{rows.columns} * moduleBytes;
    for (int64_t r = 0; r < rows.count; ++r) {
        uint8_t* const row = ModuleRowAt(rows, r);
        ComposeShuffledAvx2(row, CellsOf(map, r), rows.columns, moduleBytes, plan, fore, back);
        uint8_t* d = row;
        for (int64_t y = 1; y < rows.height; ++y) {
            d = Step(d, rows.stride);
            CopyAvx2(d, row, rowBytes);
        }
    }
}

// Bits set in mask are cleared from d before dark is or-ed in. dark itself is not masked, so a bit
// set there shows even where mask is clear. n must be at least 32.
void BlendAvx2(uint8_t* d, const uint8_t* dark, const uint8_t* mask, int64_t n) {
    const auto part = [&](int64_t o) {
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + o));
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + o));
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dark + o));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + o), _mm256_or_si256(v, _mm256_andnot_si256(m, old)));
    };
    int64_t o = 0;
    for (; o + 32 < n; o += 32) part(o);
    part(n - 32);  // overlapping the part before: a byte blended twice is as once
}

}  // namespace kvcodeone

#endif
