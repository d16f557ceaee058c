// The reader on images as cameras and scanners give them (tests/read/corpus.h):
// per kind of damage, the share of symbols read must reach a floor, and no
// image may ever read as a message it does not show. Damaged, cut and
// near-miss symbols may fail to read but must never read wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "read/corpus.h"
#include "src/encode/encoder.h"
#include "src/encode/reed_solomon.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"
#include "support/symbol_model.h"

namespace kvcodeone::reader {
namespace {

namespace cp = kvtest::corpus;
using cp::Bytes;
using cp::Kind;

// The share of the symbols shown that must read, per kind: what the finder
// reads of this corpus, less two symbols or so for the small differences
// of arithmetic between platforms.
struct Floor {
    Kind kind;
    double rate;
};
constexpr Floor kFloors[] = {
    {Kind::kClean, 0.99},       {Kind::kRotated, 0.92},     {Kind::kPerspective, 0.92}, {Kind::kBlur, 0.85},
    {Kind::kJpeg, 0.92},        {Kind::kSaltPepper, 0.92},  {Kind::kNoise, 0.92},       {Kind::kRescaled, 0.92},
    {Kind::kUnevenLight, 0.92}, {Kind::kLowContrast, 0.92}, {Kind::kBackground, 0.92},  {Kind::kLabel, 0.92},
    {Kind::kTwoSymbols, 0.94},  {Kind::kPhone, 0.89},       {Kind::kTilted, 0.89},      {Kind::kNarrowQuiet, 0.92},
    {Kind::kMotionBlur, 0.71},  {Kind::kDefocus, 0.92},     {Kind::kGlare, 0.82},       {Kind::kCurved, 0.85},
};

// Under an emulator (ctest sets KVCODEONE_SLOW_EMULATION for the qemu build)
// every third image of the corpus is read and fewer damaged symbols are
// made; the floors, measured on the whole corpus, are then not held to, and
// wrong reads still fail.
bool Emulated() {
    const char* value = std::getenv("KVCODEONE_SLOW_EMULATION");
    return value != nullptr && *value != 0 && std::strcmp(value, "0") != 0;
}

double FloorOf(Kind kind) {
    for (const Floor& f : kFloors)
        if (f.kind == kind) return f.rate;
    return 0;
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// What ReadImage made of an image: the messages shown that it read, and
// every message it reported that the image does not show.
struct Outcome {
    int32_t read = 0;
    std::vector<std::string> wrong;
};

Outcome ReadShown(const cp::Image& image, const std::vector<Bytes>& shown) {
    Outcome outcome;
    std::vector<bool> seen(shown.size(), false);
    for (const ReadResult& r : ReadImage(image.View())) {
        if (r.status != ReadStatus::kOk) continue;
        const auto it = std::find(shown.begin(), shown.end(), r.message.bytes);
        if (it == shown.end()) {
            outcome.wrong.push_back(Text(r.message.bytes));
            continue;
        }
        seen[static_cast<size_t>(it - shown.begin())] = true;
    }
    outcome.read = static_cast<int32_t>(std::count(seen.begin(), seen.end(), true));
    return outcome;
}

std::vector<Bytes> Messages(const cp::Case& c) {
    std::vector<Bytes> m;
    for (const cp::Shown& s : c.symbols) m.push_back(s.message);
    return m;
}

class RealImages : public testing::TestWithParam<Kind> {};

TEST_P(RealImages, ReadAtTheKindsRateAndNeverWrong) {
    const Kind kind = GetParam();
    if (!cp::KindAvailable(kind)) GTEST_SKIP() << cp::KindName(kind) << " needs libjpeg";
    ASSERT_GT(FloorOf(kind), 0) << cp::KindName(kind) << " has no floor";
    cp::CorpusPlan plan;
    plan.every = Emulated() ? 3 : 1;
    const std::vector<cp::Case> cases = cp::BuildCases(kind, plan);
    ASSERT_FALSE(cases.empty());
    int32_t shown = 0, read = 0;
    for (const cp::Case& c : cases) {
        const Outcome outcome = ReadShown(c.image, Messages(c));
        shown += static_cast<int32_t>(c.symbols.size());
        read += outcome.read;
        for (const std::string& w : outcome.wrong) ADD_FAILURE() << c.Name() << " read as a message it does not show: " << w;
    }
    const double rate = static_cast<double>(read) / shown;
    std::printf("[   rate   ] %-13s %4d of %4d symbols read (%5.1f%%) in %zu images\n", cp::KindName(kind), read, shown,
                100 * rate, cases.size());
    RecordProperty("read", read);
    RecordProperty("shown", shown);
    if (!Emulated()) {
        EXPECT_GE(rate, FloorOf(kind)) << cp::KindName(kind);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RealImages, testing::ValuesIn(cp::AllKinds()),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(cp::KindName(info.param)); });

// ---- damage that must never read wrong ----

Bytes Message(int32_t version, uint32_t seed) { return cp::MessageFor(version, static_cast<int32_t>(seed % 3), 0.9, seed); }

cp::Modules FromRows(const std::vector<std::string>& rows) {
    cp::Modules m;
    m.rows = static_cast<int32_t>(rows.size());
    m.columns = static_cast<int32_t>(rows[0].size());
    m.quiet = 2;
    for (const std::string& row : rows)
        for (char c : row) m.dark.push_back(c == '#' ? 1 : 0);
    return m;
}

// The symbol's codewords, data and check, as painted.
std::vector<uint8_t> Codewords(const Bytes& message, int32_t version) {
    std::vector<uint8_t> codewords(kCodewordBufferSize);
    int32_t count = 0;
    EXPECT_EQ(EncodeMessage(codewords.data(), message.data(), version, static_cast<int32_t>(message.size()), 0, 0, count),
              KV_OK);
    GaloisTables gf{};
    AddCheckCodewords(gf, codewords.data(), VersionTable[version].checkCase);
    return codewords;
}

// A symbol on plain paper, slightly turned, at pitch pixels; its corners.
cp::Image Paper(const cp::Modules& m, double pitch, cp::Random& random, double corners[8]) {
    cp::Pose pose;
    pose.pitch = pitch;
    pose.angle = random.Uniform(-6, 6);
    const double size = std::max(m.TotalColumns(), m.TotalRows()) * pitch;
    pose.centreX = pose.centreY = size * 0.6 + 8;
    cp::Image image(static_cast<int32_t>(size * 1.2 + 16), static_cast<int32_t>(size * 1.2 + 16), 220);
    const cp::Homography map = cp::PoseMap(m, pose, random);
    cp::RenderSymbol(image, m, map, 30, 220);
    cp::SymbolCorners(m, map, corners);
    return image;
}

void ExpectNeverWrong(const cp::Image& image, const std::vector<Bytes>& shown, const std::string& what) {
    for (const std::string& w : ReadShown(image, shown).wrong) ADD_FAILURE() << what << " read as " << w;
}

std::vector<int32_t> DamageVersions() {
    if (Emulated()) return {3, 5, 7};
    return {3, 4, 5, 6, 7};
}

// Discs of ink or paper over the symbol, from a few modules' worth to half
// of it.
TEST(DamagedImages, BlotchesNeverReadWrong) {
    for (int32_t version : DamageVersions()) {
        for (double cover : {0.05, 0.15, 0.3, 0.5}) {
            for (uint32_t seed = 1; seed <= 2; ++seed) {
                cp::Random random(seed * 1000 + static_cast<uint32_t>(version * 10 + cover * 100));
                const Bytes message = Message(version, seed);
                const cp::Modules m = cp::CodeOneModules(message, version);
                ASSERT_GT(m.columns, 0);
                double corners[8];
                cp::Image image = Paper(m, 3, random, corners);
                const double width = corners[2] - corners[0], height = corners[7] - corners[1];
                double covered = 0;
                while (covered < cover * width * height) {
                    const double r = random.Uniform(0.04, 0.15) * std::min(width, height);
                    const double cx = corners[0] + random.Uniform(0, width), cy = corners[1] + random.Uniform(0, height);
                    const uint8_t grey = random.Below(2) ? 30 : 220;
                    for (int32_t y = std::max(0, static_cast<int32_t>(cy - r)); y < std::min(image.height, static_cast<int32_t>(cy + r) + 1); ++y)
                        for (int32_t x = std::max(0, static_cast<int32_t>(cx - r)); x < std::min(image.width, static_cast<int32_t>(cx + r) + 1); ++x)
                            if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) < r * r) image.At(x, y) = grey;
                    covered += 3.14159 * r * r;
                }
                cp::GaussianBlur(image, 0.6);
                ExpectNeverWrong(image, {message}, "version " + std::to_string(version) + ", blotched " + std::to_string(cover));
            }
        }
    }
}

// Half the symbol or more gone: cut by the image's edge, or covered over
// with paper.
TEST(DamagedImages, CutSymbolsNeverReadWrong) {
    for (int32_t version : DamageVersions()) {
        for (uint32_t seed = 1; seed <= 2; ++seed) {
            cp::Random random(seed * 77 + static_cast<uint32_t>(version));
            const Bytes message = Message(version, seed + 10);
            const cp::Modules m = cp::CodeOneModules(message, version);
            ASSERT_GT(m.columns, 0);
            double corners[8];
            const cp::Image whole = Paper(m, 3, random, corners);
            const int32_t midX = static_cast<int32_t>((corners[0] + corners[2]) / 2);
            const int32_t midY = static_cast<int32_t>((corners[1] + corners[7]) / 2);
            struct Cut {
                const char* name;
                int32_t left, top, right, bottom;  // kept, half-open
            };
            const Cut cuts[] = {
                {"left half", 0, 0, midX, whole.height},          {"right half", midX, 0, whole.width, whole.height},
                {"top half", 0, 0, whole.width, midY},            {"bottom half", 0, midY, whole.width, whole.height},
                {"top left quarter", 0, 0, midX, midY},           {"bottom right quarter", midX, midY, whole.width, whole.height},
            };
            for (const Cut& cut : cuts) {
                cp::Image kept(cut.right - cut.left, cut.bottom - cut.top, 0);
                for (int32_t y = 0; y < kept.height; ++y)
                    for (int32_t x = 0; x < kept.width; ++x) kept.At(x, y) = whole.At(x + cut.left, y + cut.top);
                ExpectNeverWrong(kept, {message}, std::string("version ") + std::to_string(version) + ", " + cut.name);
                // The same part left in place, the rest papered over.
                cp::Image covered(whole.width, whole.height, 220);
                for (int32_t y = cut.top; y < cut.bottom; ++y)
                    for (int32_t x = cut.left; x < cut.right; ++x) covered.At(x, y) = whole.At(x, y);
                ExpectNeverWrong(covered, {message}, std::string("version ") + std::to_string(version) + ", only the " + cut.name);
            }
        }
    }
}

// The fixed patterns right and the codewords not those of any message:
// random ones, or a real symbol's with more wrong than its check codewords
// mend.
TEST(DamagedImages, NearMissSymbolsNeverReadWrong) {
    std::vector<int32_t> versions = DamageVersions();
    versions.push_back(8);
    for (int32_t version : versions) {
        const VersionInfo& v = VersionTable[version];
        const int32_t total = TotalCodewords(v);
        for (uint32_t seed = 1; seed <= 2; ++seed) {
            cp::Random random(seed * 31 + static_cast<uint32_t>(version));
            std::vector<uint8_t> noise(kCodewordBufferSize);
            for (int32_t i = 0; i < total; ++i) noise[static_cast<size_t>(i)] = static_cast<uint8_t>(random.Bits());
            double corners[8];
            ExpectNeverWrong(Paper(FromRows(kvtest::SymbolMatrix(version, noise.data())), 3, random, corners), {},
                             "version " + std::to_string(version) + " of random codewords");

            const Bytes message = Message(version, seed + 20);
            for (int32_t wrong : {v.blocks * (v.checkPerBlock / 2 + 1), total * 2 / 5}) {
                std::vector<uint8_t> codewords = Codewords(message, version);
                std::vector<int32_t> order(static_cast<size_t>(total));
                for (int32_t i = 0; i < total; ++i) order[static_cast<size_t>(i)] = i;
                for (int32_t i = 0; i < wrong && i < total; ++i) {
                    std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(i + random.Below(total - i))]);
                    codewords[static_cast<size_t>(order[static_cast<size_t>(i)])] ^= static_cast<uint8_t>(1 + random.Below(255));
                }
                ExpectNeverWrong(Paper(FromRows(kvtest::SymbolMatrix(version, codewords.data())), 3, random, corners),
                                 {message}, "version " + std::to_string(version) + " with " + std::to_string(wrong) + " codewords wrong");
            }
        }
    }
}

// A page tiled with symbols whose fixed patterns are right and codewords
// random: every tile is a candidate worth trying, and the search still
// stops within its budget of grey values; a blank page of the size costs
// none beyond the one pass.
TEST(DamagedImages, ManyCandidatesStayWithinTheSearchBudget) {
    cp::Random random(77);
    std::vector<uint8_t> noise(kCodewordBufferSize);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random.Bits());
    double corners[8];
    const cp::Image tile = Paper(FromRows(kvtest::SymbolMatrix(5, noise.data())), 3, random, corners);
    cp::Image page(1200, 1200, 255);
    for (int32_t y = 0; y + tile.height <= page.height; y += tile.height)
        for (int32_t x = 0; x + tile.width <= page.width; x += tile.width)
            for (int32_t j = 0; j < tile.height; ++j)
                for (int32_t i = 0; i < tile.width; ++i) page.At(x + i, y + j) = tile.At(i, j);
    const int64_t pixels = int64_t{page.width} * page.height;
    int64_t samples = 0;
    EXPECT_TRUE(ReadImage(page.View(), 64, &samples).empty());
    // One candidate's work past the budget at most: version C's takes well
    // under a million grey values.
    EXPECT_LE(samples, ReadImageSampleBudget(pixels) + 1000000);
    EXPECT_GT(samples, 0);

    const cp::Image blank(1200, 1200, 255);
    EXPECT_TRUE(ReadImage(blank.View(), 64, &samples).empty());
    EXPECT_EQ(samples, 0);
}

// ---- views the corpus draws at random, at their hardest ----

// The one message ReadImage reports for the image, or why not.
std::string OnlyMessage(const cp::Image& image) {
    const std::vector<ReadResult> results = ReadImage(image.View());
    if (results.empty()) return "(nothing read)";
    if (results.size() > 1) return "(more than one symbol)";
    if (results[0].status != ReadStatus::kOk) return "(not read)";
    return Text(results[0].message.bytes);
}

// A label wrapped round a bottle, its columns crowding towards the rims.
TEST(HardViews, WrappedLabelsRead) {
    for (int32_t version : {4, 6, 8}) {
        for (double arc : {60.0, 75.0, 90.0}) {
            const Bytes message = Message(version, static_cast<uint32_t>(arc));
            const cp::Modules m = cp::CodeOneModules(message, version);
            ASSERT_GT(m.columns, 0);
            cp::Wrap wrap;
            wrap.pitch = 4;
            wrap.arc = arc;
            wrap.angle = 3;
            const double size = std::max(m.TotalColumns(), m.TotalRows()) * wrap.pitch;
            wrap.centreX = wrap.centreY = size / 2 + 12;
            cp::Image image(static_cast<int32_t>(size + 24), static_cast<int32_t>(size + 24), 220);
            cp::RenderWrapped(image, m, wrap, 30, 220);
            EXPECT_EQ(OnlyMessage(image), Text(message)) << "version " << version << ", arc " << arc;
        }
    }
}

// A camera tilted 50 degrees: modules squashed to 0.64 across one axis of
// the symbol or the other, or across a diagonal.
TEST(HardViews, SquashedModulesRead) {
    for (int32_t version : {3, 5, 7}) {
        const Bytes message = Message(version, 7);
        const cp::Modules m = cp::CodeOneModules(message, version);
        ASSERT_GT(m.columns, 0);
        for (const double direction : {0.0, 90.0, 45.0}) {
            for (const double turn : {0.0, 30.0}) {
                // The symbol turned, then squashed across the direction.
                const double pitch = 3 / 0.64, w = m.TotalColumns(), h = m.TotalRows();
                const double from[8] = {0, 0, w, 0, w, h, 0, h};
                const double a = turn * 3.14159265358979 / 180, d = direction * 3.14159265358979 / 180;
                const double dx = std::cos(d), dy = std::sin(d);
                double to[8];
                for (int i = 0; i < 4; ++i) {
                    const double u = (from[2 * i] - w / 2) * pitch, v = (from[2 * i + 1] - h / 2) * pitch;
                    double x = u * std::cos(a) - v * std::sin(a), y = u * std::sin(a) + v * std::cos(a);
                    const double along = x * dx + y * dy;
                    x -= 0.36 * along * dx, y -= 0.36 * along * dy;
                    to[2 * i] = x + 1.5 * w * pitch / 2 + 10;
                    to[2 * i + 1] = y + 1.5 * h * pitch / 2 + 10;
                }
                cp::Homography map;
                ASSERT_TRUE(cp::Homography::FromQuads(from, to, map));
                cp::Image image(static_cast<int32_t>(1.5 * w * pitch + 20), static_cast<int32_t>(1.5 * h * pitch + 20), 220);
                cp::RenderSymbol(image, m, map, 30, 220);
                EXPECT_EQ(OnlyMessage(image), Text(message))
                    << "version " << version << ", squashed across " << direction << " degrees, turned " << turn;
            }
        }
    }
}

// A quiet zone of one module, black or dark grey beyond it.
TEST(HardViews, NarrowQuietZoneBeforeDarkReads) {
    for (int32_t version = 3; version <= 7; ++version) {
        const Bytes message = Message(version, 11);
        cp::Modules m = cp::CodeOneModules(message, version);
        ASSERT_GT(m.columns, 0);
        m.quiet = 1;
        for (const uint8_t ground : {0, 60}) {
            for (const double pitch : {2.5, 4.0}) {
                cp::Random random(static_cast<uint32_t>(version * 100 + ground + pitch * 10));
                cp::Pose pose;
                pose.pitch = pitch;
                pose.angle = random.Uniform(-5, 5);
                const double size = std::max(m.TotalColumns(), m.TotalRows()) * pitch;
                pose.centreX = pose.centreY = size * 0.6 + 8;
                cp::Image image(static_cast<int32_t>(size * 1.2 + 16), static_cast<int32_t>(size * 1.2 + 16), ground);
                cp::RenderSymbol(image, m, cp::PoseMap(m, pose, random), 30, 220);
                EXPECT_EQ(OnlyMessage(image), Text(message))
                    << "version " << version << ", ground " << int{ground} << ", pitch " << pitch;
            }
        }
    }
}

// The corpus itself: the same seed gives the same images, and each symbol
// lies where its corners say and holds its message: its modules sampled at
// their centres through the corners (half-way grey between dark and light)
// read as the message.
TEST(Corpus, SymbolsLieAtTheirCornersAndHoldTheirMessages) {
    cp::CorpusPlan plan;
    plan.pitches = {2.5, 4};
    plan.versions = {3, 6};
    plan.extra = {};
    for (Kind kind : {Kind::kClean, Kind::kRotated, Kind::kPerspective, Kind::kRescaled, Kind::kTwoSymbols, Kind::kTilted,
                      Kind::kNarrowQuiet}) {
        const std::vector<cp::Case> cases = cp::BuildCases(kind, plan), again = cp::BuildCases(kind, plan);
        ASSERT_EQ(cases.size(), 4u);
        for (size_t i = 0; i < cases.size(); ++i) {
            const cp::Case& c = cases[i];
            EXPECT_EQ(c.image.pixels, again[i].image.pixels) << c.Name();
            for (const cp::Shown& shown : c.symbols) {
                ModuleMatrix matrix;
                matrix.Resize(c.version);
                const double square[8] = {0, 0, static_cast<double>(matrix.columns), 0, static_cast<double>(matrix.columns),
                                          static_cast<double>(matrix.rows), 0, static_cast<double>(matrix.rows)};
                cp::Homography map;
                ASSERT_TRUE(cp::Homography::FromQuads(square, shown.corners, map));
                for (int32_t r = 0; r < matrix.rows; ++r)
                    for (int32_t col = 0; col < matrix.columns; ++col) {
                        double x, y;
                        map.Apply(col + 0.5, r + 0.5, x, y);
                        const int32_t px = std::clamp(static_cast<int32_t>(x), 0, c.image.width - 1);
                        const int32_t py = std::clamp(static_cast<int32_t>(y), 0, c.image.height - 1);
                        matrix.Set(col, r, c.image.At(px, py) < 125);
                    }
                const ReadResult read = ReadMatrix(matrix);
                ASSERT_EQ(read.status, ReadStatus::kOk) << c.Name();
                EXPECT_EQ(read.corrected, 0) << c.Name();
                EXPECT_EQ(Text(read.message.bytes), Text(shown.message)) << c.Name();
            }
        }
    }
}

}  // namespace
}  // namespace kvcodeone::reader
