// Degraded images of 2D symbols, for measuring a reader on what cameras and
// scanners give it: a module matrix rendered through a camera-like map
// (fractional pitch, any angle, a slight perspective) with antialiased edges,
// then blurred, compressed, noised, lit unevenly, set among clutter.
//
// Every random choice comes from Random, a seeded std::mt19937 whose raw
// outputs the standard fixes, turned into uniform and normal values here:
// the standard library's distributions differ from one library to the next.
// An image is then the same on every platform: the x86-64, 32-bit Windows
// and aarch64 builds give the same pixels (JPEG, only native, aside). The
// floating-point steps end in grey levels rounded far from where the last
// bit of sin, cos or an x87 register would tip them; the rescaling, where
// that is not so, is done in fixed point.
//
// Coordinates are pixel edges: pixel (x, y) covers x .. x + 1 and y .. y + 1,
// its centre is (x + 0.5, y + 0.5). Module coordinates likewise: module
// (c, r) of a symbol covers c .. c + 1 and r .. r + 1, (0, 0) being the top
// left corner of the quiet zone.
//
// Used by the read suite (real_image_test.cpp) and by bench/read_rates.cpp
// and bench/read_bench.cpp, which compile this file in beside their own code.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "src/read/reader.h"

namespace kvtest::corpus {

using Bytes = std::vector<uint8_t>;

// mt19937 with uniform and normal values of its own making.
class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    uint32_t Bits() { return static_cast<uint32_t>(engine_()); }
    double Uniform() { return Bits() * (1.0 / 4294967296.0); }  // 0 <= u < 1
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    int32_t Below(int32_t n);  // 0 .. n - 1; n >= 1
    // Mean 0, deviation 1: a scaled sum of four uniforms, which needs no
    // library mathematics (its tails end at 3.5, as image noise may).
    double Normal();

private:
    std::mt19937 engine_;
};

// An 8-bit grey image, rows packed (stride = width).
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(int32_t w, int32_t h, uint8_t value);
    uint8_t At(int32_t x, int32_t y) const { return pixels[Index(x, y)]; }
    uint8_t& At(int32_t x, int32_t y) { return pixels[Index(x, y)]; }
    kvcodeone::reader::GreyImage View() const;

private:
    std::size_t Index(int32_t x, int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    }
};

// A symbol's modules, the symbol proper, row by row from the top left; and
// the light quiet zone it asks for on every side.
struct Modules {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t quiet = 0;
    std::vector<uint8_t> dark;  // 1 dark, 0 light

    bool Dark(int32_t column, int32_t row) const {
        return dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                    static_cast<std::size_t>(column)] != 0;
    }
    int32_t TotalColumns() const { return columns + 2 * quiet; }
    int32_t TotalRows() const { return rows + 2 * quiet; }
};

// The Code One symbol of a message in a version (3 to 16), as the public
// interface paints it, quiet zone 2; no modules (columns 0) when the
// message does not fit.
Modules CodeOneModules(const Bytes& message, int32_t version);

// A message for a version: style 0 digits, 1 upper-case words, 2 mixed
// printable text, made from seed; fill (0 to 1) of the longest prefix of
// that text the version holds, at least one character. Plain ASCII, so
// that any symbology's writer takes it as it is.
Bytes MessageFor(int32_t version, int32_t style, double fill, uint32_t seed);

// ---- geometry and rendering ----

// A plane projective map: (x, y) -> ((m0 x + m1 y + m2) / w, (m3 x + m4 y + m5) / w),
// w = m6 x + m7 y + m8.
struct Homography {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    void Apply(double x, double y, double& outX, double& outY) const;
    Homography Inverse() const;
    // The map taking the four points from (x, y pairs) to the four points
    // to; false when the points are degenerate.
    static bool FromQuads(const double from[8], const double to[8], Homography& h);
};

// Where a symbol lands on the image.
struct Pose {
    double pitch = 4;          // pixels per module
    double angle = 0;          // degrees clockwise
    double centreX = 0;        // pixel the middle of the symbol lands on
    double centreY = 0;
    // Each corner of the quiet zone's outline moved by up to this fraction
    // of the symbol's size, in a direction of its own: a camera held off
    // the symbol's axis.
    double perspective = 0;
};

// The map from module coordinates to pixels for a pose; the corners are
// moved by amounts drawn from random.
Homography PoseMap(const Modules& modules, const Pose& pose, Random& random);

// The bounding box of the symbol, quiet zone included, through a map:
// half-open pixel rectangle.
void Bounds(const Modules& modules, const Homography& moduleToPixel, double& left, double& top, double& right,
            double& bottom);

// The corners of the symbol proper (quiet zone excluded) in pixels, x then
// y: top left, top right, bottom right, bottom left of the upright symbol.
void SymbolCorners(const Modules& modules, const Homography& moduleToPixel, double corners[8]);

// Paints the symbol, quiet zone light, through the map, each pixel the mean
// of supersample x supersample points of it; the points that fall outside
// the quiet zone keep the image's own value, so the symbol's outline is
// antialiased against whatever lies beneath.
void RenderSymbol(Image& image, const Modules& modules, const Homography& moduleToPixel, uint8_t dark, uint8_t light,
                  int32_t supersample = 4);

// ---- degradations: each a change of the grey image ----

void GaussianBlur(Image& image, double sigma);
// Compressed to memory at quality (1 to 100) and decompressed. False, the
// image unchanged, where the tests were built without libjpeg.
bool HaveJpeg();
bool Jpeg(Image& image, int32_t quality);
// fraction of the pixels set to 0 or 255, half each.
void SaltAndPepper(Image& image, double fraction, Random& random);
void GaussianNoise(Image& image, double sigma, Random& random);
// Resampled to round(size * factor), bilinear, each output pixel centre
// mapped back to the input (pixel edges scale by factor).
Image Rescale(const Image& image, double factor);
// Light multiplied by 1 at (fromX, fromY) falling linearly to farFactor at
// (toX, toY), and held there beyond it.
void UnevenLight(Image& image, double fromX, double fromY, double toX, double toY, double farFactor);
// Grey levels 0 .. 255 mapped linearly onto black .. white.
void Levels(Image& image, uint8_t black, uint8_t white);
// The whole image a photo-like scene: smooth light and shade, a gradient,
// and random shapes (discs, boxes, bars, lines) of every grey.
void PhotoBackground(Image& image, Random& random);
// A printed label in the rectangle: lines of small dark boxes like glyphs
// of height glyph pixels, words apart, a rule or two, a frame around.
void TextLabel(Image& image, int32_t left, int32_t top, int32_t width, int32_t height, double glyph, Random& random);
// A camera or symbol that moved while the shutter was open: each pixel the
// mean of the image along a line of length pixels through it, at angle
// degrees clockwise (bilinear between pixels, the edges repeated).
void MotionBlur(Image& image, double length, double angle);
// A lens out of focus: each pixel the mean of a disc of radius pixels
// around it (pixels on the disc's rim by the share of them it covers).
void Defocus(Image& image, double radius);
// A highlight: each pixel moved towards white by strength (0 to 1) at
// (x, y), falling off as a Gaussian of deviation sigma pixels.
void Glare(Image& image, double x, double y, double sigma, double strength);

// A symbol printed on a label wrapped round a cylinder whose axis runs down
// its columns, seen from straight in front: the quiet zone's width spans
// arc degrees of the cylinder, so that columns near the rims come closer
// together, and the light on the surface falls with the cosine of its turn
// away from the camera. pitch is pixels per module at the front; the
// symbol is then turned by angle degrees clockwise about (centreX, centreY).
struct Wrap {
    double pitch = 4;
    double arc = 75;
    double angle = 0;
    double centreX = 0;
    double centreY = 0;

    // Module coordinates to pixels; false for a point round the back.
    bool Map(const Modules& modules, double u, double v, double& x, double& y) const;
    bool Unmap(const Modules& modules, double x, double y, double& u, double& v) const;
    // The quiet zone's outline's bounding box in pixels, from points along
    // its edges (the curved ones bulge between the corners).
    void Bounds(const Modules& modules, double& left, double& top, double& right, double& bottom) const;
};

// The symbol through the wrap, as RenderSymbol paints it through a map.
void RenderWrapped(Image& image, const Modules& modules, const Wrap& wrap, uint8_t dark, uint8_t light,
                   int32_t supersample = 4);

// ---- the corpus ----

enum class Kind : int32_t {
    kClean,         // upright, on plain paper: the baseline
    kRotated,       // any angle
    kPerspective,   // corners moved by 6 % of the symbol's size, near upright
    kBlur,          // Gaussian, sigma 1 pixel
    kJpeg,          // quality 40 (skipped without libjpeg)
    kSaltPepper,    // 1 % of the pixels
    kNoise,         // Gaussian, sigma 18 grey levels
    kRescaled,      // drawn at pitch / 0.8 and rescaled by 0.8, bilinear
    kUnevenLight,   // light falling to a third across the symbol
    kLowContrast,   // dark 90, light 170
    kBackground,    // a photo-like scene around the quiet zone
    kLabel,         // a text-like label beside the symbol
    kTwoSymbols,    // two symbols side by side, each slightly turned
    kPhone,         // perspective, any angle, scene, label, blur, noise, uneven light, JPEG 70
    kTilted,        // a camera tilted 30-50 degrees: squashed to 0.64-0.87 across some direction, any angle
    kNarrowQuiet,   // a quiet zone of one module, dark surroundings beyond it
    kMotionBlur,    // moved 1-2 modules while the shutter was open, any direction
    kDefocus,       // out of focus: a disc of radius 0.45-0.65 modules
    kGlare,         // a highlight that whitens up to 60-85 % of the way over a part of the symbol
    kCurved,        // a label wrapped 60-90 degrees round a bottle
};

const std::vector<Kind>& AllKinds();
const char* KindName(Kind kind);
bool KindAvailable(Kind kind);  // kJpeg needs libjpeg (kPhone then skips its JPEG step)

// A symbol an image shows.
struct Shown {
    Bytes message;
    double corners[8] = {};  // of the symbol proper, as SymbolCorners gives them
};

struct Case {
    Kind kind = Kind::kClean;
    int32_t version = 0;  // the version the case asked for (the source may ignore it)
    double pitch = 0;     // pixels per module in the final image
    uint32_t seed = 0;
    std::vector<Shown> symbols;  // every symbol in the image; the case's first
    Image image;

    std::string Name() const;  // "rotated C 2.5px #1234", for messages
};

// Modules for a message in a version: CodeOneModules, or another
// symbology's writer (for comparison; it may choose its own size).
using SymbolSource = std::function<Modules(const Bytes& message, int32_t version)>;

struct CorpusPlan {
    std::vector<double> pitches = {2, 2.5, 3, 4, 6};
    std::vector<int32_t> versions = {3, 4, 5, 6, 7};  // each at every pitch
    // Larger versions at pitches of their own, which keep the images small.
    std::vector<std::pair<int32_t, double>> extra = {{8, 3}, {9, 2}, {10, 2}};
    // Messages per version (styles 0 .. 2 in turn, then new seeds); the
    // cases take them in turn.
    int32_t messages = 3;
    // Images per (version, pitch), each of its own seed and message.
    int32_t repeats = 1;
    uint32_t seed = 1;
    // Only every every-th of those images is made (the rest as if made: the
    // images kept are the same as in the whole corpus).
    int32_t every = 1;
};

// The cases of one kind: every (version, pitch) of the plan, repeats times.
// A case whose message the source cannot hold is left out.
std::vector<Case> BuildCases(Kind kind, const CorpusPlan& plan, const SymbolSource& source = CodeOneModules);

// One case, as BuildCases makes each: the symbols' messages (two for
// kTwoSymbols, one otherwise), the pitch and the case's seed. False when
// the source gives no modules.
bool BuildCase(Kind kind, int32_t version, double pitch, uint32_t seed, const std::vector<Bytes>& messages,
               const SymbolSource& source, Case& out);

}  // namespace kvtest::corpus
