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
#include "src/read/candidates.h"
#include "src/read/geometry.h"
#include "src/read/reader.h"

namespace kvcodeone::reader {

namespace {

using namespace locate;

constexpr int32_t kHypothesesTried = 4;  // orientations and versions decoded per chain
constexpr double kHypothesisSpread = 0.1;  // tried while within this share of the best one's fit
constexpr double kFixedToDecode = 0.75;    // share of the fixed modules a transform must find to be decoded
constexpr int32_t kTriesPerPlace = 2;    // chains tried where earlier ones failed
// Grey values read per image pixel, beyond a fixed allowance, before the
// search gives up: an image of many symbol-like marks costs a few times a
// blank one of its size, not more.
constexpr int64_t kSamplesPerPixel = 2;
constexpr int64_t kSampleAllowance = 2000000;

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
