#include "src/read/small_finder.h"

#include <algorithm>
#include <cmath>

#include "src/read/geometry.h"
#include "src/read/placement.h"
#include "src/read/small_symbols.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader::locate {

namespace {

// The smallest piece worth a look: S-10's bridge at two pixels a module
// holds 17 modules, 68 pixels; clutter below that is let go unmeasured.
constexpr int32_t kSmallestPiece = 40;
// A bridge's pixels against the modules its version gives it, either way.
constexpr double kPieceSpread = 1.6;

// Pixels of a piece kept at most; a larger piece keeps every second of
// them, then every fourth and so on, spread over it as the fill visits it,
// so that a large symbol's bridge costs bounded memory. Its extremes are
// then taken a few pixels short, which at such a pitch is a small part of
// a module.
constexpr size_t kKeptPixels = size_t{1} << 16;

struct Piece {
    std::vector<int32_t> pixels;  // y * width + x, one in every `every` visited
    int64_t count = 0;            // pixels in the piece
    int64_t every = 1;

    void Clear() {
        pixels.clear();
        count = 0;
        every = 1;
    }
    void Add(int32_t p) {
        if (count++ % every != 0) return;
        pixels.push_back(p);
        if (pixels.size() < kKeptPixels) return;
        size_t kept = 0;
        for (size_t i = 0; i < pixels.size(); i += 2) pixels[kept++] = pixels[i];
        pixels.resize(kept);
        every *= 2;
    }
};

// Rows of the bottom pattern: S 4, T 6.
int32_t BottomRows(int32_t version) { return IsVersionS(version) ? 4 : 6; }

// Dark modules of the bridge: the full row, the outer columns below it,
// the size marks, and the inner dark rows a mark above joins to it.
int32_t BridgeModules(int32_t version) {
    const int32_t w = VersionTable[version].columns;
    const int32_t marks = SizeMarks(version);
    return w + 2 * (BottomRows(version) - 2) + marks + std::max(0, marks - 1) * (w - 4);
}

// The map t after (X, Y) -> (s X + dx, s Y + dy) in modules.
Transform Adjusted(const Transform& t, double scale, double dx, double dy) {
    Transform a = t;
    for (int32_t i = 0; i < 9; i += 3) {
        a.h[i] = scale * t.h[i];
        a.h[i + 1] = scale * t.h[i + 1];
        a.h[i + 2] = dx * t.h[i] + dy * t.h[i + 1] + t.h[i + 2];
    }
    return a;
}

// The symbol sampled through a map of its modules (the symbol proper, 0 ..
// columns by 0 .. rows) to pixels: 1 when it reads, 0 when its fixed
// modules are there but its codewords do not read, -1 when they are not.
int32_t ReadThrough(const View& view, int32_t version, const Transform& t, double pitch, int32_t mendable,
                    ReadResult& out) {
    const VersionInfo& v = VersionTable[version];
    const Point corners[4] = {t.Map(0, 0), t.Map(v.columns, 0), t.Map(v.columns, v.rows), t.Map(0, v.rows)};
    for (const Point& c : corners)
        if (!(c.x >= -pitch && c.y >= -pitch && c.x <= view.image.width + pitch && c.y <= view.image.height + pitch))
            return -1;
    ModuleMatrix m;
    m.Resize(version);
    for (int32_t r = 0; r < v.rows; ++r)
        for (int32_t c = 0; c < v.columns; ++c) m.Set(c, r, view.Darkness(t.Map(c + 0.5, r + 0.5)) > 0);
    if (SmallFixedMismatch(m) > 0.1) return -1;
    ReadResult r = ReadSmallMatrix(m);
    if (r.status != ReadStatus::kOk || r.corrected > mendable) return 0;
    const double c8[8] = {corners[0].x, corners[0].y, corners[1].x, corners[1].y,
                          corners[2].x, corners[2].y, corners[3].x, corners[3].y};
    PlaceByCorners(version, c8, r);
    out = std::move(r);
    return 1;
}

// ReadThrough, and where the fixed modules show but the codewords do not
// read, the map a quarter of a module off either way or 2 % larger or
// smaller.
//
// A block mended up to its last check codewords is as likely a misread as a
// symbol, all the more where many maps are tried: a map keeps four check
// codewords to spare, an adjusted one eight (S-10, whose four are all it
// has, is then taken only as read).
bool TryMap(const View& view, int32_t version, const Transform& t, double pitch, ReadResult& out) {
    const int32_t checks = VersionTable[version].checkPerBlock;
    const int32_t first = ReadThrough(view, version, t, pitch, std::max(0, (checks - 4) / 2), out);
    if (first != 0) return first > 0;
    for (const double scale : {1.0, 0.98, 1.02})
        for (const double dx : {0.0, -0.25, 0.25})
            for (const double dy : {0.0, -0.25, 0.25})
                if ((scale != 1.0 || dx != 0.0 || dy != 0.0) &&
                    ReadThrough(view, version, Adjusted(t, scale, dx, dy), pitch, std::max(0, (checks - 8) / 2), out) > 0)
                    return true;
    return false;
}

// Every size and side of S and T on one dark piece.
bool ReadPiece(const View& view, const Piece& piece, ReadResult& out) {
    const int32_t width = view.image.width;
    const double kept = static_cast<double>(piece.pixels.size());
    const double n = static_cast<double>(piece.count);
    double mx = 0, my = 0;
    for (const int32_t p : piece.pixels) {
        mx += p % width + 0.5;
        my += p / width + 0.5;
    }
    mx /= kept;
    my /= kept;
    double sxx = 0, syy = 0, sxy = 0;
    for (const int32_t p : piece.pixels) {
        const double dx = p % width + 0.5 - mx, dy = p / width + 0.5 - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    // The bridge is long across the symbol: its main axis runs along the
    // rows, and it is far longer than high.
    const double spread = std::sqrt((sxx - syy) * (sxx - syy) + 4 * sxy * sxy);
    const double major = (sxx + syy + spread) / 2, minor = (sxx + syy - spread) / 2;
    if (!(minor > 0) || major < 4 * minor) return false;
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const Point along{std::cos(angle), std::sin(angle)};
    const Point across{-along.y, along.x};
    double lo = 1e300, hi = -1e300, a0 = 1e300, a1 = -1e300;
    for (const int32_t p : piece.pixels) {
        const double x = p % width + 0.5, y = p / width + 0.5;
        const double u = x * along.x + y * along.y, t = x * across.x + y * across.y;
        a0 = std::min(a0, u);
        a1 = std::max(a1, u);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    // The piece's farthest pixel each diagonal way, along or against the
    // rows plus or minus across them: its corners, whichever side its legs
    // are on and however it is mirrored.
    Point farthest[4];
    for (int32_t i = 0; i < 4; ++i) {
        const Point way = ((i & 1) ? -1.0 : 1.0) * along + ((i & 2) ? -1.0 : 1.0) * across;
        double best = -1e300;
        for (const int32_t p : piece.pixels) {
            const Point at{p % width + 0.5, p / width + 0.5};
            if (Dot(at, way) > best) best = Dot(at, way), farthest[i] = at;
        }
    }
    const double length = a1 - a0 + 1;  // the bridge across, pixel edges included
    // Either side of the bridge may be the data's: the legs' ends are the
    // symbol's bottom edge.
    for (const bool legsBeyondHi : {true, false}) {
        const Point down = legsBeyondHi ? across : Point{-across.x, -across.y};
        const double bottom = (legsBeyondHi ? hi : -lo) + 0.5;
        for (int32_t version = kFirstSmallVersion; version <= kLastSmallVersion; ++version) {
            const VersionInfo& v = VersionTable[version];
            const double pitch = length / v.columns;
            if (pitch < 1.5) continue;
            // The bridge alone, or with data modules above it where a size
            // mark's corner touches theirs (blur, a slant): never less than
            // the bridge, never more than the symbol.
            const double expected = BridgeModules(version) * pitch * pitch;
            const double whole = (v.columns * v.halfRows + BridgeModules(version)) * pitch * pitch;
            if (n * kPieceSpread < expected || n > whole) continue;
            const double depth = (BottomRows(version) - 1) * pitch;
            if (hi - lo + 1 < depth - 1.5 * pitch || hi - lo + 1 > (v.rows + 1.5) * pitch) continue;
            for (const bool mirrored : {false, true}) {
                // Columns left to right as the symbol stands: along the rows
                // turned a right angle back from down, or the other way seen
                // mirrored.
                Point column{down.y, -down.x};
                if (mirrored) column = {-column.x, -column.y};
                // The bridge's four outer corners, its farthest pixels each
                // way: the bottom pattern below the light row as a
                // quadrilateral, which follows a slanted view.
                const Point ways[4] = {-1.0 * column - down, column - down, column + down, down - column};
                Point q[4];
                for (int32_t k = 0; k < 4; ++k) {
                    // Each way is along or against the rows plus or minus across them.
                    const int32_t i = (Dot(ways[k], along) < 0 ? 1 : 0) + (Dot(ways[k], across) < 0 ? 2 : 0);
                    q[k] = farthest[i] + 0.5 * ways[k];
                }
                Transform bridge;
                const int32_t below = v.halfRows + 1;  // the full dark row
                if (RectangleToQuad(q, v.columns, v.rows - below, bridge)) {
                    // Module rows counted from the dark row up: the whole
                    // symbol in the bridge's map.
                    Transform t = bridge;
                    for (int32_t i = 0; i < 9; i += 3) t.h[i + 2] -= below * t.h[i + 1];
                    if (TryMap(view, version, t, pitch, out)) return true;
                }
                // An even pitch from the legs' ends, a third of a module
                // either way where the bridge's ends mislead.
                const double first = column.x * along.x + column.y * along.y > 0 ? a0 - 0.5 : -(a1 + 0.5);
                for (const double shift : {0.0, -0.3, 0.3}) {
                    const double top = bottom - v.rows * pitch + shift * pitch;
                    const Point origin = first * column + top * down;
                    Transform t;
                    t.h[0] = pitch * column.x, t.h[1] = pitch * down.x, t.h[2] = origin.x;
                    t.h[3] = pitch * column.y, t.h[4] = pitch * down.y, t.h[5] = origin.y;
                    if (TryMap(view, version, t, pitch, out)) return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

void FindSmallSymbols(const View& view, std::size_t maxSymbols, int64_t budget, std::vector<ReadResult>& found) {
    const GreyImage& image = view.image;
    const int32_t w = image.width, h = image.height;
    // Each pixel told dark or light once, by its block's level, in a byte
    // that the fill then marks as taken: 0 light, 1 dark, 2 taken.
    constexpr uint8_t kDark = 1, kTaken = 2;
    std::vector<uint8_t> state(static_cast<size_t>(w) * static_cast<size_t>(h));
    const Threshold& t = view.threshold;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = image.pixels + static_cast<ptrdiff_t>(y) * image.stride;
        uint8_t* out = state.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        // Block by block along the row, as LevelAt gives each pixel its
        // block's level (the last block's past the blocks' end).
        const int32_t by = std::min(y >> t.blockShift, t.blocksDown - 1);
        const uint8_t* levels = t.level.data() + static_cast<size_t>(by) * static_cast<size_t>(t.blocksAcross);
        for (int32_t x0 = 0, bx = 0; x0 < w; ++bx) {
            const int32_t x1 = bx + 1 >= t.blocksAcross ? w : std::min(w, (bx + 1) << t.blockShift);
            const uint8_t level = levels[std::min(bx, t.blocksAcross - 1)];
            for (int32_t x = x0; x < x1; ++x) out[x] = row[x] <= level ? kDark : 0;
            x0 = x1;
        }
    }
    Piece piece;
    // Spans still to be grown from: a seed pixel each (a span fill keeps a
    // seed per run of dark pixels next to a span, not one per pixel).
    std::vector<int32_t> seeds;
    for (int32_t y = 0; y < h && found.size() < maxSymbols && view.samples <= budget; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t start = y * w + x;
            if (state[static_cast<size_t>(start)] != kDark) continue;
            // The 4-connected dark piece from here, span by span.
            piece.Clear();
            seeds.assign(1, start);
            state[static_cast<size_t>(start)] = kTaken;
            while (!seeds.empty()) {
                const int32_t seed = seeds.back();
                seeds.pop_back();
                const int32_t sy = seed / w;
                uint8_t* row = state.data() + static_cast<size_t>(sy) * static_cast<size_t>(w);
                int32_t left = seed % w, right = left;
                while (left > 0 && row[left - 1] == kDark) row[--left] = kTaken;
                while (right + 1 < w && row[right + 1] == kDark) row[++right] = kTaken;
                for (int32_t px = left; px <= right; ++px) piece.Add(sy * w + px);
                for (const int32_t ny : {sy - 1, sy + 1}) {
                    if (ny < 0 || ny >= h) continue;
                    uint8_t* next = state.data() + static_cast<size_t>(ny) * static_cast<size_t>(w);
                    for (int32_t px = left; px <= right; ++px) {
                        if (next[px] != kDark) continue;
                        next[px] = kTaken;
                        seeds.push_back(ny * w + px);
                        // The rest of this run is grown from its seed.
                        while (px + 1 <= right && next[px + 1] == kDark) ++px;
                    }
                }
            }
            if (piece.count < kSmallestPiece) continue;
            const Point at{x + 0.5, y + 0.5};
            bool known = false;
            for (const ReadResult& r : found) known = known || InsideQuad(r.corners, at);
            if (known) continue;
            ReadResult result;
            if (ReadPiece(view, piece, result)) found.push_back(std::move(result));
            if (found.size() >= maxSymbols || view.samples > budget) break;
        }
    }
}

}  // namespace kvcodeone::reader::locate
