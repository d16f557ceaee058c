// The exact search for symbols in clean, axis-aligned images.
#include "src/read/clean_search.h"

#include <algorithm>
#include <cstddef>

#include "src/read/placement.h"
#include "src/read/sample.h"
#include "src/symbol/fixed_lists.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader {

namespace {

constexpr int32_t kOrientations = 8;    // four turns, each plain and mirrored
constexpr size_t kMaxLightValues = 4;   // light values the search tries
constexpr size_t kEdgeValues = 8;       // distinct edge values counted; noise has more

// The module edges of modules cells from the edges an image shows (both ends
// included). Where neighbouring modules look alike the edge between them
// does not show; the gaps widest per module are split until the count is
// right, evenly. False when the image shows more edges than there are
// modules, or too few to place them.
bool ModuleEdges(const std::vector<int64_t>& shown, int64_t modules, std::vector<int64_t>& edges) {
    if (shown.size() < 2 || static_cast<int64_t>(shown.size()) > modules + 1) return false;
    const size_t gaps = shown.size() - 1;
    std::vector<int64_t> split(gaps, 1);  // modules in each gap
    for (int64_t missing = modules + 1 - static_cast<int64_t>(shown.size()); missing > 0; --missing) {
        size_t widest = 0;
        for (size_t i = 1; i < gaps; ++i) {
            // (shown gap i) / split[i] > (gap widest) / split[widest], without division
            const int64_t gi = shown[i + 1] - shown[i];
            const int64_t gw = shown[widest + 1] - shown[widest];
            if (gi * split[widest] > gw * split[i]) widest = i;
        }
        if (shown[widest + 1] - shown[widest] <= split[widest]) return false;  // under a pixel a module
        ++split[widest];
    }
    edges.clear();
    for (size_t i = 0; i < gaps; ++i) {
        const int64_t g = shown[i + 1] - shown[i];
        for (int64_t k = 0; k < split[i]; ++k) edges.push_back(shown[i] + k * g / split[i]);
    }
    edges.push_back(shown.back());
    return true;
}

// The rectangle of pixels differing from background within [x0, x1) x [y0, y1).
// False when every pixel there equals it.
bool BoundingBox(const Surface& s, int32_t width, uint32_t background, int64_t x0, int64_t y0,
                 int64_t x1, int64_t y1, int64_t box[4]) {
    auto rowDiffers = [&](int64_t y) {
        for (int64_t x = x0; x < x1; ++x)
            if (ReadPixel(s, width, x, y) != background) return true;
        return false;
    };
    auto columnDiffers = [&](int64_t x, int64_t top, int64_t bottom) {
        for (int64_t y = top; y < bottom; ++y)
            if (ReadPixel(s, width, x, y) != background) return true;
        return false;
    };
    int64_t top = y0;
    while (top < y1 && !rowDiffers(top)) ++top;
    if (top == y1) return false;
    int64_t bottom = y1;
    while (!rowDiffers(bottom - 1)) --bottom;
    int64_t left = x0;
    while (!columnDiffers(left, top, bottom)) ++left;
    int64_t right = x1;
    while (!columnDiffers(right - 1, top, bottom)) --right;
    box[0] = left;
    box[1] = top;
    box[2] = right;
    box[3] = bottom;
    return true;
}

// Values the background may have: the corners, where a quiet zone or margin
// shows it, and the commonest values along the edges, which hold light
// modules even where the symbol proper touches them.
std::vector<uint32_t> LightCandidates(const Surface& s, int32_t width, int64_t w) {
    struct Count {
        uint32_t value;
        int64_t count;
    };
    std::vector<Count> counts;
    auto count = [&](int64_t x, int64_t y) {
        const uint32_t p = ReadPixel(s, width, x, y);
        for (Count& c : counts) {
            if (c.value == p) {
                ++c.count;
                return;
            }
        }
        if (counts.size() < kEdgeValues) counts.push_back({p, 1});
    };
    for (int64_t x = 0; x < w; ++x) {
        count(x, 0);
        if (s.rows > 1) count(x, s.rows - 1);
    }
    for (int64_t y = 1; y + 1 < s.rows; ++y) {
        count(0, y);
        if (w > 1) count(w - 1, y);
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const Count& a, const Count& b) { return a.count > b.count; });

    std::vector<uint32_t> values;
    auto add = [&](uint32_t v) {
        if (values.size() < kMaxLightValues && std::find(values.begin(), values.end(), v) == values.end())
            values.push_back(v);
    };
    add(ReadPixel(s, width, 0, 0));
    for (size_t i = 0; i < counts.size() && i < 2; ++i) add(counts[i].value);
    add(ReadPixel(s, width, w - 1, 0));
    add(ReadPixel(s, width, 0, s.rows - 1));
    add(ReadPixel(s, width, w - 1, s.rows - 1));
    return values;
}

}  // namespace

SymbolSearch::SymbolSearch(const Surface& surface, int32_t width) : surface_(surface), width_(width) {
    const int64_t w = UsableWidth(surface_, width_);
    if (surface_.bits == nullptr || w <= 0 || surface_.rows <= 0) return;
    auto add = [&](const int64_t b[4], uint32_t light) {
        for (const Box& known : boxes_)
            if (known.left == b[0] && known.top == b[1] && known.right == b[2] &&
                known.bottom == b[3] && known.light == light)
                return;
        boxes_.push_back({b[0], b[1], b[2], b[3], light, false, {}, {}, false, false});
    };
    for (const uint32_t background : LightCandidates(surface_, width_, w)) {
        int64_t outer[4];
        if (!BoundingBox(surface_, width_, background, 0, 0, w, surface_.rows, outer)) continue;
        add(outer, background);
        // The box may be a painted quiet zone around the symbol, of the
        // light colour: look again inside it.
        const uint32_t quiet = ReadPixel(surface_, width_, outer[0], outer[1]);
        int64_t inner[4];
        if (quiet != background &&
            BoundingBox(surface_, width_, quiet, outer[0], outer[1], outer[2], outer[3], inner))
            add(inner, quiet);
    }
}

// A box that is dark or light almost all over holds no symbol: its centre
// pattern alone has bars of both, across the whole width, and no symbol is
// nine parts in ten of one shade. Up to 64 by 64 pixels spread evenly over
// the box decide it, so that a large plain area (an image of one value with
// a few stray pixels, whose box is the whole image) and a photo, few of
// whose pixels equal the light value exactly, are let go without reading
// them all.
void SymbolSearch::LookOver(Box& box) {
    box.looked = true;
    const int64_t w = box.right - box.left;
    const int64_t h = box.bottom - box.top;
    const int64_t across = std::min<int64_t>(w, 64), down = std::min<int64_t>(h, 64);
    const int64_t tenth = (across * down + 9) / 10;
    int64_t dark = 0, light = 0;
    for (int64_t j = 0; j < down && !(dark >= tenth && light >= tenth); ++j) {
        const int64_t y = box.top + (j * h + h / 2) / down;
        for (int64_t i = 0; i < across; ++i) {
            const int64_t x = box.left + (i * w + w / 2) / across;
            ++examined_;
            ++(ReadPixel(surface_, width_, x, y) != box.light ? dark : light);
        }
    }
    box.mixed = dark >= tenth && light >= tenth;
}

// One pass over the box, row by row as the pixels lie in memory: a column is
// an edge where some row changes from dark to light or back at it, a row
// where some column does.
void SymbolSearch::FindEdges(Box& box) {
    box.edgesFound = true;
    // More column or row edges than the widest version has modules across
    // (or down) fit no version: the search stops there, with no edges,
    // which every version refuses alike. A photo shows that many within a
    // few rows, and its box may be the whole image.
    int64_t most = 0;
    for (int32_t v = kFirstVersion; v <= kLastVersion; ++v)
        most = std::max<int64_t>({most, VersionTable[v].columns, VersionTable[v].rows});
    const size_t w = static_cast<size_t>(box.right - box.left);
    std::vector<uint8_t> above(w), here(w), columnEdge(w, 0);
    int64_t columnEdges = 0;
    // Whether pixel i of row y is dark; a row of bytes within the surface
    // is read straight.
    auto readRow = [&](int64_t y) {
        if (surface_.bitsPerPixel == 8 && InsideSurface(surface_, width_, box.left, y) &&
            InsideSurface(surface_, width_, box.right - 1, y)) {
            const uint8_t* row = surface_.bits + static_cast<ptrdiff_t>(y) * surface_.stride + box.left;
            for (size_t i = 0; i < w; ++i) here[i] = row[i] != box.light;
        } else {
            for (size_t i = 0; i < w; ++i)
                here[i] = ReadPixel(surface_, width_, box.left + static_cast<int64_t>(i), y) != box.light;
        }
        examined_ += static_cast<int64_t>(w);
    };
    // The columns where the row just read changes, marked and counted.
    auto markColumnEdges = [&]() {
        int64_t added = 0;
        for (size_t i = 1; i < w; ++i) {
            const uint8_t edge = here[i] ^ here[i - 1];
            added += edge & (columnEdge[i] ^ 1);
            columnEdge[i] |= edge;
        }
        columnEdges += added;
    };
    // A few rows spread over the box first: the edges they show are some
    // of the box's, often already too many.
    const int64_t h = box.bottom - box.top, sampled = std::min<int64_t>(h, 16);
    for (int64_t j = 0; j < sampled; ++j) {
        readRow(box.top + (j * h + h / 2) / sampled);
        markColumnEdges();
        if (columnEdges + 2 > most + 1) {
            box.rowEdges.clear();
            box.columnEdges.clear();
            return;
        }
    }
    box.rowEdges.assign(1, box.top);
    for (int64_t y = box.top; y < box.bottom; ++y) {
        readRow(y);
        markColumnEdges();
        uint8_t changed = 0;
        for (size_t i = 0; i < w; ++i) changed |= here[i] ^ above[i];
        const bool rowEdge = y > box.top && changed != 0;
        // The box's ends and the edges between: more than most + 1.
        if (columnEdges + 2 > most + 1 || static_cast<int64_t>(box.rowEdges.size()) + 1 > most + 1) {
            box.rowEdges.clear();
            box.columnEdges.clear();
            return;
        }
        if (rowEdge) box.rowEdges.push_back(y);
        above.swap(here);
    }
    box.rowEdges.push_back(box.bottom);
    box.columnEdges.assign(1, box.left);
    for (size_t i = 1; i < w; ++i)
        if (columnEdge[i]) box.columnEdges.push_back(box.left + static_cast<int64_t>(i));
    box.columnEdges.push_back(box.right);
}

// Takes the box as the symbol proper of a version in one orientation: the
// modules must be at least a pixel, about as high as wide (or, stretched,
// up to four times as high as wide or as wide as high, as a printer of
// another resolution down than across paints them), and the fixed patterns
// must be there. The modules lie between the edges the image shows
// (byEdges), or at a pitch of the box's width over the modules across; the
// first follows a rescaled image whose modules are one pixel here and two
// there, which no single pitch and rounding does.
bool SymbolSearch::Try(Box& box, int32_t orientation, int32_t version, bool byEdges, bool stretched,
                       SymbolPlacement& placement, ModuleMatrix& matrix) {
    const VersionInfo& v = VersionTable[version];
    const int32_t rotation = 90 * (orientation % 4);
    const bool mirrored = orientation >= 4;
    const int64_t across = Turned(rotation) ? v.rows : v.columns;
    const int64_t down = Turned(rotation) ? v.columns : v.rows;
    const int64_t w = box.right - box.left;
    const int64_t h = box.bottom - box.top;
    if (w < across || h < down) return false;
    // Square: pitches w / across and h / down a pixel's rounding apart at
    // most in either direction (twice that to spare). Stretched: the others,
    // within a ratio of four.
    const int64_t skew = w * down - h * across;
    const bool square = skew <= 2 * (across + down) && -skew <= 2 * (across + down);
    if (square == stretched) return false;
    if (stretched && (w * down > 4 * h * across || h * across > 4 * w * down)) return false;
    const int64_t m = std::max<int64_t>(1, (2 * w + across) / (2 * across));
    if (m > INT32_MAX / v.totalColumns) return false;

    if (!box.looked) LookOver(box);
    if (!box.mixed) return false;

    PixelGrid g{box.left, box.top, w, h, v.columns, v.rows, rotation, mirrored, nullptr, nullptr};
    std::vector<int64_t> edgesAcross, edgesDown;
    if (byEdges) {
        if (!box.edgesFound) FindEdges(box);
        if (!ModuleEdges(box.columnEdges, across, edgesAcross) || !ModuleEdges(box.rowEdges, down, edgesDown))
            return false;
        g.edgesAcross = edgesAcross.data();
        g.edgesDown = edgesDown.data();
    }
    const PixelRule rule{false, 0, true, box.light};
    // A clean image shows every fixed module; a few damaged ones are let pass.
    const FixedList<FixedModule> fixed = FixedModuleListOf(version);
    const size_t allowed = fixed.size() / 20;
    // Stretched modules are tried on every box, a photo's whole frame among
    // them, in every version and orientation: sixteen fixed modules spread
    // over the list let most of those go before the whole list is read (a
    // symbol at most a twentieth of whose fixed modules differ shows no more
    // than a few of them).
    if (stretched) {
        size_t sampled = 0;
        for (size_t i = 0; i < fixed.size(); i += fixed.size() / 16 + 1) {
            int64_t x = 0, y = 0;
            ModuleCentre(g, fixed[i].column, fixed[i].row, x, y);
            if (IsDarkPixel(ReadPixel(surface_, width_, x, y), rule, box.light) != fixed[i].dark && ++sampled > 4)
                return false;
        }
    }
    size_t mismatches = 0;
    for (const FixedModule& f : fixed) {
        int64_t x = 0, y = 0;
        ModuleCentre(g, f.column, f.row, x, y);
        if (IsDarkPixel(ReadPixel(surface_, width_, x, y), rule, box.light) != f.dark &&
            ++mismatches > allowed)
            return false;
    }
    placement = PlacementOfBox(box.left, box.top, box.right, box.bottom, static_cast<int32_t>(m), version, rotation,
                               mirrored);
    matrix.Resize(version);
    for (int32_t r = 0; r < v.rows; ++r) {
        for (int32_t c = 0; c < v.columns; ++c) {
            int64_t x = 0, y = 0;
            ModuleCentre(g, c, r, x, y);
            matrix.Set(c, r, IsDarkPixel(ReadPixel(surface_, width_, x, y), rule, box.light));
        }
    }
    return true;
}

bool SymbolSearch::Next(SymbolPlacement& placement, uint32_t& lightPixel, ModuleMatrix& matrix) {
    // A to H, then S and T, which follow H in the table.
    constexpr int64_t kVersions = kLastSmallVersion - kFirstVersion + 1;
    constexpr int64_t kModels = 2;  // modules between the edges shown, then at an even pitch
    const int64_t boxes = static_cast<int64_t>(boxes_.size());
    // Steps run over every box upright first, then over every box in the
    // other orientations: a plain image is found without trying the turns.
    // Square modules first, then stretched ones.
    const int64_t upright = boxes * kVersions * kModels;
    const int64_t all = upright + boxes * (kOrientations - 1) * kVersions * kModels;
    while (step_ < 2 * all) {
        const bool stretched = step_ >= all;
        const int64_t k = step_++ % all;
        int64_t box = 0, orientation = 0, rest = k;
        if (k < upright) {
            box = k / (kVersions * kModels);
        } else {
            rest = k - upright;
            box = rest / ((kOrientations - 1) * kVersions * kModels);
            orientation = 1 + rest / (kVersions * kModels) % (kOrientations - 1);
        }
        const int64_t version = rest / kModels % kVersions;
        const bool byEdges = rest % kModels == 0;
        Box& b = boxes_[static_cast<size_t>(box)];
        SymbolPlacement candidate;
        if (!Try(b, static_cast<int32_t>(orientation), kFirstVersion + static_cast<int32_t>(version), byEdges,
                 stretched, candidate, matrix))
            continue;
        placement = candidate;
        lightPixel = b.light;
        return true;
    }
    return false;
}

bool LocateSymbol(const Surface& s, int32_t width, SymbolPlacement& placement,
                  uint32_t& lightPixel) {
    ModuleMatrix matrix;
    return SymbolSearch(s, width).Next(placement, lightPixel, matrix);
}

}  // namespace kvcodeone::reader
