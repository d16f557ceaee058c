// The read of an image as a whole, and of a module matrix: the stages in a
// row.
#include "src/read/reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "src/read/candidates.h"
#include "src/read/clean_search.h"
#include "src/read/correct.h"
#include "src/read/decode.h"
#include "src/read/fit.h"
#include "src/read/grid.h"
#include "src/read/placement.h"
#include "src/read/sample.h"
#include "src/read/small_finder.h"
#include "src/read/small_symbols.h"
#include "src/read/threshold.h"
#include "src/read/view.h"
#include "src/symbol/codeword_grid.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader {

namespace {

// The most of a centre pattern row, and of the reference bars, that may
// differ from the version's: damaged symbols that read stay under a third
// of a row, placements a row pair off put data on one whole row.
constexpr double kWorstCentreRow = 0.45;
constexpr double kReferenceBars = 0.35;

constexpr int32_t kHypothesesTried = 4;    // orientations and versions decoded per chain
constexpr int32_t kStretchedVersionsTried = 3;  // versions decoded per chain with stretched modules
constexpr double kHypothesisSpread = 0.1;  // tried while within this share of the best one's fit
constexpr double kFixedToDecode = 0.75;    // share of the fixed modules a map must find to be decoded
constexpr int32_t kTriesPerPlace = 2;      // chains tried where earlier ones failed
// Grey values read per image pixel, beyond a fixed allowance, before the
// search gives up: an image of many symbol-like marks costs a few times a
// blank one of its size, not more.
constexpr int64_t kSamplesPerPixel = 2;
constexpr int64_t kSampleAllowance = 2000000;
// The sparse first pass looks for symbols of more than about 50 pixels,
// whose modules are wider than this: narrower runs there are mostly noise
// and texture, whose chains would be tried before the symbol's.
constexpr double kSparseNarrowest = 2.5;
// Where the sparse pass saw a symbol it could not read, the dense pass
// looks this share of the symbol's size around it.
constexpr double kNearMargin = 0.3;
constexpr double kNearHitsMargin = 0.6;  // around a chain's hits, which may cover a part of the bars
constexpr size_t kNearTries = 3;         // chains read there

using locate::Chain;
using locate::FitMethod;
using locate::Hypothesis;
using locate::Point;
using locate::Stack;
using locate::Transform;
using locate::View;

// Reads a symbol through the likeliest of one kind of hypotheses (those of
// square modules, or of stretched ones), the best fit first. Quick, only
// the maps that cost little are tried, as they stand.
bool ReadHypotheses(const View& view, const std::vector<Hypothesis>& hypotheses,
                    locate::ModuleShape shape, bool quick, ReadResult& result) {
    if (hypotheses.empty()) return false;
    // The maps in the order of their cost: the fit to the fixed patterns'
    // edges and the bars' own map for every likely orientation first; the
    // fit to the outer edges and the refinement, which reads the fixed
    // modules many times over, for the two likeliest only. Stretched
    // modules are the rarer case, and the many chains of text and clutter
    // open stretched hypotheses too: those get the cheap fits only.
    const Hypothesis& best = hypotheses.front();
    const int32_t total = static_cast<int32_t>(hypotheses.size());
    int32_t count = 0;
    while (count < total && count < kHypothesesTried &&
           hypotheses[static_cast<size_t>(count)].score >= best.score - kHypothesisSpread)
        ++count;
    const bool square = shape == locate::ModuleShape::kSquare;
    std::vector<int32_t> likely;
    if (square) {
        for (int32_t i = 0; i < count; ++i) likely.push_back(i);
    } else {
        // Stretched, the bars' length fits several versions about as well:
        // the best of each of the likeliest versions.
        for (int32_t i = 0; i < total && static_cast<int32_t>(likely.size()) < kStretchedVersionsTried; ++i) {
            const Hypothesis& h = hypotheses[static_cast<size_t>(i)];
            if (h.score < best.score - kHypothesisSpread) break;
            if (std::none_of(likely.begin(), likely.end(), [&](int32_t k) {
                    return hypotheses[static_cast<size_t>(k)].version == h.version;
                }))
                likely.push_back(i);
        }
    }
    struct Attempt {
        int32_t index;
        FitMethod method;
        bool bentOnly;  // read only through column shifts
    };
    std::vector<Attempt> attempts;
    for (const FitMethod method : {FitMethod::kMarks, FitMethod::kBars})
        for (const int32_t i : likely) attempts.push_back({i, method, false});
    for (int32_t i = 0; i < (square && !quick ? std::min(count, 2) : 0); ++i) {
        attempts.push_back({i, FitMethod::kOuterEdges, false});
        attempts.push_back({i, FitMethod::kRefined, false});
    }
    // On a curved surface the columns bend away from any one map, and
    // another orientation's fixed modules may fit that map better than the
    // symbol's own: the best version's other orientations beyond the spread
    // are tried too, read only where the columns' shifts show a bend.
    for (int32_t i = count; i < (quick ? 0 : std::min(total, 2 * kHypothesesTried)); ++i)
        if (hypotheses[static_cast<size_t>(i)].version == best.version) attempts.push_back({i, FitMethod::kBars, true});
    for (const auto& [index, method, bentOnly] : attempts) {
        const Hypothesis& h = hypotheses[static_cast<size_t>(index)];
        const VersionInfo& info = VersionTable[h.version];
        const Transform t = locate::FitTransform(view, h, method);
        // The symbol lies on the image: corners at most an image's size
        // outside it (a map that throws them further is no symbol's).
        const Point q[4] = {t.Map(0, 0), t.Map(info.columns, 0), t.Map(info.columns, info.rows), t.Map(0, info.rows)};
        const double w = view.image.width, hgt = view.image.height;
        if (!std::all_of(q, q + 4, [&](const Point& c) {
                return c.x >= -w && c.x <= 2 * w && c.y >= -hgt && c.y <= 2 * hgt;
            }))
            continue;
        // A map that misses many fixed modules reads no message; decoding
        // it (erasures and all) would only cost.
        if (!bentOnly && locate::FixedScore(view, t, FixedModuleListOf(h.version)) < kFixedToDecode) continue;
        ModuleMatrix matrix;
        std::vector<double> sureness;
        ReadResult r;
        if (!bentOnly) {
            locate::SampleMatrix(view, t, h.version, matrix, sureness);
            r = ReadMatrix(matrix, &sureness);
        }
        // A curved surface bends the columns away from any one map: each
        // band between reference bars then by a shift of its own.
        locate::ColumnShifts shifts;
        if (r.status != ReadStatus::kOk && !quick && locate::FitColumnShifts(view, t, h.version, shifts)) {
            locate::SampleMatrix(view, t, h.version, matrix, sureness, &shifts);
            r = ReadMatrix(matrix, &sureness);
        }
        if (r.status != ReadStatus::kOk) continue;
        const double corners[8] = {q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y};
        PlaceByCorners(h.version, corners, r);
        result = std::move(r);
        return true;
    }
    return false;
}

// Reads the symbol a chain points at, if it is one: through hypotheses of
// square modules first, then, where none of them reads, of modules drawn
// out along one axis, as a tilted camera sees them. A chain that fails
// leaves the place it was tried at in tried. Quick, only the maps that cost
// little are tried.
bool ReadChain(const View& view, const Chain& chain, bool quick, ReadResult& result,
               std::vector<std::array<double, 8>>& tried) {
    Stack stack;
    if (!locate::FitChain(view, chain, stack)) return false;
    bool placed = false;
    for (const locate::ModuleShape shape : {locate::ModuleShape::kSquare, locate::ModuleShape::kStretched}) {
        std::vector<Hypothesis> hypotheses;
        locate::Hypotheses(view, stack, shape, hypotheses);
        if (hypotheses.empty()) continue;
        if (!placed) {
            const VersionInfo& info = VersionTable[hypotheses.front().version];
            const Transform& t = hypotheses.front().transform;
            const Point q[4] = {t.Map(0, 0), t.Map(info.columns, 0), t.Map(info.columns, info.rows),
                                t.Map(0, info.rows)};
            tried.push_back({q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y});
            placed = true;
        }
        if (ReadHypotheses(view, hypotheses, shape, quick, result)) return true;
    }
    return false;
}

// The symbols the finder reads in a grey image, beside those already found,
// until maxSymbols are found or the budget is spent.
void Find(const GreyImage& image, std::size_t maxSymbols, std::vector<ReadResult>& found, int64_t& samples) {
    Threshold threshold;
    ThresholdImage(image, threshold);
    const View view{image, threshold};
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
    // Reads a chain. A quick read that fails gives where to look again:
    // the place its likeliest version put the symbol at (taken back out of
    // tried), or else the bounds of its hits with margin enough for the
    // whole symbol; the margin is 0 when there is nowhere to look.
    auto read = [&](const Chain& chain, bool quick, std::array<double, 8>& place, double& margin) {
        margin = 0;
        if (found.size() >= maxSymbols || view.samples > budget) return;
        const Point at = chain.hits[chain.hits.size() / 2].at;
        bool known = false;
        for (const ReadResult& r : found) known = known || locate::InsideQuad(r.corners, at);
        int32_t failed = 0;
        for (const auto& q : tried) failed += locate::InsideQuad(q.data(), at) ? 1 : 0;
        if (known || failed >= kTriesPerPlace) return;
        ReadResult result;
        const size_t before = tried.size();
        if (ReadChain(view, chain, quick, result, tried)) {
            found.push_back(std::move(result));
        } else if (quick && tried.size() > before) {
            place = tried.back();
            tried.pop_back();
            margin = kNearMargin;
        } else if (quick) {
            double x0 = at.x, x1 = at.x, y0 = at.y, y1 = at.y;
            for (const locate::Hit& h : chain.hits) {
                x0 = std::min(x0, h.at.x);
                x1 = std::max(x1, h.at.x);
                y0 = std::min(y0, h.at.y);
                y1 = std::max(y1, h.at.y);
            }
            place = {x0, y0, x1, y0, x1, y1, x0, y1};
            margin = kNearHitsMargin;
        }
    };
    // A chain of the sparse pass is read only by the maps that cost little:
    // its hits, on lines far apart, place the bars less well than a dense
    // pass's. Where it fails, the dense pass looks around it first (the
    // sparse try not counted against the place): its longest few chains
    // there, by the maps that cost little and then by all; then through the
    // whole image.
    std::array<double, 8> place{};
    double margin = 0;
    for (const int64_t step : passes) {
        const bool sparse = step != lineStep;
        for (const Chain& chain : locate::FindChains(image, threshold, step, !sparse, sparse ? kSparseNarrowest : 0)) {
            read(chain, sparse, place, margin);
            if (margin == 0) continue;
            const std::vector<Chain> near = locate::FindChainsWithin(image, threshold, lineStep, place.data(), margin);
            for (const bool quick : {true, false})
                for (size_t i = 0; i < near.size() && i < kNearTries; ++i) read(near[i], quick, place, margin);
        }
        if (found.size() >= maxSymbols || view.samples > budget) break;
    }
    // S and T, which show no bars of that kind.
    if (found.size() < maxSymbols && view.samples <= budget) locate::FindSmallSymbols(view, maxSymbols, budget, found);
    samples = view.samples;
}

// The image as a surface of its pixel values, for the exact search; false
// when its rows are further apart than a surface holds.
bool SurfaceOf(const ImageView& image, Surface& surface) {
    if (image.stride > INT32_MAX || image.stride < -INT32_MAX) return false;
    surface = Surface{};
    surface.bits = const_cast<uint8_t*>(image.pixels);
    surface.stride = static_cast<int32_t>(image.stride);
    surface.rows = image.height;
    surface.bitsPerPixel = static_cast<uint16_t>(8 * BytesPerPixel(image.format));
    return true;
}

}  // namespace

ReadResult ReadMatrix(const ModuleMatrix& matrix, const std::vector<double>* sureness) {
    if (IsSmallVersion(matrix.version)) return ReadSmallMatrix(matrix);
    ReadResult result;
    if (matrix.version < kFirstVersion || matrix.version > kLastVersion) return result;
    result.placement.version = matrix.version;
    // A placement rows or columns off its symbol's, or of another version,
    // can still give codewords that Reed-Solomon mends into a message (most
    // of a large version is pads, which look alike wherever they land); the
    // fixed patterns refuse it. Damage that reads leaves far less amiss.
    const FixedPatternFit fit = FitOfFixedPatterns(matrix);
    if (fit.worstCentreRow > kWorstCentreRow || fit.referenceBars > kReferenceBars) return result;
    result.codewords = ReadCodewords(matrix);
    int32_t corrected = 0;
    if (sureness != nullptr && sureness->size() == matrix.dark.size()) {
        // A codeword is as sure as its least sure module.
        std::vector<double> codewordSureness(result.codewords.size(), 1e9);
        PlaceCodewords(matrix.version, [&](int32_t position, int32_t, int32_t column, int32_t row) {
            double& s = codewordSureness[static_cast<size_t>(position)];
            s = std::min(s, (*sureness)[static_cast<size_t>(row) * static_cast<size_t>(matrix.columns) +
                                        static_cast<size_t>(column)]);
        });
        corrected = CorrectCodewordsErasing(result.codewords, matrix.version, codewordSureness, result.erasures);
    } else {
        corrected = CorrectCodewords(result.codewords, matrix.version);
    }
    if (corrected < 0) {
        result.status = ReadStatus::kUncorrectable;
        return result;
    }
    result.corrected = corrected;
    result.status = DecodeCodewords(result.codewords.data(),
                                    VersionTable[matrix.version].dataCapacity, result.message);
    return result;
}

ReadResult ReadSymbol(const Surface& surface, int32_t width, const SymbolPlacement& placement,
                      const PixelRule& rule) {
    ModuleMatrix matrix;
    if (!SampleModules(surface, width, placement, rule, matrix)) return ReadResult{};
    ReadResult result = ReadMatrix(matrix);
    result.placement = placement;
    return result;
}

ReadResult FindAndReadSymbol(const Surface& surface, int32_t width) {
    SymbolSearch search(surface, width);
    SymbolPlacement placement;
    uint32_t light = 0;
    ModuleMatrix matrix;
    ReadResult first;
    bool haveFirst = false;
    // A candidate whose fixed patterns show but whose codewords fail is
    // remembered, and the search goes on: another orientation or light
    // value may still read.
    while (search.Next(placement, light, matrix)) {
        ReadResult result = ReadMatrix(matrix);
        result.placement = placement;
        if (result.status == ReadStatus::kOk) return result;
        if (!haveFirst) {
            first = std::move(result);
            haveFirst = true;
        }
    }
    return first;
}


int64_t ReadImageSampleBudget(int64_t pixels) { return kSampleAllowance + kSamplesPerPixel * pixels; }

std::vector<ReadResult> ReadImage(const ImageView& image, std::size_t maxSymbols, ReadReport* report) {
    if (report != nullptr) *report = ReadReport{};
    std::vector<ReadResult> found;
    const int64_t rowBytes = int64_t{image.width} * BytesPerPixel(image.format);
    // |stride| as unsigned: the most negative stride has no positive value.
    const uint64_t span = image.stride < 0 ? 0 - static_cast<uint64_t>(image.stride) : static_cast<uint64_t>(image.stride);
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || maxSymbols == 0 || rowBytes <= 0 ||
        span < static_cast<uint64_t>(rowBytes))
        return found;

    Surface surface;
    if (SurfaceOf(image, surface)) {
        ReadResult clean = FindAndReadSymbol(surface, image.width);
        if (clean.status == ReadStatus::kOk) {
            PlacementCorners(clean.placement, clean.corners);
            clean.angle = CornersAngle(clean.corners);
            found.push_back(clean);
        }
        if (report != nullptr) report->clean = std::move(clean);
        if (found.size() >= maxSymbols) return found;
    }

    std::vector<uint8_t> storage;
    const GreyImage grey = GreyOfImage(image, storage);
    int64_t samples = 0;
    Find(grey, maxSymbols, found, samples);
    if (report != nullptr) report->samplesRead = samples;
    return found;
}

std::vector<ReadResult> ReadImage(const GreyImage& image, std::size_t maxSymbols, int64_t* samplesRead) {
    const ImageView view{image.pixels, PixelFormat::kGrey8, image.width, image.height, image.stride};
    ReadReport report;
    std::vector<ReadResult> found = ReadImage(view, maxSymbols, &report);
    if (samplesRead != nullptr) *samplesRead = report.samplesRead;
    return found;
}

std::vector<ReadResult> FindInGrey(const GreyImage& image, std::size_t maxSymbols, int64_t* samplesRead) {
    std::vector<ReadResult> found;
    int64_t samples = 0;
    if (image.pixels != nullptr && image.width > 0 && image.height > 0 && maxSymbols > 0 && image.stride >= image.width)
        Find(image, maxSymbols, found, samples);
    if (samplesRead != nullptr) *samplesRead = samples;
    return found;
}

}  // namespace kvcodeone::reader
