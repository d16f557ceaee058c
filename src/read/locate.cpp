// Symbols in grey images as scans and photos give them: turned at any angle,
// seen in perspective, blurred, compressed, unevenly lit, among other marks.
//
// The centre pattern is the finder. Its bars, one module high with light rows
// between, cross rows, columns and diagonals of the image as a run of five
// to eleven dark and light runs of one width. Such runs in neighbouring
// lines are chained; a chain gives the direction of the bars (refined by
// how sharply darkness averaged along them shows them), the bars are traced
// to their ends, and the count of bars and their length in modules name the
// versions to try, in each orientation the bars leave open. The transform
// from modules to pixels starts from the bars' ends and is fitted to the
// edges of the fixed patterns the image shows, out from the centre pattern;
// the outer edges and a search over the corners follow where that fails.
// Only a symbol whose check codewords verify and whose codewords decode
// completely is reported, and the whole search keeps to a budget of grey
// values read.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "src/encode/version_table.h"
#include "src/read/reader.h"

namespace kvcodeone::reader {

namespace {

constexpr int32_t kMinRuns = 5;          // dark, light, dark, light, dark at the least (version A)
constexpr size_t kMaxChains = 400;       // chains tried per image, longest first
constexpr int32_t kHypothesesTried = 4;  // orientations and versions decoded per chain
constexpr double kHypothesisSpread = 0.1;  // tried while within this share of the best one's fit
constexpr double kFixedToDecode = 0.75;    // share of the fixed modules a transform must find to be decoded
constexpr int32_t kTriesPerPlace = 2;    // chains tried where earlier ones failed
// Grey values read per image pixel, beyond a fixed allowance, before the
// search gives up: an image of many symbol-like marks costs a few times a
// blank one of its size, not more.
constexpr int64_t kSamplesPerPixel = 2;
constexpr int64_t kSampleAllowance = 2000000;

struct Point {
    double x = 0, y = 0;
};
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(double k, Point a) { return {k * a.x, k * a.y}; }
double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

// The image with its threshold, read with sub-pixel positions.
struct View {
    const GreyImage& image;
    const Threshold& threshold;
    mutable int64_t samples = 0;  // grey values read, for the search's budget

    // v within 0 .. limit; a position that is not a number (a transform
    // near its line at infinity) at 0.
    static double Clamp(double v, double limit) {
        if (!(v >= 0)) return 0;
        return v > limit ? limit : v;
    }

    // Bilinear grey at (x, y); the nearest edge pixel outside.
    double Grey(double x, double y) const {
        ++samples;
        x = Clamp(x - 0.5, double(image.width - 1));
        y = Clamp(y - 0.5, double(image.height - 1));
        const int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
        const int32_t x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
        const double fx = x - x0, fy = y - y0;
        const uint8_t* r0 = image.pixels + static_cast<ptrdiff_t>(y0) * image.stride;
        const uint8_t* r1 = image.pixels + static_cast<ptrdiff_t>(y1) * image.stride;
        const double top = r0[x0] + fx * (r0[x1] - r0[x0]);
        const double bottom = r1[x0] + fx * (r1[x1] - r1[x0]);
        return top + fy * (bottom - top);
    }
    double Level(double x, double y) const {
        return threshold.LevelAt(static_cast<int64_t>(Clamp(x, double(image.width - 1))),
                                 static_cast<int64_t>(Clamp(y, double(image.height - 1)))) +
               0.5;
    }
    bool Inside(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height; }
    // Positive where darker than the level around.
    double Darkness(Point p) const { return Level(p.x, p.y) - Grey(p.x, p.y); }
};

// ---- runs of one width across rows and columns ----

struct Hit {
    int32_t line;   // the line scanned, numbered across its family
    double centre;  // along the line, in steps
    double width;   // mean run width along the line, in steps
    Point at;       // the centre in pixels
};

// The maximal windows of at least kMinRuns runs of about one width, dark at
// both ends, in one line of the thresholded image.
template <typename DarkAt>
void ScanLine(int32_t line, int32_t length, DarkAt darkAt, std::vector<int32_t>& starts, std::vector<Hit>& hits) {
    // starts[k] is where run k begins; the runs alternate from the first
    // pixel's shade, and one more start closes the last.
    starts.clear();
    starts.push_back(0);
    const bool first = darkAt(0);
    bool colour = first;
    for (int32_t i = 1; i < length; ++i) {
        const bool here = darkAt(i);
        if (here != colour) {
            starts.push_back(i);
            colour = here;
        }
    }
    starts.push_back(length);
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

struct Chain {
    std::vector<Hit> hits;
    Point step;  // a step along the lines scanned, in pixels
};

// Hits of neighbouring lines with nearby centres and alike widths, chained.
// The chains still open are kept in the order of their last centres, so
// that each hit looks only at those within reach.
void ChainHits(const std::vector<Hit>& hits, Point step, int64_t lineStep, std::vector<Chain>& chains) {
    std::vector<Chain> open;
    auto reach = [](const Hit& last) { return std::max(2.0 * last.width, 3.0); };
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
            if (line - last.line > std::max(4.0 + lineStep, 3 * last.width)) {
                chains.push_back(std::move(open[c]));
            } else {
                widest = std::max(widest, reach(last));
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
                if (distance > reach(last) || ratio > 1.5) continue;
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
        std::sort(open.begin(), open.end(),
                  [](const Chain& a, const Chain& b) { return a.hits.back().centre < b.hits.back().centre; });
        k = end;
    }
    for (Chain& c : open) chains.push_back(std::move(c));
}

// ---- the bars ----

struct Bar {
    double offset;      // across the bars from the chain's middle, pixels
    double lo, hi;      // its ends along the bars, pixels from the middle
    double slope;       // drift across per pixel along
};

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

// The geometry a chain gives: the middle of the bars, the direction along
// them and across, the pitch across, and the bars traced.
struct Stack {
    Point middle;
    Point along, across;
    double pitch = 0;
    std::vector<Bar> bars;
};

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
            double lastDark = 0;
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

// ---- transforms ----

// Module coordinates (X across, Y down, the symbol proper 0 .. columns by
// 0 .. rows) to pixels.
struct Transform {
    double h[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point Map(double X, double Y) const {
        const double w = h[6] * X + h[7] * Y + h[8];
        return {(h[0] * X + h[1] * Y + h[2]) / w, (h[3] * X + h[4] * Y + h[5]) / w};
    }
};

// The projective map of the rectangle 0 .. width by 0 .. height onto the
// quadrilateral q (top left, top right, bottom right, bottom left).
bool RectangleToQuad(const Point q[4], double width, double height, Transform& t) {
    const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x, sx = q[0].x - q[1].x + q[2].x - q[3].x;
    const double dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y, sy = q[0].y - q[1].y + q[2].y - q[3].y;
    double g = 0, hh = 0;
    if (sx != 0 || sy != 0) {
        const double d = dx1 * dy2 - dx2 * dy1;
        if (std::fabs(d) < 1e-12) return false;
        g = (sx * dy2 - dx2 * sy) / d;
        hh = (dx1 * sy - sx * dy1) / d;
    }
    const double a = q[1].x - q[0].x + g * q[1].x, b = q[3].x - q[0].x + hh * q[3].x, c = q[0].x;
    const double d = q[1].y - q[0].y + g * q[1].y, e = q[3].y - q[0].y + hh * q[3].y, f = q[0].y;
    // Unit square to the quad, then the rectangle to the unit square.
    const double m[9] = {a / width, b / height, c, d / width, e / height, f, g / width, hh / height, 1};
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(m[i])) return false;
        t.h[i] = m[i];
    }
    return true;
}

// The affine map that fits pairs of module points and pixels best.
bool FitAffine(const std::vector<std::pair<Point, Point>>& pairs, Transform& t) {
    // Normal equations for x = a X + b Y + c and y = d X + e Y + f.
    double s[3][3] = {}, rx[3] = {}, ry[3] = {};
    for (const auto& [module, pixel] : pairs) {
        const double v[3] = {module.x, module.y, 1};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) s[i][j] += v[i] * v[j];
            rx[i] += v[i] * pixel.x;
            ry[i] += v[i] * pixel.y;
        }
    }
    const double det = s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
                       s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
                       s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
    if (std::fabs(det) < 1e-9) return false;
    auto solve = [&](const double r[3], double out[3]) {
        for (int k = 0; k < 3; ++k) {
            double m[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) m[i][j] = j == k ? r[i] : s[i][j];
            out[k] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
                     det;
        }
    };
    double x[3], y[3];
    solve(rx, x);
    solve(ry, y);
    const double m[9] = {x[0], x[1], x[2], y[0], y[1], y[2], 0, 0, 1};
    for (int i = 0; i < 9; ++i) t.h[i] = m[i];
    return true;
}

// ---- sampling ----

// The module at (c, r): its darkness averaged over nine points a quarter
// module apart around its centre.
double ModuleDarkness(const View& view, const Transform& t, double c, double r) {
    const Point centre = t.Map(c + 0.5, r + 0.5);
    double sum = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const Point p = t.Map(c + 0.5 + 0.25 * i, r + 0.5 + 0.25 * j);
            sum += view.Grey(p.x, p.y);
        }
    return view.Level(centre.x, centre.y) - sum / 9;
}

struct FixedModule {
    int32_t column, row;
    bool dark;
};

// The share of the version's fixed modules the transform finds as painted.
// Read at the modules' centres, and at most about 500 of them spread over
// the list: enough to rank transforms.
double FixedScore(const View& view, const Transform& t, const std::vector<FixedModule>& fixed) {
    const size_t stride = fixed.size() / 500 + 1;
    int32_t agree = 0, seen = 0;
    for (size_t i = 0; i < fixed.size(); i += stride) {
        const FixedModule& f = fixed[i];
        if ((view.Darkness(t.Map(f.column + 0.5, f.row + 0.5)) > 0) == f.dark) ++agree;
        ++seen;
    }
    return seen == 0 ? 0 : double(agree) / seen;
}

// Moves the edge of the symbol at module coordinate 0 or limit of one axis
// to where the image shows it: from outside in, the first dark along each
// module line; the dark ones of the outer row or column line up there. edge
// receives two module points on the fitted edge. False when too few line up.
bool FitEdge(const View& view, const Transform& t, bool horizontal, bool far, int32_t count, int32_t limit,
             Point edge[2]) {
    std::vector<Point> found;  // (along, across) in module coordinates
    const double step = 0.1;
    for (int32_t k = 0; k < count; ++k) {
        const double along = k + 0.5;
        for (double d = -1.5; d <= 0.8; d += step) {
            const double across = far ? limit - d : d;
            const Point p = horizontal ? t.Map(along, across) : t.Map(across, along);
            if (!view.Inside(p)) break;
            if (view.Darkness(p) > 0) {
                if (d > -1.2) found.push_back({along, d});
                break;
            }
        }
    }
    if (found.size() < 4) return false;
    double a = 0, b = 0;  // d = a + b * along
    std::vector<Point> use;
    for (const Point& f : found)
        if (f.y < 0.5) use.push_back(f);
    for (int pass = 0; pass < 3; ++pass) {
        if (use.size() < 3) return false;
        double n = 0, s = 0, sd = 0, ss = 0, sdd = 0;
        for (const Point& f : use) {
            n += 1;
            s += f.x;
            sd += f.y;
            ss += f.x * f.x;
            sdd += f.x * f.y;
        }
        const double det = n * ss - s * s;
        if (det <= 0) return false;
        b = (n * sdd - s * sd) / det;
        a = (sd - b * s) / n;
        use.clear();
        for (const Point& f : found)
            if (std::fabs(f.y - (a + b * f.x)) < 0.35) use.push_back(f);
    }
    if (static_cast<int32_t>(use.size()) < std::max<int32_t>(3, count / 8)) return false;
    for (int i = 0; i < 2; ++i) {
        const double along = i == 0 ? 0 : count;
        const double d = a + b * along;
        const double across = far ? limit - d : d;
        edge[i] = horizontal ? Point{along, across} : Point{across, along};
    }
    return true;
}

bool Intersect(Point a0, Point a1, Point b0, Point b1, Point& at) {
    const Point da = a1 - a0, db = b1 - b0;
    const double d = Cross(da, db);
    if (std::fabs(d) < 1e-12) return false;
    const double k = Cross(b0 - a0, db) / d;
    at = a0 + k * da;
    return true;
}

// The transform corrected to the four outer edges the image shows; each edge
// that does not show keeps its place.
Transform FitToEdges(const View& view, const Transform& t, int32_t columns, int32_t rows) {
    Point top[2] = {{0, 0}, {double(columns), 0}};
    Point bottom[2] = {{0, double(rows)}, {double(columns), double(rows)}};
    Point left[2] = {{0, 0}, {0, double(rows)}};
    Point right[2] = {{double(columns), 0}, {double(columns), double(rows)}};
    Point e[2];
    if (FitEdge(view, t, true, false, columns, rows, e)) std::copy(e, e + 2, top);
    if (FitEdge(view, t, true, true, columns, rows, e)) std::copy(e, e + 2, bottom);
    if (FitEdge(view, t, false, false, rows, columns, e)) std::copy(e, e + 2, left);
    if (FitEdge(view, t, false, true, rows, columns, e)) std::copy(e, e + 2, right);
    Point corner[4];
    if (!Intersect(top[0], top[1], left[0], left[1], corner[0]) ||
        !Intersect(top[0], top[1], right[0], right[1], corner[1]) ||
        !Intersect(bottom[0], bottom[1], right[0], right[1], corner[2]) ||
        !Intersect(bottom[0], bottom[1], left[0], left[1], corner[3]))
        return t;
    Point q[4];
    for (int i = 0; i < 4; ++i) {
        // A corner moved by more than two modules is a wrong edge.
        const Point ideal = {i == 1 || i == 2 ? double(columns) : 0, i >= 2 ? double(rows) : 0};
        if (std::fabs(corner[i].x - ideal.x) > 2 || std::fabs(corner[i].y - ideal.y) > 2) return t;
        q[i] = t.Map(corner[i].x, corner[i].y);
    }
    Transform fitted;
    if (!RectangleToQuad(q, columns, rows, fitted)) return t;
    return fitted;
}

// How well a transform lays the version's fixed modules on the image: the
// darkness at each module's centre, of the sign it should have, each
// clipped so that no one module outweighs the rest. Only the modules within
// reach rows of the middle row count; with the whole symbol in reach, the
// light ring just outside it (the quiet zone) counts too.
double FitScore(const View& view, const Transform& t, const std::vector<FixedModule>& fixed, int32_t columns,
                int32_t rows, double reach) {
    double score = 0;
    auto add = [&](double c, double r, bool dark) {
        const Point p = t.Map(c + 0.5, r + 0.5);
        const double d = view.Darkness(p);
        score += std::min(40.0, std::max(-40.0, dark ? d : -d));
    };
    const double middle = 0.5 * rows;
    for (const FixedModule& f : fixed)
        if (std::fabs(f.row + 0.5 - middle) <= reach) add(f.column, f.row, f.dark);
    if (reach < middle) return score;
    for (int32_t c = -1; c <= columns; ++c) {
        add(c, -1, false);
        add(c, rows, false);
    }
    for (int32_t r = 0; r < rows; ++r) {
        add(-1, r, false);
        add(columns, r, false);
    }
    return score;
}

double FitScore(const View& view, const Transform& t, const std::vector<FixedModule>& fixed, int32_t columns,
                int32_t rows) {
    return FitScore(view, t, fixed, columns, rows, rows);
}

// The corners moved, each a fraction of a module at a time, for as long as
// the fixed modules fit better: the perspective the bars alone leave open.
// The fit reaches out from the centre pattern in stages, so that each stage
// starts within a module of where the modules it adds lie.
Transform Refine(const View& view, const Transform& start, const std::vector<FixedModule>& fixed, int32_t columns,
                 int32_t rows) {
    Point q[4] = {start.Map(0, 0), start.Map(columns, 0), start.Map(columns, rows), start.Map(0, rows)};
    const Point acrossX = (1.0 / columns) * (q[1] - q[0]);
    const Point acrossY = (1.0 / rows) * (q[3] - q[0]);
    Transform best = start;
    for (const double share : {0.4, 0.7, 1.0}) {
        const double reach = share * 0.5 * rows;
        double bestScore = FitScore(view, best, fixed, columns, rows, reach);
        for (const double step : {0.5, 0.25, 0.125}) {
            if (share < 1.0 && step < 0.25) break;
            for (int round = 0; round < 6; ++round) {
                bool moved = false;
                for (int i = 0; i < 4; ++i) {
                    for (int d = 0; d < 4; ++d) {
                        const Point delta = (d < 2 ? step : -step) * (d % 2 == 0 ? acrossX : acrossY);
                        Point trial[4] = {q[0], q[1], q[2], q[3]};
                        trial[i] = trial[i] + delta;
                        Transform t;
                        if (!RectangleToQuad(trial, columns, rows, t)) continue;
                        const double score = FitScore(view, t, fixed, columns, rows, reach);
                        if (score > bestScore) {
                            bestScore = score;
                            best = t;
                            q[i] = trial[i];
                            moved = true;
                        }
                    }
                }
                if (!moved) break;
            }
        }
    }
    return best;
}

// A boundary between two fixed modules (or a fixed module and the quiet
// zone) of different shades: at module coordinate (x, y), crossed along x
// when acrossX, else along y; dark before it (in the direction of growing
// coordinates) when darkFirst.
struct EdgeMark {
    double x, y;
    bool acrossX;
    bool darkFirst;
    bool centre;  // between rows of the centre pattern, where no data module lies near
};

// A module point that must map onto the image line through pixel at with
// normal: one linear equation on the projective map.
struct LineConstraint {
    Point module, pixel, normal;
};

// The projective map that fits the constraints best in least squares (both
// sides normalised first, so that the equations are of one scale).
bool FitHomography(const std::vector<LineConstraint>& constraints, Transform& t) {
    if (constraints.size() < 8) return false;
    Point mc, pc;
    for (const LineConstraint& c : constraints) {
        mc = mc + c.module;
        pc = pc + c.pixel;
    }
    const double n = static_cast<double>(constraints.size());
    mc = (1 / n) * mc;
    pc = (1 / n) * pc;
    double ms = 0, ps = 0;
    for (const LineConstraint& c : constraints) {
        ms += std::sqrt(Dot(c.module - mc, c.module - mc));
        ps += std::sqrt(Dot(c.pixel - pc, c.pixel - pc));
    }
    if (ms <= 0 || ps <= 0) return false;
    ms = n / ms;
    ps = n / ps;
    // With x' = (a X + b Y + c) / (g X + h Y + 1) and y' likewise with d, e,
    // f: nx (x' - px) + ny (y' - py) = 0, times the denominator.
    double ata[8][9] = {};
    for (const LineConstraint& c : constraints) {
        const Point m = ms * (c.module - mc), p = ps * (c.pixel - pc);
        const double np = Dot(c.normal, p);
        const double row[9] = {c.normal.x * m.x, c.normal.x * m.y, c.normal.x, c.normal.y * m.x, c.normal.y * m.y,
                               c.normal.y, -np * m.x, -np * m.y, np};
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 9; ++j) ata[i][j] += row[i] * row[j];
    }
    // Gaussian elimination with partial pivoting.
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 8; ++r)
            if (std::fabs(ata[r][col]) > std::fabs(ata[pivot][col])) pivot = r;
        if (std::fabs(ata[pivot][col]) < 1e-12) return false;
        for (int j = 0; j < 9; ++j) std::swap(ata[col][j], ata[pivot][j]);
        for (int r = 0; r < 8; ++r) {
            if (r == col) continue;
            const double f = ata[r][col] / ata[col][col];
            for (int j = col; j < 9; ++j) ata[r][j] -= f * ata[col][j];
        }
    }
    double h[9];
    for (int i = 0; i < 8; ++i) h[i] = ata[i][8] / ata[i][i];
    h[8] = 1;
    // Undo the normalisation: H = P^-1 * Hn * M, with M and P the scalings.
    const double M[9] = {ms, 0, -ms * mc.x, 0, ms, -ms * mc.y, 0, 0, 1};
    const double Pinv[9] = {1 / ps, 0, pc.x, 0, 1 / ps, pc.y, 0, 0, 1};
    double tmp[9], out[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            tmp[3 * i + j] = 0;
            for (int k = 0; k < 3; ++k) tmp[3 * i + j] += h[3 * i + k] * M[3 * k + j];
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            out[3 * i + j] = 0;
            for (int k = 0; k < 3; ++k) out[3 * i + j] += Pinv[3 * i + k] * tmp[3 * k + j];
        }
    if (!std::isfinite(out[8]) || std::fabs(out[8]) < 1e-12) return false;
    for (int i = 0; i < 9; ++i) {
        t.h[i] = out[i] / out[8];
        if (!std::isfinite(t.h[i])) return false;
    }
    return true;
}

// The transform fitted anew to where the image shows the fixed patterns'
// edges: each edge is looked for within 0.7 modules of where the transform
// puts it, and the map that fits those found best replaces the transform.
// Like the refinement, it reaches out from the centre pattern in stages, so
// that perspective the bars leave open is followed out to the corners.
Transform FitToMarks(const View& view, const Transform& start, const std::vector<EdgeMark>& marks, int32_t rows) {
    Transform t = start;
    std::vector<LineConstraint> pairs;
    const double middle = 0.5 * rows;
    // Each edge found fixes the map only across itself: it is a line
    // constraint, the edge's image through the pixel found. First the centre pattern alone, its edges across the bars looked for
    // up to 2.5 modules away: the map of the bars' ends alone takes the
    // modules between them as evenly spaced, which in perspective they are
    // not, and no data module there can be taken for a fixed one. Then eight
    // rows each way, twice as many at each stage, then all.
    bool last = false;
    for (double reach = 0; !last; reach = reach == 0 ? 8 : reach * 2) {
        if (reach >= middle + 1) {
            reach = middle + 1;
            last = true;
        }
        pairs.clear();
        for (const EdgeMark& e : marks) {
            if (reach == 0 ? !e.centre : std::fabs(e.y - middle) > reach) continue;
            const int32_t steps = reach == 0 && e.acrossX ? 25 : 7;
            double previous = 0;
            double bestAt = 0;
            bool found = false;
            for (int32_t i = -steps; i <= steps; ++i) {
                const double u = 0.1 * i;
                const Point p = e.acrossX ? t.Map(e.x + u, e.y) : t.Map(e.x, e.y + u);
                const double d = view.Darkness(p);
                if (i > -steps && ((previous > 0 && d <= 0 && e.darkFirst) || (previous <= 0 && d > 0 && !e.darkFirst))) {
                    const double at = u - 0.1 * (std::fabs(d) / (std::fabs(d) + std::fabs(previous) + 1e-9));
                    if (!found || std::fabs(at) < std::fabs(bestAt)) bestAt = at;
                    found = true;
                }
                previous = d;
            }
            if (!found) continue;
            const Point pixel = e.acrossX ? t.Map(e.x + bestAt, e.y) : t.Map(e.x, e.y + bestAt);
            // The edge runs along the other module axis.
            const Point along = e.acrossX ? t.Map(e.x + bestAt, e.y + 0.5) - t.Map(e.x + bestAt, e.y - 0.5)
                                          : t.Map(e.x + 0.5, e.y + bestAt) - t.Map(e.x - 0.5, e.y + bestAt);
            const double length = std::sqrt(Dot(along, along));
            if (!(length > 0)) continue;
            pairs.push_back({{e.x, e.y}, pixel, {-along.y / length, along.x / length}});
        }
        Transform fitted;
        if (!FitHomography(pairs, fitted)) break;
        t = fitted;
    }
    return t;
}

struct Hypothesis {
    int32_t version;
    Transform transform;
    double score;
};

// The modules through a transform, with how sure each is.
void SampleMatrix(const View& view, const Transform& t, int32_t version, ModuleMatrix& matrix,
                  std::vector<double>& sureness) {
    matrix.Resize(version);
    sureness.assign(matrix.dark.size(), 0);
    for (int32_t r = 0; r < matrix.rows; ++r)
        for (int32_t c = 0; c < matrix.columns; ++c) {
            const double d = ModuleDarkness(view, t, c, r);
            matrix.Set(c, r, d > 0);
            sureness[static_cast<size_t>(r) * static_cast<size_t>(matrix.columns) + static_cast<size_t>(c)] = std::fabs(d);
        }
}

bool InsideQuad(const double corners[8], Point p) {
    // The sign of every edge's cross product agrees inside a convex quad.
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const Point a{corners[2 * i], corners[2 * i + 1]};
        const Point b{corners[(2 * i + 2) % 8], corners[(2 * i + 3) % 8]};
        const double c = Cross(b - a, p - a);
        if (c > 0) ++positive;
        if (c < 0) ++negative;
    }
    return positive == 0 || negative == 0;
}

class Finder {
public:
    Finder(const GreyImage& image, const Threshold& threshold) : view_{image, threshold} {}

    // Reads the symbol a chain points at, if it is one. A chain that fails
    // leaves the place it was tried at in tried.
    bool Read(const Chain& chain, ReadResult& result, std::vector<std::array<double, 8>>& tried);
    int64_t Samples() const { return view_.samples; }

private:
    void Hypotheses(const Stack& stack, std::vector<Hypothesis>& out);
    // A version's fixed modules and the edges between them, made the first
    // time the version is tried.
    void Prepare(int32_t version);
    const std::vector<FixedModule>& Fixed(int32_t version) {
        Prepare(version);
        return fixed_[version];
    }
    const std::vector<EdgeMark>& Marks(int32_t version) {
        Prepare(version);
        return marks_[version];
    }

    View view_;
    bool prepared_[kLastVersion + 1] = {};
    std::vector<FixedModule> fixed_[kLastVersion + 1];
    std::vector<EdgeMark> marks_[kLastVersion + 1];
};

void Finder::Prepare(int32_t v) {
    if (prepared_[v]) return;
    prepared_[v] = true;
    ModuleMatrix pattern, mask;
    FixedPatterns(v, pattern, mask);
    for (int32_t r = 0; r < pattern.rows; ++r)
        for (int32_t c = 0; c < pattern.columns; ++c)
            if (mask.IsDark(c, r)) fixed_[v].push_back({c, r, pattern.IsDark(c, r)});
    // Fixed modules with the quiet zone's ring around them: 0 light, 1 dark,
    // -1 not fixed.
    auto shade = [&](int32_t c, int32_t r) {
        if (c < 0 || r < 0 || c >= pattern.columns || r >= pattern.rows) return 0;
        return mask.IsDark(c, r) ? (pattern.IsDark(c, r) ? 1 : 0) : -1;
    };
    const VersionInfo& info = VersionTable[v];
    for (int32_t r = -1; r <= pattern.rows; ++r)
        for (int32_t c = -1; c <= pattern.columns; ++c) {
            const int32_t here = shade(c, r), right = shade(c + 1, r), below = shade(c, r + 1);
            const bool centre = r >= info.halfRows && r < info.rows - info.halfRows;
            if (here >= 0 && right >= 0 && here != right && r >= 0 && r < pattern.rows)
                marks_[v].push_back({c + 1.0, r + 0.5, true, here == 1, centre});
            // The bars' long edges: a third of their modules fix them as well.
            if (here >= 0 && below >= 0 && here != below && c >= 0 && c < pattern.columns && c % 3 == 1)
                marks_[v].push_back({c + 0.5, r + 1.0, false, here == 1, centre});
        }
}

void Finder::Hypotheses(const Stack& stack, std::vector<Hypothesis>& out) {
    const double m = stack.pitch;
    double longest = 0;
    for (const Bar& b : stack.bars) longest = std::max(longest, b.hi - b.lo);
    // The centre pattern's bars are the long ones among those traced, two
    // modules apart one after another: the run of them that holds the
    // longest (a long dark row of data beyond a gap is no bar).
    std::vector<const Bar*> bars;
    bool holdsLongest = false;
    std::vector<const Bar*> run;
    auto close = [&]() {
        if (holdsLongest && run.size() > bars.size()) bars = run;
        run.clear();
        holdsLongest = false;
    };
    for (const Bar& b : stack.bars) {
        if (b.hi - b.lo < 0.75 * longest) {
            close();
            continue;
        }
        if (!run.empty()) {
            const double gap = b.offset - run.back()->offset;
            if (gap < 1.6 * m - 0.5 || gap > 2.4 * m + 0.5) close();
        }
        run.push_back(&b);
        holdsLongest = holdsLongest || b.hi - b.lo == longest;
    }
    close();
    if (bars.empty()) return;
    const int32_t n = static_cast<int32_t>(bars.size());
    // The pitch across, from the centre pattern's bars alone where there
    // are two or more: the profile's run may have taken in data rows.
    const double pitch = n >= 2 ? (bars.back()->offset - bars.front()->offset) / (2.0 * (n - 1)) : m;
    for (int32_t v = kFirstVersion; v <= kLastVersion; ++v) {
        const VersionInfo& info = VersionTable[v];
        const int32_t darkBars = info.fullBars + info.boxBars + 2;
        // The full bars are the symbol's width; the pitch along the bars
        // may differ from the pitch across by a few percent in perspective.
        const double along = longest / info.columns;
        if (along < 0.84 * pitch || along > 1.2 * pitch) continue;
        // More bars than the version has: a dark row of data joined the run
        // at one end or the other, so each window of the version's count is
        // tried; fewer: the run is placed at each row it may start at.
        const int32_t used = std::min(n, darkBars);
        const int32_t shifts = darkBars - used + 1;
        for (int32_t option = 0; option < (n - used + 1) * shifts; ++option) {
            const int32_t window = option / shifts, shift = option % shifts;
            for (int flip = 0; flip < 2; ++flip) {
                for (int mirror = 0; mirror < 2; ++mirror) {
                    std::vector<std::pair<Point, Point>> pairs;
                    for (int32_t k = 0; k < used; ++k) {
                        // The k-th bar down the stack is this dark bar of the centre pattern.
                        const int32_t j = flip ? darkBars - 1 - (shift + k) : shift + k;
                        const double row = info.halfRows + 1 + 2 * j + 0.5;
                        const bool full = j < info.fullBars;
                        const double x0 = full ? 0 : 1, x1 = full ? info.columns : info.columns - 1;
                        const Bar& b = *bars[window + k];
                        const Point lo = stack.middle + b.lo * stack.along + (b.offset + b.slope * b.lo) * stack.across;
                        const Point hi = stack.middle + b.hi * stack.along + (b.offset + b.slope * b.hi) * stack.across;
                        // Along the bars X runs one way or the other; which way
                        // and the flip decide whether the symbol is mirrored.
                        const bool reverse = (mirror != 0) != (flip != 0);
                        pairs.push_back({{reverse ? x1 : x0, row}, lo});
                        pairs.push_back({{reverse ? x0 : x1, row}, hi});
                    }
                    Hypothesis h{v, {}, 0};
                    if (used < 2 || !FitAffine(pairs, h.transform)) continue;
                    h.score = FixedScore(view_, h.transform, Fixed(v));
                    if (h.score > 0.6) out.push_back(h);
                }
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const Hypothesis& a, const Hypothesis& b) { return a.score > b.score; });
}

bool Finder::Read(const Chain& chain, ReadResult& result, std::vector<std::array<double, 8>>& tried) {
    Stack stack;
    if (!FitChain(view_, chain, stack)) return false;
    std::vector<Hypothesis> hypotheses;
    Hypotheses(stack, hypotheses);
    if (hypotheses.empty()) return false;
    {
        const VersionInfo& info = VersionTable[hypotheses.front().version];
        const Transform& t = hypotheses.front().transform;
        const Point q[4] = {t.Map(0, 0), t.Map(info.columns, 0), t.Map(info.columns, info.rows), t.Map(0, info.rows)};
        tried.push_back({q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y});
    }
    // The transforms in the order of their cost: the fit to the fixed
    // patterns' edges and the bars' own map for every likely orientation
    // first; the fit to the outer edges and the refinement, which reads the
    // fixed modules many times over, for the two likeliest only.
    enum Method { kMarks, kBars, kOuterEdges, kRefined };
    int32_t count = 0;
    while (count < static_cast<int32_t>(hypotheses.size()) && count < kHypothesesTried &&
           hypotheses[static_cast<size_t>(count)].score >= hypotheses.front().score - kHypothesisSpread)
        ++count;
    std::vector<std::pair<int32_t, Method>> attempts;
    for (const Method method : {kMarks, kBars})
        for (int32_t i = 0; i < count; ++i) attempts.push_back({i, method});
    for (int32_t i = 0; i < std::min(count, 2); ++i) {
        attempts.push_back({i, kOuterEdges});
        attempts.push_back({i, kRefined});
    }
    for (const auto& [index, method] : attempts) {
        const Hypothesis& h = hypotheses[static_cast<size_t>(index)];
        const VersionInfo& info = VersionTable[h.version];
        const std::vector<FixedModule>& fixed = Fixed(h.version);
        {
            Transform t = h.transform;
            if (method == kMarks) {
                t = FitToMarks(view_, h.transform, Marks(h.version), info.rows);
            } else if (method != kBars) {
                const Transform edges = FitToEdges(view_, h.transform, info.columns, info.rows);
                t = edges;
                if (method == kRefined) {
                    const bool edgesFit = FitScore(view_, edges, fixed, info.columns, info.rows) >
                                          FitScore(view_, h.transform, fixed, info.columns, info.rows);
                    t = Refine(view_, edgesFit ? edges : h.transform, fixed, info.columns, info.rows);
                }
            }
            // A map that misses many fixed modules reads no message; decoding
            // it (erasures and all) would only cost.
            // The symbol lies on the image: corners at most an image's size
            // outside it (a transform that throws them further is no symbol's).
            const Point q[4] = {t.Map(0, 0), t.Map(info.columns, 0), t.Map(info.columns, info.rows),
                                t.Map(0, info.rows)};
            const double w = view_.image.width, hgt = view_.image.height;
            if (!std::all_of(q, q + 4, [&](const Point& c) {
                    return c.x >= -w && c.x <= 2 * w && c.y >= -hgt && c.y <= 2 * hgt;
                }))
                continue;
            if (FixedScore(view_, t, fixed) < kFixedToDecode) continue;
            ModuleMatrix matrix;
            std::vector<double> sureness;
            SampleMatrix(view_, t, h.version, matrix, sureness);
            ReadResult r = ReadMatrix(matrix, &sureness);
            if (r.status != ReadStatus::kOk) continue;
            for (int i = 0; i < 4; ++i) {
                r.corners[2 * i] = q[i].x;
                r.corners[2 * i + 1] = q[i].y;
            }
            const Point top = q[1] - q[0];
            const Point side = q[3] - q[0];
            const double angle = CornersAngle(r.corners);
            r.angle = angle;
            SymbolPlacement& p = r.placement;
            p.version = h.version;
            p.mirrored = Cross(top, side) < 0;
            p.rotation = static_cast<int32_t>(std::lround(angle / 90)) % 4 * 90;
            const double pitch = std::sqrt(Dot(top, top)) / info.columns;
            p.moduleSize = static_cast<int32_t>(std::max(1.0, std::round(pitch)));
            double x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
            for (const Point& c : q) {
                x0 = std::min(x0, c.x);
                x1 = std::max(x1, c.x);
                y0 = std::min(y0, c.y);
                y1 = std::max(y1, c.y);
            }
            p.symbolLeft = static_cast<int32_t>(std::floor(x0));
            p.symbolTop = static_cast<int32_t>(std::floor(y0));
            p.symbolWidth = static_cast<int32_t>(std::ceil(x1) - std::floor(x0));
            p.symbolHeight = static_cast<int32_t>(std::ceil(y1) - std::floor(y0));
            p.left = static_cast<int32_t>(std::floor(x0 - 2 * pitch));
            p.top = static_cast<int32_t>(std::floor(y0 - 2 * pitch));
            result = std::move(r);
            return true;
        }
    }
    return false;
}

}  // namespace

int64_t ReadImageSampleBudget(int64_t pixels) { return kSampleAllowance + kSamplesPerPixel * pixels; }

namespace {

// The chains of hits along lines lineStep apart, the longest first (a
// symbol's bars make the longest), at most kMaxChains.
// The hits of one family of lines, the step along them (dx, dy) fixed at
// compile time so that each pixel costs an add, a load and a compare.
template <int64_t kDx, int64_t kDy>
void ScanFamily(const GreyImage& image, const Threshold& threshold, int64_t lineStep, std::vector<int32_t>& starts,
                std::vector<Hit>& hits) {
    const uint8_t* pixels = image.pixels;
    const int64_t stride = image.stride;
    const uint8_t* levels = threshold.level.data();
    const int32_t shift = threshold.blockShift;
    const int64_t blocksAcross = threshold.blocksAcross;
    const int64_t w = image.width, h = image.height;
    const int64_t lines = kDx == 0 ? w : kDy == 0 ? h : w + h - 1;
    const Point step{double(kDx), double(kDy)};
    for (int64_t k = lineStep / 2; k < lines; k += lineStep) {
        // The line's first pixel, its length, and where sample 0 has its
        // leading edge.
        int64_t x0 = 0, y0 = 0, length = 0;
        Point origin;
        if (kDy == 0) {
            y0 = k, length = w, origin = {0, k + 0.5};
        } else if (kDx == 0) {
            x0 = k, length = h, origin = {k + 0.5, 0};
        } else if (kDy > 0) {
            x0 = std::max<int64_t>(0, k - (h - 1));
            y0 = x0 - k + (h - 1);
            length = std::min(w - x0, h - y0);
            origin = {double(x0), double(y0)};
        } else {
            x0 = std::max<int64_t>(0, k - (h - 1));
            y0 = k - x0;
            length = std::min(w - x0, y0 + 1);
            origin = {double(x0), double(y0 + 1)};
        }
        const uint8_t* first = pixels + y0 * stride + x0;
        const size_t before = hits.size();
        ScanLine(static_cast<int32_t>(k), static_cast<int32_t>(length),
                 [=](int32_t i) {
                     const int64_t x = x0 + kDx * i, y = y0 + kDy * i;
                     return first[(kDy * stride + kDx) * i] <= levels[(y >> shift) * blocksAcross + (x >> shift)];
                 },
                 starts, hits);
        for (size_t i = before; i < hits.size(); ++i) hits[i].at = origin + hits[i].centre * step;
    }
}

std::vector<Chain> FindChains(const GreyImage& image, const Threshold& threshold, int64_t lineStep, bool diagonals) {
    // Rows, columns and both diagonals: bars at any angle cross one family
    // of lines within 22.5 degrees of square. Rows and columns alone cross
    // bars at any angle within 45 degrees, with wider runs at the worst.
    std::vector<Chain> chains;
    std::vector<int32_t> starts;
    std::vector<Hit> hits;
    ScanFamily<1, 0>(image, threshold, lineStep, starts, hits);
    ChainHits(hits, {1, 0}, lineStep, chains);
    hits.clear();
    ScanFamily<0, 1>(image, threshold, lineStep, starts, hits);
    ChainHits(hits, {0, 1}, lineStep, chains);
    if (diagonals) {
        hits.clear();
        ScanFamily<1, 1>(image, threshold, lineStep, starts, hits);
        ChainHits(hits, {1, 1}, lineStep, chains);
        hits.clear();
        ScanFamily<1, -1>(image, threshold, lineStep, starts, hits);
        ChainHits(hits, {1, -1}, lineStep, chains);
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

std::vector<ReadResult> ReadImage(const GreyImage& image, std::size_t maxSymbols, int64_t* samplesRead) {
    if (samplesRead != nullptr) *samplesRead = 0;
    std::vector<ReadResult> found;
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || maxSymbols == 0 ||
        image.stride < image.width)
        return found;
    Threshold threshold;
    ThresholdImage(image, threshold);

    Finder finder(image, threshold);
    const int64_t budget = ReadImageSampleBudget(int64_t{image.width} * image.height);
    std::vector<std::array<double, 8>> tried;
    // Every line in small images; in larger ones every second or third,
    // which still crosses the bars of the smallest symbol at two pixels a
    // module (36 pixels wide) a dozen times. Asked for one symbol, the
    // search first looks along a quarter of those rows and columns, which
    // finds most symbols of more than about 50 pixels at an eighth of the
    // cost.
    const int64_t lineStep = std::min<int64_t>(3, std::max<int64_t>(1, std::min(image.width, image.height) / 240));
    std::vector<int64_t> passes = {lineStep};
    if (maxSymbols == 1 && std::min(image.width, image.height) >= 480) passes.insert(passes.begin(), 4 * lineStep);
    for (const int64_t step : passes) {
        for (const Chain& chain : FindChains(image, threshold, step, step == lineStep)) {
            if (found.size() >= maxSymbols || finder.Samples() > budget) break;
            const Point at = chain.hits[chain.hits.size() / 2].at;
            bool known = false;
            for (const ReadResult& r : found) known = known || InsideQuad(r.corners, at);
            int32_t failed = 0;
            for (const auto& q : tried) failed += InsideQuad(q.data(), at) ? 1 : 0;
            if (known || failed >= kTriesPerPlace) continue;
            ReadResult result;
            if (finder.Read(chain, result, tried)) found.push_back(std::move(result));
        }
        if (found.size() >= maxSymbols || finder.Samples() > budget) break;
    }
    if (samplesRead != nullptr) *samplesRead = finder.Samples();

    // A clean image the finder cannot read (modules of a pixel, no quiet
    // zone) is read by the exact search.
    if (found.empty() && image.stride <= INT32_MAX) {
        Surface surface{};
        surface.bits = const_cast<uint8_t*>(image.pixels);
        surface.stride = static_cast<int32_t>(image.stride);
        surface.rows = image.height;
        surface.bitsPerPixel = 8;
        ReadResult result = FindAndReadSymbol(surface, image.width);
        if (result.status == ReadStatus::kOk) {
            PlacementCorners(result.placement, result.corners);
            result.angle = CornersAngle(result.corners);
            found.push_back(std::move(result));
        }
    }
    return found;
}

}  // namespace kvcodeone::reader
