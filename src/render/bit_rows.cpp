// Composed rows of 1 and 4 bits per pixel: each module row's bytes composed
// once, the fore bits where dark and the back bits elsewhere (or, for
// transparent symbols, the mask of the dark pixels), then written into each
// of its pixel rows, the bytes at the rectangle's edges merged with the
// pixels beside it. The composition and the stores are chosen once per
// call; the row loop only runs them.
#include "src/render/bit_rows.h"

#include <cstring>

#include "src/render/bit_patterns.h"
#include "src/render/paint_ways.h"
#include "src/render/shuffle_plan.h"
#include "src/render/simd_kernels.h"

namespace kvcodeone {

// How a module row's cells become bits, made once per call: up to four
// modules per append from the patterns of each combination of their cells
// (at most 16 words), the first module where the order puts the first
// pixel. Each loop of the composers runs to its end; an end of 0 skips it,
// so that no condition of the call is asked per row.
struct BitComposition {
    int32_t columns;
    int32_t lead;
    uint64_t base, flip;
    int64_t moduleBits;
    int32_t groupBits;
    int32_t tableEnd;       // columns taken eight at a time from octets (rows that start on a byte)
    int32_t wholePairsEnd;  // columns taken eight at a time as two whole groups
    int32_t wholeEnd;       // columns taken a group at a time, whole (groups of whole bytes)
    const uint64_t* octets;
    uint64_t groupPattern[16];
    uint64_t singlePattern[2];
    // 4 bpp by the shuffles: the plan, and the row's pixels as bytes.
    const ShufflePlan* shuffle;
    uint8_t* pixelBytes;
    bool lsbFirst;
};

namespace {

#if defined(KVCODEONE_HAVE_AVX2)
// Rows of 1 and 4 bpp of at least this many bytes copy their middle in
// 32-byte stores where the processor has them; shorter ones gain nothing
// from it.
constexpr int64_t kWideMiddleBytes = 160;
#endif

enum class Grouping { kRuns, kOctets, kQuads, kPairs, kSingles };

template <bool lsbFirst, Grouping grouping>
void ComposeBits(uint8_t* out, const uint8_t* cells, const BitComposition& k) {
    BitWriter<lsbFirst> bits(out, k.lead, k.base, k.flip);
    const int32_t columns = k.columns;
    int32_t c = 0;
    if constexpr (grouping == Grouping::kRuns) {
        for (; c < columns; ++c) bits.PutRun(cells[c] != 0, k.moduleBits);
        bits.Finish();
        return;
    } else {
        const uint64_t* const groups = k.groupPattern;
        const int32_t groupBits = k.groupBits;
        if constexpr (grouping == Grouping::kOctets) {
            // Eight modules per append, two patterns side by side; from a
            // row that starts on a byte every such append ends on one.
            const int32_t first = lsbFirst ? 0 : groupBits, second = lsbFirst ? groupBits : 0;
            const auto octet = [&](int32_t at) {
                return (groups[CellNibble(cells + at)] << first) | (groups[CellNibble(cells + at + 4)] << second);
            };
            for (; c + 8 <= k.tableEnd; c += 8) bits.PutWhole(k.octets[CellOctet(cells + c)], 2 * groupBits);
            for (; c + 8 <= k.wholePairsEnd; c += 8) bits.PutWhole(octet(c), 2 * groupBits);
            for (; c + 8 <= columns; c += 8) bits.Put(octet(c), 2 * groupBits);
        }
        if constexpr (grouping == Grouping::kOctets || grouping == Grouping::kQuads) {
            for (; c + 4 <= k.wholeEnd; c += 4) bits.PutWhole(groups[CellNibble(cells + c)], groupBits);
            for (; c + 4 <= columns; c += 4) bits.Put(groups[CellNibble(cells + c)], groupBits);
        } else if constexpr (grouping == Grouping::kPairs) {
            const auto pair = [&](int32_t at) { return groups[(uint32_t{cells[at]} << 1) | cells[at + 1]]; };
            for (; c + 2 <= k.wholeEnd; c += 2) bits.PutWhole(pair(c), groupBits);
            for (; c + 2 <= columns; c += 2) bits.Put(pair(c), groupBits);
        } else {
            for (; c < k.wholeEnd; ++c) bits.PutWhole(k.singlePattern[cells[c]], groupBits);
        }
        for (; c < columns; ++c) bits.Put(k.singlePattern[cells[c]], static_cast<int32_t>(k.moduleBits));
        bits.Finish();
    }
}

#if defined(KVCODEONE_HAVE_AVX2)
// 4 bpp rows that start on a byte: the row's pixels first as bytes by the
// shuffles of 8 bpp (0x0F dark, 0 light), then two to a byte, the mask
// mapped to fore and back bytes as the appends map it.
void ComposeNibblesAvx2(uint8_t* out, const uint8_t* cells, const BitComposition& k) {
    const int32_t modulePixels = static_cast<int32_t>(k.moduleBits / 4);
    ComposeShuffledAvx2(k.pixelBytes, cells, k.columns, modulePixels, *k.shuffle, 0x0F, 0x00);
    PackNibblesAvx2(out, k.pixelBytes, int64_t{k.columns} * modulePixels, k.lsbFirst, k.base, k.flip);
}
#endif

template <bool lsbFirst>
BitComposer ComposerOf(int64_t moduleBits, int32_t group) {
    if (moduleBits > 56) return ComposeBits<lsbFirst, Grouping::kRuns>;
    if (group == 4) {
        return 2 * 4 * moduleBits <= 56 ? ComposeBits<lsbFirst, Grouping::kOctets>
                                        : ComposeBits<lsbFirst, Grouping::kQuads>;
    }
    return group == 2 ? ComposeBits<lsbFirst, Grouping::kPairs> : ComposeBits<lsbFirst, Grouping::kSingles>;
}

// The composition of the call, and its composer.
BitComposer MakeComposition(const RowsToPaint& p, const BitRows& rows, bool lsbFirst, BitComposition& k) {
    const Geometry& g = p.geometry;
    const int64_t moduleBits = rows.moduleBits;
    k.columns = g.columns;
    k.lead = rows.lead;
    k.base = rows.base;
    k.flip = rows.flip;
    k.moduleBits = moduleBits;
    k.lsbFirst = lsbFirst;
    const int32_t group = 4 * moduleBits <= 56 ? 4 : 2 * moduleBits <= 56 ? 2 : 1;
    k.groupBits = static_cast<int32_t>(group * moduleBits);
    for (uint64_t& w : k.groupPattern) w = 0;
    k.singlePattern[0] = 0;
    k.singlePattern[1] = 0;
    if (moduleBits <= 56) {
        const uint64_t ones = (uint64_t{1} << moduleBits) - 1;
        k.singlePattern[1] = ones;
        // Module j from the left is bit group - 1 - j of q: each pattern is
        // that of q without its lowest bit, moved by one module, and the
        // rightmost module's bits.
        const uint64_t rightmost = lsbFirst ? ones << ((group - 1) * moduleBits) : ones;
        for (int32_t q = 1; q < (1 << group); ++q) {
            const uint64_t rest = lsbFirst ? k.groupPattern[q >> 1] >> moduleBits : k.groupPattern[q >> 1] << moduleBits;
            k.groupPattern[q] = rest | ((q & 1) ? rightmost : 0);
        }
    }
    const bool aligned = rows.lead == 0;
    // Rows that start on a byte: eight modules take whole bytes (moduleBits
    // of them), and groups of whole bytes too, so that no append carries
    // bits to the next or waits on it.
    k.wholePairsEnd = aligned && group == 4 && 8 * moduleBits <= 56 ? g.columns : 0;
    k.wholeEnd = aligned && k.groupBits % 8 == 0 ? g.columns : 0;
    // The bits of eight modules for each of their 256 combinations, so that
    // one load and one multiplication pick the pattern of eight cells.
    // Five-pixel modules at 1 bpp (the smallest, and what 300 dpi gives)
    // have theirs made at compile time; other sizes make them once per call
    // for large symbols only.
    k.octets = nullptr;
    k.tableEnd = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (moduleBits == kOctetModuleBits && aligned) {
        k.octets = kOctetPatterns.bits[lsbFirst ? 1 : 0];
        k.tableEnd = g.columns;
    }
#endif
    k.shuffle = nullptr;
    k.pixelBytes = nullptr;
    return lsbFirst ? ComposerOf<true>(moduleBits, group) : ComposerOf<false>(moduleBits, group);
}

// Octets made for this call (group == 4, eight modules in 56 bits, large
// symbols), into table.
void MakeOctets(BitComposition& k, const Geometry& g, bool lsbFirst, uint64_t (&table)[256]) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (k.octets != nullptr || k.wholePairsEnd == 0 || int64_t{g.columns} * g.totalRows < kLargeCells) return;
    const int32_t first = lsbFirst ? 0 : k.groupBits, second = lsbFirst ? k.groupBits : 0;
    for (int32_t q = 0; q < 256; ++q) table[q] = (k.groupPattern[q >> 4] << first) | (k.groupPattern[q & 15] << second);
    k.octets = table;
    k.tableEnd = g.columns;
#else
    static_cast<void>(k);
    static_cast<void>(g);
    static_cast<void>(lsbFirst);
    static_cast<void>(table);
#endif
}

// The stores of a composed row into its pixel rows.

// Transparent: the fore bits where dark, the surface's bits elsewhere, 8
// bytes at a time, the tail byte by byte.
struct TakeDarkWords {
    int32_t stride;
    int64_t height, byteCount;
    uint64_t fore8;
    uint8_t foreByte;
    void operator()(uint8_t* p, const uint8_t* composed) const {
        for (int64_t y = 0; y < height; ++y, p = Step(p, stride)) {
            int64_t i = 0;
            for (; i + 8 <= byteCount; i += 8) {
                uint64_t old, dark;
                std::memcpy(&old, p + i, 8);
                std::memcpy(&dark, composed + i, 8);
                const uint64_t merged = (fore8 & dark) | (old & ~dark);
                std::memcpy(p + i, &merged, 8);
            }
            for (; i < byteCount; ++i) p[i] = Merge(p[i], foreByte, composed[i]);
        }
    }
};

#if defined(KVCODEONE_HAVE_AVX2)
// Transparent rows of at least 32 bytes: the same, 32 bytes at a time.
struct TakeDarkAvx2 {
    int32_t stride;
    int64_t height, byteCount;
    uint64_t fore8;
    uint8_t* dark;  // the fore bits of the dark pixels, made per row
    void operator()(uint8_t* p, const uint8_t* composed) const {
        for (int64_t i = 0; i < byteCount; i += 8) {
            uint64_t bits;
            std::memcpy(&bits, composed + i, 8);
            bits &= fore8;
            std::memcpy(dark + i, &bits, 8);
        }
        for (int64_t y = 0; y < height; ++y, p = Step(p, stride)) BlendAvx2(p, dark, composed, byteCount);
    }
};
#endif

// Opaque rows of 8 bytes or more: the edge bytes merged within the eight
// bytes at either end, so that a pixel row takes two merges of eight bytes
// and, in rows over 16 bytes (middle), the copy between them. Where the two
// overlap, both carry the composed bytes, as the edge bytes stand in one of
// them only; both are read before either is stored, so that no read waits
// on a store it only partly overlaps. A row of exactly 8 bytes is one merge.
template <bool middle>
struct EdgeWords {
    int32_t stride;
    int64_t height, byteCount;
    uint64_t lowKeep, highKeep;  // the composed bits each end takes
    void operator()(uint8_t* p, const uint8_t* composed) const {
        uint64_t low, high;
        std::memcpy(&low, composed, 8);
        std::memcpy(&high, composed + byteCount - 8, 8);
        low &= lowKeep;
        high &= highKeep;
        const uint64_t lowOld = ~lowKeep, highOld = ~highKeep;
        for (int64_t y = 0; y < height; ++y, p = Step(p, stride)) {
            uint64_t oldLow, oldHigh;
            std::memcpy(&oldLow, p, 8);
            std::memcpy(&oldHigh, p + byteCount - 8, 8);
            oldLow = low | (oldLow & lowOld);
            oldHigh = high | (oldHigh & highOld);
            std::memcpy(p, &oldLow, 8);
            if constexpr (middle) CopyExact(p + 8, composed + 8, byteCount - 16);
            std::memcpy(p + byteCount - 8, &oldHigh, 8);
        }
    }
};

struct EdgeWord {
    int32_t stride;
    int64_t height;
    uint64_t keep;  // the composed bits the row takes (both edges)
    void operator()(uint8_t* p, const uint8_t* composed) const {
        uint64_t bits;
        std::memcpy(&bits, composed, 8);
        bits &= keep;
        for (int64_t y = 0; y < height; ++y, p = Step(p, stride)) {
            uint64_t old;
            std::memcpy(&old, p, 8);
            old = bits | (old & ~keep);
            std::memcpy(p, &old, 8);
        }
    }
};

// Rows of 2 to 7 bytes: the edge bytes merged (a merge under a whole
// byte's mask is a copy), the bytes between copied.
struct ShortRow {
    int32_t stride;
    int64_t height, byteCount;
    uint8_t firstMask, lastMask;
    void operator()(uint8_t* p, const uint8_t* composed) const {
        const uint8_t first = composed[0], last = composed[byteCount - 1];
        for (int64_t y = 0; y < height; ++y, p = Step(p, stride)) {
            p[0] = Merge(p[0], first, firstMask);
            CopyShort(p + 1, composed + 1, byteCount - 2);
            p[byteCount - 1] = Merge(p[byteCount - 1], last, lastMask);
        }
    }
};

// A row within one byte.
struct OneByteRow {
    int32_t stride;
    int64_t height;
    uint8_t mask;
    void operator()(uint8_t* p, const uint8_t* composed) const {
        const uint8_t bits = composed[0];
        for (int64_t y = 0; y < height; ++y, p = Step(p, stride)) p[0] = Merge(p[0], bits, mask);
    }
};

// The masks of the first and the last n (8 or 16) bytes of a row: all kept
// but the edge bytes, which keep their masks (both edges in both masks of a
// row of exactly n, whose two stores cover the same bytes).
void EdgeMasks(const BitRows& rows, int32_t n, uint8_t (&lowMask)[16], uint8_t (&highMask)[16]) {
    std::memset(lowMask, 0xFF, 16);
    std::memset(highMask, 0xFF, 16);
    lowMask[0] = rows.firstMask;
    highMask[n - 1] = rows.lastMask;
    if (rows.byteCount == n) {
        lowMask[n - 1] = rows.lastMask;
        highMask[0] = rows.firstMask;
    }
}

}  // namespace

BitRows BitRowsOf(const Surface& s, const Geometry& g, uint32_t fore, uint32_t back, bool transparent) {
    const int32_t bpp = s.bitsPerPixel;
    const bool lsbFirst = s.bitOrder != 0;
    BitRows b;
    if (bpp == 1) {
        b.foreByte = (fore & 0xFFu) != 0 ? 0xFF : 0x00;
        b.backByte = (back & 0xFFu) != 0 ? 0xFF : 0x00;
    } else {
        b.foreByte = static_cast<uint8_t>((fore | (fore << 4)) & 0xFFu);
        b.backByte = static_cast<uint8_t>((back | (back << 4)) & 0xFFu);
    }
    const int64_t bitStart = g.left * bpp;
    const int64_t bitEnd = (g.left + g.columns * g.moduleWidth) * bpp;
    b.firstByte = bitStart / 8;
    b.byteCount = (bitEnd - 1) / 8 - b.firstByte + 1;
    b.lead = static_cast<int32_t>(bitStart % 8);
    const int32_t tail = static_cast<int32_t>(bitEnd % 8);
    b.firstMask = Physical(static_cast<uint8_t>(0xFFu >> b.lead), bpp, lsbFirst);
    b.lastMask = Physical(tail == 0 ? 0xFF : static_cast<uint8_t>(~(0xFFu >> tail)), bpp, lsbFirst);
    if (b.byteCount == 1) b.firstMask = b.lastMask = static_cast<uint8_t>(b.firstMask & b.lastMask);
    b.fore8 = 0x0101010101010101u * b.foreByte;
    const uint64_t back8 = 0x0101010101010101u * b.backByte;
    b.base = transparent ? 0 : back8;
    b.flip = transparent ? ~uint64_t{0} : b.fore8 ^ back8;
    b.moduleBits = g.moduleWidth * bpp;
    return b;
}

void PaintComposedBits(const RowsToPaint& p, bool transparent, simd::Level level) {
    const Surface& s = p.surface;
    const Geometry& g = p.geometry;
    const bool lsbFirst = s.bitOrder != 0;
    const BitRows b = BitRowsOf(s, g, p.fore, p.back, transparent);
    const ModuleRows rows = ModuleRowsOf(s, g, b.firstByte);
    BitComposition k;
    BitComposer compose = MakeComposition(p, b, lsbFirst, k);
    uint64_t octets[256];
    MakeOctets(k, g, lsbFirst, octets);
    alignas(16) uint8_t composed[kBitRowBytes + 16];
#if defined(KVCODEONE_HAVE_AVX2)
    // The row's pixels as bytes (4 bpp by the shuffles), then, for
    // transparent rows of 32-byte stores, its dark bits in fore.
    alignas(32) uint8_t scratch[kMapColumns * 32 + 64];
    static_assert(kMapColumns * 32 >= kBitRowBytes, "the scratch holds a row's dark bits");
    ShufflePlan shuffle;
    if (level >= simd::Level::kAvx2 && s.bitsPerPixel == 4 && b.lead == 0 &&
        MakeShufflePlanAvx2(static_cast<int32_t>(g.moduleWidth), g.columns, shuffle)) {
        const int64_t pixels = int64_t{g.columns} * g.moduleWidth;
        std::memset(scratch + pixels, 0, 64);  // the odd pixel's partner, and what the packing reads
        k.shuffle = &shuffle;
        k.pixelBytes = scratch;
        compose = ComposeNibblesAvx2;
    }
    if (transparent && level >= simd::Level::kAvx2 && b.byteCount >= 32) {
        ComposedBitRows(rows, p.map, compose, k, composed,
                        TakeDarkAvx2{s.stride, g.moduleHeight, b.byteCount, b.fore8, scratch});
        return;
    }
#endif
    if (transparent) {
        ComposedBitRows(rows, p.map, compose, k, composed,
                        TakeDarkWords{s.stride, g.moduleHeight, b.byteCount, b.fore8, b.foreByte});
        return;
    }
    uint8_t lowMask[16], highMask[16];
#if defined(KVCODEONE_HAVE_SSE2)
    if (level >= simd::Level::kSse2 && b.byteCount >= 16) {
        EdgeMasks(b, 16, lowMask, highMask);
        EdgeMiddle middle = b.byteCount > 32 ? EdgeMiddle::kExact : EdgeMiddle::kNone;
#if defined(KVCODEONE_HAVE_AVX2)
        // Long rows copy their middle in 32-byte stores.
        if (level >= simd::Level::kAvx2 && b.byteCount >= kWideMiddleBytes) middle = EdgeMiddle::kAvx2;
#endif
        PaintEdgeBitRowsSse2(rows, p.map, compose, k, composed, b.byteCount, lowMask, highMask, middle);
        return;
    }
#endif
    static_cast<void>(level);
    if (b.byteCount >= 8) {
        EdgeMasks(b, 8, lowMask, highMask);
        uint64_t lowKeep, highKeep;
        std::memcpy(&lowKeep, lowMask, 8);
        std::memcpy(&highKeep, highMask, 8);
        if (b.byteCount == 8)
            ComposedBitRows(rows, p.map, compose, k, composed, EdgeWord{s.stride, g.moduleHeight, lowKeep});
        else if (b.byteCount > 16)
            ComposedBitRows(rows, p.map, compose, k, composed,
                            EdgeWords<true>{s.stride, g.moduleHeight, b.byteCount, lowKeep, highKeep});
        else
            ComposedBitRows(rows, p.map, compose, k, composed,
                            EdgeWords<false>{s.stride, g.moduleHeight, b.byteCount, lowKeep, highKeep});
        return;
    }
    if (b.byteCount == 1)
        ComposedBitRows(rows, p.map, compose, k, composed, OneByteRow{s.stride, g.moduleHeight, b.firstMask});
    else
        ComposedBitRows(rows, p.map, compose, k, composed,
                        ShortRow{s.stride, g.moduleHeight, b.byteCount, b.firstMask, b.lastMask});
}

#if defined(KVCODEONE_HAVE_AVX512)
void PaintDarkBitsUnderMasks(const RowsToPaint& p) {
    const Surface& s = p.surface;
    const Geometry& g = p.geometry;
    const bool lsbFirst = s.bitOrder != 0;
    const BitRows b = BitRowsOf(s, g, p.fore, p.back, true);
    const int32_t modulePixels = static_cast<int32_t>(g.moduleWidth);
    ShufflePlan shuffle;
    MaskPlan masks;
    MakeShufflePlanAvx2(modulePixels, g.columns, shuffle);
    MakeBitMaskPlanAvx512(shuffle, modulePixels, lsbFirst, masks);
    PaintDarkBitsUnderMasksAvx512(ModuleRowsOf(s, g, b.firstByte), p.map, modulePixels, masks, lsbFirst, b.fore8);
}
#endif

}  // namespace kvcodeone
