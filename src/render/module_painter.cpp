#include "src/render/module_painter.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "src/encode/version_table.h"
#include "src/render/codeword_grid.h"
#include "src/render/fill.h"
#include "src/render/layout.h"
#include "src/render/module_cells.h"
#include "src/render/wide_stores.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define KVCODEONE_PAINT_SSE2 1
#include <emmintrin.h>
#endif

namespace kvcodeone {

namespace {

constexpr int32_t kQuiet = kQuietZoneModules;
constexpr int32_t kMapColumns = 134 + 2 * kQuiet;  // H, the widest symbol, with its quiet zone
constexpr int32_t kMapRows = 148;                  // H, the tallest symbol proper
// The longest module row composed apart from the surface: H's columns of
// modules of four-module groups' largest size.
constexpr int64_t kLineBytes = int64_t{kMapColumns} * (kGroupBytes / 4);
// Bytes of one composed row at 1 and 4 bits per pixel; wider rows (modules
// of hundreds of pixels) go to the reference painter.
constexpr int64_t kBitRowBytes = 4096;
// Rows of 1 and 4 bpp of at least this many bytes copy their middle in
// 32-byte stores where the processor has them; shorter ones gain nothing
// from it.
constexpr int64_t kWideMiddleBytes = 160;
// Modules up to this many bytes are composed by a plan of stores made once
// per call; larger ones by the general pattern fill.
constexpr int64_t kPlannedBytes = 128;
// Symbols of at least this many modules (quiet zone included) take the
// ways of painting that cost more to set up per call than small symbols
// gain from them: transparent rows blended, and at 1 bpp the patterns of
// eight modules other than five-pixel ones.
constexpr int64_t kLargeCells = 2048;

// One byte per module, 1 dark and 0 light; each row holds the quiet zone's
// columns too, so that a module row paints from one run of cells.
struct ModuleMap {
    int32_t columns = 0;  // columns of the symbol proper plus 2 * kQuiet
    int32_t rows = 0;     // rows of the symbol proper
    uint8_t cells[kMapRows * kMapColumns + kShuffleSlack];
    uint8_t* Row(int64_t r) { return cells + r * columns; }
};

// The quiet zone's rows above and below the symbol.
constexpr uint8_t kLightRow[kMapColumns + kShuffleSlack] = {};

// The fixed patterns of each version as the map holds them (background,
// centre pattern, reference bars, extra module), drawn at compile time by the
// layout's own marks at one pixel per module, the symbol's rectangle (quiet
// zone included) at the origin: each mark sets its modules to dark or light.
template <int32_t version>
struct FixedCells {
    static constexpr int32_t kColumns = VersionTable[version].columns + 2 * kQuiet;
    static constexpr int32_t kRows = VersionTable[version].rows;
    std::array<uint8_t, static_cast<size_t>(kColumns) * kRows> cells{};
};

template <int32_t version>
struct MarkFixedCells {
    FixedCells<version>& t;
    constexpr void operator()(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) const {
        constexpr int64_t columns = FixedCells<version>::kColumns, rows = FixedCells<version>::kRows;
        y0 -= kQuiet;
        y1 -= kQuiet;
        if (x0 < 0) x0 = 0;
        if (y0 < 0) y0 = 0;
        if (x1 > columns) x1 = columns;
        if (y1 > rows) y1 = rows;
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x) t.cells[static_cast<size_t>(y * columns + x)] = value != 0 ? 1 : 0;
    }
};

template <int32_t version>
constexpr FixedCells<version> MakeFixedCells() {
    FixedCells<version> t;
    const VersionInfo& v = VersionTable[version];
    // Opaque: the background mark clears the map.
    PaintDescription unit = ModuleUnitDescription(v.totalColumns, v.totalRows);
    MarkFixedCells<version> sink{t};
    SymbolPainter<MarkFixedCells<version>> marks(unit, v, sink);
    marks.DrawCenterPattern();
    marks.DrawReferenceBars();
    if (v.extraModule) marks.DrawExtraModule();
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
static_assert(kMapRows <= kCodewordMapRows, "the wide map builder holds every row");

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

void BuildModuleMap(ModuleMap& map, const VersionInfo& v, int32_t version, const uint8_t* codewords) {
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

// The same map with the 32-byte kernel, a row at a time; false, with
// nothing built, for versions it has no rows of (A and B).
bool BuildModuleMapWide(ModuleMap& map, const VersionInfo& v, int32_t version, const uint8_t* codewords) {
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
    BuildCodewordMapWide(map.cells, m);
    return true;
}

uint8_t* RowAt(const Surface& s, int64_t y) {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(s.bits) +
                                      static_cast<uintptr_t>(y * static_cast<int64_t>(s.stride)));
}

// Explicit wide stores, so that the speed does not hang on the optimiser.
inline void Copy16(uint8_t* d, const uint8_t* s) {
#ifdef KVCODEONE_PAINT_SSE2
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
#else
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + 8, &b, 8);
#endif
}
template <size_t N>
inline void CopyN(uint8_t* d, const uint8_t* s) {
    uint8_t t[N];
    std::memcpy(t, s, N);
    std::memcpy(d, t, N);
}

// n < 16 bytes from s to d, both at the same offset from the start of the
// pixel pattern, as two overlapping stores.
inline void CopyShort(uint8_t* d, const uint8_t* s, int64_t n) {
    if (n >= 8) {
        CopyN<8>(d, s);
        CopyN<8>(d + n - 8, s + n - 8);
    } else if (n >= 4) {
        CopyN<4>(d, s);
        CopyN<4>(d + n - 4, s + n - 4);
    } else if (n >= 2) {
        CopyN<2>(d, s);
        CopyN<2>(d + n - 2, s + n - 2);
    } else if (n == 1) {
        d[0] = s[0];
    }
}

// n bytes from s to d: whole 16-byte parts, then the rest.
inline void CopyExact(uint8_t* d, const uint8_t* s, int64_t n) {
    if (n < 16) {
        CopyShort(d, s, n);
        return;
    }
    for (int64_t o = 0; o + 16 < n; o += 16) Copy16(d + o, s + o);
    Copy16(d + n - 16, s + n - 16);
}

// One pixel value repeated from its first byte: 64 bytes, so that 16 bytes
// read at any offset below 48 (a multiple of every pixel size) continue the
// pattern in phase.
struct PixelPattern {
    alignas(16) uint8_t bytes[64];
    // 24 bytes hold whole pixels of every size; the rest repeats them.
    void Set(uint32_t value, int32_t pixelBytes) {
        uint8_t period[24];
        for (int32_t i = 0, k = 0; i < 24; ++i, k = k + 1 == pixelBytes ? 0 : k + 1)
            period[i] = static_cast<uint8_t>(value >> (8 * k));
        for (int32_t i = 0; i < 64; i += 8) std::memcpy(bytes + i, period + i % 24, 8);
    }
};

// n bytes of the pattern at d, d at the start of a pixel; writes only them.
inline void FillPattern(uint8_t* d, const PixelPattern& p, int64_t n) {
    if (n < 16) {
        CopyShort(d, p.bytes, n);
        return;
    }
    int64_t o = 0;
    for (; o + 16 < n; o += 16) Copy16(d + o, p.bytes + o % 48);
    Copy16(d + n - 16, p.bytes + (n - 16) % 48);
}

struct Geometry {
    int64_t left = 0;        // pixel column of the quiet zone's left edge
    int64_t top = 0;
    int64_t moduleWidth = 0;
    int64_t moduleHeight = 0;
    int32_t columns = 0;     // map columns: modules across, quiet zone included
    int32_t totalRows = 0;   // module rows, quiet zone included
};

// The map row of module row r (0 .. totalRows - 1, quiet zone included).
const uint8_t* CellsOf(ModuleMap& map, int64_t r) {
    if (r < kQuiet || r >= kQuiet + map.rows) return kLightRow;
    return map.Row(r - kQuiet);
}


// n >= 16 bytes at d take the dark bytes of a composed row: d = dark |
// (d & ~mask), dark zero wherever mask is. The last 16 bytes overlap the
// ones before; blending a byte twice leaves it as once.
inline void Blend16(uint8_t* d, const uint8_t* dark, const uint8_t* mask, int64_t n) {
    const auto part = [&](int64_t o) {
#ifdef KVCODEONE_PAINT_SSE2
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + o));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + o));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + o));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + o), _mm_or_si128(v, _mm_andnot_si128(m, old)));
#else
        for (int64_t w = o; w < o + 16; w += 8) {
            uint64_t old, m, v;
            std::memcpy(&old, d + w, 8);
            std::memcpy(&m, mask + w, 8);
            std::memcpy(&v, dark + w, 8);
            old = v | (old & ~m);
            std::memcpy(d + w, &old, 8);
        }
#endif
    };
    int64_t o = 0;
    for (; o + 16 < n; o += 16) part(o);
    part(n - 16);
}

// 8, 16, 24 and 32 bits per pixel.
void PaintBytes(const Surface& s, const Geometry& g, ModuleMap& map, uint32_t fore, uint32_t back,
                bool transparent, int32_t widestStores) {
    const bool wide = widestStores >= 32;
    const int32_t storeBytes = wide ? 32 : 16;
    const int32_t pixelBytes = s.bitsPerPixel / 8;
    PixelPattern patterns[2];
    patterns[0].Set(back, pixelBytes);
    patterns[1].Set(fore, pixelBytes);
    const int64_t moduleBytes = g.moduleWidth * pixelBytes;
    const int64_t rowBytes = g.columns * moduleBytes;
    const int64_t start = g.left * pixelBytes;
    // Modules of 33 to kPlannedBytes bytes: where in the pattern each of
    // their 16-byte stores starts, in phase with the pixel.
    struct StorePlan {
        int32_t count = 0;  // stores before the last
        int32_t phase[kPlannedBytes / 16] = {};
        int32_t lastPhase = 0;
    } plan;
    // Modules of at most 32 bytes: the 16 combinations of four neighbouring
    // cells composed once per call (fewer stores than module by module even
    // for version A).
    const int64_t groupBytes = 4 * moduleBytes;
    const bool grouped = groupBytes <= kGroupBytes;
    const bool large = int64_t{g.columns} * g.totalRows >= kLargeCells;
    // Modules of 2 to 32 bytes with 32-byte stores: where each 32-byte part
    // of a row takes its modules from, for the byte shuffles that compose
    // opaque rows at 8 bpp and, with byte masks, find the dark bytes (of
    // every row but opaque ones at 32 bpp, where whole rows copied in
    // 32-byte stores measured faster).
    ShufflePlan shuffle;
    const bool shuffles =
        widestStores == 64 ? transparent || pixelBytes < 4 : !transparent && pixelBytes == 1;
    const bool planned = wide && shuffles && MakeShufflePlan(static_cast<int32_t>(moduleBytes), g.columns, shuffle);
    // With byte masks, modules of 4 to 32 bytes: each 64-byte part of a
    // module row finds its dark bytes by one shuffle of its cells and goes
    // into all the module row's pixel rows from a register, composed from
    // the light and dark lines (opaque, up to 24 bpp) or as the dark pixel
    // under a mask of its dark bytes (transparent, nothing else of the rows
    // read or written, parts without a dark byte left alone).
    MaskPlan maskPlan;
    const bool masks =
        planned && widestStores == 64 && MakeMaskPlan(shuffle, static_cast<int32_t>(moduleBytes), maskPlan);
    const bool masked = transparent && masks;
    const bool underMasks = !transparent && masks;
    // Large transparent symbols otherwise: each module row composed twice,
    // its dark pixels (light ones zero) and a mask of its dark bytes, and
    // every pixel row then takes the dark bytes over its own, a whole row at
    // a time rather than run by run. Small ones keep to their runs, as the
    // second set of patterns would cost them more than it saves.
    const bool blended = transparent && !masked && grouped && rowBytes >= 16 && large;
    const int32_t groupStores = static_cast<int32_t>((groupBytes + storeBytes - 1) / storeBytes);
    const int64_t wideGroups =
        rowBytes >= storeBytes * groupStores ? (rowBytes - storeBytes * groupStores) / groupBytes + 1 : 0;
    alignas(32) GroupPatterns groups[16];
    const GroupComposer composeGroups =
        !grouped ? nullptr : wide ? WideGroupComposer(groupStores) : GroupComposerOf<16, Copy16>(groupStores);
    // Whole rows copied by 32-byte stores where they are usable: faster than
    // the C library's copy for rows of this length.
    const bool wideRows = wide && rowBytes >= 32;
    const bool contiguous = int64_t{s.stride} == rowBytes;
    // 8 bpp with 32-byte stores: module rows composed by byte shuffles of
    // their cells, a whole store per 32 pixels.
    const bool shuffled = planned && !transparent && !underMasks && pixelBytes == 1;
    PixelPattern darkPatterns[2], maskPatterns[2];
    if (blended) {
        darkPatterns[0].Set(0, pixelBytes);
        darkPatterns[1] = patterns[1];
        maskPatterns[0].Set(0, pixelBytes);
        maskPatterns[1].Set(0xFFFFFFFFu, pixelBytes);
    }
    const PixelPattern* const rowPatterns = blended ? darkPatterns : patterns;
    alignas(32) GroupPatterns maskGroups[16];
    // With byte masks, every dark byte of a row is the dark pixel's and every
    // light one the light pixel's: the dark line and, for opaque symbols,
    // the mask line hold them all along, once per call.
    alignas(64) uint8_t darkLine[kLineBytes + 64];
    alignas(64) uint8_t maskLine[kLineBytes + 64];
    static_assert(int64_t{kMapColumns} * 32 <= kLineBytes, "the lines cover every planned row");
    const auto makeGroups = [&](GroupPatterns* table, const PixelPattern* p) {
        for (int32_t q = 0; q < 16; ++q)
            for (int32_t j = 0; j < 4; ++j) FillPattern(table[q] + j * moduleBytes, p[(q >> (3 - j)) & 1], moduleBytes);
    };
    if (grouped && !shuffled && !underMasks && (!transparent || blended)) makeGroups(groups, rowPatterns);
    if (blended) makeGroups(maskGroups, maskPatterns);
    // A line of one pixel to the end of the row's last 64-byte part.
    const auto fillLine = [rowBytes](uint8_t* line, const PixelPattern& p) {
        for (int64_t o = 0; o < (rowBytes + 63) / 64 * 64; o += 16) Copy16(line + o, p.bytes + o % 48);
    };
    if (masks) fillLine(darkLine, patterns[1]);
    if (underMasks) fillLine(maskLine, patterns[0]);
    if (!transparent && !grouped && moduleBytes <= kPlannedBytes) {
        plan.count = static_cast<int32_t>((moduleBytes - 1) / 16);
        for (int32_t k = 0; k < plan.count; ++k) plan.phase[k] = (16 * k) % 48;
        plan.lastPhase = static_cast<int32_t>((moduleBytes - 16) % 48);
    }
    // Four modules per pattern, its whole stores stored, the part beyond the
    // four overwritten by the modules to their right; the last groups
    // exactly, the last columns one by one.
    const auto composeRow = [&](uint8_t* out, const uint8_t* cells, const GroupPatterns* table,
                                const PixelPattern* p) {
        const int32_t groupCount = g.columns / 4;
        int32_t k = static_cast<int32_t>(wideGroups < groupCount ? wideGroups : groupCount);
        int32_t c = 4 * k;
        composeGroups(out, cells, groupBytes, k, table);
        for (; k < groupCount; ++k, c += 4) CopyExact(out + c * moduleBytes, table[CellNibble(cells + c)], groupBytes);
        for (; c < g.columns; ++c) FillPattern(out + c * moduleBytes, p[cells[c]], moduleBytes);
    };

    for (int64_t r = 0; r < g.totalRows; ++r) {
        const uint8_t* cells = CellsOf(map, r);
        const int64_t y0 = g.top + r * g.moduleHeight;
        if (underMasks) {
            StoreRowsUnderMasks(RowAt(s, y0) + start, s.stride, g.moduleHeight, cells, g.columns,
                                static_cast<int32_t>(moduleBytes), maskPlan, maskLine, darkLine);
            continue;
        }
        if (masked) {
            StoreDarkUnderMasks(RowAt(s, y0) + start, s.stride, g.moduleHeight, cells, g.columns,
                                static_cast<int32_t>(moduleBytes), maskPlan, darkLine);
            continue;
        }
        if (blended) {
            composeRow(darkLine, cells, groups, darkPatterns);
            composeRow(maskLine, cells, maskGroups, maskPatterns);
            uint8_t* d = RowAt(s, y0) + start;
            for (int64_t y = 0; y < g.moduleHeight; ++y, d = Step(d, s.stride)) {
                if (wideRows)
                    BlendWide(d, darkLine, maskLine, rowBytes);
                else
                    Blend16(d, darkLine, maskLine, rowBytes);
            }
            continue;
        }
        if (transparent) {
            // Only the dark runs, in every pixel row of the module row.
            for (int32_t c = 0; c < g.columns;) {
                if (cells[c] == 0) {
                    ++c;
                    continue;
                }
                const int32_t first = c;
                while (c < g.columns && cells[c] != 0) ++c;
                const int64_t offset = start + first * moduleBytes;
                const int64_t bytes = (c - first) * moduleBytes;
                for (int64_t y = y0; y < y0 + g.moduleHeight; ++y) FillPattern(RowAt(s, y) + offset, patterns[1], bytes);
            }
            continue;
        }

        uint8_t* const row = RowAt(s, y0) + start;
        if (shuffled) {
            ComposeShuffledWide(row, cells, g.columns, static_cast<int32_t>(moduleBytes), shuffle,
                                static_cast<uint8_t>(fore), static_cast<uint8_t>(back));
        } else if (grouped) {
            composeRow(row, cells, groups, patterns);
        } else if (moduleBytes > kPlannedBytes) {
            for (int32_t c = 0; c < g.columns; ++c) FillPattern(row + c * moduleBytes, patterns[cells[c]], moduleBytes);
        } else {
            // Modules of 33 to kPlannedBytes bytes: the same few stores for
            // every module, 16 bytes at 0, 16, ..., and its last 16 bytes.
            for (int32_t c = 0; c < g.columns; ++c) {
                uint8_t* q = row + c * moduleBytes;
                const uint8_t* p = patterns[cells[c]].bytes;
                for (int32_t k = 0; k < plan.count; ++k) Copy16(q + 16 * k, p + plan.phase[k]);
                Copy16(q + moduleBytes - 16, p + plan.lastPhase);
            }
        }
        if (wideRows) {
            uint8_t* d = row;
            for (int64_t y = 1; y < g.moduleHeight; ++y) {
                d = Step(d, s.stride);
                CopyWide(d, row, rowBytes);
            }
            continue;
        }
        if (contiguous) {
            // Rows that follow each other without a gap: the rows done so
            // far copied as one block behind them, doubling each time.
            int64_t done = 1;
            while (done < g.moduleHeight) {
                const int64_t n = done < g.moduleHeight - done ? done : g.moduleHeight - done;
                std::memcpy(row + done * rowBytes, row, static_cast<size_t>(n * rowBytes));
                done += n;
            }
            continue;
        }
        for (int64_t y = y0 + 1; y < y0 + g.moduleHeight; ++y)
            std::memcpy(RowAt(s, y) + start, row, static_cast<size_t>(rowBytes));
    }
}

// Bits in the order of the pixels appended to a byte buffer with one 8-byte
// store per append: the leftmost pixel in the most significant bits
// (lsbFirst false) or in the least significant ones. Each stored byte goes
// through byte = base ^ (flip & bits), which turns a mask of dark pixels into
// the bytes of fore and back values on the way.
template <bool lsbFirst>
class BitWriter {
public:
    BitWriter(uint8_t* out, int32_t leadingZeros, uint64_t base, uint64_t flip)
        : out_(out), count_(leadingZeros), base_(base), flip_(flip) {}

    // n (1 .. 56) bits, the low n bits of bits, the first pixel in the bit
    // that the order puts first.
    void Put(uint64_t bits, int32_t n) {
        if constexpr (lsbFirst) {
            acc_ |= bits << count_;
            count_ += n;
            StoreLittle(acc_);
            acc_ >>= 8 * (count_ >> 3);
        } else {
            acc_ = (acc_ << n) | bits;
            count_ += n;
            StoreBig(acc_ << (64 - count_));
        }
        out_ += count_ >> 3;
        count_ &= 7;
    }
    // n bits, n a multiple of 8 up to 56, while no bit is open: stored whole
    // and nothing carried, so that such appends do not wait on each other.
    void PutWhole(uint64_t bits, int32_t n) {
        if constexpr (lsbFirst)
            StoreLittle(bits);
        else
            StoreBig(bits << (64 - n));
        out_ += n >> 3;
    }
    // n bits of one value, any n.
    void PutRun(bool set, int64_t n) {
        constexpr int32_t kChunk = 56;
        const uint64_t ones = (uint64_t{1} << kChunk) - 1;
        for (; n > kChunk; n -= kChunk) Put(set ? ones : 0, kChunk);
        if (n > 0) Put(set ? (uint64_t{1} << n) - 1 : 0, static_cast<int32_t>(n));
    }
    // The last partial byte, its unused bits clear.
    void Finish() {
        if (count_ == 0) return;
        if constexpr (lsbFirst)
            StoreLittle(acc_);
        else
            StoreBig(acc_ << (64 - count_));
    }

private:
    void StoreBig(uint64_t v) {
        v = base_ ^ (flip_ & v);
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        v = __builtin_bswap64(v);
        std::memcpy(out_, &v, 8);
#elif defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        std::memcpy(out_, &v, 8);
#else
        for (int32_t i = 0; i < 8; ++i) out_[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
#endif
    }
    void StoreLittle(uint64_t v) {
        v = base_ ^ (flip_ & v);
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(out_, &v, 8);
#elif defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        v = __builtin_bswap64(v);
        std::memcpy(out_, &v, 8);
#else
        for (int32_t i = 0; i < 8; ++i) out_[i] = static_cast<uint8_t>(v >> (8 * i));
#endif
    }

    uint8_t* out_;
    uint64_t acc_ = 0;
    int32_t count_;
    uint64_t base_;
    uint64_t flip_;
};

// A byte of bits in pixel order (leftmost pixel in the high bits) as the
// surface stores it: with the bit-order flag, bits reversed at 1 bpp and
// nibbles exchanged at 4 bpp.
inline uint8_t Physical(uint8_t b, int32_t bitsPerPixel, bool reversed) {
    if (!reversed) return b;
    if (bitsPerPixel == 4) return static_cast<uint8_t>((b << 4) | (b >> 4));
    uint32_t r = 0;
    for (int32_t i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
    return static_cast<uint8_t>(r);
}

inline uint8_t Merge(uint8_t old, uint8_t value, uint8_t mask) {
    return static_cast<uint8_t>((value & mask) | (old & ~mask));
}


// The bits of eight five-bit modules for each combination of their cells
// (the first cell in bit 7 of the index), the first module where each bit
// order puts the first pixel: the most significant bits of 40, or the least.
constexpr int32_t kOctetModuleBits = 5;
struct OctetPatterns {
    uint64_t bits[2][256] = {};
};

constexpr OctetPatterns MakeOctetPatterns() {
    OctetPatterns t;
    const uint64_t ones = (uint64_t{1} << kOctetModuleBits) - 1;
    for (int32_t q = 0; q < 256; ++q)
        for (int32_t j = 0; j < 8; ++j)
            if ((q >> (7 - j)) & 1) {
                t.bits[0][q] |= ones << (kOctetModuleBits * (7 - j));
                t.bits[1][q] |= ones << (kOctetModuleBits * j);
            }
    return t;
}

constexpr OctetPatterns kOctetPatterns = MakeOctetPatterns();

// Rows of at most six octets of five-bit modules that start on a byte and
// take 8 to kShortRowBytes bytes (1 bpp, five pixels per module, versions A
// to D): each module row's bits are put together in four words from the
// octets' patterns, without a store read back, and written into its pixel
// rows as two stores, the last byte merged where the row ends inside it.
// Made for each width, so that every shift and mask is a constant.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr int32_t kShortRowOctets = 6;
#ifdef KVCODEONE_PAINT_SSE2
constexpr int64_t kShortRowBytes = 32;
#else
constexpr int64_t kShortRowBytes = 16;
#endif

// Bytes t (0 .. 23) to t + 7 of the row whose bytes are those of the four
// words (little-endian).
template <int64_t t>
inline uint64_t WordAt(uint64_t w0, uint64_t w1, uint64_t w2, uint64_t w3) {
    const uint64_t a = t < 8 ? w0 : t < 16 ? w1 : w2;
    const uint64_t b = t < 8 ? w1 : t < 16 ? w2 : w3;
    constexpr int32_t shift = static_cast<int32_t>(8 * (t & 7));
    if constexpr (shift == 0)
        return a;
    else
        return (a >> shift) | (b << (64 - shift));
}

// put() once for each pixel row of a module row; five-pixel modules (300
// dpi) have their rows written out, so that short rows pay no loop.
template <typename Put>
inline void EachPixelRow(int64_t height, Put put) {
    if (height == 5) {
        put();
        put();
        put();
        put();
        put();
        return;
    }
    for (int64_t y = 0; y < height; ++y) put();
}

template <bool lsbFirst, int32_t columns>
void PaintShortRows(const Surface& s, const Geometry& g, ModuleMap& map, uint64_t base, uint64_t flip,
                    int64_t firstByte, uint8_t lastMask) {
    constexpr int32_t octetCount = (columns + 7) / 8;
    constexpr int64_t byteCount = (int64_t{columns} * kOctetModuleBits + 7) / 8;
    static_assert(octetCount <= kShortRowOctets && byteCount >= 8 && byteCount <= kShortRowBytes);
    const uint64_t* const octets = kOctetPatterns.bits[lsbFirst ? 1 : 0];
    // The cells of each octet that belong to the row (the first cell in the
    // high bit of the index); those behind it are read and left out.
    constexpr auto keep = [](int32_t i) -> uint32_t {
        const int32_t cells = columns - 8 * i;
        return cells >= 8 ? 0xFFu : (0xFF00u >> cells) & 0xFFu;
    };
    const int32_t stride = s.stride;
    const int64_t height = g.moduleHeight;
    const uint8_t keepOld = static_cast<uint8_t>(~lastMask);
    uint8_t* p = RowAt(s, g.top) + firstByte;
    for (int64_t r = 0; r < g.totalRows; ++r) {
        const uint8_t* cells = CellsOf(map, r);
        const auto octet = [&](auto i) -> uint64_t {
            if constexpr (decltype(i)::value < octetCount)
                return octets[CellOctet(cells + 8 * decltype(i)::value) & keep(decltype(i)::value)];
            else
                return 0;
        };
        const uint64_t q0 = octet(std::integral_constant<int32_t, 0>{});
        const uint64_t q1 = octet(std::integral_constant<int32_t, 1>{});
        const uint64_t q2 = octet(std::integral_constant<int32_t, 2>{});
        const uint64_t q3 = octet(std::integral_constant<int32_t, 3>{});
        const uint64_t q4 = octet(std::integral_constant<int32_t, 4>{});
        const uint64_t q5 = octet(std::integral_constant<int32_t, 5>{});
        // Six 40-bit patterns side by side in four words.
        uint64_t w0, w1, w2, w3;
        if constexpr (lsbFirst) {
            w0 = q0 | q1 << 40;
            w1 = q1 >> 24 | q2 << 16 | q3 << 56;
            w2 = q3 >> 8 | q4 << 32;
            w3 = q4 >> 32 | q5 << 8;
        } else {
            w0 = __builtin_bswap64(q0 << 24 | q1 >> 16);
            w1 = __builtin_bswap64(q1 << 48 | q2 << 8 | q3 >> 32);
            w2 = __builtin_bswap64(q3 << 32 | q4 >> 8);
            w3 = __builtin_bswap64(q4 << 56 | q5 << 16);
        }
        w0 = base ^ (flip & w0);
        w1 = base ^ (flip & w1);
        w2 = base ^ (flip & w2);
        w3 = base ^ (flip & w3);
        // Each pixel row takes the composed bytes whole, then its last byte
        // merged where the row ends inside it (read before the stores).
        const uint64_t high = WordAt<byteCount - 8>(w0, w1, w2, w3);
        if constexpr (byteCount <= 16) {
            // The first eight bytes and the last eight, overlapping, the
            // last byte's kept bits taken into the second store.
            const uint64_t keepWord = uint64_t{keepOld} << 56;
            const uint64_t highBits = high & ~keepWord;
            EachPixelRow(height, [&]() {
                const uint64_t last = highBits | ((uint64_t{p[byteCount - 1]} << 56) & keepWord);
                std::memcpy(p, &w0, 8);
                std::memcpy(p + byteCount - 8, &last, 8);
                p = Step(p, stride);
            });
        } else {
#ifdef KVCODEONE_PAINT_SSE2
            // The first sixteen bytes and the last sixteen.
            const __m128i low = _mm_set_epi64x(static_cast<int64_t>(w1), static_cast<int64_t>(w0));
            const __m128i tail = _mm_set_epi64x(static_cast<int64_t>(high),
                                                static_cast<int64_t>(WordAt<byteCount - 16>(w0, w1, w2, w3)));
            const uint8_t lastBits = static_cast<uint8_t>((high >> 56) & lastMask);
            EachPixelRow(height, [&]() {
                const uint8_t last = static_cast<uint8_t>((p[byteCount - 1] & keepOld) | lastBits);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), low);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + byteCount - 16), tail);
                p[byteCount - 1] = last;
                p = Step(p, stride);
            });
#endif
        }
    }
}

// Rows of the version's width (with its quiet zone); false for others.
template <bool lsbFirst, int32_t version>
bool PaintShortRowsIf(const Surface& s, const Geometry& g, ModuleMap& map, uint64_t base, uint64_t flip,
                      int64_t firstByte, uint8_t lastMask) {
    constexpr int32_t columns = VersionTable[version].totalColumns;
    if (g.columns != columns) return false;
    PaintShortRows<lsbFirst, columns>(s, g, map, base, flip, firstByte, lastMask);
    return true;
}

template <bool lsbFirst, int32_t... versions>
bool PaintShortRowsOfAny(const Surface& s, const Geometry& g, ModuleMap& map, uint64_t base, uint64_t flip,
                         int64_t firstByte, uint8_t lastMask) {
    return (PaintShortRowsIf<lsbFirst, versions>(s, g, map, base, flip, firstByte, lastMask) || ...);
}

// Rows of versions A to D (A and B only where rows are stored 8 bytes at a
// time); false for others.
template <bool lsbFirst>
bool PaintShortRowsOf(const Surface& s, const Geometry& g, ModuleMap& map, uint64_t base, uint64_t flip,
                      int64_t firstByte, uint8_t lastMask) {
#ifdef KVCODEONE_PAINT_SSE2
    return PaintShortRowsOfAny<lsbFirst, 3, 4, 5, 6>(s, g, map, base, flip, firstByte, lastMask);
#else
    return PaintShortRowsOfAny<lsbFirst, 3, 4>(s, g, map, base, flip, firstByte, lastMask);
#endif
}
#endif

// One module row at 1 or 4 bpp into bytes: groups of up to four modules
// appended at once from their patterns.
template <bool lsbFirst>
void ComposeBits(BitWriter<lsbFirst>& bits, bool alignedStart, const uint8_t* cells, int32_t columns,
                 int64_t moduleBits, int32_t group, const uint64_t* groupPattern, const uint64_t* octetPattern,
                 const uint64_t* singlePattern) {
    if (moduleBits > 56) {
        for (int32_t c = 0; c < columns; ++c) bits.PutRun(cells[c] != 0, moduleBits);
        bits.Finish();
        return;
    }
    const int32_t groupBits = static_cast<int32_t>(group * moduleBits);
    // Groups of whole bytes from a row that starts on a byte: every append
    // ends on a byte, so none carries bits to the next or waits on it.
    const bool wholeGroups = alignedStart && groupBits % 8 == 0;
    int32_t c = 0;
    if (group == 4) {
        if (2 * groupBits <= 56) {  // eight modules per append: two patterns side by side
            const int32_t first = lsbFirst ? 0 : groupBits, second = lsbFirst ? groupBits : 0;
            // Eight modules take whole bytes (moduleBits of them): from a
            // row that starts on a byte, every append does.
            if (alignedStart && octetPattern != nullptr)
                for (; c + 8 <= columns; c += 8) bits.PutWhole(octetPattern[CellOctet(cells + c)], 2 * groupBits);
            if (alignedStart)
                for (; c + 8 <= columns; c += 8)
                    bits.PutWhole((groupPattern[CellNibble(cells + c)] << first) |
                                      (groupPattern[CellNibble(cells + c + 4)] << second),
                                  2 * groupBits);
            for (; c + 8 <= columns; c += 8)
                bits.Put((groupPattern[CellNibble(cells + c)] << first) |
                             (groupPattern[CellNibble(cells + c + 4)] << second),
                         2 * groupBits);
        }
        if (wholeGroups)
            for (; c + 4 <= columns; c += 4) bits.PutWhole(groupPattern[CellNibble(cells + c)], groupBits);
        for (; c + 4 <= columns; c += 4) bits.Put(groupPattern[CellNibble(cells + c)], groupBits);
    } else if (group == 2) {
        const auto pair = [&](int32_t k) { return groupPattern[(uint32_t{cells[k]} << 1) | cells[k + 1]]; };
        if (wholeGroups)
            for (; c + 2 <= columns; c += 2) bits.PutWhole(pair(c), groupBits);
        for (; c + 2 <= columns; c += 2) bits.Put(pair(c), groupBits);
    } else if (wholeGroups) {
        for (; c < columns; ++c) bits.PutWhole(singlePattern[cells[c]], groupBits);
    }
    for (; c < columns; ++c) bits.Put(singlePattern[cells[c]], static_cast<int32_t>(moduleBits));
    bits.Finish();
}

// Where a symbol's bit rows lie in their bytes, and the bytes a mask of dark
// pixels becomes: base ^ (flip & mask), fore bits where dark and back bits
// elsewhere, or the mask itself when transparent.
struct BitRows {
    uint8_t foreByte, backByte;
    int64_t firstByte;  // the rows' first byte in a surface row
    int64_t byteCount;  // bytes each row touches
    int32_t lead;       // bits of the first byte before the rectangle
    uint8_t firstMask, lastMask;  // the bits of the edge bytes the rectangle covers
    uint64_t fore8, base, flip;
    int64_t moduleBits;
};

template <bool lsbFirst>
BitRows BitRowsOf(const Surface& s, const Geometry& g, uint32_t fore, uint32_t back, bool transparent) {
    const int32_t bpp = s.bitsPerPixel;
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

// 1 and 4 bits per pixel: each module row's bytes composed once, the fore
// bits where dark and the back bits elsewhere, then written into each of its
// pixel rows, the bytes at the rectangle's edges merged with the pixels
// beside it. Transparent: the composed bytes are the dark mask, and every
// pixel row takes the fore bits under it.
template <bool lsbFirst>
void PaintBitsIn(const Surface& s, const Geometry& g, ModuleMap& map, const BitRows& rows, bool transparent,
                 bool wide) {
    const int32_t bpp = s.bitsPerPixel;
    const uint8_t foreByte = rows.foreByte;
    const int64_t firstByte = rows.firstByte, byteCount = rows.byteCount;
    const int32_t lead = rows.lead;
    const uint8_t firstMask = rows.firstMask, lastMask = rows.lastMask;
    // An edge byte that the rectangle covers whole is copied with the rest,
    // and nothing beside the symbol is read for it.
    const bool mergeFirst = firstMask != 0xFF, mergeLast = lastMask != 0xFF;
    const int64_t copyFrom = mergeFirst ? 1 : 0, copyTo = mergeLast ? byteCount - 1 : byteCount;
    const uint64_t fore8 = rows.fore8, base = rows.base, flip = rows.flip;
    const int64_t moduleBits = rows.moduleBits;

    // Up to four modules per append: the bits of each combination of their
    // cells (at most 16 words, made once per call), the first module where
    // the order puts the first pixel.
    const int32_t group = 4 * moduleBits <= 56 ? 4 : 2 * moduleBits <= 56 ? 2 : 1;
    uint64_t groupPattern[16] = {};
    uint64_t singlePattern[2] = {0, 0};
    if (moduleBits <= 56) {
        const uint64_t ones = (uint64_t{1} << moduleBits) - 1;
        singlePattern[1] = ones;
        // Module j from the left is bit group - 1 - j of q: each pattern is
        // that of q without its lowest bit, moved by one module, and the
        // rightmost module's bits.
        const uint64_t rightmost = lsbFirst ? ones << ((group - 1) * moduleBits) : ones;
        for (int32_t q = 1; q < (1 << group); ++q) {
            const uint64_t rest = lsbFirst ? groupPattern[q >> 1] >> moduleBits : groupPattern[q >> 1] << moduleBits;
            groupPattern[q] = rest | ((q & 1) ? rightmost : 0);
        }
    }
    // Rows that start on a byte: the bits of eight modules for each of their
    // 256 combinations, so that one load and one multiplication pick the
    // pattern of eight cells. Five-pixel modules at 1 bpp (the smallest, and
    // what 300 dpi gives) have theirs made at compile time; other sizes make
    // them once per call for large symbols only.
    uint64_t octetPattern[256];
    const uint64_t* octets = nullptr;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (moduleBits == kOctetModuleBits && lead == 0) {
        octets = kOctetPatterns.bits[lsbFirst ? 1 : 0];
    } else if (group == 4 && 8 * moduleBits <= 56 && lead == 0 && int64_t{g.columns} * g.totalRows >= 2048) {
        const int32_t groupBits = static_cast<int32_t>(4 * moduleBits);
        const int32_t first = lsbFirst ? 0 : groupBits, second = lsbFirst ? groupBits : 0;
        for (int32_t q = 0; q < 256; ++q)
            octetPattern[q] = (groupPattern[q >> 4] << first) | (groupPattern[q & 15] << second);
        octets = octetPattern;
    }
#endif
    alignas(16) uint8_t composed[kBitRowBytes + 16];
    // 4 bpp rows that start on a byte, with 32-byte stores: each module row's
    // pixels first as bytes by the shuffles of 8 bpp (0x0F dark, 0 light),
    // then two to a byte, the mask mapped to fore and back bytes as the
    // appends map it.
    ShufflePlan shuffle;
    const bool nibbles = wide && bpp == 4 && lead == 0 &&
                         MakeShufflePlan(static_cast<int32_t>(g.moduleWidth), g.columns, shuffle);
    const int64_t pixels = int64_t{g.columns} * g.moduleWidth;
    // A module row's scratch: its pixels as bytes (4 bpp), then, once they
    // are packed, its dark bits in fore (transparent).
    alignas(32) uint8_t scratch[kMapColumns * 32 + 64];
    static_assert(kMapColumns * 32 >= kBitRowBytes, "the scratch holds a row's dark bits");
    if (nibbles) std::memset(scratch + pixels, 0, 64);  // the odd pixel's partner, and what the packing reads
    // The edge bytes' masks within the eight bytes at either end of a row
    // (byteCount >= 8), made once per call.
    struct EdgeWords {
        uint64_t lowKeep = ~uint64_t{0};
        uint64_t highKeep = ~uint64_t{0};
#ifdef KVCODEONE_PAINT_SSE2
        __m128i lowKeep16 = _mm_set1_epi8(-1);
        __m128i highKeep16 = _mm_set1_epi8(-1);
#endif
    } edges;
    // The masks of the first and the last n bytes of a row: all kept but
    // the edge bytes, which keep their masks (both edges in both masks of a
    // row of exactly n, whose two stores cover the same bytes).
    uint8_t lowMask[16], highMask[16];
    const auto edgeMasks = [&](int32_t n) {
        std::memset(lowMask, 0xFF, 16);
        std::memset(highMask, 0xFF, 16);
        lowMask[0] = firstMask;
        highMask[n - 1] = lastMask;
        if (byteCount == n) {
            lowMask[n - 1] = lastMask;
            highMask[0] = firstMask;
        }
    };
    if (byteCount >= 8) {
        edgeMasks(8);
        std::memcpy(&edges.lowKeep, lowMask, 8);
        std::memcpy(&edges.highKeep, highMask, 8);
    }
#ifdef KVCODEONE_PAINT_SSE2
    if (byteCount >= 16) {
        edgeMasks(16);
        edges.lowKeep16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowMask));
        edges.highKeep16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(highMask));
    }
#endif

    for (int64_t r = 0; r < g.totalRows; ++r) {
        const int64_t y0 = g.top + r * g.moduleHeight;
        if (nibbles) {
            ComposeShuffledWide(scratch, CellsOf(map, r), g.columns, static_cast<int32_t>(g.moduleWidth), shuffle,
                                0x0F, 0x00);
            PackNibblesWide(composed, scratch, pixels, lsbFirst, base, flip);
        } else {
            BitWriter<lsbFirst> bits(composed, lead, base, flip);
            ComposeBits(bits, lead == 0, CellsOf(map, r), g.columns, moduleBits, group, groupPattern, octets,
                        singlePattern);
        }
        if (transparent && wide && byteCount >= 32) {
            // The fore bits where dark, the surface's bits elsewhere, 32
            // bytes at a time.
            for (int64_t i = 0; i < byteCount; i += 8) {
                uint64_t dark;
                std::memcpy(&dark, composed + i, 8);
                dark &= fore8;
                std::memcpy(scratch + i, &dark, 8);
            }
            for (int64_t y = y0; y < y0 + g.moduleHeight; ++y)
                BlendWide(RowAt(s, y) + firstByte, scratch, composed, byteCount);
            continue;
        }
        if (transparent) {
            // The fore bits where dark, the surface's bits elsewhere: 8 bytes
            // at a time, the tail byte by byte.
            for (int64_t y = y0; y < y0 + g.moduleHeight; ++y) {
                uint8_t* p = RowAt(s, y) + firstByte;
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
            continue;
        }
        uint8_t* p = RowAt(s, y0) + firstByte;
#ifdef KVCODEONE_PAINT_SSE2
        if (byteCount >= 16) {
            // As below with sixteen bytes at either end: most rows of small
            // symbols are then two stores, the edge bytes merged in one of
            // them at most.
            const __m128i low = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(composed)),
                                              edges.lowKeep16);
            const __m128i high = _mm_and_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(composed + byteCount - 16)), edges.highKeep16);
            // Long rows copy their middle in 32-byte stores where there are
            // any; the choice is made once, outside the rows.
            const __m128i lowKeep = edges.lowKeep16, highKeep = edges.highKeep16;
            const int32_t stride = s.stride;
            const int64_t height = g.moduleHeight, n = byteCount;
            const auto rows = [low, high, lowKeep, highKeep, stride, height, n](uint8_t* q, auto copyMiddle) {
                for (int64_t y = 0; y < height; ++y, q = Step(q, stride)) {
                    __m128i* const lowAt = reinterpret_cast<__m128i*>(q);
                    __m128i* const highAt = reinterpret_cast<__m128i*>(q + n - 16);
                    const __m128i oldLow = _mm_loadu_si128(lowAt), oldHigh = _mm_loadu_si128(highAt);
                    _mm_storeu_si128(lowAt, _mm_or_si128(low, _mm_andnot_si128(lowKeep, oldLow)));
                    copyMiddle(q + 16);
                    _mm_storeu_si128(highAt, _mm_or_si128(high, _mm_andnot_si128(highKeep, oldHigh)));
                }
            };
            const uint8_t* const middle = composed + 16;
            if (wide && n >= kWideMiddleBytes)
                rows(p, [middle, n](uint8_t* d) { CopyWide(d, middle, n - 32); });
            else
                rows(p, [middle, n](uint8_t* d) {
                    if (n > 32) CopyExact(d, middle, n - 32);
                });
            continue;
        }
#endif
        if (byteCount >= 8) {
            // The edge bytes merged within the eight bytes at either end, so
            // that a pixel row takes two merges of eight bytes and the copy
            // between them. Where the two overlap, both carry the composed
            // bytes, as the edge bytes stand in one of them only; both are
            // read before either is stored, so that no read waits on a store
            // it only partly overlaps.
            uint64_t low, high;
            std::memcpy(&low, composed, 8);
            std::memcpy(&high, composed + byteCount - 8, 8);
            low &= edges.lowKeep;
            high &= edges.highKeep;
            const uint64_t lowKeep = ~edges.lowKeep, highKeep = ~edges.highKeep;
            for (int64_t y = 0; y < g.moduleHeight; ++y, p = Step(p, s.stride)) {
                uint64_t oldLow, oldHigh;
                std::memcpy(&oldLow, p, 8);
                std::memcpy(&oldHigh, p + byteCount - 8, 8);
                oldLow = low | (oldLow & lowKeep);
                oldHigh = high | (oldHigh & highKeep);
                if (byteCount == 8) {
                    std::memcpy(p, &oldLow, 8);
                    continue;
                }
                std::memcpy(p, &oldLow, 8);
                if (byteCount > 16) CopyExact(p + 8, composed + 8, byteCount - 16);
                std::memcpy(p + byteCount - 8, &oldHigh, 8);
            }
            continue;
        }
        const uint8_t first = composed[0], last = composed[byteCount - 1];
        for (int64_t y = 0; y < g.moduleHeight; ++y, p = Step(p, s.stride)) {
            if (byteCount == 1) {
                p[0] = Merge(p[0], first, firstMask);
                continue;
            }
            if (mergeFirst) p[0] = Merge(p[0], first, firstMask);
            CopyExact(p + copyFrom, composed + copyFrom, copyTo - copyFrom);
            if (mergeLast) p[byteCount - 1] = Merge(p[byteCount - 1], last, lastMask);
        }
    }
}

// Transparent 1 bpp rows that start on a byte, with byte masks: each
// 64-pixel part of a module row finds its dark pixels by one shuffle of its
// cells, as the masks of 8 bpp do with a byte per pixel, and eight such
// parts at a time go from a register into every pixel row of the module
// row. False, with nothing painted, where the plans do not apply (modules
// under 4 or over 32 pixels, rows under 32). Opaque rows keep to their
// patterns of eight modules, which measured faster.
bool PaintDarkBitsUnderMasks(const Surface& s, const Geometry& g, ModuleMap& map, const BitRows& rows,
                             bool lsbFirst) {
    if (s.bitsPerPixel != 1 || rows.lead != 0 || g.moduleWidth > 32) return false;
    const int32_t modulePixels = static_cast<int32_t>(g.moduleWidth);
    ShufflePlan shuffle;
    MaskPlan masks;
    if (!MakeShufflePlan(modulePixels, g.columns, shuffle) || !MakeBitMaskPlan(shuffle, modulePixels, lsbFirst, masks))
        return false;
    for (int64_t r = 0; r < g.totalRows; ++r)
        StoreDarkBitsUnderMasks(RowAt(s, g.top + r * g.moduleHeight) + rows.firstByte, s.stride, g.moduleHeight,
                                CellsOf(map, r), g.columns, modulePixels, masks, lsbFirst, rows.fore8);
    return true;
}

// Rows of five-pixel modules at 1 bpp that start on a byte go to the short
// rows made for their width where there are some, transparent ones to the
// byte masks where the processor has them, the rest to the general painter.
template <bool lsbFirst>
void PaintBitsOf(const Surface& s, const Geometry& g, ModuleMap& map, uint32_t fore, uint32_t back,
                 bool transparent, int32_t storeBytes) {
    const BitRows rows = BitRowsOf<lsbFirst>(s, g, fore, back, transparent);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (!transparent && rows.moduleBits == kOctetModuleBits && rows.lead == 0 &&
        PaintShortRowsOf<lsbFirst>(s, g, map, rows.base, rows.flip, rows.firstByte, rows.lastMask))
        return;
#endif
    if (storeBytes == 64 && transparent && PaintDarkBitsUnderMasks(s, g, map, rows, lsbFirst)) return;
    PaintBitsIn<lsbFirst>(s, g, map, rows, transparent, storeBytes >= 32);
}

void PaintBits(const Surface& s, const Geometry& g, ModuleMap& map, uint32_t fore, uint32_t back,
               bool transparent, int32_t storeBytes) {
    if (s.bitOrder != 0)
        PaintBitsOf<true>(s, g, map, fore, back, transparent, storeBytes);
    else
        PaintBitsOf<false>(s, g, map, fore, back, transparent, storeBytes);
}

}  // namespace

void PaintSymbol(PaintDescription& paint, const uint8_t* codewords, int32_t version, PaintStores stores) {
    if (version < kFirstVersion || version > kLastVersion) return;
    const VersionInfo& v = VersionTable[version];
    const Surface& s = paint.surface;

    Geometry g;
    g.left = paint.rectLeft;
    g.top = paint.rectTop;
    g.moduleWidth = paint.moduleWidth;
    g.moduleHeight = paint.moduleHeight;
    g.columns = v.totalColumns;
    g.totalRows = v.totalRows;
    const int64_t width = g.columns * g.moduleWidth;
    const int64_t height = g.totalRows * g.moduleHeight;
    const int32_t bpp = s.bitsPerPixel;
    const bool bits = bpp == 1 || bpp == 4;
    const bool known = bits || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    // Only a rectangle of whole modules inside the surface: elsewhere the
    // fill's clipping decides, and the reference paints.
    const bool whole = known && g.moduleWidth >= 1 && g.moduleHeight >= 1 && paint.rectWidth == width &&
                       paint.rectHeight == height && g.left + width <= SurfaceWidth(s) && s.rows > 0 &&
                       g.top + height <= s.rows && (!bits || (width * bpp) / 8 + 2 <= kBitRowBytes);
    if (!whole) {
        DrawSymbolReference(paint, codewords, version);
        return;
    }

    const int32_t storeBytes = stores == PaintStores::kWidest && MaskedStoresUsable()           ? 64
                               : stores != PaintStores::kSixteenBytes && WideStoresUsable() ? 32
                                                                                            : 16;
    const bool wide = storeBytes >= 32;
    ModuleMap map;
    if (!wide || !BuildModuleMapWide(map, v, version, codewords)) BuildModuleMap(map, v, version, codewords);
    if (bits)
        PaintBits(s, g, map, paint.forePixel, paint.backPixel, paint.transparent, storeBytes);
    else
        PaintBytes(s, g, map, paint.forePixel, paint.backPixel, paint.transparent, storeBytes);

    // The rectangle of the symbol proper, as the layout leaves it.
    paint.rectLeft = static_cast<uint32_t>(g.left + kQuiet * g.moduleWidth);
    paint.rectTop = static_cast<uint32_t>(g.top + kQuiet * g.moduleHeight);
    paint.rectWidth = static_cast<uint32_t>(int64_t{paint.rectWidth} - 2 * kQuiet * g.moduleWidth);
    paint.rectHeight = static_cast<uint32_t>(int64_t{paint.rectHeight} - 2 * kQuiet * g.moduleHeight);
}

}  // namespace kvcodeone
