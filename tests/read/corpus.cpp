/*
 * Builds images of Code One symbols with known messages, for tests of a reader. A message is cut
 * to fit a version, the library paints it, and the painting is sampled back into a grid of
 * modules; a homography or a cylinder wrap then places that grid on a canvas, with supersampled
 * edges. BuildCase lays out symbols, label and background by a per-kind recipe, then degrades the
 * pixels step by step while the recorded corners stay in the image's coordinates. Randomness flows
 * through one Random per case, so the order and number of draws are part of the result. BuildCases
 * runs a plan of versions and pitches and seeds the cases apart.
 */
#include "read/corpus.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "kvcodeone.h"
#include "src/symbol/version_table.h"

#ifdef KVCODEONE_TEST_JPEG
#include <jpeglib.h>
#endif

namespace kvtest::corpus {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds to the nearest grey, halves upward: 146.67 gives 147 and 127.5 gives 128. The limits are
// tested before the cast because converting an out-of-range double to an integer is undefined.
uint8_t Clamp(double v) {
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 255) return 255;
    return static_cast<uint8_t>(v + 0.5);
}

// Serves as the first pixel of a clipped range: 7.9 gives 7, -3.2 with low 0 gives 0. Limits come
// before the cast, so that even the 1e300 starting values of a bounding box convert cleanly; NaN
// gives low.
int32_t FloorInt(double v, int32_t low, int32_t high) {
    if (!(v > low)) return low;
    if (v >= high) return high;
    return static_cast<int32_t>(std::floor(v));
}

// Serves as the exclusive end of a pixel range: a right edge at 7.1 gives 8, so that the partly
// covered pixel 7 is still visited.
int32_t CeilInt(double v, int32_t low, int32_t high) {
    if (!(v > low)) return low;
    if (v >= high) return high;
    return static_cast<int32_t>(std::ceil(v));
}

// A fresh seed from a few numbers, so that cases next to each other draw
// unrelated values.
uint32_t Mix(uint32_t a, uint32_t b) {
    // Unsigned arithmetic wraps, so the result doesn't depend on the platform. The two arguments
    // are treated differently, and swapping them gives another seed. A change to the constants
    // redraws every message and case seeded through here.
    uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

// An upright rectangle of one grey in some plane.
struct Box {
    // Half-open: x0 and y0 belong to the box, x1 and y1 don't, so that boxes sharing an edge don't
    // both claim its points.
    double x0, y0, x1, y1;
    uint8_t grey;
};

// Paints the boxes through the map, each pixel the mean of supersample x
// supersample points, as RenderSymbol does.
void RenderBoxes(Image& image, const std::vector<Box>& boxes, const Homography& planeToPixel, int32_t supersample) {
    // Painting goes backwards, from a pixel to the plane, so that no pixel is missed however the
    // map stretches the box.
    const Homography inverse = planeToPixel.Inverse();
    const int32_t n = std::max(supersample, 1);
    // Boxes are painted in order, a later one over an earlier one.
    for (const Box& box : boxes) {
        const double corners[8] = {box.x0, box.y0, box.x1, box.y0, box.x1, box.y1, box.x0, box.y1};
        double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
        for (int i = 0; i < 4; ++i) {
            double x, y;
            planeToPixel.Apply(corners[2 * i], corners[2 * i + 1], x, y);
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
        // The box's projected corners bound it because the map keeps straight lines; clipping them
        // to the image keeps the loops off the pixels outside.
        const int32_t xa = FloorInt(left, 0, image.width), xb = CeilInt(right, 0, image.width);
        const int32_t ya = FloorInt(top, 0, image.height), yb = CeilInt(bottom, 0, image.height);
        auto inside = [&](double u, double v) { return u >= box.x0 && u < box.x1 && v >= box.y0 && v < box.y1; };
        for (int32_t y = ya; y < yb; ++y) {
            for (int32_t x = xa; x < xb; ++x) {
                // A pixel whose corners are all in the box is wholly in it.
                // A pixel whose corners all lie in the box is wholly in it;
                // one whose corners all lie beyond one of its sides is out.
                int32_t cornersIn = 0, left = 0, right = 0, above = 0, below = 0;
                // The low bit of k picks left or right and the high bit top or bottom, which gives
                // the four corners of the pixel.
                for (int32_t k = 0; k < 4; ++k) {
                    double u, v;
                    inverse.Apply(x + (k & 1), y + (k >> 1), u, v);
                    cornersIn += inside(u, v);
                    left += u < box.x0, right += u >= box.x1, above += v < box.y0, below += v >= box.y1;
                }
                if (cornersIn == 4) {
                    image.At(x, y) = box.grey;
                    continue;
                }
                // Only when all four corners lie beyond the same side is the pixel surely clear of
                // the box. Corners beyond different sides may still have the box between them, as
                // with a thin stroke, so those pixels go on to the supersamples.
                if (left == 4 || right == 4 || above == 4 || below == 4) continue;
                int32_t sum = 0;
                for (int32_t j = 0; j < n; ++j) {
                    for (int32_t i = 0; i < n; ++i) {
                        double u, v;
                        inverse.Apply(x + (i + 0.5) / n, y + (j + 0.5) / n, u, v);
                        // Points outside the box count the pixel's present grey, so the edge
                        // blends into whatever was painted before. With n = 4 and 4 of 16 points
                        // in a box of grey 30 on 220, the pixel becomes (120 + 2640 + 8) / 16 =
                        // 173.
                        sum += inside(u, v) ? box.grey : image.At(x, y);
                    }
                }
                // Adding half the divisor makes the integer division round to the nearest grey.
                image.At(x, y) = static_cast<uint8_t>((sum + n * n / 2) / (n * n));
            }
        }
    }
}

// Lines of glyph-like boxes in the rectangle, a rule now and then, a frame.
std::vector<Box> LabelBoxes(double left, double top, double width, double height, double glyph, Random& random) {
    // The boxes come back in the caller's units: BuildCase passes modules and TextLabel passes
    // pixels. The glyph size must be above zero, since it is what moves the baseline down the
    // label.
    std::vector<Box> boxes;
    // One ink for the whole label, from 25 to 64.
    const uint8_t ink = static_cast<uint8_t>(25 + random.Below(40));
    // At least one unit thick, so that small glyphs keep visible strokes: a glyph of 9 gives 1.5,
    // a glyph of 2 gives 1.
    const double stroke = std::max(1.0, glyph / 6);
    // The frame.
    boxes.push_back({left, top, left + width, top + stroke, ink});
    boxes.push_back({left, top + height - stroke, left + width, top + height, ink});
    boxes.push_back({left, top, left + stroke, top + height, ink});
    boxes.push_back({left + width - stroke, top, left + width, top + height, ink});
    const double inset = stroke + glyph * 0.6;
    const double right = left + width - inset;
    double baseline = top + inset + glyph;
    // A text row takes 1.6 glyphs and a rule 1.2. The loop stops once a baseline would come nearer
    // to the bottom than the inset.
    while (baseline <= top + height - inset) {
        if (random.Below(5) == 0) {  // a rule across
            const double y = baseline - glyph / 2;
            boxes.push_back({left + inset, y, right, y + stroke, ink});
            baseline += glyph * 1.2;
            continue;
        }
        double x = left + inset;
        // About one row in three stops short, by up to half the label's width, like the last line
        // of a paragraph.
        const double end = right - (random.Below(3) == 0 ? random.Uniform(0, width / 2) : 0);
        while (true) {
            const int32_t letters = 1 + random.Below(8);
            double wordEnd = x;
            // A word is gathered apart from the label, since its width isn't known until its
            // letters are drawn and only whole words may go in.
            std::vector<Box> word;
            for (int32_t k = 0; k < letters; ++k) {
                const double w = glyph * random.Uniform(0.45, 0.8);
                const double h = glyph * (random.Below(4) == 0 ? 1.0 : random.Uniform(0.6, 0.75));
                // One letter in eight reaches below the baseline by 0.3 of a glyph.
                const double descend = random.Below(8) == 0 ? glyph * 0.3 : 0;
                const double y0 = baseline - h, y1 = baseline + descend;
                switch (random.Below(4)) {
                    case 0:  // a solid mark
                        word.push_back({wordEnd, y0, wordEnd + w, y1, ink});
                        break;
                    case 1:  // an upright stroke
                        word.push_back({wordEnd + w / 2 - stroke / 2, y0, wordEnd + w / 2 + stroke / 2, y1, ink});
                        break;
                    case 2:  // a ring
                        word.push_back({wordEnd, y0, wordEnd + stroke, y1, ink});
                        word.push_back({wordEnd + w - stroke, y0, wordEnd + w, y1, ink});
                        word.push_back({wordEnd, y0, wordEnd + w, y0 + stroke, ink});
                        word.push_back({wordEnd, y1 - stroke, wordEnd + w, y1, ink});
                        break;
                    default:  // two strokes and a bar
                        word.push_back({wordEnd, y0, wordEnd + stroke, y1, ink});
                        word.push_back({wordEnd + w - stroke, y0, wordEnd + w, y1, ink});
                        word.push_back({wordEnd, (y0 + y1) / 2 - stroke / 2, wordEnd + w, (y0 + y1) / 2 + stroke / 2, ink});
                        break;
                }
                wordEnd += w + glyph * 0.15;
            }
            // The word that would pass the end is dropped and closes the row. Its random draws are
            // spent all the same, so the rows below depend on it.
            if (wordEnd > end) break;
            boxes.insert(boxes.end(), word.begin(), word.end());
            x = wordEnd + glyph * 0.5;
        }
        baseline += glyph * 1.6;
    }
    return boxes;
}

// Smooth noise: random values on a grid of cells pixels, eased between.
void AddValueNoise(std::vector<double>& field, int32_t width, int32_t height, double cell, double amplitude,
                   Random& random) {
    // Two more than the whole cells, because the last pixel reads the grid point after its own.
    // With width 100 and cell 30 there are 5 points: pixel 99 lies at 3.32 and reads points 3 and
    // 4.
    const int32_t gx = static_cast<int32_t>(width / cell) + 2, gy = static_cast<int32_t>(height / cell) + 2;
    std::vector<double> grid(static_cast<size_t>(gx) * static_cast<size_t>(gy));
    for (double& g : grid) g = random.Uniform(-amplitude, amplitude);
    auto at = [&](int32_t i, int32_t j) { return grid[static_cast<size_t>(j) * static_cast<size_t>(gx) + i]; };
    // Runs from 0 to 1 with zero slope at both ends, so that no creases show along the grid lines;
    // 0.25 becomes 0.156 and 0.5 stays 0.5.
    auto ease = [](double t) { return t * t * (3 - 2 * t); };
    for (int32_t y = 0; y < height; ++y) {
        const double fy = (y + 0.5) / cell;
        const int32_t j = static_cast<int32_t>(fy);
        const double ty = ease(fy - j);
        for (int32_t x = 0; x < width; ++x) {
            const double fx = (x + 0.5) / cell;
            const int32_t i = static_cast<int32_t>(fx);
            const double tx = ease(fx - i);
            const double top = at(i, j) + (at(i + 1, j) - at(i, j)) * tx;
            const double bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * tx;
            // Adds to the field rather than replacing it, so that calls with different cell sizes
            // stack up. The field must already hold width x height values.
            field[static_cast<size_t>(y) * static_cast<size_t>(width) + x] += top + (bottom - top) * ty;
        }
    }
}

}  // namespace

// ---- Random ----

int32_t Random::Below(int32_t n) {
    // Scales a 32-bit draw to 0 .. n - 1 by taking the high half of the product, without a
    // division: a draw of 0x80000000 with n = 10 gives 5. The 64-bit product can't overflow, and n
    // has to be positive.
    return static_cast<int32_t>((static_cast<uint64_t>(Bits()) * static_cast<uint64_t>(n)) >> 32);
}

double Random::Normal() {
    // Four 16-bit uniforms, two to a draw, summed exactly: mean 2, variance 1/3.
    const uint32_t a = Bits(), b = Bits();
    // The sum is kept in integers, at most 4 x 65535 = 262140, so nothing is rounded before the
    // one conversion to double.
    const int64_t sum = int64_t{a & 0xFFFFu} + (a >> 16) + (b & 0xFFFFu) + (b >> 16);
    constexpr double kRootThree = 1.7320508075688772;
    // The + 2 is the four halves of the uniforms' (k + 0.5). Multiplying by the root of three
    // brings the variance from 1/3 to 1. The result stays within about 3.46 either way, so there
    // are no far outliers as a true normal would have.
    return ((static_cast<double>(sum) + 2) / 65536.0 - 2) * kRootThree;  // each uniform (k + 0.5) / 65536
}

// ---- Image ----

Image::Image(int32_t w, int32_t h, uint8_t value)
    : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), value) {}

// The view borrows the pixels: it is good only while this image lives and its vector isn't resized
// or replaced. Rows follow each other without padding, hence a stride equal to the width.
kvcodeone::reader::GreyImage Image::View() const {
    kvcodeone::reader::GreyImage view;
    view.pixels = pixels.data();
    view.width = width;
    view.height = height;
    view.stride = width;
    return view;
}

// ---- symbols and messages ----

Modules CodeOneModules(const Bytes& message, int32_t version) {
    // An empty result means that no symbol was made. MessageFor tells it by the column count, and
    // BuildCase checks for it before drawing.
    if (!kvcodeone::IsDrawnVersion(version) || message.empty()) return {};
    const kvcodeone::VersionInfo& v = kvcodeone::VersionTable[version];
    constexpr int32_t kPixels = 5;  // the library's smallest module
    // The painted size includes the quiet zone, which the sampling below skips.
    const int32_t width = v.totalColumns * kPixels, height = v.totalRows * kPixels;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));

    KvCodeOneTarget target{};
    target.bmWidth = width;
    target.bmHeight = height;
    // One byte a pixel and no padding at a row's end; the sampling below relies on that when it
    // computes y * width + x.
    target.bmWidthBytes = width;
    target.bmPlanes = 1;
    target.bmBitsPixel = 8;
    target.bmBits = pixels.data();
    target.dpiX = 1000;  // so that moduleSize thousandths of an inch are as many pixels
    target.recordSize = sizeof target;
    KvCodeOneOptions options;
    KvCodeOneWriteInit(&options, sizeof options);
    options.data = message.data();
    options.dataLength = static_cast<LONG>(message.size());
    options.moduleSize = kPixels;
    options.version = version;
    // A message too long for the version ends here as an empty result, which is what MessageFor's
    // search for the longest fitting prefix steps on.
    if (KvCodeOneWrite(&target, &options) != KV_OK) return {};

    Modules m;
    m.columns = v.columns;
    m.rows = v.rows;
    m.quiet = 2;
    m.dark.resize(static_cast<size_t>(m.columns) * static_cast<size_t>(m.rows));
    // Comparing against a known light pixel spares this code from assuming which grey the library
    // paints for light and for dark.
    const uint8_t light = pixels[0];  // the quiet zone's corner
    for (int32_t r = 0; r < m.rows; ++r)
        for (int32_t c = 0; c < m.columns; ++c) {
            // Takes the middle pixel of each module, away from its edges: column 0 covers pixels
            // 10 to 14 and is read at (0 + 2) * 5 + 2 = 12.
            const int32_t x = (c + m.quiet) * kPixels + kPixels / 2, y = (r + m.quiet) * kPixels + kPixels / 2;
            m.dark[static_cast<size_t>(r) * static_cast<size_t>(m.columns) + static_cast<size_t>(c)] =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != light;
        }
    return m;
}

// Makes text in one of three styles (digits, capital words, mixed fragments), finds by trial the
// longest start of it that the version holds, and keeps the share fill of that. The result is
// never empty for a valid version.
Bytes MessageFor(int32_t version, int32_t style, double fill, uint32_t seed) {
    // Guards the table lookup below; a version out of range gives an empty message.
    if (version < kvcodeone::kFirstVersion || version > kvcodeone::kLastVersion) return {};
    // The version doesn't enter the seed, so two versions given the same seed and style draw the
    // same text and differ only in where it is cut. BuildCases mixes the version into the seed it
    // passes.
    Random random(Mix(seed, static_cast<uint32_t>(style)));
    // More text than any version holds: digits go three to a codeword at most.
    const size_t length = static_cast<size_t>(kvcodeone::VersionTable[version].dataCapacity) * 3 + 8;
    Bytes text;
    while (text.size() < length) {
        switch (style) {
            case 0:
                text.push_back(static_cast<uint8_t>('0' + random.Below(10)));
                break;
            case 1: {
                // Words of two to eight capitals, each followed by a space.
                const int32_t letters = 2 + random.Below(7);
                for (int32_t k = 0; k < letters; ++k) text.push_back(static_cast<uint8_t>('A' + random.Below(26)));
                text.push_back(' ');
                break;
            }
            default: {
                static const char* const kWords[] = {"Lot", "no.", "2026-04-", "qty:", "kv", "https://example.org/",
                                                     "#", "Box", "ID=", "a1b2", "(c)", "50%", "x;", "Ref/"};
                // The 14 must match the number of entries in kWords.
                const char* w = kWords[random.Below(14)];
                text.insert(text.end(), w, w + std::strlen(w));
                // Up to three printable characters, codes 33 to 126, so the space comes only from
                // the line below.
                for (int32_t k = random.Below(4); k > 0; --k) text.push_back(static_cast<uint8_t>(33 + random.Below(94)));
                if (random.Below(2) == 0) text.push_back(' ');
                break;
            }
        }
    }
    // Words are appended whole and may overshoot, so the text is cut back to the length that the
    // search assumes.
    text.resize(length);
    // The longest prefix that fits: fitting is monotone in the length.
    auto fits = [&](size_t n) { return CodeOneModules(Bytes(text.begin(), text.begin() + static_cast<ptrdiff_t>(n)), version).columns > 0; };
    // Throughout the search lo characters are taken to fit and hi not to. Neither starting value
    // is tried: an empty message would be refused, and length + 1 lies beyond the text. Each probe
    // encodes and paints a whole symbol, which is why this is a binary search and why BuildCases
    // stores the messages.
    size_t lo = 0, hi = length + 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    // With lo = 40 and fill 0.5 the message keeps 20 characters. A fill outside 0 to 1 is clamped,
    // and one character is kept at the least.
    const size_t keep = std::max<size_t>(1, static_cast<size_t>(static_cast<double>(lo) * std::clamp(fill, 0.0, 1.0)));
    text.resize(std::min(keep, std::max<size_t>(lo, 1)));
    while (!text.empty() && text.back() == ' ') text.pop_back();  // no trailing space, which looks like a cut
    // CodeOneModules refuses an empty message, so one digit stands in.
    if (text.empty()) text.push_back('0');
    return text;
}

// ---- geometry ----

void Homography::Apply(double x, double y, double& outX, double& outY) const {
    // The bottom row makes the perspective; for an affine map it is 0 0 1 and w is 1. Since w is
    // zero along one line of the plane, the map is used only for points to one side of that line.
    const double w = m[6] * x + m[7] * y + m[8];
    outX = (m[0] * x + m[1] * y + m[2]) / w;
    outY = (m[3] * x + m[4] * y + m[5]) / w;
}

// Computes the adjugate, which differs from the true inverse by one common factor. Apply divides
// by w, so the factor cancels and no determinant is needed. The map itself has to be invertible.
Homography Homography::Inverse() const {
    const double* a = m;
    Homography h;
    h.m[0] = a[4] * a[8] - a[5] * a[7];
    h.m[1] = a[2] * a[7] - a[1] * a[8];
    h.m[2] = a[1] * a[5] - a[2] * a[4];
    h.m[3] = a[5] * a[6] - a[3] * a[8];
    h.m[4] = a[0] * a[8] - a[2] * a[6];
    h.m[5] = a[2] * a[3] - a[0] * a[5];
    h.m[6] = a[3] * a[7] - a[4] * a[6];
    h.m[7] = a[1] * a[6] - a[0] * a[7];
    h.m[8] = a[0] * a[4] - a[1] * a[3];
    // Scale is free; make the last entry 1 where it can be.
    const double s = std::fabs(h.m[8]) > 1e-12 ? h.m[8] : 1;
    // Dividing by the last entry leaves Apply's results as they were; when that entry is near zero
    // the matrix keeps its scale instead.
    for (double& v : h.m) v /= s;
    return h;
}

// Finds the map that takes four points to four others, both given as x, y pairs in the same order.
// Returns false and leaves h untouched when the points don't fix one, for instance when three of
// the source corners lie on one line.
bool Homography::FromQuads(const double from[8], const double to[8], Homography& h) {
    // Eight equations in m0 .. m7, with m8 = 1, solved with partial pivoting.
    double a[8][9];
    for (int i = 0; i < 4; ++i) {
        const double x = from[2 * i], y = from[2 * i + 1], X = to[2 * i], Y = to[2 * i + 1];
        // From X = (m0 x + m1 y + m2) / (m6 x + m7 y + 1), multiplied out so that the unknowns
        // stand on the left and X alone on the right. The row for Y follows in the same way.
        const double rx[9] = {x, y, 1, 0, 0, 0, -x * X, -y * X, X};
        const double ry[9] = {0, 0, 0, x, y, 1, -x * Y, -y * Y, Y};
        std::memcpy(a[2 * i], rx, sizeof rx);
        std::memcpy(a[2 * i + 1], ry, sizeof ry);
    }
    // Clears each column both above and below the pivot, so that the matrix ends up diagonal and
    // no back substitution is needed.
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 8; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-12) return false;
        if (pivot != col)
            for (int k = 0; k < 9; ++k) std::swap(a[pivot][k], a[col][k]);
        for (int r = 0; r < 8; ++r) {
            if (r == col) continue;
            // Taken before the inner loop, whose first step overwrites a[r][col].
            const double f = a[r][col] / a[col][col];
            for (int k = col; k < 9; ++k) a[r][k] -= f * a[col][k];
        }
    }
    for (int i = 0; i < 8; ++i) h.m[i] = a[i][8] / a[i][i];
    h.m[8] = 1;
    return true;
}

// Maps module coordinates, with (0, 0) at the outer corner of the quiet zone, to pixels: scaled by
// the pitch, turned about the symbol's centre, moved, then with its corners shifted for
// perspective.
Homography PoseMap(const Modules& modules, const Pose& pose, Random& random) {
    const double w = modules.TotalColumns(), hgt = modules.TotalRows();
    const double from[8] = {0, 0, w, 0, w, hgt, 0, hgt};
    const double radians = pose.angle * kPi / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    const double size = std::max(w, hgt) * pose.pitch;
    double to[8];
    for (int i = 0; i < 4; ++i) {
        const double dx = (from[2 * i] - w / 2) * pose.pitch, dy = (from[2 * i + 1] - hgt / 2) * pose.pitch;
        // Pixel rows count downward, so a positive angle turns the symbol clockwise as seen.
        to[2 * i] = pose.centreX + dx * c - dy * s;
        to[2 * i + 1] = pose.centreY + dx * s + dy * c;
    }
    // Each corner moves in its own random direction by half to all of perspective times the longer
    // side: with 40 modules at 4 pixels and 0.03, by 2.4 to 4.8 pixels. Without perspective
    // nothing is drawn from random, so switching it on changes the later draws of a case too.
    if (pose.perspective > 0) {
        for (int i = 0; i < 4; ++i) {
            const double length = random.Uniform(0.5, 1.0) * pose.perspective * size;
            const double direction = random.Uniform(0, 2 * kPi);
            to[2 * i] += length * std::cos(direction);
            to[2 * i + 1] += length * std::sin(direction);
        }
    }
    Homography h;
    Homography::FromQuads(from, to, h);
    return h;
}

// Gives the pixel extent of the symbol with its quiet zone, not clipped to any image. Four corners
// are enough because the map keeps straight lines straight.
void Bounds(const Modules& modules, const Homography& moduleToPixel, double& left, double& top, double& right,
            double& bottom) {
    const double w = modules.TotalColumns(), h = modules.TotalRows();
    const double corners[8] = {0, 0, w, 0, w, h, 0, h};
    left = top = 1e300;
    right = bottom = -1e300;
    for (int i = 0; i < 4; ++i) {
        double x, y;
        moduleToPixel.Apply(corners[2 * i], corners[2 * i + 1], x, y);
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
}

// Writes the corners of the symbol proper, without the quiet zone, in module order: top left, top
// right, bottom right, bottom left. For a turned symbol these names no longer match their places
// in the image.
void SymbolCorners(const Modules& modules, const Homography& moduleToPixel, double corners[8]) {
    const double q = modules.quiet, r = q + modules.columns, b = q + modules.rows;
    const double from[8] = {q, q, r, q, r, b, q, b};
    for (int i = 0; i < 4; ++i) moduleToPixel.Apply(from[2 * i], from[2 * i + 1], corners[2 * i], corners[2 * i + 1]);
}

// Paints the quiet zone as well as the modules and leaves the pixels beyond it alone, so the
// symbol can be laid over a background. An edge pixel is the mean of n x n points.
void RenderSymbol(Image& image, const Modules& modules, const Homography& moduleToPixel, uint8_t dark, uint8_t light,
                  int32_t supersample) {
    const Homography inverse = moduleToPixel.Inverse();
    const int32_t n = std::max(supersample, 1);
    const double totalColumns = modules.TotalColumns(), totalRows = modules.TotalRows();
    // The grey of module coordinates (u, v); -1 outside the quiet zone.
    auto grey = [&](double u, double v) -> int32_t {
        // Written as a negation so that NaN counts as outside.
        if (!(u >= 0 && v >= 0 && u < totalColumns && v < totalRows)) return -1;
        // The cast drops the fraction, which equals rounding down only because negative u and v
        // were turned away above.
        const int32_t c = static_cast<int32_t>(u) - modules.quiet, r = static_cast<int32_t>(v) - modules.quiet;
        if (c < 0 || r < 0 || c >= modules.columns || r >= modules.rows) return light;
        return modules.Dark(c, r) ? dark : light;
    };
    double left, top, right, bottom;
    Bounds(modules, moduleToPixel, left, top, right, bottom);
    const int32_t xa = FloorInt(left, 0, image.width), xb = CeilInt(right, 0, image.width);
    const int32_t ya = FloorInt(top, 0, image.height), yb = CeilInt(bottom, 0, image.height);
    // Nothing of the symbol falls on the image, and the row buffers below need at least one pixel.
    if (xa >= xb || ya >= yb) return;
    // Module coordinates of the pixel corners along the top and bottom edges
    // of the current row: a pixel whose four corners lie in one module lies
    // wholly in it (the map keeps straight lines), and needs no supersamples.
    const size_t span = static_cast<size_t>(xb - xa) + 1;
    // One entry more than there are pixels, since neighbouring pixels share a corner.
    std::vector<double> uTop(span), vTop(span), uBottom(span), vBottom(span);
    auto corners = [&](int32_t y, std::vector<double>& u, std::vector<double>& v) {
        for (size_t i = 0; i < span; ++i) inverse.Apply(xa + static_cast<double>(i), y, u[i], v[i]);
    };
    corners(ya, uTop, vTop);
    for (int32_t y = ya; y < yb; ++y) {
        corners(y + 1, uBottom, vBottom);
        for (int32_t x = xa; x < xb; ++x) {
            const size_t i = static_cast<size_t>(x - xa);
            const double us[4] = {uTop[i], uTop[i + 1], uBottom[i], uBottom[i + 1]};
            const double vs[4] = {vTop[i], vTop[i + 1], vBottom[i], vBottom[i + 1]};
            const double uMin = std::min({us[0], us[1], us[2], us[3]}), uMax = std::max({us[0], us[1], us[2], us[3]});
            const double vMin = std::min({vs[0], vs[1], vs[2], vs[3]}), vMax = std::max({vs[0], vs[1], vs[2], vs[3]});
            // This tests the box around the four mapped corners, so it skips only pixels that
            // can't touch the quiet zone. Others near the edge may pass and then find that their
            // points lie outside, which leaves them as they were.
            if (uMax < 0 || vMax < 0 || uMin >= totalColumns || vMin >= totalRows) continue;  // wholly outside
            // With u from 5.1 to 5.4 and v from 7.2 to 7.5 the pixel lies in module (5, 7) and
            // takes its grey directly. The range checks ensure that grey doesn't return -1 here,
            // which the cast would turn into 255.
            if (std::floor(uMin) == std::floor(uMax) && std::floor(vMin) == std::floor(vMax) && uMin >= 0 &&
                vMin >= 0 && uMax < totalColumns && vMax < totalRows) {
                image.At(x, y) = static_cast<uint8_t>(grey(uMin, vMin));
                continue;
            }
            int32_t sum = 0;
            for (int32_t j = 0; j < n; ++j) {
                for (int32_t k = 0; k < n; ++k) {
                    double u, v;
                    inverse.Apply(x + (k + 0.5) / n, y + (j + 0.5) / n, u, v);
                    const int32_t g = grey(u, v);
                    // Points beyond the quiet zone count the pixel's present grey, so the outer
                    // edge blends with the background.
                    sum += g >= 0 ? g : image.At(x, y);
                }
            }
            image.At(x, y) = static_cast<uint8_t>((sum + n * n / 2) / (n * n));
        }
        // The bottom corners of this row are the top corners of the next, so each line of corners
        // is mapped once. Swapping reuses the buffers, and the old top values are overwritten at
        // the start of the next row.
        std::swap(uTop, uBottom);
        std::swap(vTop, vBottom);
    }
}

// ---- degradations ----

void GaussianBlur(Image& image, double sigma) {
    // Sigma of zero, below zero or NaN means no blur. An empty image has no edge pixel to repeat.
    if (!(sigma > 0) || image.width <= 0 || image.height <= 0) return;
    // Beyond three sigma the weights are negligible. A sigma of 0.7 gives radius 3 and 7 weights.
    const int32_t radius = static_cast<int32_t>(std::ceil(3 * sigma));
    std::vector<double> kernel(static_cast<size_t>(2 * radius + 1));
    double total = 0;
    for (int32_t k = -radius; k <= radius; ++k)
        total += kernel[static_cast<size_t>(k + radius)] = std::exp(-0.5 * k * k / (sigma * sigma));
    // The weights are made to sum to 1, so that a flat area keeps its grey.
    for (double& k : kernel) k /= total;
    const int32_t w = image.width, h = image.height;
    const size_t width = static_cast<size_t>(w);
    // Across each row (edges repeat their last pixel), then down, a whole
    // row of sums at a time.
    std::vector<double> across(width * static_cast<size_t>(h));
    // Each row is copied with its edge pixels repeated on both sides, so the inner loop needs no
    // bounds test.
    std::vector<double> padded(width + 2 * static_cast<size_t>(radius));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = -radius; x < w + radius; ++x)
            padded[static_cast<size_t>(x + radius)] = image.At(std::clamp(x, 0, w - 1), y);
        double* out = &across[static_cast<size_t>(y) * width];
        for (size_t x = 0; x < width; ++x) {
            double sum = 0;
            for (size_t k = 0; k < kernel.size(); ++k) sum += kernel[k] * padded[x + k];
            out[x] = sum;
        }
    }
    // The second pass reads only the stored sums of the first, so writing into the image as it
    // goes is harmless. Rounding to a grey happens once, at the end.
    std::vector<double> sums(width);
    for (int32_t y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int32_t k = -radius; k <= radius; ++k) {
            const double weight = kernel[static_cast<size_t>(k + radius)];
            const double* row = &across[static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * width];
            for (size_t x = 0; x < width; ++x) sums[x] += weight * row[x];
        }
        for (size_t x = 0; x < width; ++x) image.At(static_cast<int32_t>(x), y) = Clamp(sums[x]);
    }
}

#ifdef KVCODEONE_TEST_JPEG
namespace {

// libjpeg's errors end the call through longjmp rather than exit().
struct JpegError {
    // Must stay the first member: libjpeg knows only the address of manager, and JpegFail casts
    // that address back to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit doesn't return. The jump lands at the setjmp of the Compress or
// Decompress call that owns this JpegError, and skips the rest of the work there.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Plain C state only between setjmp and longjmp; the caller owns the vector.
bool Compress(const Image& image, int32_t quality, unsigned char** out, unsigned long* outSize) {
    jpeg_compress_struct info;
    JpegError error;
    // The error manager is in place before the compressor is created, because libjpeg reports
    // creation errors through it too.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    // The first pass yields 0 and goes on; a jump from JpegFail comes back here with 1, and the
    // codec's own memory is released before reporting failure.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the output with malloc, starting from the caller's null pointer. It isn't
    // freed here; Jpeg does that.
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 1;
    // The colour space has to be set before jpeg_set_defaults, which derives its settings from it,
    // and the quality after it, since the defaults would replace it.
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, so the loop has no counter of its own.
    while (info.next_scanline < info.image_height) {
        // The library's row type isn't const, but the compressor only reads the samples.
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + static_cast<size_t>(info.next_scanline) * static_cast<size_t>(image.width));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Decodes into an image that already has the expected size. After a failure part of the pixels may
// have been overwritten, so the caller passes a copy.
bool Decompress(const unsigned char* data, unsigned long size, Image& image) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Has to come after the header is read, which sets a default, and before decompression starts,
    // which acts on it.
    info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    // Rows are written straight into the image's own buffer, so a picture of another size, or one
    // with more than one byte a pixel, must be refused before the first row.
    if (static_cast<int32_t>(info.output_width) != image.width || static_cast<int32_t>(info.output_height) != image.height ||
        info.output_components != 1) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.pixels.data() + static_cast<size_t>(info.output_scanline) * static_cast<size_t>(image.width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

// KindAvailable asks this, so that a build without libjpeg leaves out the JPEG kind instead of
// passing off unchanged images as compressed ones.
bool HaveJpeg() { return true; }

// Compresses and decodes again in memory, leaving only the loss in the pixels. The image is
// replaced after both steps succeed; on failure it stays as it was and the result is false.
bool Jpeg(Image& image, int32_t quality) {
    if (image.width <= 0 || image.height <= 0) return false;
    unsigned char* data = nullptr;
    unsigned long size = 0;
    bool ok = Compress(image, std::clamp(quality, 1, 100), &data, &size);
    if (ok) {
        // A copy gives Decompress a buffer of the right size and keeps the original intact should
        // decoding stop halfway.
        Image decoded = image;
        ok = Decompress(data, size, decoded);
        if (ok) image = std::move(decoded);
    }
    // Freed on both paths with the counterpart of libjpeg's malloc; when nothing was allocated,
    // freeing null does nothing.
    std::free(data);
    return ok;
}
#else
bool HaveJpeg() { return false; }
// Without libjpeg the image stays unchanged. Kinds that only include JPEG among other steps, such
// as kPhone, are still built, just without the compression.
bool Jpeg(Image&, int32_t) { return false; }
#endif

// Each pixel is hit on its own with probability fraction, and a hit is white or black with equal
// chance: 0.01 turns about one pixel in 200 white and as many black. A hit costs a second draw.
void SaltAndPepper(Image& image, double fraction, Random& random) {
    for (uint8_t& p : image.pixels)
        if (random.Uniform() < fraction) p = (random.Bits() & 1) ? 255 : 0;
}

// Normal stays within about 3.46, so a sigma of 18 moves a pixel by at most about 62 greys before
// clamping.
void GaussianNoise(Image& image, double sigma, Random& random) {
    for (uint8_t& p : image.pixels) p = Clamp(p + sigma * random.Normal());
}

// Bilinear resampling between pixel centres. It doesn't average when shrinking, so it suits
// factors near 1, such as the 0.8 of the recipe.
Image Rescale(const Image& image, double factor) {
    if (!(factor > 0)) return {};
    // A tiny factor still leaves one pixel each way.
    const int32_t w = std::max(1, static_cast<int32_t>(std::lround(image.width * factor)));
    const int32_t h = std::max(1, static_cast<int32_t>(std::lround(image.height * factor)));
    Image out(w, h, 0);
    if (image.width <= 0 || image.height <= 0) return out;
    // In whole sixty-five-thousandths of a pixel, so that every platform
    // rounds alike (the 32-bit x86 build keeps doubles in wider registers).
    constexpr int64_t kOne = 65536;
    // The source distance between two output pixels in 1/65536 of a pixel: a factor of 0.8 gives
    // 81920, that is 1.25 pixels.
    const int64_t step = std::llround(kOne / factor);
    // The source position of output pixel i's centre, held within the image.
    auto source = [&](int32_t i, int32_t size, int32_t& low, int32_t& high, int64_t& weight) {
        // Output centre i + 0.5 lies at (i + 0.5) / factor in the source, and subtracting half a
        // pixel gives the position between source centres. For i = 0 and step 81920 this is 40960
        // - 32768 = 8192, an eighth of the way from pixel 0 to pixel 1. The clamp keeps both
        // neighbours inside the image.
        const int64_t at = std::clamp<int64_t>((2 * int64_t{i} + 1) * step / 2 - kOne / 2, 0, (size - 1) * kOne);
        low = static_cast<int32_t>(at / kOne);
        high = std::min(low + 1, size - 1);
        weight = at % kOne;
    };
    for (int32_t y = 0; y < h; ++y) {
        int32_t y0, y1;
        int64_t ty;
        source(y, image.height, y0, y1, ty);
        for (int32_t x = 0; x < w; ++x) {
            int32_t x0, x1;
            int64_t tx;
            source(x, image.width, x0, x1, tx);
            const int64_t upper = image.At(x0, y0) * (kOne - tx) + image.At(x1, y0) * tx;
            const int64_t lower = image.At(x0, y1) * (kOne - tx) + image.At(x1, y1) * tx;
            // The two weights multiply to 2^32, and 255 times that is well within 64 bits. Half of
            // it is added first to round to the nearest grey.
            out.At(x, y) = static_cast<uint8_t>((upper * (kOne - ty) + lower * ty + kOne * kOne / 2) / (kOne * kOne));
        }
    }
    return out;
}

// Leaves the light at full strength up to the from point, lets it fall linearly to farFactor at
// the to point, and holds it there beyond.
void UnevenLight(Image& image, double fromX, double fromY, double toX, double toY, double farFactor) {
    const double dx = toX - fromX, dy = toY - fromY, length2 = dx * dx + dy * dy;
    // With both points in one place there is no direction to shade along, and the division below
    // would be by zero.
    if (!(length2 > 0)) return;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const double t = std::clamp(((x + 0.5 - fromX) * dx + (y + 0.5 - fromY) * dy) / length2, 0.0, 1.0);
            // With farFactor 1/3, a pixel of 220 halfway along is multiplied by 2/3 and becomes
            // 147.
            image.At(x, y) = Clamp(image.At(x, y) * (1 + (farFactor - 1) * t));
        }
}

// Averages points along a line through each pixel, of the given length in pixels and angle in
// degrees.
void MotionBlur(Image& image, double length, double angle) {
    if (!(length > 0) || image.width <= 0 || image.height <= 0) return;
    const double radians = angle * kPi / 180;
    const double ux = std::cos(radians), uy = std::sin(radians);
    // Points half a pixel apart or closer, spread evenly over the line.
    const int32_t points = std::max(2, static_cast<int32_t>(std::ceil(2 * length)) + 1);
    // Pixels read their neighbours, so the originals must outlive the writing.
    const Image source = image;
    auto at = [&](int32_t x, int32_t y) {
        return source.At(std::clamp(x, 0, source.width - 1), std::clamp(y, 0, source.height - 1));
    };
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            double sum = 0;
            for (int32_t k = 0; k < points; ++k) {
                // Runs from minus half the length to plus half. Being centred, the smear doesn't
                // shift the symbol, and the corners recorded in BuildCase stay true.
                const double t = length * (static_cast<double>(k) / (points - 1) - 0.5);
                const double sx = x + t * ux, sy = y + t * uy;
                // Rounding down, not toward zero, keeps the fractions tx and ty between 0 and 1
                // for points left of or above the image as well.
                const double fx = std::floor(sx), fy = std::floor(sy);
                const double tx = sx - fx, ty = sy - fy;
                const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
                const double upper = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
                const double lower = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
                sum += upper * (1 - ty) + lower * ty;
            }
            image.At(x, y) = Clamp(sum / points);
        }
}

// Averages over a disc, which keeps an edge's ramp about 2 x radius wide, unlike the long tails of
// GaussianBlur.
void Defocus(Image& image, double radius) {
    if (!(radius > 0) || image.width <= 0 || image.height <= 0) return;
    const int32_t reach = static_cast<int32_t>(std::ceil(radius));
    const int32_t side = 2 * reach + 1;
    // Each kernel cell weighted by the share of its 8 x 8 points in the disc.
    std::vector<double> kernel(static_cast<size_t>(side) * static_cast<size_t>(side));
    double total = 0;
    for (int32_t j = -reach; j <= reach; ++j)
        for (int32_t i = -reach; i <= reach; ++i) {
            int32_t in = 0;
            for (int32_t b = 0; b < 8; ++b)
                for (int32_t a = 0; a < 8; ++a) {
                    // Cell i reaches from i - 0.5 to i + 0.5 around the pixel's centre, and its 8
                    // points sit at the middles of eighths: the first at i - 0.4375. Partial cells
                    // let the radius vary by less than a pixel.
                    const double px = i - 0.5 + (a + 0.5) / 8, py = j - 0.5 + (b + 0.5) / 8;
                    in += px * px + py * py <= radius * radius;
                }
            total += kernel[static_cast<size_t>(j + reach) * static_cast<size_t>(side) + static_cast<size_t>(i + reach)] = in / 64.0;
        }
    const Image source = image;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            double sum = 0;
            for (int32_t j = -reach; j <= reach; ++j) {
                const int32_t sy = std::clamp(y + j, 0, image.height - 1);
                for (int32_t i = -reach; i <= reach; ++i) {
                    const double w = kernel[static_cast<size_t>(j + reach) * static_cast<size_t>(side) + static_cast<size_t>(i + reach)];
                    // The square's corner cells often lie wholly outside the disc; skipping them
                    // saves the clamped reads.
                    if (w > 0) sum += w * source.At(std::clamp(x + i, 0, image.width - 1), sy);
                }
            }
            // Dividing by the summed weights keeps a flat area at its grey.
            image.At(x, y) = Clamp(sum / total);
        }
}

void Glare(Image& image, double x, double y, double sigma, double strength) {
    if (!(sigma > 0)) return;
    // At four sigma the highlight is down to exp(-8), about 0.0003 of its strength, which is far
    // less than one grey level.
    const int32_t reach = static_cast<int32_t>(std::ceil(4 * sigma));
    const int32_t cx = static_cast<int32_t>(std::floor(x)), cy = static_cast<int32_t>(std::floor(y));
    for (int32_t py = std::max(0, cy - reach); py < std::min(image.height, cy + reach + 1); ++py)
        for (int32_t px = std::max(0, cx - reach); px < std::min(image.width, cx + reach + 1); ++px) {
            const double dx = px + 0.5 - x, dy = py + 0.5 - y;
            const double g = strength * std::exp(-0.5 * (dx * dx + dy * dy) / (sigma * sigma));
            const uint8_t p = image.At(px, py);
            // Moves the pixel toward white by the share g of what is left, so dark modules rise
            // more than light ones. At g = 0.6, grey 30 becomes 165 and 220 becomes 241: the
            // contrast falls from 190 to 76.
            image.At(px, py) = Clamp(p + (255 - p) * g);
        }
}

// Takes module coordinates on a label bent round a cylinder to pixels, as seen straight on from
// afar. Returns false with x and y unset for a point on the far side.
bool Wrap::Map(const Modules& modules, double u, double v, double& x, double& y) const {
    const double w = modules.TotalColumns(), h = modules.TotalRows();
    // The label's width is the arc's length, so the radius is that width over the arc in radians:
    // 40 modules over 90 degrees give about 25.5.
    const double radius = w / (arc * kPi / 180);  // in modules
    const double turn = (u - w / 2) / radius;
    if (!(std::fabs(turn) < kPi / 2)) return false;
    // The sine crowds the columns together toward the sides, while the rows keep their height.
    const double fx = pitch * radius * std::sin(turn), fy = pitch * (v - h / 2);
    const double radians = angle * kPi / 180, c = std::cos(radians), s = std::sin(radians);
    x = centreX + fx * c - fy * s;
    y = centreY + fx * s + fy * c;
    return true;
}

// Undoes Map: turns back, then unbends with the arcsine. The u and v it gives may lie off the
// label, so the caller must check them against the label's size.
bool Wrap::Unmap(const Modules& modules, double x, double y, double& u, double& v) const {
    const double w = modules.TotalColumns(), h = modules.TotalRows();
    const double radius = w / (arc * kPi / 180);
    const double radians = angle * kPi / 180, c = std::cos(radians), s = std::sin(radians);
    const double dx = x - centreX, dy = y - centreY;
    const double fx = dx * c + dy * s, fy = -dx * s + dy * c;
    const double sine = fx / (pitch * radius);
    // Beyond the cylinder's outline there is no surface; the test also keeps asin in its domain
    // and turns away NaN.
    if (!(std::fabs(sine) < 1)) return false;
    u = w / 2 + radius * std::asin(sine);
    v = h / 2 + fy / pitch;
    return true;
}

void Wrap::Bounds(const Modules& modules, double& left, double& top, double& right, double& bottom) const {
    const double w = modules.TotalColumns(), h = modules.TotalRows();
    left = top = 1e300;
    right = bottom = -1e300;
    // Takes 65 points along each edge and leaves out the hidden ones. Once the arc passes 180
    // degrees the corners themselves are out of sight, and the extent must come from the points
    // that still show.
    for (int32_t k = 0; k <= 64; ++k) {
        const double t = k / 64.0;
        const double edge[4][2] = {{t * w, 0}, {t * w, h}, {0, t * h}, {w, t * h}};
        for (const auto& e : edge) {
            double x, y;
            if (!Map(modules, e[0], e[1], x, y)) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
}

void RenderWrapped(Image& image, const Modules& modules, const Wrap& wrap, uint8_t dark, uint8_t light,
                   int32_t supersample) {
    const int32_t n = std::max(supersample, 1);
    const double totalColumns = modules.TotalColumns(), totalRows = modules.TotalRows();
    const double radius = totalColumns / (wrap.arc * kPi / 180);
    double left, top, right, bottom;
    wrap.Bounds(modules, left, top, right, bottom);
    // A pixel is added on each side because sampled bounds can fall slightly short of the true
    // outline.
    const int32_t xa = FloorInt(left - 1, 0, image.width), xb = CeilInt(right + 1, 0, image.width);
    const int32_t ya = FloorInt(top - 1, 0, image.height), yb = CeilInt(bottom + 1, 0, image.height);
    for (int32_t y = ya; y < yb; ++y)
        for (int32_t x = xa; x < xb; ++x) {
            double sum = 0;
            int32_t on = 0;
            for (int32_t j = 0; j < n; ++j)
                for (int32_t k = 0; k < n; ++k) {
                    double u, v;
                    if (!wrap.Unmap(modules, x + (k + 0.5) / n, y + (j + 0.5) / n, u, v) || !(u >= 0 && v >= 0) ||
                        u >= totalColumns || v >= totalRows) {
                        // Points off the surface or off the label count the pixel's present grey,
                        // which blends the label's edge with the paper.
                        sum += image.At(x, y);
                        continue;
                    }
                    const int32_t c = static_cast<int32_t>(u) - modules.quiet, r = static_cast<int32_t>(v) - modules.quiet;
                    const bool isDark = c >= 0 && r >= 0 && c < modules.columns && r < modules.rows && modules.Dark(c, r);
                    // The surface turns away from the light as it turns from the camera.
                    const double shade = 0.7 + 0.3 * std::cos((u - totalColumns / 2) / radius);
                    // Full brightness at the middle of the label; at 45 degrees the factor is 0.7
                    // + 0.3 * 0.707 = 0.91, so light paper of 220 shows as about 201.
                    sum += (isDark ? dark : light) * shade;
                    ++on;
                }
            if (on > 0) image.At(x, y) = Clamp(sum / (n * n));
        }
}

// Maps 0 to black and 255 to white in a straight line. The difference is taken as an int, so black
// may be above white, which inverts the image.
void Levels(Image& image, uint8_t black, uint8_t white) {
    for (uint8_t& p : image.pixels) p = Clamp(black + (white - black) * (p / 255.0));
}

// Replaces the whole image with uneven shade and clutter, so it has to run before anything that
// should remain visible is painted.
void PhotoBackground(Image& image, Random& random) {
    const int32_t w = image.width, h = image.height;
    if (w <= 0 || h <= 0) return;
    const double size = std::max(w, h);
    std::vector<double> field(static_cast<size_t>(w) * static_cast<size_t>(h), random.Uniform(90, 180));
    // A gradient across the whole scene, then smooth shade at three scales.
    const double angle = random.Uniform(0, 2 * kPi), slope = random.Uniform(-50, 50) / size;
    // The slope is at most 50 greys over the longer side, measured from the image's middle, whose
    // level stays as it was.
    const double gx = std::cos(angle) * slope, gy = std::sin(angle) * slope;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            field[static_cast<size_t>(y) * static_cast<size_t>(w) + x] += (x - w / 2.0) * gx + (y - h / 2.0) * gy;
    // The broadest shade is the strongest, up to 45 greys either way, and the finest, with cells
    // of 5 pixels, adds at most 8. The floors on the cell sizes keep the grids coarse on small
    // images.
    AddValueNoise(field, w, h, std::max(8.0, size / 3), 45, random);
    AddValueNoise(field, w, h, std::max(6.0, size / 10), 25, random);
    AddValueNoise(field, w, h, 5, 8, random);
    for (size_t i = 0; i < field.size(); ++i) image.pixels[i] = Clamp(field[i]);

    // Shapes, about one to every 2,500 pixels.
    const int32_t count = std::max(4, static_cast<int32_t>(static_cast<double>(w) * h / 2500));
    // A scene of 1152 x 864 gets 398 shapes, and later ones cover earlier ones.
    for (int32_t s = 0; s < count; ++s) {
        const uint8_t grey = static_cast<uint8_t>(random.Below(256));
        const double cx = random.Uniform(0, w), cy = random.Uniform(0, h);
        const int32_t shape = random.Below(5);
        if (shape == 0) {  // a disc
            const double r = random.Uniform(2, std::max(3.0, size / 12));
            for (int32_t y = FloorInt(cy - r, 0, h); y < CeilInt(cy + r, 0, h); ++y)
                for (int32_t x = FloorInt(cx - r, 0, w); x < CeilInt(cx + r, 0, w); ++x)
                    if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) < r * r) image.At(x, y) = grey;
        } else if (shape == 1 || shape == 2) {  // a box, or a thin bar
            const double bw = shape == 1 ? random.Uniform(3, size / 10) : random.Uniform(1, 4);
            const double bh = shape == 1 ? random.Uniform(3, size / 10) : random.Uniform(size / 20, size / 5);
            // Half of the boxes and bars swap width and height, so that bars lie flat as often as
            // they stand.
            const bool turn = random.Below(2) == 0;
            const double hw = (turn ? bh : bw) / 2, hh = (turn ? bw : bh) / 2;
            for (int32_t y = FloorInt(cy - hh, 0, h); y < CeilInt(cy + hh, 0, h); ++y)
                for (int32_t x = FloorInt(cx - hw, 0, w); x < CeilInt(cx + hw, 0, w); ++x) image.At(x, y) = grey;
        } else if (shape == 3) {  // a line at any angle
            const double length = random.Uniform(size / 30, size / 4), a = random.Uniform(0, kPi);
            const double half = random.Uniform(0.5, 2);
            const double ux = std::cos(a), uy = std::sin(a);
            // Half the length plus half the thickness reaches at least as far as the line does at
            // any angle, so the loop's square holds all of it.
            const double reach = length / 2 + half;
            for (int32_t y = FloorInt(cy - reach, 0, h); y < CeilInt(cy + reach, 0, h); ++y)
                for (int32_t x = FloorInt(cx - reach, 0, w); x < CeilInt(cx + reach, 0, w); ++x) {
                    const double px = x + 0.5 - cx, py = y + 0.5 - cy;
                    // Turns the pixel's offset into the line's own axes, where being on the line
                    // is two plain comparisons.
                    const double along = px * ux + py * uy, across = -px * uy + py * ux;
                    if (std::fabs(along) <= length / 2 && std::fabs(across) <= half) image.At(x, y) = grey;
                }
        } else {  // a patch of random cells, like a piece of some other code
            // Cells of 2 to 6 pixels, 3 to 10 of them each way: module-like texture that the
            // reader must not take for a symbol.
            const int32_t cell = 2 + random.Below(5), cells = 3 + random.Below(8);
            const uint8_t other = static_cast<uint8_t>(255 - grey);
            const int32_t x0 = static_cast<int32_t>(cx), y0 = static_cast<int32_t>(cy);
            for (int32_t j = 0; j < cells; ++j)
                for (int32_t i = 0; i < cells; ++i) {
                    // The grey is drawn even for a cell off the image, so the number of draws
                    // doesn't depend on the clipping.
                    const uint8_t g = (random.Bits() & 1) ? grey : other;
                    for (int32_t y = std::max(0, y0 + j * cell); y < std::min(h, y0 + (j + 1) * cell); ++y)
                        for (int32_t x = std::max(0, x0 + i * cell); x < std::min(w, x0 + (i + 1) * cell); ++x)
                            image.At(x, y) = g;
                }
        }
    }
}

// Paints only the ink, over whatever the image holds; unlike the labels of BuildCase it lays no
// paper under the text.
void TextLabel(Image& image, int32_t left, int32_t top, int32_t width, int32_t height, double glyph, Random& random) {
    RenderBoxes(image, LabelBoxes(left, top, width, height, glyph, random), Homography{}, 4);
}

// ---- the corpus ----

const std::vector<Kind>& AllKinds() {
    // The order here decides only how callers walk the kinds. BuildCases seeds from the
    // enumerator's own value.
    static const std::vector<Kind> kinds = {
        Kind::kClean,       Kind::kRotated,     Kind::kPerspective, Kind::kBlur,       Kind::kJpeg,
        Kind::kSaltPepper,  Kind::kNoise,       Kind::kRescaled,    Kind::kUnevenLight, Kind::kLowContrast,
        Kind::kBackground,  Kind::kLabel,       Kind::kTwoSymbols,  Kind::kPhone,      Kind::kTilted,
        Kind::kNarrowQuiet, Kind::kMotionBlur,  Kind::kDefocus,     Kind::kGlare,       Kind::kCurved};
    return kinds;
}

const char* KindName(Kind kind) {
    // Without a default label a compiler can warn when a new kind has no name; the return after
    // the switch serves values outside the enum.
    switch (kind) {
        case Kind::kClean: return "clean";
        case Kind::kRotated: return "rotated";
        case Kind::kPerspective: return "perspective";
        case Kind::kBlur: return "blur";
        case Kind::kJpeg: return "jpeg";
        case Kind::kSaltPepper: return "salt_pepper";
        case Kind::kNoise: return "noise";
        case Kind::kRescaled: return "rescaled";
        case Kind::kUnevenLight: return "uneven_light";
        case Kind::kLowContrast: return "low_contrast";
        case Kind::kBackground: return "background";
        case Kind::kLabel: return "label";
        case Kind::kTwoSymbols: return "two_symbols";
        case Kind::kPhone: return "phone";
        case Kind::kTilted: return "tilted";
        case Kind::kNarrowQuiet: return "narrow_quiet";
        case Kind::kMotionBlur: return "motion_blur";
        case Kind::kDefocus: return "defocus";
        case Kind::kGlare: return "glare";
        case Kind::kCurved: return "curved";
    }
    return "?";
}

// Only the kind that is about JPEG alone depends on libjpeg.
bool KindAvailable(Kind kind) { return kind != Kind::kJpeg || HaveJpeg(); }

std::string Case::Name() const {
    char text[96];
    // Versions 3 to 10 are shown as the letters A to H, others as a question mark.
    const char letter = version >= 3 && version <= 10 ? static_cast<char>('A' + version - 3) : '?';
    // Version 4 at pitch 2.5 with seed 7 gives "blur B 2.5px seed 7" for a blurred case. The pitch
    // is cut to two significant digits, so the seed is what tells close cases apart.
    std::snprintf(text, sizeof text, "%s %c %.2gpx seed %u", KindName(kind), letter, pitch, static_cast<unsigned>(seed));
    return text;
}

namespace {

// How a kind's image is made.
struct Recipe {
    // The defaults amount to the clean case: BuildCase skips a step whose field still has its
    // default. For the pairs of low and high it is the high end that switches the step on, so a
    // new recipe must set it.
    double angleLow = 0, angleHigh = 0;  // degrees, each symbol its own
    double perspective = 0;
    // At 0.8, a pitch of 3 is drawn at 3.75 and comes out at 3 after the rescaling.
    double scale = 1;                    // drawn at pitch / scale, rescaled by scale
    uint8_t dark = 30, light = 220;
    bool scene = false;                  // a photo-like background
    double sceneMargin = 0.25;           // of it around the symbols, in parts of their size
    bool label = false;
    int32_t symbols = 1;
    double lightFar = 1;                 // uneven light: the far side's factor
    double blur = 0;
    double noise = 0;
    double saltPepper = 0;
    int32_t jpeg = 0;                    // quality, 0 none
    double squashLow = 1, squashHigh = 1;  // the camera's tilt: a squash across some direction
    int32_t quiet = -1;                  // the quiet zone in modules, -1 the source's
    bool darkSurround = false;           // the symbol's quiet zone on a dark ground
    double motionLow = 0, motionHigh = 0;  // motion blur, in modules
    double defocusLow = 0, defocusHigh = 0;  // the defocus disc's radius, in modules
    double glareLow = 0, glareHigh = 0;  // the highlight's strength
    double arcLow = 0, arcHigh = 0;      // a wrapped label's arc, degrees
};

// Starts from the clean defaults and changes only what the kind is about, so that a failing kind
// points to one cause; kPhone piles up several on purpose.
Recipe RecipeOf(Kind kind) {
    Recipe r;
    switch (kind) {
        case Kind::kClean: break;
        case Kind::kRotated: r.angleHigh = 360; break;
        case Kind::kPerspective: r.angleLow = -4, r.angleHigh = 4, r.perspective = 0.06; break;
        case Kind::kBlur: r.blur = 1.0; break;
        case Kind::kJpeg: r.jpeg = 40; break;
        case Kind::kSaltPepper: r.saltPepper = 0.01; break;
        case Kind::kNoise: r.noise = 18; break;
        case Kind::kRescaled: r.scale = 0.8; break;
        case Kind::kUnevenLight: r.lightFar = 1.0 / 3; break;
        // 80 greys between dark and light, against 190 in the clean case.
        case Kind::kLowContrast: r.dark = 90, r.light = 170; break;
        case Kind::kBackground: r.scene = true; break;
        case Kind::kLabel: r.label = true; break;
        case Kind::kTwoSymbols: r.symbols = 2, r.angleLow = -8, r.angleHigh = 8; break;
        case Kind::kPhone:
            r.angleHigh = 360, r.perspective = 0.05, r.scene = true, r.sceneMargin = 0.15, r.label = true;
            r.dark = 40, r.light = 200, r.lightFar = 0.5, r.blur = 0.8, r.noise = 6, r.jpeg = 70;
            break;
        case Kind::kTilted:
            r.angleHigh = 360, r.perspective = 0.03;
            // The low end comes from the steeper tilt: 50 degrees squashes to 0.64 and 30 degrees
            // to 0.87.
            r.squashLow = std::cos(50 * kPi / 180), r.squashHigh = std::cos(30 * kPi / 180);
            break;
        // One module of light paper and then a dark ground, so the symbol can't borrow light space
        // from its surroundings.
        case Kind::kNarrowQuiet: r.angleLow = -10, r.angleHigh = 10, r.quiet = 1, r.darkSurround = true; break;
        case Kind::kMotionBlur: r.angleLow = -10, r.angleHigh = 10, r.motionLow = 1, r.motionHigh = 2; break;
        case Kind::kDefocus: r.angleLow = -10, r.angleHigh = 10, r.defocusLow = 0.45, r.defocusHigh = 0.65; break;
        case Kind::kGlare: r.angleLow = -10, r.angleHigh = 10, r.glareLow = 0.6, r.glareHigh = 0.85; break;
        case Kind::kCurved: r.angleLow = -6, r.angleHigh = 6, r.arcLow = 60, r.arcHigh = 90; break;
    }
    return r;
}

// Adds dx and dy times the bottom row to the upper rows. Apply divides by that row's value, so the
// pixel moves by exactly dx and dy even under perspective.
Homography Translated(const Homography& h, double dx, double dy) {
    Homography t = h;
    for (int i = 0; i < 3; ++i) {
        t.m[i] += dx * h.m[6 + i];
        t.m[3 + i] += dy * h.m[6 + i];
    }
    return t;
}

// A homography followed by a squash to factor across the direction at
// angle radians, about the pixel origin.
Homography Squashed(const Homography& h, double angle, double factor) {
    const double dx = std::cos(angle), dy = std::sin(angle);
    // The matrix multiplies the part of a vector along (dx, dy) by factor and keeps the part at
    // right angles to it. With angle 0 and factor 0.5 it is 0.5 0 0 1: x is halved and y stays.
    const double s[4] = {1 + (factor - 1) * dx * dx, (factor - 1) * dx * dy, (factor - 1) * dx * dy,
                         1 + (factor - 1) * dy * dy};
    // The bottom row is kept, since a squash in the pixel plane adds no perspective of its own.
    Homography t = h;
    for (int i = 0; i < 3; ++i) {
        t.m[i] = s[0] * h.m[i] + s[1] * h.m[3 + i];
        t.m[3 + i] = s[2] * h.m[i] + s[3] * h.m[3 + i];
    }
    return t;
}

// The wrapped label's case: one symbol through a Wrap, on plain paper.
bool BuildWrapped(const Recipe& recipe, Random& random, const Modules& modules, const Bytes& message, double pitch,
                  Case& out) {
    Wrap wrap;
    wrap.pitch = pitch;
    wrap.arc = random.Uniform(recipe.arcLow, recipe.arcHigh);
    wrap.angle = random.Uniform(recipe.angleLow, recipe.angleHigh);
    // The bounds about the centre, then the centre placed a margin in.
    double left, top, right, bottom;
    wrap.Bounds(modules, left, top, right, bottom);
    // Three modules or six pixels, whichever is more, plus up to a module at random, so that the
    // modules fall differently on the pixel grid from case to case.
    const double margin = std::max(6.0, 3 * pitch) + random.Uniform(0, pitch);
    // The left and top bounds lie on the negative side of the centre, so subtracting them puts the
    // label's edge exactly margin pixels in.
    wrap.centreX = margin - left;
    wrap.centreY = margin - top;
    Image image(static_cast<int32_t>(std::ceil(right - left + 2 * margin)),
                static_cast<int32_t>(std::ceil(bottom - top + 2 * margin)), recipe.light);
    RenderWrapped(image, modules, wrap, recipe.dark, recipe.light);
    Shown shown;
    shown.message = message;
    const double q = modules.quiet, r = q + modules.columns, b = q + modules.rows;
    const double from[8] = {q, q, r, q, r, b, q, b};
    // The same corner order as SymbolCorners, and mapped only now that the centre has its final
    // place.
    for (int i = 0; i < 4; ++i) wrap.Map(modules, from[2 * i], from[2 * i + 1], shown.corners[2 * i], shown.corners[2 * i + 1]);
    out.symbols.push_back(shown);
    out.image = std::move(image);
    return true;
}

}  // namespace

// Fills out with one image and the messages and corners a reader should find in it. The random
// values come from one stream, so a draw added or moved changes those after it. Returns false when
// messages are missing, a symbol can't be made or the canvas would be too large; out is then only
// partly filled.
bool BuildCase(Kind kind, int32_t version, double pitch, uint32_t seed, const std::vector<Bytes>& messages,
               const SymbolSource& source, Case& out) {
    const Recipe recipe = RecipeOf(kind);
    Random random(seed);
    // Clears what an earlier call left, since symbols are appended below.
    out = Case{};
    out.kind = kind;
    out.version = version;
    out.pitch = pitch;
    out.seed = seed;
    if (messages.size() < static_cast<size_t>(recipe.symbols)) return false;

    const double drawPitch = pitch / recipe.scale;
    std::vector<Modules> modules;
    std::vector<Homography> maps;
    for (int32_t s = 0; s < recipe.symbols; ++s) {
        modules.push_back(source(messages[static_cast<size_t>(s)], version));
        if (modules.back().columns <= 0 || modules.back().rows <= 0) return false;
        // Has to come before the map is made, because the pose covers the symbol together with its
        // quiet zone.
        if (recipe.quiet >= 0) modules.back().quiet = recipe.quiet;
        // The curved kind leaves here: a wrap isn't a homography, and none of the later steps are
        // applied to it.
        if (recipe.arcHigh > 0) return BuildWrapped(recipe, random, modules.back(), messages[0], drawPitch, out);
        // A squashed symbol is drawn larger by as much, so that its modules'
        // narrow side is the pitch asked for.
        const double squash = recipe.squashHigh < 1 ? random.Uniform(recipe.squashLow, recipe.squashHigh) : 1;
        Pose pose;
        // With pitch 3 and a squash of 0.8 the symbol is drawn at 3.75, and the squash brings its
        // narrow direction back to 3.
        pose.pitch = drawPitch / squash;
        pose.angle = random.Uniform(recipe.angleLow, recipe.angleHigh);
        pose.perspective = recipe.perspective;
        maps.push_back(PoseMap(modules.back(), pose, random));
        // Half a turn covers the possible directions, as opposite ones give the same squash.
        if (squash < 1) maps.back() = Squashed(maps.back(), random.Uniform(0, kPi), squash);
    }
    // Side by side, a few modules apart.
    double left, top, right, bottom;
    Bounds(modules[0], maps[0], left, top, right, bottom);
    for (size_t s = 1; s < modules.size(); ++s) {
        double l, t, r, b;
        Bounds(modules[s], maps[s], l, t, r, b);
        const double gap = drawPitch * random.Uniform(1, 4);
        // Sets the next symbol's left edge gap pixels to the right of everything so far and lines
        // up the vertical middles. With right = 100, gap = 9 and l = -60 the shift is 169, which
        // puts its left edge at 109.
        maps[s] = Translated(maps[s], right + gap - l, (top + bottom) / 2 - (t + b) / 2);
        // The bounds are taken again after the move, since the union needs the new place.
        Bounds(modules[s], maps[s], l, t, r, b);
        left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, b);
    }
    // The label lies in the first symbol's plane, right of it or below,
    // a module beyond its quiet zone.
    std::vector<Box> label;
    if (recipe.label) {
        const Modules& m = modules[0];
        const double glyph = random.Uniform(1.8, 2.8);  // in modules
        // To the right of the symbol first; half of the time the block below moves the label under
        // it instead.
        double lx = m.TotalColumns() + 1, ly = 0;
        double lw = std::max(12.0, m.TotalColumns() * random.Uniform(0.6, 1.0)), lh = m.TotalRows();
        if (random.Below(2) == 0) {
            lx = 0, ly = m.TotalRows() + 1;
            lw = m.TotalColumns(), lh = std::max(8.0, m.TotalRows() * random.Uniform(0.3, 0.6));
        }
        label = LabelBoxes(lx, ly, lw, lh, glyph, random);
        // The layout so far knows only the symbols, so the extent grows by the label's mapped
        // corners; otherwise the canvas could cut the label off.
        for (const Box& b : label) {
            const double xs[2] = {b.x0, b.x1}, ys[2] = {b.y0, b.y1};
            for (double x : xs)
                for (double y : ys) {
                    double px, py;
                    maps[0].Apply(x, y, px, py);
                    left = std::min(left, px), right = std::max(right, px);
                    top = std::min(top, py), bottom = std::max(bottom, py);
                }
        }
    }
    const double extent = std::max(right - left, bottom - top);
    // A scene leaves room for clutter in proportion: an extent of 200 pixels at 0.25 gives 58.
    // Plain paper needs only a few modules, with a random part that varies how the modules meet
    // the pixel grid.
    const double margin = recipe.scene ? extent * recipe.sceneMargin + 8 : std::max(6.0, 3 * drawPitch) + random.Uniform(0, drawPitch);
    const double dx = margin - left, dy = margin - top;
    // The label needs no shift of its own: its boxes stay in module coordinates and are painted
    // through maps[0].
    for (Homography& h : maps) h = Translated(h, dx, dy);
    const double canvasW = right - left + 2 * margin, canvasH = bottom - top + 2 * margin;
    // Checked before the casts and the allocation; the negated form also turns away NaN.
    if (!(canvasW < 20000 && canvasH < 20000)) return false;
    const uint8_t ground = recipe.darkSurround ? static_cast<uint8_t>(recipe.dark + random.Below(40)) : recipe.light;
    Image image(static_cast<int32_t>(std::ceil(canvasW)), static_cast<int32_t>(std::ceil(canvasH)), ground);

    // Covers the ground completely, so it comes before label and symbols.
    if (recipe.scene) PhotoBackground(image, random);
    if (!label.empty()) {
        // The label's paper first, then its ink.
        double lx0 = 1e300, ly0 = 1e300, lx1 = -1e300, ly1 = -1e300;
        for (const Box& b : label) lx0 = std::min(lx0, b.x0), ly0 = std::min(ly0, b.y0), lx1 = std::max(lx1, b.x1), ly1 = std::max(ly1, b.y1);
        // The paper reaches half a module past the ink. The label starts a full module beyond the
        // quiet zone, so the two don't touch.
        std::vector<Box> paper = {{lx0 - 0.5, ly0 - 0.5, lx1 + 0.5, ly1 + 0.5, recipe.light}};
        RenderBoxes(image, paper, maps[0], 4);
        RenderBoxes(image, label, maps[0], 4);
    }
    for (size_t s = 0; s < modules.size(); ++s) {
        RenderSymbol(image, modules[s], maps[s], recipe.dark, recipe.light);
        Shown shown;
        shown.message = messages[s];
        // Recorded in canvas pixels. Of the steps that follow only the rescaling moves the
        // picture, and it adjusts these corners.
        SymbolCorners(modules[s], maps[s], shown.corners);
        out.symbols.push_back(shown);
    }

    // Light falls on the paper, the lens blurs, the sensor samples and adds
    // noise, the camera compresses: in that order.
    if (recipe.lightFar != 1) {
        double l, t, r, b;
        Bounds(modules[0], maps[0], l, t, r, b);
        // The light falls off in a random direction through the first symbol's middle, and the
        // ramp spans its longer side, so the change lies on the symbol and not on the margins.
        const double a = random.Uniform(0, 2 * kPi), cx = (l + r) / 2, cy = (t + b) / 2;
        const double reach = std::max(r - l, b - t) / 2;
        UnevenLight(image, cx - reach * std::cos(a), cy - reach * std::sin(a), cx + reach * std::cos(a),
                    cy + reach * std::sin(a), recipe.lightFar);
    }
    if (recipe.glareHigh > 0) {
        double l, t, r, b;
        Bounds(modules[0], maps[0], l, t, r, b);
        const double size = std::max(r - l, b - t);
        // The highlight's centre stays within 0.3 of the size from the middle, so it falls on or
        // near the symbol.
        const double gx = (l + r) / 2 + size * random.Uniform(-0.3, 0.3), gy = (t + b) / 2 + size * random.Uniform(-0.3, 0.3);
        Glare(image, gx, gy, size * random.Uniform(0.1, 0.2), random.Uniform(recipe.glareLow, recipe.glareHigh));
    }
    // This sigma is in pixels at any pitch, while the motion and defocus below are given in
    // modules and multiplied by the pitch.
    if (recipe.blur > 0) GaussianBlur(image, recipe.blur);
    if (recipe.motionHigh > 0)
        MotionBlur(image, drawPitch * random.Uniform(recipe.motionLow, recipe.motionHigh), random.Uniform(0, 180));
    if (recipe.defocusHigh > 0) Defocus(image, drawPitch * random.Uniform(recipe.defocusLow, recipe.defocusHigh));
    if (recipe.scale != 1) {
        image = Rescale(image, recipe.scale);
        // The corners must shrink with the image, or they would point beside the symbol.
        for (Shown& s : out.symbols)
            for (double& c : s.corners) c *= recipe.scale;
    }
    // Noise follows the rescaling, whose interpolation would otherwise smooth it.
    if (recipe.noise > 0) GaussianNoise(image, recipe.noise, random);
    if (recipe.saltPepper > 0) SaltAndPepper(image, recipe.saltPepper, random);
    // The result isn't needed: where compression isn't possible the image stays as it was and the
    // case is still good.
    if (recipe.jpeg > 0) Jpeg(image, recipe.jpeg);
    out.image = std::move(image);
    return true;
}

// Combines the plan's versions with its pitches, adds the extra pairs and builds a case for each
// pair and repeat, thinned by every. A kind that this build can't make gives an empty list.
std::vector<Case> BuildCases(Kind kind, const CorpusPlan& plan, const SymbolSource& source) {
    std::vector<Case> cases;
    if (!KindAvailable(kind)) return cases;
    std::vector<std::pair<int32_t, double>> shapes;
    for (int32_t v : plan.versions)
        for (double p : plan.pitches) shapes.push_back({v, p});
    shapes.insert(shapes.end(), plan.extra.begin(), plan.extra.end());

    // Part of the seeds and of the choice of message, so reordering the enum gives a different
    // corpus.
    const int32_t kindIndex = static_cast<int32_t>(kind);
    const int32_t count = std::max(plan.messages, 1);
    // Digits fill the symbol, capital words take 0.8 of what fits and mixed text half, so that
    // padding is tested as well.
    const double kFill[3] = {1.0, 0.8, 0.5};  // by style
    // Finding a message encodes many trial symbols, so each is made once and shared by the cases
    // of that version.
    std::map<std::pair<int32_t, int32_t>, Bytes> messagesMade;  // by version and message number
    const int32_t every = std::max(plan.every, 1);
    int32_t made = 0;
    for (int32_t repeat = 0; repeat < std::max(plan.repeats, 1); ++repeat) {
        for (size_t i = 0; i < shapes.size(); ++i) {
            // The count runs on across the repeats: with 5 shapes and every = 2 the first pass
            // builds shapes 0, 2 and 4 and the second 1 and 3.
            if (made++ % every != 0) continue;
            const int32_t version = shapes[i].first;
            const double pitch = shapes[i].second;
            // Built from the shape's index and the repeat, not from the running count, so a
            // thinned plan yields the same cases as the full one, only fewer.
            const uint32_t seed = Mix(Mix(Mix(plan.seed, static_cast<uint32_t>(kindIndex)), static_cast<uint32_t>(i)),
                                      static_cast<uint32_t>(repeat));
            // The messages of the version in turn; the second symbol takes the next.
            std::vector<Bytes> messages;
            for (int32_t s = 0; s < 2; ++s) {
                // With 6 messages, shape 2, repeat 1 and kind 3 take (2 + 7 + 3) % 6 = 0 and then
                // 1. With a single message both symbols show the same one.
                const int32_t k = (static_cast<int32_t>(i) + repeat * 7 + kindIndex + s) % count;
                Bytes& m = messagesMade[{version, k}];
                // An empty entry is one that the lookup has just created. The style goes round
                // with k, and the version is in the seed so that versions don't share their text.
                if (m.empty()) m = MessageFor(version, k % 3, kFill[k % 3], Mix(plan.seed, static_cast<uint32_t>(version * 16 + k)));
                messages.push_back(m);
            }
            Case c;
            // A case that can't be built is left out, so the list may be shorter than the plan
            // suggests.
            if (BuildCase(kind, version, pitch, seed, messages, source, c)) cases.push_back(std::move(c));
        }
    }
    return cases;
}

}  // namespace kvtest::corpus
