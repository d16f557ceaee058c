// Finding symbols as other writers and image tools leave them: without a
// quiet zone, turned and mirrored, rescaled to modules that are not whole
// pixels, on a background of any value; and images that must not read.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kvcodeone.h"
#include "src/encode/encoder.h"
#include "src/encode/reed_solomon.h"
#include "src/read/clean_search.h"
#include "src/read/grid.h"
#include "src/read/reader.h"
#include "src/read/sample.h"
#include "src/symbol/version_table.h"
#include "support/painted_symbol.h"
#include "support/pixel_surface.h"

namespace kvcodeone::reader {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kDark = 0;
constexpr uint32_t kLight = 0xFF;
constexpr int32_t kModule = 5;
constexpr uint32_t kSurround = 0x80;  // neither colour

// Pixels as plain values, transformed here independently of the reader.
struct Image {
    int64_t width = 0;
    int64_t height = 0;
    std::vector<uint32_t> pixels;

    Image(int64_t w, int64_t h, uint32_t value) : width(w), height(h), pixels(static_cast<size_t>(w * h), value) {}
    uint32_t At(int64_t x, int64_t y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    uint32_t& At(int64_t x, int64_t y) { return pixels[static_cast<size_t>(y * width + x)]; }
};

// Turned a quarter clockwise: the top left pixel goes to the top right.
Image TurnClockwise(const Image& in) {
    Image out(in.height, in.width, 0);
    for (int64_t y = 0; y < in.height; ++y)
        for (int64_t x = 0; x < in.width; ++x) out.At(in.height - 1 - y, x) = in.At(x, y);
    return out;
}

Image MirrorLeftRight(const Image& in) {
    Image out(in.width, in.height, 0);
    for (int64_t y = 0; y < in.height; ++y)
        for (int64_t x = 0; x < in.width; ++x) out.At(in.width - 1 - x, y) = in.At(x, y);
    return out;
}

Image Crop(const Image& in, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    Image out(in.width - left - right, in.height - top - bottom, 0);
    for (int64_t y = 0; y < out.height; ++y)
        for (int64_t x = 0; x < out.width; ++x) out.At(x, y) = in.At(x + left, y + top);
    return out;
}

// Nearest-neighbour rescaling by num / den, as image tools do it.
Image Rescale(const Image& in, int64_t num, int64_t den) {
    Image out(in.width * num / den, in.height * num / den, 0);
    for (int64_t y = 0; y < out.height; ++y)
        for (int64_t x = 0; x < out.width; ++x) out.At(x, y) = in.At(x * den / num, y * den / num);
    return out;
}

// Nearest-neighbour rescaling to the rounded size, each pixel taking the
// source pixel under its centre, as most image tools and libraries do it.
Image RescaleCentred(const Image& in, int64_t num, int64_t den) {
    Image out((2 * in.width * num + den) / (2 * den), (2 * in.height * num + den) / (2 * den), 0);
    for (int64_t y = 0; y < out.height; ++y)
        for (int64_t x = 0; x < out.width; ++x)
            out.At(x, y) = in.At((2 * x + 1) * in.width / (2 * out.width), (2 * y + 1) * in.height / (2 * out.height));
    return out;
}

Image Recolour(const Image& in, uint32_t dark, uint32_t light) {
    Image out = in;
    for (uint32_t& p : out.pixels) p = p == kDark ? dark : light;
    return out;
}

kvtest::GuardedSurface ToSurface(const Image& image, uint16_t bitsPerPixel, bool bottomUp = false) {
    kvtest::SurfaceShape shape;
    shape.width = static_cast<int32_t>(image.width);
    shape.rows = static_cast<int32_t>(image.height);
    shape.bitsPerPixel = bitsPerPixel;
    shape.bottomUp = bottomUp;
    kvtest::GuardedSurface s(shape);
    for (int64_t y = 0; y < image.height; ++y)
        for (int64_t x = 0; x < image.width; ++x) s.SetPixel(x, y, image.At(x, y));
    return s;
}

// The longest prefix of random bytes that the version holds, so that every
// codeword of the symbol carries message.
Bytes FillingMessage(int32_t version, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes all(static_cast<size_t>(VersionTable[version].dataCapacity));
    for (uint8_t& b : all) b = static_cast<uint8_t>(rng());
    auto fits = [&](size_t n) {
        uint8_t buffer[kCodewordBufferSize] = {};
        int32_t count = 0;
        return EncodeMessage(buffer, all.data(), version, static_cast<int32_t>(n), 0, 0, count) == KV_OK;
    };
    size_t lo = 0, hi = all.size() + 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return Bytes(all.begin(), all.begin() + static_cast<ptrdiff_t>(lo));
}

// The message painted as the library paints it, quiet zone included, at
// 5-pixel modules: dark kDark, light kLight.
Image Painted(const Bytes& message, int32_t version) {
    uint8_t codewords[kCodewordBufferSize] = {};
    int32_t count = 0;
    EXPECT_EQ(EncodeMessage(codewords, message.data(), version, static_cast<int32_t>(message.size()), 0, 0, count),
              KV_OK);
    GaloisTables gf{};
    AddCheckCodewords(gf, codewords, VersionTable[version].checkCase);
    kvtest::PaintSetup setup;
    setup.version = version;
    setup.bitsPerPixel = 8;
    setup.moduleSize = kModule;
    setup.forePixel = kDark;
    setup.backPixel = kLight;
    const kvtest::PaintedSymbol painted = kvtest::PaintSymbol(setup, codewords);
    Image image(painted.after.shape().width, painted.after.shape().rows, 0);
    for (int64_t y = 0; y < image.height; ++y)
        for (int64_t x = 0; x < image.width; ++x) image.At(x, y) = painted.after.Pixel(x, y);
    return image;
}

struct Transform {
    const char* name;
    // Pixels cut from each side, of the 10 of the quiet zone: by default all of it.
    int32_t cropLeft = 10, cropTop = 10, cropRight = 10, cropBottom = 10;
    int32_t scaleNum = 1, scaleDen = 1;
    bool centred = false;  // rescaled by RescaleCentred rather than Rescale
    bool mirrored = false;
    int32_t rotation = 0;  // clockwise, after the mirroring
    uint16_t bitsPerPixel = 8;
    uint32_t dark = kDark;
    uint32_t light = kLight;
    bool bottomUp = false;
    int32_t surround = 0;  // pixels of kSurround added on every side at the end
};

Transform WithQuietZone(const char* name) {
    Transform t{name};
    t.cropLeft = t.cropTop = t.cropRight = t.cropBottom = 0;
    return t;
}

std::vector<Transform> Transforms() {
    std::vector<Transform> list;
    list.push_back(WithQuietZone("as painted"));
    list.push_back({"no quiet zone"});
    Transform margin = WithQuietZone("one-module margin");
    margin.cropLeft = margin.cropTop = margin.cropRight = margin.cropBottom = 5;
    list.push_back(margin);
    Transform pixel = WithQuietZone("one-pixel margin");
    pixel.cropLeft = pixel.cropTop = pixel.cropRight = pixel.cropBottom = 9;
    list.push_back(pixel);
    Transform corner = WithQuietZone("cut at the top and left");
    corner.cropLeft = corner.cropTop = 10;
    list.push_back(corner);
    Transform sides = WithQuietZone("cut at the right and bottom");
    sides.cropRight = sides.cropBottom = 10;
    list.push_back(sides);
    static const char* const kTurned[8] = {"",          "turned 90",          "turned 180",          "turned 270",
                                           "mirrored", "mirrored, turned 90", "mirrored, turned 180", "mirrored, turned 270"};
    for (int32_t o = 1; o < 8; ++o) {
        Transform t = WithQuietZone(kTurned[o]);
        t.mirrored = o >= 4;
        t.rotation = 90 * (o % 4);
        list.push_back(t);
    }
    Transform s13 = WithQuietZone("scaled 1.3");
    s13.scaleNum = 13;
    s13.scaleDen = 10;
    list.push_back(s13);
    Transform s15 = WithQuietZone("scaled 1.5");
    s15.scaleNum = 3;
    s15.scaleDen = 2;
    list.push_back(s15);
    Transform s07 = WithQuietZone("scaled 0.7");
    s07.scaleNum = 7;
    s07.scaleDen = 10;
    list.push_back(s07);
    Transform framed = WithQuietZone("on a surround of a third value, mirrored, turned 90");
    framed.surround = 7;
    framed.mirrored = true;
    framed.rotation = 90;
    list.push_back(framed);
    Transform one = {"no quiet zone, a pixel a module"};
    one.scaleNum = 1;
    one.scaleDen = 5;
    list.push_back(one);
    Transform two = WithQuietZone("two pixels a module, turned 180");
    two.scaleNum = 2;
    two.scaleDen = 5;
    two.rotation = 180;
    list.push_back(two);
    Transform bare = {"no quiet zone, scaled 1.3, mirrored, turned 90"};
    bare.scaleNum = 13;
    bare.scaleDen = 10;
    bare.mirrored = true;
    bare.rotation = 90;
    list.push_back(bare);
    Transform turned = {"no quiet zone, scaled 1.5, turned 270, on a 32-bit surface"};
    turned.scaleNum = 3;
    turned.scaleDen = 2;
    turned.rotation = 270;
    turned.bitsPerPixel = 32;
    turned.dark = 0x00102030;
    turned.light = 0x80C0E0F0;
    list.push_back(turned);
    Transform grey = WithQuietZone("light 0x37, dark 0xC8");
    grey.dark = 0xC8;
    grey.light = 0x37;
    list.push_back(grey);
    Transform black = {"no quiet zone, light 0, dark 0xFF, turned 180"};
    black.dark = 0xFF;
    black.light = 0x00;
    black.rotation = 180;
    list.push_back(black);
    Transform mono = {"no quiet zone at 1 bit, light 1, bottom-up rows, mirrored"};
    mono.bitsPerPixel = 1;
    mono.dark = 0;
    mono.light = 1;
    mono.mirrored = true;
    mono.bottomUp = true;
    list.push_back(mono);
    Transform wide = {"no quiet zone at 24 bits, light 0x000000, turned 90"};
    wide.bitsPerPixel = 24;
    wide.dark = 0x00FFFFFF;
    wide.light = 0;
    wide.rotation = 90;
    list.push_back(wide);
    // Symbols painted at one or two pixels a module and then rescaled by a
    // small factor, as other writers' default output is: modules of one or
    // two pixels in an irregular run, whose centres a rounded pitch misses.
    // The scale is of the 5-pixel painting (13 / 50 is a pixel a module
    // times 1.3).
    struct Small {
        const char* name;
        int32_t num, den;
        bool quiet, centred, mirrored;
        int32_t rotation;
        uint16_t bitsPerPixel;
    };
    static const Small kSmall[] = {
        {"1-pixel modules scaled 1.3", 13, 50, true, false, false, 0, 8},
        {"1-pixel modules scaled 1.3, centred, no quiet zone", 13, 50, false, true, false, 0, 8},
        {"1-pixel modules scaled 1.3, centred, mirrored, turned 270", 13, 50, true, true, true, 270, 8},
        {"1-pixel modules scaled 1.3, centred, no quiet zone, turned 90, at 1 bit", 13, 50, false, true, false, 90, 1},
        {"1-pixel modules scaled 1.5, no quiet zone", 3, 10, false, false, false, 0, 8},
        {"1-pixel modules scaled 1.5, mirrored, turned 180, at 32 bits", 3, 10, true, false, true, 180, 32},
        {"1-pixel modules scaled 1.5, centred, no quiet zone, mirrored", 3, 10, false, true, true, 0, 24},
        {"1-pixel modules scaled 1.2, centred, turned 180", 6, 25, true, true, false, 180, 8},
        {"1-pixel modules scaled 1.2, centred, no quiet zone, mirrored, turned 90", 6, 25, false, true, true, 90, 8},
        {"1-pixel modules scaled 1.7, centred, no quiet zone, turned 270, at 24 bits", 17, 50, false, true, false, 270, 24},
        {"2-pixel modules scaled 1.3", 13, 25, true, false, false, 0, 8},
        {"2-pixel modules scaled 1.3, no quiet zone, mirrored, turned 90, at 32 bits", 13, 25, false, false, true, 90, 32},
        {"2-pixel modules scaled 1.3, centred, no quiet zone, at 1 bit", 13, 25, false, true, false, 0, 1},
        {"2-pixel modules scaled 1.5, centred, no quiet zone, mirrored, turned 180", 3, 5, false, true, true, 180, 8},
        {"1-pixel modules scaled 2.6, centred, no quiet zone, mirrored, turned 270", 13, 25, false, true, true, 270, 8},
        {"1-pixel modules scaled 3.7, centred, turned 90", 37, 50, true, true, false, 90, 8},
    };
    for (const Small& k : kSmall) {
        Transform t{k.name};
        if (k.quiet) t.cropLeft = t.cropTop = t.cropRight = t.cropBottom = 0;
        t.scaleNum = k.num;
        t.scaleDen = k.den;
        t.centred = k.centred;
        t.mirrored = k.mirrored;
        t.rotation = k.rotation;
        t.bitsPerPixel = k.bitsPerPixel;
        if (k.bitsPerPixel == 1) {
            t.dark = 1;
            t.light = 0;
        } else if (k.bitsPerPixel >= 24) {
            t.dark = 0x00203040;
            t.light = 0x00F0E0D0;
        }
        list.push_back(t);
    }
    return list;
}

Image Apply(const Image& painted, const Transform& t) {
    Image image = Crop(painted, t.cropLeft, t.cropTop, t.cropRight, t.cropBottom);
    if (t.scaleNum != t.scaleDen)
        image = t.centred ? RescaleCentred(image, t.scaleNum, t.scaleDen) : Rescale(image, t.scaleNum, t.scaleDen);
    if (t.mirrored) image = MirrorLeftRight(image);
    for (int32_t turn = 0; turn < t.rotation; turn += 90) image = TurnClockwise(image);
    image = Recolour(image, t.dark, t.light);
    if (t.surround == 0) return image;
    Image framed(image.width + 2 * t.surround, image.height + 2 * t.surround, kSurround);
    for (int64_t y = 0; y < image.height; ++y)
        for (int64_t x = 0; x < image.width; ++x) framed.At(x + t.surround, y + t.surround) = image.At(x, y);
    return framed;
}

TEST(FindAndReadSymbol, ReadsEveryVersionTransformedAsOtherToolsLeaveIt) {
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        const Bytes message = FillingMessage(version, static_cast<uint32_t>(version));
        const Image painted = Painted(message, version);
        for (const Transform& t : Transforms()) {
            const std::string what = std::string("version ") + char('A' + version - kFirstVersion) + ", " + t.name;
            const Image image = Apply(painted, t);
            const kvtest::GuardedSurface s = ToSurface(image, t.bitsPerPixel, t.bottomUp);
            const ReadResult read = FindAndReadSymbol(s.surface(), static_cast<int32_t>(image.width));
            ASSERT_EQ(read.status, ReadStatus::kOk) << what << ": " << ReadStatusName(read.status);
            EXPECT_EQ(read.corrected, 0) << what;
            EXPECT_EQ(read.message.bytes, message) << what;
            EXPECT_EQ(read.placement.version, version) << what;
            EXPECT_EQ(read.placement.rotation, t.rotation) << what;
            EXPECT_EQ(read.placement.mirrored, t.mirrored) << what;
            EXPECT_EQ(read.placement.moduleSize, (2 * kModule * t.scaleNum + t.scaleDen) / (2 * t.scaleDen)) << what;
            EXPECT_TRUE(s.GuardsIntact()) << what;
        }
    }
}

// Nearest-neighbour rescaling by acrossNum / den across and downNum / den
// down, as a printer of another resolution down than across leaves it.
Image Stretch(const Image& in, int64_t acrossNum, int64_t downNum, int64_t den) {
    Image out(in.width * acrossNum / den, in.height * downNum / den, 0);
    for (int64_t y = 0; y < out.height; ++y)
        for (int64_t x = 0; x < out.width; ++x) out.At(x, y) = in.At(x * den / acrossNum, y * den / downNum);
    return out;
}

// Modules up to four times as high as wide, or as wide as high, read
// exactly in every version and orientation; beyond that nothing is guessed.
TEST(FindAndReadSymbol, ReadsModulesThatAreNotSquare) {
    struct Stretching {
        int64_t across, down, den;  // of 5-pixel modules
    };
    const Stretching stretchings[] = {{10, 5, 5}, {5, 10, 5}, {4, 3, 5}, {3, 9, 5}, {20, 5, 5}, {5, 20, 5}};
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        const Bytes message = FillingMessage(version, static_cast<uint32_t>(version) + 40);
        const Image painted = Painted(message, version);
        for (const Stretching& k : stretchings) {
            for (const int32_t rotation : {0, 90}) {
                Image image = Stretch(painted, k.across, k.down, k.den);
                if (rotation == 90) image = TurnClockwise(image);
                const std::string what = std::string("version ") + char('A' + version - kFirstVersion) + " stretched " +
                                         std::to_string(k.across) + "/" + std::to_string(k.den) + " by " +
                                         std::to_string(k.down) + "/" + std::to_string(k.den) + ", turned " +
                                         std::to_string(rotation);
                const kvtest::GuardedSurface s = ToSurface(image, 8);
                const ReadResult read = FindAndReadSymbol(s.surface(), static_cast<int32_t>(image.width));
                ASSERT_EQ(read.status, ReadStatus::kOk) << what << ": " << ReadStatusName(read.status);
                EXPECT_EQ(read.corrected, 0) << what;
                EXPECT_EQ(read.message.bytes, message) << what;
                EXPECT_EQ(read.placement.version, version) << what;
                EXPECT_EQ(read.placement.rotation, rotation) << what;
            }
        }
        // Five times as high as wide is not taken for any symbol.
        const Image tall = Stretch(painted, 5, 25, 5);
        const kvtest::GuardedSurface s = ToSurface(tall, 8);
        EXPECT_NE(FindAndReadSymbol(s.surface(), static_cast<int32_t>(tall.width)).status, ReadStatus::kOk)
            << "version " << char('A' + version - kFirstVersion);
    }
}

// The placement found reads the same symbol again when handed back.
TEST(FindAndReadSymbol, ThePlacementFoundReadsAgainAtThatPlace) {
    const Bytes message = FillingMessage(6, 99);
    Transform t{"no quiet zone, scaled 1.3, mirrored, turned 270"};
    t.scaleNum = 13;
    t.scaleDen = 10;
    t.mirrored = true;
    t.rotation = 270;
    const Image image = Apply(Painted(message, 6), t);
    const kvtest::GuardedSurface s = ToSurface(image, 8);
    const ReadResult found = FindAndReadSymbol(s.surface(), static_cast<int32_t>(image.width));
    ASSERT_EQ(found.status, ReadStatus::kOk);
    EXPECT_EQ(found.placement.symbolLeft, 0);
    EXPECT_EQ(found.placement.symbolTop, 0);
    EXPECT_EQ(found.placement.symbolWidth, image.width);
    EXPECT_EQ(found.placement.symbolHeight, image.height);
    PixelRule rule;
    rule.hasBackPixel = true;
    rule.backPixel = kLight;
    const ReadResult again = ReadSymbol(s.surface(), static_cast<int32_t>(image.width), found.placement, rule);
    ASSERT_EQ(again.status, ReadStatus::kOk);
    EXPECT_EQ(again.message.bytes, message);
    // The same place in another orientation shows no symbol.
    SymbolPlacement upright = found.placement;
    upright.mirrored = false;
    const ReadResult wrong = ReadSymbol(s.surface(), static_cast<int32_t>(image.width), upright, rule);
    EXPECT_NE(wrong.status, ReadStatus::kOk);
    EXPECT_TRUE(wrong.message.bytes.empty());
}

TEST(SampleModules, RefusesABoxOutsideTheSurfaceOrBelowAPixelAModule) {
    const Image image(60, 60, kLight);
    const kvtest::GuardedSurface s = ToSurface(image, 8);
    PixelRule rule;
    rule.hasBackPixel = true;
    rule.backPixel = kLight;
    ModuleMatrix m;
    SymbolPlacement p;
    p.version = 3;  // 18 by 16 modules
    p.symbolWidth = 18;
    p.symbolHeight = 16;
    EXPECT_TRUE(SampleModules(s.surface(), 60, p, rule, m));
    p.symbolLeft = 43;
    EXPECT_FALSE(SampleModules(s.surface(), 60, p, rule, m));
    p.symbolLeft = -1;
    EXPECT_FALSE(SampleModules(s.surface(), 60, p, rule, m));
    p.symbolLeft = 0;
    p.symbolWidth = 17;
    EXPECT_FALSE(SampleModules(s.surface(), 60, p, rule, m));
    p.rotation = 90;  // now 16 across and 18 down
    p.symbolWidth = 16;
    p.symbolHeight = 18;
    EXPECT_TRUE(SampleModules(s.surface(), 60, p, rule, m));
    p.symbolHeight = 17;
    EXPECT_FALSE(SampleModules(s.surface(), 60, p, rule, m));
    p.symbolHeight = 18;
    p.rotation = 45;
    EXPECT_FALSE(SampleModules(s.surface(), 60, p, rule, m));
}

// Every codeword module of the symbol, as (column, row) of the upright symbol.
std::vector<std::pair<int32_t, int32_t>> CodewordModules(int32_t version) {
    ModuleMatrix pattern, mask;
    FixedPatterns(version, pattern, mask);
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t r = 0; r < mask.rows; ++r)
        for (int32_t c = 0; c < mask.columns; ++c)
            if (!mask.IsDark(c, r)) cells.push_back({c, r});
    return cells;
}

// Inverts about perMille in a thousand of the codeword modules (the fixed
// patterns stay), in the painted image with its 10-pixel quiet zone.
Image Damaged(const Image& painted, int32_t version, uint32_t perMille, uint32_t seed) {
    Image out = painted;
    std::mt19937 rng(seed);
    for (const auto& [c, r] : CodewordModules(version)) {
        if (rng() % 1000 >= perMille) continue;
        for (int32_t y = 0; y < kModule; ++y) {
            for (int32_t x = 0; x < kModule; ++x) {
                uint32_t& p = out.At(10 + c * kModule + x, 10 + r * kModule + y);
                p = p == kDark ? kLight : kDark;
            }
        }
    }
    return out;
}

TEST(FindAndReadSymbol, MendsLightDamageInAnyOrientation) {
    for (int32_t version : {4, 7, 10}) {
        const Bytes message = FillingMessage(version, 7);
        // A few modules: each spoils at most one codeword, well within what
        // the check codewords mend.
        const Image painted = Damaged(Painted(message, version), version, 10, 3);
        for (const Transform& t : Transforms()) {
            const std::string what = std::string("version ") + std::to_string(version) + ", " + t.name;
            const Image image = Apply(painted, t);
            const kvtest::GuardedSurface s = ToSurface(image, t.bitsPerPixel, t.bottomUp);
            const ReadResult read = FindAndReadSymbol(s.surface(), static_cast<int32_t>(image.width));
            ASSERT_EQ(read.status, ReadStatus::kOk) << what;
            EXPECT_GT(read.corrected, 0) << what;
            EXPECT_EQ(read.message.bytes, message) << what;
        }
    }
}

// What must not read: no message comes back unless every block verifies.
TEST(FindAndReadSymbol, GivesNoMessageForImagesWithoutAReadableSymbol) {
    struct Case {
        std::string name;
        Image image;
        uint16_t bitsPerPixel;
    };
    std::vector<Case> cases;
    for (uint32_t value : {0u, 0xFFu, 0x37u})
        cases.push_back({"blank " + std::to_string(value), Image(300, 200, value), 8});
    cases.push_back({"one pixel", Image(1, 1, 0), 8});
    cases.push_back({"one dark pixel on light", Image(40, 30, kLight), 8});
    cases.back().image.At(20, 10) = kDark;
    cases.push_back({"a dark square", Image(100, 100, kLight), 8});
    for (int64_t y = 10; y < 90; ++y)
        for (int64_t x = 10; x < 90; ++x) cases.back().image.At(x, y) = kDark;
    std::mt19937 rng(41);
    // Noise in the proportions of versions A, B and H, upright and turned,
    // with and without a quiet zone around it.
    for (const auto& [w, h] : {std::pair{90, 80}, {80, 90}, {110, 110}, {670, 740}, {740, 670}}) {
        Image noise(w, h, 0);
        for (uint32_t& p : noise.pixels) p = rng() & 1 ? kDark : kLight;
        cases.push_back({"noise " + std::to_string(w) + "x" + std::to_string(h), noise, 8});
        Image framed(w + 20, h + 20, kLight);
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) framed.At(x + 10, y + 10) = noise.At(x, y);
        cases.push_back({"framed noise " + std::to_string(w) + "x" + std::to_string(h), framed, 1});
    }
    for (int32_t version : {3, 6, 10}) {
        const std::string v(1, char('A' + version - kFirstVersion));
        const Image painted = Painted(FillingMessage(version, 5), version);
        // Fixed patterns intact, codewords random: the search finds it, the
        // check codewords refuse it.
        const Image scrambled = Damaged(painted, version, 500, 11);
        for (const Transform& t : Transforms())
            cases.push_back({"scrambled " + v + ", " + t.name, Apply(scrambled, t), t.bitsPerPixel});
        // A blot over a third of the codeword rows.
        Image blotted = painted;
        for (int64_t y = 10; y < 10 + VersionTable[version].halfRows * kModule * 2 / 3; ++y)
            for (int64_t x = 10; x < blotted.width - 10; ++x) blotted.At(x, y) = kDark;
        cases.push_back({"blotted " + v, blotted, 8});
        // Half the symbol cut away.
        cases.push_back({"half of " + v, Crop(painted, 0, 0, painted.width / 2, 0), 8});
    }
    for (const Case& c : cases) {
        const kvtest::GuardedSurface s = ToSurface(c.image, c.bitsPerPixel);
        const ReadResult read = FindAndReadSymbol(s.surface(), static_cast<int32_t>(c.image.width));
        EXPECT_NE(read.status, ReadStatus::kOk) << c.name;
        EXPECT_TRUE(read.message.bytes.empty()) << c.name;
    }
}

// The search is bounded by what it was given: a few light values, at most two
// boxes each, eight orientations and eight versions; on noise shaped like a
// symbol it yields few candidates, if any, and then ends.
TEST(SymbolSearch, EndsAfterABoundedNumberOfCandidates) {
    std::mt19937 rng(43);
    for (const auto& [w, h] : {std::pair{110, 110}, {90, 80}}) {
        Image noise(w, h, 0);
        for (uint32_t& p : noise.pixels) p = static_cast<uint32_t>(rng() % 3) * 0x55;
        const kvtest::GuardedSurface s = ToSurface(noise, 8);
        SymbolSearch search(s.surface(), w);
        SymbolPlacement placement;
        uint32_t light = 0;
        ModuleMatrix matrix;
        int32_t yielded = 0;
        while (yielded <= 4 * 2 * 8 * 8 && search.Next(placement, light, matrix)) ++yielded;
        EXPECT_EQ(yielded, 0) << w << "x" << h;
        EXPECT_FALSE(search.Next(placement, light, matrix));
    }
    // A clean symbol is the first candidate, upright, before any turn is tried.
    const Image image = Painted(FillingMessage(4, 1), 4);
    const kvtest::GuardedSurface s = ToSurface(image, 8);
    SymbolPlacement placement;
    uint32_t light = 0;
    ModuleMatrix matrix;
    SymbolSearch search(s.surface(), static_cast<int32_t>(image.width));
    ASSERT_TRUE(search.Next(placement, light, matrix));
    EXPECT_EQ(placement.version, 4);
    EXPECT_EQ(placement.rotation, 0);
    EXPECT_FALSE(placement.mirrored);
    EXPECT_EQ(light, kLight);
    EXPECT_EQ(FixedPatternMismatches(matrix), 0);
}

// An image of one value but for four corner pixels of four others: every
// box the search takes is the whole image, dark all over or light all over
// against its light value. Each is let go after a look over a grid, not read
// through pixel by pixel for its module edges, however large the image.
// Halves dark and light do show both, and cost one pass a box.
TEST(SymbolSearch, PlainImagesAreNotReadThrough) {
    constexpr int64_t kSide = 2048;
    Image corners(kSide, kSide, 0x80);
    corners.At(0, 0) = 0x10;
    corners.At(kSide - 1, 0) = 0x40;
    corners.At(0, kSide - 1) = 0xC0;
    corners.At(kSide - 1, kSide - 1) = 0xF0;
    Image halves(kSide, kSide, 0xFF);
    for (int64_t y = 0; y < kSide; ++y)
        for (int64_t x = 0; x < kSide / 2; ++x) halves.At(x, y) = 0x00;
    struct Case {
        const Image& image;
        int64_t bound;  // pixels examined at most
    };
    const Case cases[] = {{corners, 5 * 64 * 64}, {halves, 5 * (kSide * kSide + 64 * 64)}};
    for (const Case& c : cases) {
        const kvtest::GuardedSurface s = ToSurface(c.image, 8);
        SymbolSearch search(s.surface(), static_cast<int32_t>(kSide));
        SymbolPlacement placement;
        uint32_t light = 0;
        ModuleMatrix matrix;
        EXPECT_FALSE(search.Next(placement, light, matrix));
        EXPECT_LE(search.PixelsExamined(), c.bound);
        EXPECT_EQ(FindAndReadSymbol(s.surface(), static_cast<int32_t>(kSide)).status, ReadStatus::kNotFound);
    }
}

// A large blank page is scanned, found empty, and left.
TEST(FindAndReadSymbol, ALargeBlankPageHoldsNothing) {
    const Image page(2000, 1500, kLight);
    const kvtest::GuardedSurface s = ToSurface(page, 8);
    EXPECT_EQ(FindAndReadSymbol(s.surface(), 2000).status, ReadStatus::kNotFound);
}

}  // namespace
}  // namespace kvcodeone::reader
