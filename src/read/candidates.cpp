// The finder's candidates: runs of one width along the lines of an image,
// chained from line to line; the bars they cross, traced and measured.
#include "src/read/candidates.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kvcodeone::reader::locate {

namespace {

constexpr int32_t kMinRuns = 5;     // dark, light, dark, light, dark at the least (version A)
constexpr size_t kMaxChains = 400;  // chains tried per image, longest first

// The maximal windows of at least kMinRuns runs of about one width, dark at
// both ends, in one line of the thresholded image: dark[i] is 1 where the
// line's pixel i is dark.
void ScanLine(int32_t line, const uint8_t* dark, int32_t length, std::vector<int32_t>& starts, std::vector<Hit>& hits) {
    // starts[k] is where run k begins; the runs alternate from the first
    // pixel's shade, and one more start closes the last. Written without a
    // branch per pixel: noise makes the changes of shade unforeseeable.
    // Eight pixels that each match the one before them (most of a scene,
    // away from edges and noise) are passed over at once.
    starts.resize(static_cast<size_t>(length) + 1);
    int32_t* out = starts.data();
    size_t changes = 1;
    out[0] = 0;
    int32_t p = 1;
    for (; p + 8 <= length; p += 8) {
        uint64_t here, before;
        std::memcpy(&here, dark + p, 8);
        std::memcpy(&before, dark + p - 1, 8);
        if (here == before) continue;
        for (int32_t j = p; j < p + 8; ++j) {
            out[changes] = j;
            changes += dark[j] != dark[j - 1] ? 1 : 0;
        }
    }
    for (; p < length; ++p) {
        out[changes] = p;
        changes += dark[p] != dark[p - 1] ? 1 : 0;
    }
    starts.resize(changes);
    starts.push_back(length);
    const bool first = dark[0] != 0;
    const size_t runs = starts.size() - 1;
    auto run = [&](size_t k) { return starts[k + 1] - starts[k]; };
    size_t i = first ? 0 : 1;
    while (i + kMinRuns <= runs) {
        int32_t lo = run(i), hi = lo;
        size_t j = i + 1;
        size_t lastDark = i;
        while (j < runs) {
            const int32_t r = run(j);
            const int32_t nlo = std::min(lo, r), nhi = std::max(hi, r);
            if (nhi > 1.6 * nlo + 1.5) break;
            lo = nlo;
            hi = nhi;
            if ((j - i) % 2 == 0) lastDark = j;
            ++j;
        }
        const size_t count = lastDark - i + 1;
        if (count >= static_cast<size_t>(kMinRuns)) {
            const double b = starts[i], e = starts[lastDark + 1];
            hits.push_back({line, (b + e) / 2, (e - b) / static_cast<double>(count), {}});
            i = lastDark + 2;
        } else {
            i += 2;
        }
    }
}

// Hits of neighbouring lines with nearby centres and alike widths, chained.
// The chains still open are kept in the order of their last centres, so
// that each hit looks only at those within reach.
// Sparse, the lines are far apart and rows and columns alone are scanned:
// bars at up to 45 degrees to the lines' normal then drift along the lines
// by up to the lines' distance, beside the module a hit's centre wanders as
// data runs join its window, and a line between two that cross the bars may
// miss them (noise or a data run breaks the window).
void ChainHits(const std::vector<Hit>& hits, Point step, int64_t lineStep, bool sparse, std::vector<Chain>& chains) {
    std::vector<Chain> open;
    auto reach = [sparse](const Hit& last, int32_t line) {
        return std::max(2.0 * last.width, 3.0) + (sparse ? static_cast<double>(line - last.line) : 0.0);
    };
    const double gap = 4.0 + static_cast<double>(sparse ? 2 * lineStep : lineStep);
    size_t k = 0;
    while (k < hits.size()) {
        const int32_t line = hits[k].line;
        size_t end = k;
        while (end < hits.size() && hits[end].line == line) ++end;
        // Close the chains this line has left too far behind.
        double widest = 3;
        size_t kept = 0;
        for (size_t c = 0; c < open.size(); ++c) {
            const Hit& last = open[c].hits.back();
            if (line - last.line > std::max(gap, 3 * last.width)) {
                chains.push_back(std::move(open[c]));
            } else {
                widest = std::max(widest, reach(last, line));
                if (kept != c) open[kept] = std::move(open[c]);
                ++kept;
            }
        }
        open.resize(kept);
        const size_t before = open.size();
        for (size_t h = k; h < end; ++h) {
            const Hit& hit = hits[h];
            // The first open chain whose last centre is within the widest reach.
            size_t lo = 0, hi = before;
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                if (open[mid].hits.back().centre < hit.centre - widest) lo = mid + 1; else hi = mid;
            }
            size_t best = open.size();
            double bestDistance = 0;
            for (size_t c = lo; c < before; ++c) {
                const Hit& last = open[c].hits.back();
                if (last.line == line) continue;
                if (last.centre > hit.centre + widest) break;
                const double distance = std::fabs(hit.centre - last.centre);
                const double ratio = hit.width > last.width ? hit.width / last.width : last.width / hit.width;
                if (distance > reach(last, line) || ratio > 1.5) continue;
                if (best == open.size() || distance < bestDistance) {
                    best = c;
                    bestDistance = distance;
                }
            }
            if (best == open.size()) {
                open.push_back({{hit}, step});
            } else {
                open[best].hits.push_back(hit);
            }
        }
        // Back in the order of their last centres. The chains open before
        // this line are nearly in it still (a chain's centre moves little
        // from line to line): an insertion sort; the new ones are sorted
        // apart and merged in.
        auto earlier = [](const Chain& a, const Chain& b) { return a.hits.back().centre < b.hits.back().centre; };
        for (size_t a = 1; a < before; ++a) {
            if (!earlier(open[a], open[a - 1])) continue;
            Chain moving = std::move(open[a]);
            size_t b = a;
            for (; b > 0 && earlier(moving, open[b - 1]); --b) open[b] = std::move(open[b - 1]);
            open[b] = std::move(moving);
        }
        const auto middle = open.begin() + static_cast<ptrdiff_t>(before);
        std::sort(middle, open.end(), earlier);
        std::inplace_merge(open.begin(), middle, open.end(), earlier);
        k = end;
    }
    for (Chain& c : open) chains.push_back(std::move(c));
}

// How many lines of a family are made dark or light together, row by row
// of the image: a column or diagonal read alone would touch a new cache
// line at every pixel.
constexpr int64_t kLinesTogether = 64;

// The part of an image scanned, [left, right) x [top, bottom).
struct Area {
    int64_t left, top, right, bottom;
};

// The hits of one family of lines, the step along them (dx, dy) fixed at
// compile time, on the lines' parts within the area: each line numbered,
// begun and counted along as in the whole image. Each line is first made
// dark or light, pixel by pixel against its block's level; rows as they
// lie, columns and diagonals kLinesTogether at a time, each row of the
// image crossing them read once.
template <int64_t kDx, int64_t kDy>
void ScanFamily(const GreyImage& image, const Threshold& threshold, const Area& area, int64_t lineStep,
                double narrowest, std::vector<uint8_t>& dark, std::vector<int32_t>& starts, std::vector<Hit>& hits) {
    const uint8_t* pixels = image.pixels;
    const int64_t stride = image.stride;
    const uint8_t* levels = threshold.level.data();
    const int32_t shift = threshold.blockShift;
    const int64_t blocksAcross = threshold.blocksAcross;
    const int64_t w = image.width, h = image.height;
    const int64_t lines = kDx == 0 ? w : kDy == 0 ? h : w + h - 1;
    const Point step{double(kDx), double(kDy)};
    // A line's first pixel in the image, where sample 0 has its leading
    // edge, and the samples [first, first + length) of it within the area.
    struct Line {
        int64_t k, x0, y0, first, length;
        Point origin;
    };
    auto lineAt = [&](int64_t k) {
        Line l{k, 0, 0, 0, 0, {}};
        int64_t full = 0;
        if (kDy == 0) {
            l.y0 = k, full = w, l.origin = {0, k + 0.5};
        } else if (kDx == 0) {
            l.x0 = k, full = h, l.origin = {k + 0.5, 0};
        } else if (kDy > 0) {
            l.x0 = std::max<int64_t>(0, k - (h - 1));
            l.y0 = l.x0 - k + (h - 1);
            full = std::min(w - l.x0, h - l.y0);
            l.origin = {double(l.x0), double(l.y0)};
        } else {
            l.x0 = std::max<int64_t>(0, k - (h - 1));
            l.y0 = k - l.x0;
            full = std::min(w - l.x0, l.y0 + 1);
            l.origin = {double(l.x0), double(l.y0 + 1)};
        }
        // Sample i lies at (x0 + dx i, y0 + dy i).
        int64_t lo = 0, hi = full;
        if (kDx != 0) {
            lo = std::max(lo, area.left - l.x0);
            hi = std::min(hi, area.right - l.x0);
        } else if (l.x0 < area.left || l.x0 >= area.right) {
            hi = 0;
        }
        if (kDy > 0) {
            lo = std::max(lo, area.top - l.y0);
            hi = std::min(hi, area.bottom - l.y0);
        } else if (kDy < 0) {
            lo = std::max(lo, l.y0 - (area.bottom - 1));
            hi = std::min(hi, l.y0 - area.top + 1);
        } else if (l.y0 < area.top || l.y0 >= area.bottom) {
            hi = 0;
        }
        l.first = lo;
        l.length = std::max<int64_t>(0, hi - lo);
        return l;
    };
    auto scan = [&](const Line& l, const uint8_t* lineDark) {
        const size_t before = hits.size();
        ScanLine(static_cast<int32_t>(l.k), lineDark, static_cast<int32_t>(l.length), starts, hits);
        // Runs narrower than asked for are dropped here, before chaining.
        size_t kept = before;
        for (size_t i = before; i < hits.size(); ++i) {
            if (hits[i].width * (kDx != 0 && kDy != 0 ? 1.4142135623730951 : 1.0) < narrowest) continue;
            hits[i].centre += static_cast<double>(l.first);
            hits[i].at = l.origin + hits[i].centre * step;
            hits[kept++] = hits[i];
        }
        hits.resize(kept);
    };
    if (kDy == 0) {
        dark.resize(static_cast<size_t>(w));
        for (int64_t k = lineStep / 2; k < lines; k += lineStep) {
            const Line l = lineAt(k);
            if (l.length == 0) continue;
            const uint8_t* row = pixels + k * stride;
            const uint8_t* rowLevels = levels + (k >> shift) * blocksAcross;
            // Block by block, so that the compare runs over a level held.
            const int64_t x1 = l.first + l.length;
            for (int64_t x0 = l.first; x0 < x1;) {
                const uint8_t level = rowLevels[x0 >> shift];
                const int64_t end = std::min(x1, ((x0 >> shift) + 1) << shift);
                for (int64_t x = x0; x < end; ++x) dark[static_cast<size_t>(x - l.first)] = row[x] <= level ? 1 : 0;
                x0 = end;
            }
            scan(l, dark.data());
        }
        return;
    }
    const int64_t longest = kDx == 0 ? h : std::min(w, h);
    dark.resize(static_cast<size_t>(kLinesTogether * longest));
    std::vector<Line> group;
    int64_t k = lineStep / 2;
    while (k < lines) {
        group.clear();
        int64_t top = h, bottom = 0;  // the rows the group crosses
        for (; k < lines && static_cast<int64_t>(group.size()) < kLinesTogether; k += lineStep) {
            const Line l = lineAt(k);
            if (l.length == 0) continue;
            group.push_back(l);
            const int64_t yFirst = l.y0 + kDy * l.first, yLast = l.y0 + kDy * (l.first + l.length - 1);
            top = std::min({top, yFirst, yLast});
            bottom = std::max({bottom, yFirst, yLast});
        }
        for (int64_t y = top; y <= bottom; ++y) {
            const uint8_t* row = pixels + y * stride;
            const uint8_t* rowLevels = levels + (y >> shift) * blocksAcross;
            for (size_t g = 0; g < group.size(); ++g) {
                const Line& l = group[g];
                const int64_t i = (y - l.y0) * kDy - l.first;  // the line's pixel in this row
                if (i < 0 || i >= l.length) continue;
                const int64_t x = l.x0 + kDx * (l.first + i);
                dark[g * static_cast<size_t>(longest) + static_cast<size_t>(i)] =
                    row[x] <= rowLevels[x >> shift] ? 1 : 0;
            }
        }
        for (size_t g = 0; g < group.size(); ++g) scan(group[g], dark.data() + g * static_cast<size_t>(longest));
    }
}

// The chains of the lines within an area.
std::vector<Chain> FindChainsIn(const GreyImage& image, const Threshold& threshold, const Area& area,
                                int64_t lineStep, bool diagonals, double narrowest) {
    // Rows, columns and both diagonals: bars at any angle cross one family
    // of lines within 22.5 degrees of square. Rows and columns alone cross
    // bars at any angle within 45 degrees, with wider runs at the worst.
    std::vector<Chain> chains;
    std::vector<int32_t> starts;
    std::vector<uint8_t> dark;
    std::vector<Hit> hits;
    ScanFamily<1, 0>(image, threshold, area, lineStep, narrowest, dark, starts, hits);
    ChainHits(hits, {1, 0}, lineStep, !diagonals, chains);
    hits.clear();
    ScanFamily<0, 1>(image, threshold, area, lineStep, narrowest, dark, starts, hits);
    ChainHits(hits, {0, 1}, lineStep, !diagonals, chains);
    if (diagonals) {
        hits.clear();
        ScanFamily<1, 1>(image, threshold, area, lineStep, narrowest, dark, starts, hits);
        ChainHits(hits, {1, 1}, lineStep, !diagonals, chains);
        hits.clear();
        ScanFamily<1, -1>(image, threshold, area, lineStep, narrowest, dark, starts, hits);
        ChainHits(hits, {1, -1}, lineStep, !diagonals, chains);
    }
    // Long chains first: a symbol's bars make the longest.
    std::vector<Chain> useful;
    for (Chain& c : chains)
        if (c.hits.size() >= 4 && (c.hits.back().line - c.hits.front().line + 1) >= 6 * c.hits.front().width)
            useful.push_back(std::move(c));
    std::stable_sort(useful.begin(), useful.end(),
                     [](const Chain& a, const Chain& b) { return a.hits.size() > b.hits.size(); });
    if (useful.size() > kMaxChains) useful.resize(kMaxChains);
    return useful;
}

}  // namespace

std::vector<Chain> FindChains(const GreyImage& image, const Threshold& threshold, int64_t lineStep, bool diagonals,
                              double narrowest) {
    return FindChainsIn(image, threshold, {0, 0, image.width, image.height}, lineStep, diagonals, narrowest);
}

std::vector<Chain> FindChainsWithin(const GreyImage& image, const Threshold& threshold, int64_t lineStep,
                                    const double quad[8], double margin) {
    const Bounds b = QuadBounds(quad);
    const double grow = margin * std::max(b.right - b.left, b.bottom - b.top);
    auto clamp = [](double v, int32_t limit) -> int64_t {
        return !(v > 0) ? 0 : v >= limit ? limit : static_cast<int64_t>(v);
    };
    const Area area{clamp(b.left - grow, image.width), clamp(b.top - grow, image.height),
                    clamp(std::ceil(b.right + grow), image.width), clamp(std::ceil(b.bottom + grow), image.height)};
    if (area.right <= area.left || area.bottom <= area.top) return {};
    return FindChainsIn(image, threshold, area, lineStep, true, 0);
}

namespace {

// The crossings of the level along a profile of darkness values (positive
// dark), at step pixels apart: dark runs as [begin, end) in pixels.
void DarkRuns(const std::vector<double>& profile, double origin, double step,
              std::vector<std::pair<double, double>>& runs) {
    runs.clear();
    bool dark = false;
    double begin = 0;
    for (size_t i = 0; i < profile.size(); ++i) {
        const bool d = profile[i] > 0;
        if (d == dark) continue;
        // The crossing between samples i - 1 and i.
        double at = origin + step * static_cast<double>(i);
        if (i > 0) {
            const double a = profile[i - 1], b = profile[i];
            at -= step * (b / (b - a));
        }
        if (d) {
            begin = at;
        } else {
            runs.push_back({begin, at});
        }
        dark = d;
    }
    if (dark) runs.push_back({begin, origin + step * static_cast<double>(profile.size())});
}

// The bars across the stack's middle: the run of dark bars of about one
// width two widths apart, each traced to its ends.
bool TraceStack(const View& view, double guess, Stack& stack) {
    // Profiles across, each averaged along the bars over a module each way,
    // through the middle and three modules either side of it: where a dark
    // row of data joins the last bar in one, another may show it apart. The
    // one with the longest run of bars is taken.
    const double step = std::max(0.2, guess / 8);
    const double reach = 16 * guess;
    std::vector<double> profile;
    std::vector<std::pair<double, double>> runs, bestRuns;
    size_t lo = 0, hi = 0, bestCount = 0;
    Point bestMiddle = stack.middle;
    for (const double shiftAlong : {0.0, -3.0, 3.0}) {
        const Point middle = stack.middle + (shiftAlong * guess) * stack.along;
        profile.clear();
        for (double t = -reach; t <= reach; t += step) {
            double sum = 0;
            for (int k = -2; k <= 2; ++k) {
                const Point p = middle + t * stack.across + (0.5 * k * guess) * stack.along;
                sum += view.Darkness(p);
            }
            profile.push_back(sum);
        }
        DarkRuns(profile, -reach, step, runs);
        // The dark runs of about one width, two widths apart, around the middle.
        size_t nearest = runs.size();
        for (size_t i = 0; i < runs.size(); ++i) {
            const double c = (runs[i].first + runs[i].second) / 2;
            if (nearest == runs.size() || std::fabs(c) < std::fabs((runs[nearest].first + runs[nearest].second) / 2))
                nearest = i;
        }
        if (nearest == runs.size()) continue;
        auto fits = [&](size_t i, size_t j) {
            const double wi = runs[i].second - runs[i].first;
            const double gap = (runs[j].first + runs[j].second) / 2 - (runs[i].first + runs[i].second) / 2;
            return wi < 1.7 * guess + 1 && wi > 0.4 * guess - 0.5 && gap > 1.4 * guess && gap < 2.6 * guess + 1;
        };
        size_t first = nearest, last = nearest;
        while (first > 0 && fits(first - 1, first)) --first;
        while (last + 1 < runs.size() && fits(last, last + 1)) ++last;
        if (last - first + 1 > bestCount) {
            bestCount = last - first + 1;
            bestRuns = runs;
            lo = first;
            hi = last;
            bestMiddle = middle;
        }
        // The middle's profile is enough when it shows the most bars any
        // version has.
        if (bestCount >= 6) break;
    }
    if (bestCount < 3) return false;
    runs.swap(bestRuns);
    stack.middle = bestMiddle;
    const double firstCentre = (runs[lo].first + runs[lo].second) / 2;
    const double lastCentre = (runs[hi].first + runs[hi].second) / 2;
    stack.pitch = (lastCentre - firstCentre) / (2.0 * static_cast<double>(hi - lo));
    if (stack.pitch < 0.9) return false;

    // Each bar traced both ways along its length, a module at a step, its
    // centre found again across it at each step.
    const double m = stack.pitch;
    const double fine = std::max(0.2, m / 8);
    stack.bars.clear();
    for (size_t i = lo; i <= hi; ++i) {
        Bar bar{(runs[i].first + runs[i].second) / 2, 0, 0, 0};
        double ends[2] = {0, 0};
        double sumS = 0, sumT = 0, sumSS = 0, sumST = 0, n = 0;
        for (int direction = -1; direction <= 1; direction += 2) {
            double offset = bar.offset;
            double lastDark = 0, lastAcross = 0;
            int misses = 0;
            // No bar is longer than the widest version, 134 modules.
            for (double s = 0; misses < 2 && std::fabs(s) < 140 * m; s += direction * m) {
                const Point base = stack.middle + s * stack.along;
                if (!view.Inside(base + offset * stack.across)) break;
                // Across the bar, a module each side of where it should be.
                double best = 0;
                double runBegin = 0, runEnd = 0;
                bool found = false;
                const Point at = base + offset * stack.across;
                if (view.Darkness(at) > 0) {
                    found = true;
                    double d = 0;
                    while (d < 1.5 * m && view.Darkness(at + (-d) * stack.across) > 0) d += fine;
                    runBegin = -d;
                    d = 0;
                    while (d < 1.5 * m && view.Darkness(at + d * stack.across) > 0) d += fine;
                    runEnd = d;
                    best = (runBegin + runEnd) / 2;
                }
                if (!found) {
                    ++misses;
                    continue;
                }
                // Dark all across may be a reference bar crossing the bar, or
                // what lies beyond a narrow quiet zone (which a step of a
                // module may pass over unseen): it is the bar's only where
                // narrow dark or the light of a quiet zone follows. After a
                // light step it is the latter.
                if (-runBegin >= 1.5 * m && runEnd >= 1.5 * m) {
                    if (misses > 0) break;
                    lastAcross = s;
                    continue;
                }
                misses = 0;
                lastDark = s;
                // A narrow run re-centres the trace; a wide one is the bar with
                // a reference bar or dark modules beside it.
                if (runEnd - runBegin < 1.5 * m) {
                    offset += best;
                    sumS += s;
                    sumT += offset;
                    sumSS += s * s;
                    sumST += s * offset;
                    n += 1;
                }
            }
            if (misses >= 2 && std::fabs(lastAcross) > std::fabs(lastDark)) lastDark = lastAcross;
            // The end lies within a module past the last dark step.
            double end = lastDark;
            for (double e = 0; e < m; e += fine) {
                const Point p = stack.middle + (lastDark + direction * e) * stack.along + offset * stack.across;
                if (view.Darkness(p) <= 0) break;
                end = lastDark + direction * e;
            }
            ends[direction < 0 ? 0 : 1] = end + direction * fine / 2;
        }
        const double d = n * sumSS - sumS * sumS;
        if (n >= 3 && d > 0) {
            bar.slope = (n * sumST - sumS * sumT) / d;
            bar.offset = (sumT - bar.slope * sumS) / n;
        }
        bar.lo = ends[0];
        bar.hi = ends[1];
        stack.bars.push_back(bar);
    }
    return true;
}

}  // namespace

bool FitChain(const View& view, const Chain& chain, Stack& stack) {
    // The line through the hits' centres (their principal axis), fitted
    // twice, the second time without the hits far from the first.
    std::vector<const Hit*> use;
    for (const Hit& h : chain.hits) use.push_back(&h);
    const double stepLength = std::sqrt(Dot(chain.step, chain.step));
    Point centre, direction;
    for (int pass = 0; pass < 2; ++pass) {
        if (use.size() < 4) return false;
        centre = {0, 0};
        for (const Hit* h : use) centre = centre + h->at;
        centre = (1.0 / static_cast<double>(use.size())) * centre;
        double xx = 0, xy = 0, yy = 0;
        for (const Hit* h : use) {
            const Point d = h->at - centre;
            xx += d.x * d.x;
            xy += d.x * d.y;
            yy += d.y * d.y;
        }
        const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
        direction = {std::cos(angle), std::sin(angle)};
        const Point normal{-direction.y, direction.x};
        std::vector<const Hit*> kept;
        for (const Hit* h : use)
            if (std::fabs(Dot(h->at - centre, normal)) <= h->width * stepLength) kept.push_back(h);
        use.swap(kept);
    }
    if (use.size() < 4) return false;
    double width = 0;
    for (const Hit* h : use) width += h->width;
    width = width / static_cast<double>(use.size()) * stepLength;
    stack.middle = centre;
    stack.along = direction;
    stack.across = {-stack.along.y, stack.along.x};
    // A run along the scan line is the pitch over the cosine between the
    // line and the bars' normal.
    double guess = width * std::fabs(Dot(chain.step, stack.across)) / stepLength;
    if (guess < 0.8) return false;

    // The hits' centres wander by a module as data runs join their windows,
    // so a short chain's line may be some degrees off the bars. The bars'
    // own direction is where darkness averaged along them, a few modules
    // each way, shows the strongest bars and gaps across: looked for up to
    // 30 degrees each way, every 6 degrees and then every 2 around the best.
    {
        auto contrastAt = [&](double angle) {
            const Point along{std::cos(angle), std::sin(angle)};
            const Point across{-along.y, along.x};
            double contrast = 0;
            for (double t = -6 * guess; t <= 6 * guess; t += guess / 3) {
                double sum = 0;
                for (int k = -3; k <= 3; ++k) sum += view.Darkness(stack.middle + t * across + (k * guess) * along);
                contrast += std::fabs(sum);
            }
            return contrast;
        };
        constexpr double kDegree = 3.14159265358979323846 / 180;
        const double base = std::atan2(stack.along.y, stack.along.x);
        double bestContrast = -1, bestAngle = base;
        for (int step = -5; step <= 5; ++step) {
            const double angle = base + 6 * step * kDegree;
            const double contrast = contrastAt(angle);
            if (contrast > bestContrast) {
                bestContrast = contrast;
                bestAngle = angle;
            }
        }
        const double coarse = bestAngle;
        for (const int step : {-2, -1, 1, 2}) {
            const double angle = coarse + 2 * step * kDegree;
            const double contrast = contrastAt(angle);
            if (contrast > bestContrast) {
                bestContrast = contrast;
                bestAngle = angle;
            }
        }
        const Point along{std::cos(bestAngle), std::sin(bestAngle)};
        // The bars' normal must stay on the side of the scan line it was on.
        const double scale = std::fabs(Dot(chain.step, stack.across));
        stack.along = along;
        stack.across = {-along.y, along.x};
        const double now = std::fabs(Dot(chain.step, stack.across));
        if (scale > 0 && now > 0) guess = guess / scale * now;
        if (guess < 0.8) return false;
    }

    // The chain's line follows the middle of runs that may take in a module
    // of the data either side, so its direction is refined from the bars
    // themselves, traced again along their own mean slope.
    for (int round = 0; round < 4; ++round) {
        if (!TraceStack(view, guess, stack)) return round > 0;
        double slope = 0, weight = 0;
        for (const Bar& bar : stack.bars) {
            const double length = bar.hi - bar.lo;
            slope += bar.slope * length;
            weight += length;
        }
        if (weight <= 0) break;
        slope /= weight;
        if (std::fabs(slope) < 0.003) break;
        const Point turned = stack.along + slope * stack.across;
        const double length = std::sqrt(Dot(turned, turned));
        stack.along = (1 / length) * turned;
        stack.across = {-stack.along.y, stack.along.x};
        guess = stack.pitch;
    }
    return true;
}

}  // namespace kvcodeone::reader::locate
