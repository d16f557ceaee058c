// The module map: the version's fixed patterns, the symbol's own fixed
// modules, and each codeword's cells, from tables of their places
// made at compile time by the grid walk.
#include "src/render/module_map.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "src/render/layout.h"
#include "src/render/simd_kernels.h"
#include "src/symbol/codeword_grid.h"
#include "src/symbol/fixed_modules.h"

namespace kvcodeone {

namespace {

constexpr int32_t kQuiet = kQuietZoneModules;

// The fixed patterns of each version as the map holds them: the version's
// fixed modules as the symbol's geometry makes them at compile time, each
// row between the quiet zone's light columns; codeword cells light.
template <int32_t version>
struct FixedCells {
    static constexpr int32_t kColumns = VersionTable[version].columns + 2 * kQuiet;
    static constexpr int32_t kRows = VersionTable[version].rows;
    std::array<uint8_t, static_cast<size_t>(kColumns) * kRows> cells{};
};

template <int32_t version>
constexpr FixedCells<version> MakeFixedCells() {
    FixedCells<version> t;
    constexpr int32_t columns = VersionTable[version].columns;
    const auto& fixed = fixed_detail::kFixedModules<version>;
    for (int32_t r = 0; r < FixedCells<version>::kRows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            t.cells[static_cast<size_t>(r * FixedCells<version>::kColumns + kQuiet + c)] =
                fixed.pattern[static_cast<size_t>(r * columns + c)];
    return t;
}

template <int32_t version>
inline constexpr FixedCells<version> kFixedCells = MakeFixedCells<version>();

const uint8_t* FixedCellsOf(int32_t version) {
    switch (version) {
        case 3: return kFixedCells<3>.cells.data();
        case 4: return kFixedCells<4>.cells.data();
        case 5: return kFixedCells<5>.cells.data();
        case 6: return kFixedCells<6>.cells.data();
        case 7: return kFixedCells<7>.cells.data();
        case 8: return kFixedCells<8>.cells.data();
        case 9: return kFixedCells<9>.cells.data();
        case 10: return kFixedCells<10>.cells.data();
        default: return nullptr;
    }
}

// Where the grid walk puts each codeword of a version, made at compile time
// by the walk itself: the map offsets of its upper and lower four cells and,
// for each, where a reference bar splits them (the index of the first cell
// behind the bar's two columns; 4 where the four stand side by side) and
// the two cells the layout drew in the bar's columns there.
struct CodewordSpot {
    uint16_t upper = 0;
    uint16_t lower = 0;
    uint16_t position = 0;  // the codeword's index
    uint8_t gaps = 0;  // upper in bits 0-3, lower in bits 4-7
    uint8_t bars = 0;  // the upper bar's cells in bits 0-1 (left in bit 1), the lower's in bits 2-3
};

constexpr int32_t kNoGap = 4;
constexpr uint8_t kNoGaps = kNoGap | kNoGap << 4;  // neither four split

// The index at which four columns step over a bar, or -1 if they are not
// consecutive columns with at most one step of two.
constexpr int32_t GapOf(const int32_t (&columns)[4]) {
    int32_t gap = kNoGap;
    for (int32_t j = 1; j < 4; ++j) {
        const int32_t step = columns[j] - columns[j - 1];
        if (step == 3 && gap == kNoGap) gap = j;
        else if (step != 1) return -1;
    }
    return gap;
}

template <int32_t version>
struct SpotTable {
    static constexpr int32_t kCount = TotalCodewords(VersionTable[version]);
    // The codewords whose cells no bar splits first (those side by side in
    // pairs before the others), then the others, so that each kind is
    // placed by a loop of its own.
    std::array<CodewordSpot, kCount> spots{};
    int32_t pairedCount = 0;  // spots in pairs
    int32_t plainCount = 0;   // spots no bar splits, paired or not
    bool valid = true;
};

template <int32_t version>
constexpr SpotTable<version> MakeSpots() {
    SpotTable<version> t;
    const int32_t columns = VersionTable[version].columns + 2 * kQuiet;
    const int32_t end = PlaceCodewordColumns(version, [&](int32_t position, const int32_t (&upper)[4], int32_t upperRow,
                                                          const int32_t (&lower)[4], int32_t lowerRow) {
        const int32_t gu = GapOf(upper), gl = GapOf(lower);
        if (position < 0 || position >= t.kCount || gu < 0 || gl < 0) {
            t.valid = false;
            return;
        }
        t.spots[position].upper = static_cast<uint16_t>(upperRow * columns + kQuiet + upper[0]);
        t.spots[position].lower = static_cast<uint16_t>(lowerRow * columns + kQuiet + lower[0]);
        t.spots[position].gaps = static_cast<uint8_t>(gu | gl << 4);
        const auto barOf = [&](int32_t offset, int32_t gap) {
            if (gap == kNoGap) return 0;
            const auto& fixed = kFixedCells<version>.cells;
            return fixed[static_cast<size_t>(offset + gap)] << 1 | fixed[static_cast<size_t>(offset + gap + 1)];
        };
        t.spots[position].bars = static_cast<uint8_t>(barOf(t.spots[position].upper, gu) |
                                                      barOf(t.spots[position].lower, gl) << 2);
    });
    if (end != t.kCount) t.valid = false;
    for (int32_t i = 0; i < t.kCount; ++i) t.spots[i].position = static_cast<uint16_t>(i);
    // Plain spots side by side (the second's four cells right of the
    // first's, in both rows) as pairs first, each pair's left one first;
    // then the other plain spots; then those a bar splits. Each kind in
    // walk order.
    const auto plain = [](const CodewordSpot& s) { return s.gaps == kNoGaps; };
    std::array<int32_t, static_cast<size_t>(kMapRows) * kMapColumns> at{};  // 1 + the plain spot at an offset
    for (int32_t i = 0; i < t.kCount; ++i)
        if (plain(t.spots[i])) at[t.spots[i].upper] = i + 1;
    std::array<bool, SpotTable<version>::kCount> taken{};
    std::array<CodewordSpot, SpotTable<version>::kCount> sorted{};
    int32_t n = 0;
    for (int32_t i = 0; i < t.kCount; ++i) {
        const CodewordSpot& left = t.spots[i];
        if (!plain(left) || taken[i] || left.upper + 4 >= static_cast<int32_t>(at.size())) continue;
        const int32_t right = at[left.upper + 4] - 1;
        if (right < 0 || taken[right] || t.spots[right].lower != left.lower + 4) continue;
        taken[i] = taken[right] = true;
        sorted[n++] = left;
        sorted[n++] = t.spots[right];
    }
    t.pairedCount = n;
    for (int32_t i = 0; i < t.kCount; ++i)
        if (plain(t.spots[i]) && !taken[i]) sorted[n++] = t.spots[i];
    t.plainCount = n;
    for (int32_t i = 0; i < t.kCount; ++i)
        if (!plain(t.spots[i])) sorted[n++] = t.spots[i];
    t.spots = sorted;
    return t;
}

template <int32_t version>
inline constexpr SpotTable<version> kSpots = MakeSpots<version>();

static_assert(kSpots<3>.valid && kSpots<4>.valid && kSpots<5>.valid && kSpots<6>.valid && kSpots<7>.valid &&
                  kSpots<8>.valid && kSpots<9>.valid && kSpots<10>.valid,
              "every codeword's cells are four columns with at most one bar among them");
static_assert(kMapRows * kMapColumns <= 65535, "map offsets fit the spots");

struct SpotList {
    const CodewordSpot* spots;
    int32_t count;
    int32_t plainCount;
    int32_t pairedCount;
};

constexpr SpotList SpotsOf(int32_t version) {
    switch (version) {
        case 3: return {kSpots<3>.spots.data(), kSpots<3>.kCount, kSpots<3>.plainCount, kSpots<3>.pairedCount};
        case 4: return {kSpots<4>.spots.data(), kSpots<4>.kCount, kSpots<4>.plainCount, kSpots<4>.pairedCount};
        case 5: return {kSpots<5>.spots.data(), kSpots<5>.kCount, kSpots<5>.plainCount, kSpots<5>.pairedCount};
        case 6: return {kSpots<6>.spots.data(), kSpots<6>.kCount, kSpots<6>.plainCount, kSpots<6>.pairedCount};
        case 7: return {kSpots<7>.spots.data(), kSpots<7>.kCount, kSpots<7>.plainCount, kSpots<7>.pairedCount};
        case 8: return {kSpots<8>.spots.data(), kSpots<8>.kCount, kSpots<8>.plainCount, kSpots<8>.pairedCount};
        case 9: return {kSpots<9>.spots.data(), kSpots<9>.kCount, kSpots<9>.plainCount, kSpots<9>.pairedCount};
        case 10: return {kSpots<10>.spots.data(), kSpots<10>.kCount, kSpots<10>.plainCount, kSpots<10>.pairedCount};
        default: return {nullptr, 0, 0, 0};
    }
}

// The map rows of codewords as the 32-byte kernel builds them, made at
// compile time from the grid walk: a row pair holds consecutive codewords,
// the upper row their high nibbles and the lower row their low ones, so a
// row is its first codeword, its nibble and where its half of the symbol
// puts each cell (the halves of A and B skip their bars in other columns).
// Rows of the fixed patterns alone have no first codeword.
template <int32_t version>
struct CodewordRows {
    static constexpr int32_t kColumns = VersionTable[version].columns + 2 * kQuiet;
    static constexpr int32_t kRows = VersionTable[version].rows;
    CellParts parts[2];                 // the upper half's (rows below halfRows), the lower half's
    std::array<int16_t, kRows> first{};  // -1: no codewords
    std::array<uint8_t, kRows> nibble{};
    int32_t reach = 0;  // codewords a row reads from its first on
    bool valid = true;
};

// The most codewords a row of them reads.
constexpr int32_t kCodewordTail = 64;
static_assert((kMapColumns + 31) / 32 <= kCellParts, "the parts cover the widest row");

template <int32_t version>
constexpr CodewordRows<version> MakeCodewordRows() {
    using Rows = CodewordRows<version>;
    constexpr int32_t columns = Rows::kColumns, rows = Rows::kRows;
    Rows t;
    const VersionInfo& v = VersionTable[version];
    // Each cell's codeword (from its row's first; -1 for none) and its place
    // in the nibble.
    std::array<int16_t, static_cast<size_t>(rows) * columns> word{};
    std::array<uint8_t, static_cast<size_t>(rows) * columns> place{};
    for (auto& w : word) w = -1;
    for (auto& f : t.first) f = -1;
    const auto mark = [&](int32_t position, const int32_t (&cols)[4], int32_t row, uint8_t nibble) {
        if (row < 0 || row >= rows) {
            t.valid = false;
            return;
        }
        if (t.first[row] < 0) {
            t.first[row] = static_cast<int16_t>(position);
            t.nibble[row] = nibble;
        } else if (t.nibble[row] != nibble) {
            t.valid = false;
        }
        for (int32_t j = 0; j < 4; ++j) {
            const int32_t at = row * columns + kQuiet + cols[j];
            word[static_cast<size_t>(at)] = static_cast<int16_t>(position - t.first[row]);
            place[static_cast<size_t>(at)] = static_cast<uint8_t>(j);
        }
    };
    PlaceCodewordColumns(version, [&](int32_t position, const int32_t (&upper)[4], int32_t upperRow,
                                      const int32_t (&lower)[4], int32_t lowerRow) {
        mark(position, upper, upperRow, 0);
        mark(position, lower, lowerRow, 1);
    });
    const auto& fixed = kFixedCells<version>.cells;
    for (int32_t h = 0; h < 2; ++h) {
        // The half's first row of codewords describes it; every other one
        // must place its cells alike.
        int32_t model = -1;
        for (int32_t r = 0; r < rows; ++r) {
            if ((r >= v.halfRows ? 1 : 0) != h || t.first[r] < 0) continue;
            if (model < 0) model = r;
            for (int32_t c = 0; c < columns; ++c) {
                const size_t at = static_cast<size_t>(r * columns + c), in = static_cast<size_t>(model * columns + c);
                if (word[at] != word[in] || place[at] != place[in] || (word[at] >= 0 && fixed[at] != 0))
                    t.valid = false;
            }
        }
        CellParts& parts = t.parts[h];
        parts.count = (columns + 31) / 32;
        if (model < 0 || columns < 32 || parts.count > kCellParts) {
            t.valid = false;
            continue;
        }
        for (int32_t p = 0; p < parts.count; ++p) {
            parts.at[p] = 32 * p + 32 <= columns ? 32 * p : columns - 32;
            for (int32_t half = 0; half < 2; ++half) {
                const int32_t begin = model * columns + parts.at[p] + 16 * half;
                int32_t from = -1;
                for (int32_t i = 0; i < 16; ++i) {
                    const int32_t w = word[static_cast<size_t>(begin + i)];
                    if (w >= 0 && (from < 0 || w < from)) from = w;
                }
                if (from < 0) from = 0;
                parts.from[p][half] = from;
                if (from + 16 > t.reach) t.reach = from + 16;
                for (int32_t i = 0; i < 16; ++i) {
                    const int32_t w = word[static_cast<size_t>(begin + i)];
                    if (w < 0) continue;
                    if (w - from > 15) t.valid = false;
                    const uint8_t at = static_cast<uint8_t>(16 * half + i);
                    parts.index[p][at] = static_cast<uint8_t>(w - from);
                    parts.mask[0][p][at] = static_cast<uint8_t>(0x80u >> place[static_cast<size_t>(begin + i)]);
                    parts.mask[1][p][at] = static_cast<uint8_t>(0x08u >> place[static_cast<size_t>(begin + i)]);
                }
            }
        }
    }
    if (t.reach > kCodewordTail) t.valid = false;
    return t;
}

// Versions C to H: A and B are narrower than one part.
template <int32_t version>
inline constexpr CodewordRows<version> kCodewordRows = MakeCodewordRows<version>();

static_assert(kCodewordRows<5>.valid && kCodewordRows<6>.valid && kCodewordRows<7>.valid &&
                  kCodewordRows<8>.valid && kCodewordRows<9>.valid && kCodewordRows<10>.valid,
              "each half's rows of codewords place their cells alike, on light fixed cells");

#if defined(KVCODEONE_HAVE_AVX2)
struct CodewordRowList {
    const CellParts* parts;
    const int16_t* first;
    const uint8_t* nibble;
    int32_t reach;
};

template <int32_t version>
constexpr CodewordRowList RowListOf() {
    return {kCodewordRows<version>.parts, kCodewordRows<version>.first.data(), kCodewordRows<version>.nibble.data(),
            kCodewordRows<version>.reach};
}

CodewordRowList CodewordRowsOf(int32_t version) {
    switch (version) {
        case 5: return RowListOf<5>();
        case 6: return RowListOf<6>();
        case 7: return RowListOf<7>();
        case 8: return RowListOf<8>();
        case 9: return RowListOf<9>();
        case 10: return RowListOf<10>();
        default: return {nullptr, nullptr, nullptr, 0};
    }
}
#endif

// The map bytes from a spot on for each gap, bar cells and nibble: the
// nibble's cells (most significant bit to the left) where they go, and
// across a bar the bar's two cells between them. Written whole, they need
// nothing read back from the map, so no store waits on the one before.
struct NibbleWindows {
    uint8_t cells[kNoGap + 1][4][16][6] = {};
};

constexpr NibbleWindows MakeNibbleWindows() {
    NibbleWindows w;
    for (int32_t gap = 1; gap <= kNoGap; ++gap)
        for (int32_t bar = 0; bar < 4; ++bar)
            for (int32_t n = 0; n < 16; ++n) {
                for (int32_t j = 0; j < 4; ++j)
                    w.cells[gap][bar][n][j + (j >= gap ? 2 : 0)] = static_cast<uint8_t>((n >> (3 - j)) & 1);
                if (gap < kNoGap) {
                    w.cells[gap][bar][n][gap] = static_cast<uint8_t>(bar >> 1);
                    w.cells[gap][bar][n][gap + 1] = static_cast<uint8_t>(bar & 1);
                }
            }
    return w;
}

constexpr NibbleWindows kNibbleWindows = MakeNibbleWindows();

// Four cells side by side as one 4-byte store; across a bar the six bytes
// of the cells and the bar between them.
inline void PutNibble(uint8_t* p, uint32_t nibble, uint32_t gap, uint32_t bar) {
    const uint8_t* w = kNibbleWindows.cells[gap][bar][nibble];
    std::memcpy(p, w, 4);
    if (gap != kNoGap) std::memcpy(p + 4, w + 4, 2);
}

// The eight cells of each codeword value: bits 7..4 (the upper row's four)
// in bytes 0-3, bits 3..0 in bytes 4-7, most significant bit first.
struct CodewordCells {
    uint8_t cells[256][8] = {};
};

constexpr CodewordCells MakeCodewordCells() {
    CodewordCells c;
    for (int32_t b = 0; b < 256; ++b)
        for (int32_t j = 0; j < 8; ++j) c.cells[b][j] = static_cast<uint8_t>((b >> (7 - j)) & 1);
    return c;
}

constexpr CodewordCells kCodewordCells = MakeCodewordCells();

void BuildFromSpots(ModuleMap& map, const VersionInfo& v, int32_t version, const uint8_t* codewords) {
    map.columns = v.columns + 2 * kQuiet;
    map.rows = v.rows;
    std::memcpy(map.cells, FixedCellsOf(version), static_cast<size_t>(map.rows * map.columns));
    std::memset(map.cells + map.rows * map.columns, 0, kShuffleSlack);  // read, and ignored, by the shuffles
    const SpotList list = SpotsOf(version);
    int32_t i = 0;
    for (; i < list.pairedCount; i += 2) {
        // Two codewords side by side: eight cells of each row as one store,
        // the left codeword's four (its high or low nibble) first.
        const CodewordSpot left = list.spots[i];
        const uint32_t a = codewords[left.position], b = codewords[list.spots[i + 1].position];
        std::memcpy(map.cells + left.upper, kCodewordCells.cells[(a & 0xF0u) | (b >> 4)], 8);
        std::memcpy(map.cells + left.lower, kCodewordCells.cells[((a & 0x0Fu) << 4) | (b & 0x0Fu)], 8);
    }
    for (; i < list.plainCount; ++i) {  // no bar among either four: two stores
        const CodewordSpot spot = list.spots[i];
        const uint8_t* cells = kCodewordCells.cells[codewords[spot.position]];
        std::memcpy(map.cells + spot.upper, cells, 4);
        std::memcpy(map.cells + spot.lower, cells + 4, 4);
    }
    for (; i < list.count; ++i) {
        const CodewordSpot spot = list.spots[i];
        const uint32_t codeword = codewords[spot.position];
        PutNibble(map.cells + spot.upper, codeword >> 4, spot.gaps & 15u, spot.bars & 3u);
        PutNibble(map.cells + spot.lower, codeword & 15u, spot.gaps >> 4, spot.bars >> 2);
    }
}

#if defined(KVCODEONE_HAVE_AVX2)
// The same map by the AVX2 builder, a row at a time; false, with nothing
// built, for versions it has no rows of (A and B).
bool BuildByShuffles(ModuleMap& map, const VersionInfo& v, int32_t version, const uint8_t* codewords) {
    const CodewordRowList list = CodewordRowsOf(version);
    if (list.parts == nullptr) return false;
    map.columns = v.columns + 2 * kQuiet;
    map.rows = v.rows;
    std::memset(map.cells + map.rows * map.columns, 0, kShuffleSlack);
    // The last rows read their codewords from a copy, so that no read
    // passes the codewords.
    const int32_t total = TotalCodewords(v);
    const int32_t tailStart = total > kCodewordTail ? total - kCodewordTail : 0;
    alignas(16) uint8_t tail[2 * kCodewordTail] = {};
    std::memcpy(tail, codewords + tailStart, static_cast<size_t>(total - tailStart));
    const CodewordMap m{list.parts, list.first, list.nibble, v.halfRows, FixedCellsOf(version), map.columns,
                        map.rows,   codewords,  total,       list.reach, tail,                  tailStart};
    BuildCodewordMapAvx2(map.cells, m);
    return true;
}
#endif

}  // namespace

void BuildModuleMap(ModuleMap& map, int32_t version, const uint8_t* codewords, simd::Level level) {
    const VersionInfo& v = VersionTable[version];
#if defined(KVCODEONE_HAVE_AVX2)
    if (level >= simd::Level::kAvx2 && BuildByShuffles(map, v, version, codewords)) return;
#endif
    static_cast<void>(level);
    BuildFromSpots(map, v, version, codewords);
}

}  // namespace kvcodeone
