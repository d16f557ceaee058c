// The ways of painting 8, 16, 24 and 32 bits per pixel.
#include <cstring>

#include "src/render/paint_ways.h"
#include "src/render/shuffle_plan.h"
#include "src/render/simd_kernels.h"

namespace kvcodeone {

namespace {

// The longest module row composed apart from the surface: H's columns of
// modules of four-module groups' largest size.
constexpr int64_t kLineBytes = int64_t{kMapColumns} * (kGroupBytes / 4);

// A row's bytes and where they start.
struct ByteRows {
    int32_t pixelBytes;
    int64_t moduleBytes;
    int64_t rowBytes;
    int64_t start;  // the rows' first byte in a surface row
};

ByteRows ByteRowsOf(const RowsToPaint& p) {
    ByteRows b;
    b.pixelBytes = p.surface.bitsPerPixel / 8;
    b.moduleBytes = p.geometry.moduleWidth * b.pixelBytes;
    b.rowBytes = p.geometry.columns * b.moduleBytes;
    b.start = p.geometry.left * b.pixelBytes;
    return b;
}

// The 16 combinations of four neighbouring cells, each as its four modules
// of the two patterns (modules of at most 32 bytes).
void MakeGroups(GroupPatterns* table, const PixelPattern* p, int64_t moduleBytes) {
    for (int32_t q = 0; q < 16; ++q)
        for (int32_t j = 0; j < 4; ++j) FillPattern(table[q] + j * moduleBytes, p[(q >> (3 - j)) & 1], moduleBytes);
}

// Composes a module row from its groups of four: count groups of whole
// stores, the part beyond each overwritten by the group to its right, then
// the last groups exactly and the last columns one by one.
struct GroupedRow {
    GroupComposer compose;
    const GroupPatterns* table;
    const PixelPattern* patterns;
    int64_t moduleBytes;
    int32_t columns;
    int32_t wideGroups;  // groups the composer may store whole

    void operator()(uint8_t* out, const uint8_t* cells) const {
        const int64_t groupBytes = 4 * moduleBytes;
        const int32_t groupCount = columns / 4;
        int32_t k = wideGroups < groupCount ? wideGroups : groupCount;
        int32_t c = 4 * k;
        compose(out, cells, groupBytes, k, table);
        for (; k < groupCount; ++k, c += 4) CopyExact(out + c * moduleBytes, table[CellNibble(cells + c)], groupBytes);
        for (; c < columns; ++c) FillPattern(out + c * moduleBytes, patterns[cells[c]], moduleBytes);
    }
};

GroupedRow GroupedRowOf(const ByteRows& b, int32_t columns, const GroupPatterns* table, const PixelPattern* patterns,
                        simd::Level level) {
    const bool avx2 = level >= simd::Level::kAvx2;
    const int32_t storeBytes = avx2 ? 32 : 16;
    const int32_t groupBytes = static_cast<int32_t>(4 * b.moduleBytes);
    const int32_t groupStores = (groupBytes + storeBytes - 1) / storeBytes;
    GroupComposer compose = GroupComposerOf<16, Copy16>(groupStores);
#if defined(KVCODEONE_HAVE_AVX2)
    if (avx2) compose = GroupComposerAvx2(groupStores);
#endif
    const int64_t wideGroups =
        b.rowBytes >= storeBytes * groupStores ? (b.rowBytes - storeBytes * groupStores) / groupBytes + 1 : 0;
    return {compose, table, patterns, b.moduleBytes, columns, static_cast<int32_t>(wideGroups)};
}

// Modules of 33 to kPlannedBytes bytes: the same few stores for every
// module, 16 bytes at 0, 16, ..., and its last 16 bytes, each where the
// pattern is in phase with the pixel.
struct PlannedRow {
    const PixelPattern* patterns;
    int64_t moduleBytes;
    int32_t columns;
    int32_t count;  // stores before the last
    int32_t phase[kPlannedBytes / 16];
    int32_t lastPhase;

    void operator()(uint8_t* row, const uint8_t* cells) const {
        for (int32_t c = 0; c < columns; ++c) {
            uint8_t* q = row + c * moduleBytes;
            const uint8_t* p = patterns[cells[c]].bytes;
            for (int32_t k = 0; k < count; ++k) Copy16(q + 16 * k, p + phase[k]);
            Copy16(q + moduleBytes - 16, p + lastPhase);
        }
    }
};

// Modules of more than kPlannedBytes bytes: each a run of its pattern.
struct LongModulesRow {
    const PixelPattern* patterns;
    int64_t moduleBytes;
    int32_t columns;

    void operator()(uint8_t* row, const uint8_t* cells) const {
        for (int32_t c = 0; c < columns; ++c) FillPattern(row + c * moduleBytes, patterns[cells[c]], moduleBytes);
    }
};

// The copies down a module row's pixel rows, from its first: whole rows in
// 32-byte stores, rows that follow each other without a gap as blocks
// doubling each time, or a row at a time by the C library's copy. Called
// once per module row, whose pixel rows are their work.
struct CopyDown {
    int32_t stride;
    int64_t height;
    int64_t rowBytes;
};
using CopyDownRows = void (*)(uint8_t* row, const CopyDown& c);

#if defined(KVCODEONE_HAVE_AVX2)
void CopyDownAvx2(uint8_t* row, const CopyDown& c) {
    uint8_t* d = row;
    for (int64_t y = 1; y < c.height; ++y) {
        d = Step(d, c.stride);
        CopyAvx2(d, row, c.rowBytes);
    }
}
#endif

void CopyDownGapless(uint8_t* row, const CopyDown& c) {
    int64_t done = 1;
    while (done < c.height) {
        const int64_t n = done < c.height - done ? done : c.height - done;
        std::memcpy(row + done * c.rowBytes, row, static_cast<size_t>(n * c.rowBytes));
        done += n;
    }
}

void CopyDownEach(uint8_t* row, const CopyDown& c) {
    uint8_t* d = row;
    for (int64_t y = 1; y < c.height; ++y) {
        d = Step(d, c.stride);
        std::memcpy(d, row, static_cast<size_t>(c.rowBytes));
    }
}

// Each module row composed into its first pixel row, then copied down the
// others.
template <typename Compose>
void ComposeRows(const ModuleRows& rows, const ModuleMap& map, const Compose& compose, int64_t rowBytes,
                 simd::Level level) {
    const CopyDown c{rows.stride, rows.height, rowBytes};
    CopyDownRows copyDown = int64_t{rows.stride} == rowBytes ? CopyDownGapless : CopyDownEach;
#if defined(KVCODEONE_HAVE_AVX2)
    // Faster than the C library's copy for rows of this length.
    if (level >= simd::Level::kAvx2 && rowBytes >= 32) copyDown = CopyDownAvx2;
#endif
    static_cast<void>(level);
    for (int64_t r = 0; r < rows.count; ++r) {
        uint8_t* const row = ModuleRowAt(rows, r);
        compose(row, CellsOf(map, r));
        copyDown(row, c);
    }
}

void BlendRowWords(uint8_t* d, const uint8_t* dark, const uint8_t* mask, int64_t n) { BlendWords(d, dark, mask, n); }

}  // namespace

void PaintComposedBytes(const RowsToPaint& p, simd::Level level) {
    const ByteRows b = ByteRowsOf(p);
    const ModuleRows rows = ModuleRowsOf(p.surface, p.geometry, b.start);
    PixelPattern patterns[2];
    patterns[0].Set(p.back, b.pixelBytes);
    patterns[1].Set(p.fore, b.pixelBytes);
    const int32_t columns = p.geometry.columns;
    if (4 * b.moduleBytes <= kGroupBytes) {
        alignas(32) GroupPatterns groups[16];
        MakeGroups(groups, patterns, b.moduleBytes);
        ComposeRows(rows, p.map, GroupedRowOf(b, columns, groups, patterns, level), b.rowBytes, level);
    } else if (b.moduleBytes <= kPlannedBytes) {
        PlannedRow planned{patterns, b.moduleBytes, columns, static_cast<int32_t>((b.moduleBytes - 1) / 16), {}, 0};
        for (int32_t k = 0; k < planned.count; ++k) planned.phase[k] = (16 * k) % 48;
        planned.lastPhase = static_cast<int32_t>((b.moduleBytes - 16) % 48);
        ComposeRows(rows, p.map, planned, b.rowBytes, level);
    } else {
        ComposeRows(rows, p.map, LongModulesRow{patterns, b.moduleBytes, columns}, b.rowBytes, level);
    }
}

void PaintBlendedBytes(const RowsToPaint& p, simd::Level level) {
    const ByteRows b = ByteRowsOf(p);
    const ModuleRows rows = ModuleRowsOf(p.surface, p.geometry, b.start);
    // Each module row composed twice, its dark pixels (light ones zero) and
    // a mask of its dark bytes, and every pixel row then takes the dark
    // bytes over its own, a whole row at a time rather than run by run.
    PixelPattern darkPatterns[2], maskPatterns[2];
    darkPatterns[0].Set(0, b.pixelBytes);
    darkPatterns[1].Set(p.fore, b.pixelBytes);
    maskPatterns[0].Set(0, b.pixelBytes);
    maskPatterns[1].Set(0xFFFFFFFFu, b.pixelBytes);
    alignas(32) GroupPatterns darkGroups[16], maskGroups[16];
    MakeGroups(darkGroups, darkPatterns, b.moduleBytes);
    MakeGroups(maskGroups, maskPatterns, b.moduleBytes);
    const GroupedRow dark = GroupedRowOf(b, p.geometry.columns, darkGroups, darkPatterns, level);
    const GroupedRow mask = GroupedRowOf(b, p.geometry.columns, maskGroups, maskPatterns, level);
    alignas(64) uint8_t darkLine[kLineBytes + 64];
    alignas(64) uint8_t maskLine[kLineBytes + 64];
    // The blend of a pixel row called, not written in: its work is a whole
    // row, and one loop serves every form.
    void (*blend)(uint8_t*, const uint8_t*, const uint8_t*, int64_t) = BlendRowWords;
#if defined(KVCODEONE_HAVE_SSE2)
    if (level >= simd::Level::kSse2) blend = BlendSse2;
#endif
#if defined(KVCODEONE_HAVE_AVX2)
    if (level >= simd::Level::kAvx2 && b.rowBytes >= 32) blend = BlendAvx2;
#endif
    for (int64_t r = 0; r < rows.count; ++r) {
        const uint8_t* cells = CellsOf(p.map, r);
        dark(darkLine, cells);
        mask(maskLine, cells);
        uint8_t* d = ModuleRowAt(rows, r);
        for (int64_t y = 0; y < rows.height; ++y, d = Step(d, rows.stride)) blend(d, darkLine, maskLine, b.rowBytes);
    }
}

void PaintDarkRuns(const RowsToPaint& p) {
    const ByteRows b = ByteRowsOf(p);
    const ModuleRows rows = ModuleRowsOf(p.surface, p.geometry, b.start);
    PixelPattern dark;
    dark.Set(p.fore, b.pixelBytes);
    for (int64_t r = 0; r < rows.count; ++r) {
        const uint8_t* cells = CellsOf(p.map, r);
        uint8_t* const row = ModuleRowAt(rows, r);
        for (int32_t c = 0; c < rows.columns;) {
            if (cells[c] == 0) {
                ++c;
                continue;
            }
            const int32_t first = c;
            while (c < rows.columns && cells[c] != 0) ++c;
            uint8_t* d = row + first * b.moduleBytes;
            const int64_t bytes = (c - first) * b.moduleBytes;
            for (int64_t y = 0; y < rows.height; ++y, d = Step(d, rows.stride)) FillPattern(d, dark, bytes);
        }
    }
}

#if defined(KVCODEONE_HAVE_AVX2)
void PaintShuffledBytes(const RowsToPaint& p) {
    const ByteRows b = ByteRowsOf(p);
    ShufflePlan shuffle;
    MakeShufflePlanAvx2(static_cast<int32_t>(b.moduleBytes), p.geometry.columns, shuffle);
    PaintShuffledRowsAvx2(ModuleRowsOf(p.surface, p.geometry, b.start), p.map, static_cast<int32_t>(b.moduleBytes),
                          shuffle, static_cast<uint8_t>(p.fore), static_cast<uint8_t>(p.back));
}
#endif

#if defined(KVCODEONE_HAVE_AVX512)
void PaintBytesUnderMasks(const RowsToPaint& p, bool transparent) {
    const ByteRows b = ByteRowsOf(p);
    ShufflePlan shuffle;
    MaskPlan masks;
    MakeShufflePlanAvx2(static_cast<int32_t>(b.moduleBytes), p.geometry.columns, shuffle);
    MakeMaskPlanAvx512(shuffle, static_cast<int32_t>(b.moduleBytes), masks);
    PixelPattern patterns[2];
    patterns[0].Set(p.back, b.pixelBytes);
    patterns[1].Set(p.fore, b.pixelBytes);
    // Every dark byte of a row is the dark pixel's and every light one the
    // light pixel's: lines of each hold them all along, once per call, to
    // the end of the row's last 64-byte part.
    alignas(64) uint8_t darkLine[kLineBytes + 64];
    alignas(64) uint8_t lightLine[kLineBytes + 64];
    static_assert(int64_t{kMapColumns} * 32 <= kLineBytes, "the lines cover every planned row");
    const auto fillLine = [&](uint8_t* line, const PixelPattern& pattern) {
        for (int64_t o = 0; o < (b.rowBytes + 63) / 64 * 64; o += 16) Copy16(line + o, pattern.bytes + o % 48);
    };
    const ModuleRows rows = ModuleRowsOf(p.surface, p.geometry, b.start);
    fillLine(darkLine, patterns[1]);
    if (transparent) {
        PaintDarkUnderMasksAvx512(rows, p.map, static_cast<int32_t>(b.moduleBytes), masks, darkLine);
        return;
    }
    fillLine(lightLine, patterns[0]);
    PaintRowsUnderMasksAvx512(rows, p.map, static_cast<int32_t>(b.moduleBytes), masks, lightLine, darkLine);
}
#endif

}  // namespace kvcodeone
