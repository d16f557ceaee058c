// Fitting the map from modules to pixels.
#include "src/read/fit.h"

#include <algorithm>
#include <cmath>
#include <utility>


namespace kvcodeone::reader::locate {

namespace {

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
        // Dark surroundings beyond a quiet zone narrower than the look-out
        // are passed over until the quiet zone's light shows.
        bool light = false;
        for (double d = -1.5; d <= 0.8; d += step) {
            const double across = far ? limit - d : d;
            const Point p = horizontal ? t.Map(along, across) : t.Map(across, along);
            if (!view.Inside(p)) break;
            if (view.Darkness(p) <= 0) {
                light = true;
            } else if (light || d > -1.2) {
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
double FitScore(const View& view, const Transform& t, FixedModules fixed, int32_t columns,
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

double FitScore(const View& view, const Transform& t, FixedModules fixed, int32_t columns,
                int32_t rows) {
    return FitScore(view, t, fixed, columns, rows, rows);
}

// The corners moved, each a fraction of a module at a time, for as long as
// the fixed modules fit better: the perspective the bars alone leave open.
// The fit reaches out from the centre pattern in stages, so that each stage
// starts within a module of where the modules it adds lie.
Transform Refine(const View& view, const Transform& start, FixedModules fixed, int32_t columns,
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

// The transform fitted anew to where the image shows the fixed patterns'
// edges: each edge is looked for within 0.7 modules of where the transform
// puts it, and the map that fits those found best replaces the transform.
// Like the refinement, it reaches out from the centre pattern in stages, so
// that perspective the bars leave open is followed out to the corners.
Transform FitToMarks(const View& view, const Transform& start, EdgeMarks marks, int32_t rows) {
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

}  // namespace

// The share of the version's fixed modules the transform finds as painted.
// Read at the modules' centres, and at most about 500 of them spread over
// the list: enough to rank transforms.
double FixedScore(const View& view, const Transform& t, FixedModules fixed) {
    const size_t stride = fixed.size() / 500 + 1;
    int32_t agree = 0, seen = 0;
    for (size_t i = 0; i < fixed.size(); i += stride) {
        const FixedModule& f = fixed[i];
        if ((view.Darkness(t.Map(f.column + 0.5, f.row + 0.5)) > 0) == f.dark) ++agree;
        ++seen;
    }
    return seen == 0 ? 0 : double(agree) / seen;
}

// Column shifts below this many modules leave the map as it is; a bar's
// edge is looked for up to kBendReach modules either side of where the map
// puts it.
constexpr double kLeastShift = 0.2;
constexpr double kBendReach = 1.5;

// A bar this share of the longest traced counts as the longest.
constexpr double kNearLongest = 0.97;

// A bar's end this many modules inside the outermost of its kind was cut short.
constexpr double kCutShort = 2;

void Hypotheses(const View& view, const Stack& stack, ModuleShape shape,
                std::vector<Hypothesis>& out) {
    const double m = stack.pitch;
    double longest = 0;
    for (const Bar& b : stack.bars) longest = std::max(longest, b.hi - b.lo);
    // The centre pattern's bars are the long ones among those traced, two
    // modules apart one after another: the longest run of them that holds
    // the longest or one within a module or so of it (a long dark row of
    // data beyond a gap is no bar, and the edge of dark surroundings may
    // run a pixel longer than the bars).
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
        holdsLongest = holdsLongest || b.hi - b.lo >= kNearLongest * longest;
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
        // The full bars are the symbol's width. The pitch along the bars
        // may differ from the pitch across by a few percent in perspective,
        // and by up to two thirds when the camera is tilted 50 degrees:
        // modules need not be square, and the fixed modules the map finds
        // tell the versions apart.
        const double along = longest / info.columns;
        const bool square = along >= 0.84 * pitch && along <= 1.2 * pitch;
        if (square != (shape == ModuleShape::kSquare) || along < 0.58 * pitch || along > 1.75 * pitch) continue;
        // More bars than the version has: a dark row of data joined the run
        // at one end or the other, so each window of the version's count is
        // tried; fewer: the run is placed at each row it may start at.
        const int32_t used = std::min(n, darkBars);
        const int32_t shifts = darkBars - used + 1;
        for (int32_t option = 0; option < (n - used + 1) * shifts; ++option) {
            const int32_t window = option / shifts, shift = option % shifts;
            for (int flip = 0; flip < 2; ++flip) {
                for (int mirror = 0; mirror < 2; ++mirror) {
                    // The outermost ends of the full bars and of the box's:
                    // a bar whose end lies well inside its kind's was cut
                    // short (a highlight, a stain) and its end is not used.
                    double reachLo[2] = {1e300, 1e300}, reachHi[2] = {-1e300, -1e300};
                    for (int32_t k = 0; k < used; ++k) {
                        const int32_t j = flip ? darkBars - 1 - (shift + k) : shift + k;
                        const Bar& b = *bars[window + k];
                        const int kind = j < info.fullBars ? 0 : 1;
                        reachLo[kind] = std::min(reachLo[kind], b.lo);
                        reachHi[kind] = std::max(reachHi[kind], b.hi);
                    }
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
                        const int kind = full ? 0 : 1;
                        if (b.lo <= reachLo[kind] + kCutShort * m) pairs.push_back({{reverse ? x1 : x0, row}, lo});
                        if (b.hi >= reachHi[kind] - kCutShort * m) pairs.push_back({{reverse ? x0 : x1, row}, hi});
                    }
                    Hypothesis h{v, {}, 0};
                    if (used < 2 || !FitAffine(pairs, h.transform)) continue;
                    h.score = FixedScore(view, h.transform, FixedModuleListOf(v));
                    if (h.score > 0.6) out.push_back(h);
                }
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const Hypothesis& a, const Hypothesis& b) { return a.score > b.score; });
}

Transform FitTransform(const View& view, const Hypothesis& h, FitMethod method) {
    const VersionInfo& info = VersionTable[h.version];
    FixedModules fixed = FixedModuleListOf(h.version);
    switch (method) {
        case FitMethod::kMarks: return FitToMarks(view, h.transform, FixedEdgeListOf(h.version), info.rows);
        case FitMethod::kBars: return h.transform;
        case FitMethod::kOuterEdges: return FitToEdges(view, h.transform, info.columns, info.rows);
        case FitMethod::kRefined: {
            const Transform edges = FitToEdges(view, h.transform, info.columns, info.rows);
            const bool edgesFit = FitScore(view, edges, fixed, info.columns, info.rows) >
                                  FitScore(view, h.transform, fixed, info.columns, info.rows);
            return Refine(view, edgesFit ? edges : h.transform, fixed, info.columns, info.rows);
        }
    }
    return h.transform;
}

namespace {

// The middle of a few values (they are changed); NaN when there are fewer
// than three.
double Median(std::vector<double>& values) {
    if (values.size() < 3) return std::nan("");
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Where along module row y, from a dark x towards x + direction * look,
// darkness first gives way to light; NaN when x is light or it does not.
double CrossingToLight(const View& view, const Transform& t, double x, double y, double look, int direction) {
    constexpr double kStep = 0.05;
    double previous = view.Darkness(t.Map(x, y));
    if (previous <= 0) return std::nan("");
    for (double u = kStep; u <= look; u += kStep) {
        const double at = x + direction * u;
        const double d = view.Darkness(t.Map(at, y));
        if (d <= 0) {
            const double share = previous / (previous - d);  // where the darkness passes 0
            return at - direction * kStep * (1 - share);
        }
        previous = d;
    }
    return std::nan("");
}

// The crossing from dark to light along module row y nearest x, within
// reach modules of it; NaN when there is none.
double NearestDarkToLight(const View& view, const Transform& t, double x, double y, double reach) {
    constexpr double kStep = 0.05;
    double best = std::nan("");
    double previous = view.Darkness(t.Map(x - reach, y));
    for (double u = x - reach + kStep; u <= x + reach; u += kStep) {
        const double d = view.Darkness(t.Map(u, y));
        if (previous > 0 && d <= 0) {
            const double at = u - kStep * (1 - previous / (previous - d));
            if (std::isnan(best) || std::fabs(at - x) < std::fabs(best - x)) best = at;
        }
        previous = d;
    }
    return best;
}

// A natural cubic spline through knots (x ascending, at least two): the
// second derivatives, zero at the ends.
std::vector<double> SplineCurvature(const std::vector<std::pair<double, double>>& knots) {
    const size_t n = knots.size();
    std::vector<double> m(n, 0), c(n, 0), d(n, 0);  // a tridiagonal solve
    for (size_t i = 1; i + 1 < n; ++i) {
        const double h0 = knots[i].first - knots[i - 1].first, h1 = knots[i + 1].first - knots[i].first;
        const double rhs =
            6 * ((knots[i + 1].second - knots[i].second) / h1 - (knots[i].second - knots[i - 1].second) / h0);
        const double diagonal = 2 * (h0 + h1) - h0 * c[i - 1];
        c[i] = h1 / diagonal;
        d[i] = (rhs - h0 * d[i - 1]) / diagonal;
    }
    for (size_t i = n - 1; i-- > 1;) m[i] = d[i] - c[i] * m[i + 1];
    return m;
}

// The spline at x, held at the end knots' values beyond them.
double SplineAt(const std::vector<std::pair<double, double>>& knots, const std::vector<double>& m, double x) {
    x = std::clamp(x, knots.front().first, knots.back().first);
    size_t k = 1;
    while (k + 1 < knots.size() && knots[k].first < x) ++k;
    const double x0 = knots[k - 1].first, x1 = knots[k].first, h = x1 - x0;
    const double a = (x1 - x) / h, b = (x - x0) / h;
    return a * knots[k - 1].second + b * knots[k].second +
           ((a * a * a - a) * m[k - 1] + (b * b * b - b) * m[k]) * h * h / 6;
}

// The line value = a + b * (row - middle) through (row, value) points that
// fits most of them, those more than a third of a module off left out
// (a data module's edge a module away); false when fewer than half remain.
bool RobustLine(const std::vector<Point>& points, double middle, double& a, double& b) {
    std::vector<Point> use = points;
    for (int pass = 0; pass < 4; ++pass) {
        if (use.size() < 3) return false;
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const Point& p : use) {
            const double x = p.x - middle;
            n += 1, sx += x, sy += p.y, sxx += x * x, sxy += x * p.y;
        }
        const double det = n * sxx - sx * sx;
        if (pass == 0 || det <= 0) {
            // First the median, level: the outliers would tilt a first line.
            std::vector<double> values;
            for (const Point& p : use) values.push_back(p.y);
            a = Median(values), b = 0;
        } else {
            b = (n * sxy - sx * sy) / det;
            a = (sy - b * sx) / n;
        }
        use.clear();
        for (const Point& p : points)
            if (std::fabs(p.y - (a + b * (p.x - middle))) < 1.0 / 3) use.push_back(p);
    }
    return 2 * use.size() >= points.size();
}

}  // namespace

bool FitColumnShifts(const View& view, const Transform& t, int32_t version, ColumnShifts& shifts) {
    const VersionInfo& info = VersionTable[version];
    const int32_t columns = info.columns, rows = info.rows;
    const double middle = 0.5 * rows;
    // Knots: module x and the shift found there at the middle row, and the
    // shift's change per row (from the bars alone: the sides show only near
    // the middle).
    std::vector<std::pair<double, double>> knots, slopes;
    std::vector<double> found;
    // The symbol's sides, where the full bars of the centre pattern end.
    for (int side = 0; side < 2; ++side) {
        found.clear();
        for (int32_t j = 0; j < info.fullBars; ++j) {
            const double row = info.halfRows + 1 + 2 * j + 0.5;
            // From a module inside the bar outwards, to the quiet zone's light.
            const double from = side == 0 ? 1.0 : columns - 1.0;
            for (double y = row - 0.25; y <= row + 0.26; y += 0.25) {
                const double x = CrossingToLight(view, t, from, y, 2.5, side == 0 ? -1 : 1);
                if (!std::isnan(x)) found.push_back(x - (side == 0 ? 0 : columns));
            }
        }
        const double shift = Median(found);
        if (!std::isnan(shift)) knots.push_back({side == 0 ? 0.0 : double(columns), shift});
    }
    // The vertical reference bars: a dark column with a light one right of
    // it, from the symbol's top and bottom edges to the centre pattern. Their
    // right edges, looked for on the rows of both halves: the crossing from
    // dark to light nearest where the map puts it (data modules left of the
    // bar never make one next to it, those right of the light column only a
    // module further). A map a little turned from the columns' own moves
    // them by an amount that changes from row to row: a line through them.
    std::vector<Point> edges;  // (row, shift)
    for (int32_t c = info.firstRefColumn; c < columns; c += info.refSpacing + 2) {
        edges.clear();
        int32_t looked = 0;
        for (int32_t r = 1; r < rows - 1; ++r) {
            if (r >= info.halfRows && r < rows - info.halfRows) continue;  // the centre pattern
            ++looked;
            const double x = NearestDarkToLight(view, t, c + 1.0, r + 0.5, kBendReach);
            if (!std::isnan(x)) edges.push_back({r + 0.5, x - (c + 1)});
        }
        double a = 0, b = 0;
        // Most rows must show the edge: a bar that data hides is no knot.
        if (2 * static_cast<int32_t>(edges.size()) < looked || !RobustLine(edges, middle, a, b)) continue;
        knots.push_back({c + 1.0, a});
        slopes.push_back({c + 1.0, b});
    }
    std::sort(knots.begin(), knots.end());
    if (knots.size() < 3 || slopes.empty()) return false;
    for (size_t i = 1; i < knots.size(); ++i)
        if (!(knots[i].first > knots[i - 1].first)) return false;
    // A surface that bends smoothly bends the columns' shifts smoothly: a
    // natural cubic spline through the knots, so that a band between two
    // bars far apart follows the bend its neighbours show. Each module
    // column's shift at its middle; the quiet zone's columns as the sides'.
    const std::vector<double> curvature = SplineCurvature(knots);
    if (slopes.size() == 1) slopes.push_back({slopes[0].first + 1, slopes[0].second});
    const std::vector<double> slopeCurvature = SplineCurvature(slopes);
    shifts.middleRow = middle;
    shifts.atMiddle.assign(static_cast<size_t>(columns) + 2, 0);
    shifts.perRow.assign(static_cast<size_t>(columns) + 2, 0);
    double largest = 0;
    for (int32_t column = -1; column <= columns; ++column) {
        const double x = column + 0.5;
        const double shift = SplineAt(knots, curvature, x), slope = SplineAt(slopes, slopeCurvature, x);
        shifts.atMiddle[static_cast<size_t>(column + 1)] = shift;
        shifts.perRow[static_cast<size_t>(column + 1)] = slope;
        largest = std::max({largest, std::fabs(shift + slope * middle), std::fabs(shift - slope * middle)});
    }
    // Shifts of less than a fifth of a module the map's own fit covers.
    return largest >= kLeastShift;
}

}  // namespace kvcodeone::reader::locate
