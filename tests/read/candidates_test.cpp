// The finder's candidates: the chains found within a part of an image are
// those of the whole image there, and a symbol in a large photo-like scene,
// asked for alone, reads through the sparse first pass and the closer look
// after it at every angle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "read/corpus.h"
#include "src/read/candidates.h"
#include "src/read/reader.h"
#include "src/read/threshold.h"

namespace kvcodeone::reader {
namespace {

namespace cp = kvtest::corpus;
using cp::Bytes;

bool Emulated() {
    const char* value = std::getenv("KVCODEONE_SLOW_EMULATION");
    return value != nullptr && *value != 0 && std::strcmp(value, "0") != 0;
}

void ExpectSameChains(const std::vector<locate::Chain>& a, const std::vector<locate::Chain>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].hits.size(), b[i].hits.size()) << "chain " << i;
        EXPECT_EQ(a[i].step.x, b[i].step.x);
        EXPECT_EQ(a[i].step.y, b[i].step.y);
        for (size_t k = 0; k < a[i].hits.size(); ++k) {
            EXPECT_EQ(a[i].hits[k].at.x, b[i].hits[k].at.x) << "chain " << i << " hit " << k;
            EXPECT_EQ(a[i].hits[k].at.y, b[i].hits[k].at.y) << "chain " << i << " hit " << k;
            EXPECT_EQ(a[i].hits[k].width, b[i].hits[k].width) << "chain " << i << " hit " << k;
        }
    }
}

// A symbol alone on light paper, turned, away from the image's corner: the
// area around it is scanned on the image's own lines against the image's
// own levels, so its chains are the whole image's, in the image's
// coordinates, whether every line is scanned or every third.
TEST(FindChainsWithin, GivesTheWholeImagesChainsInTheImagesCoordinates) {
    const Bytes message = cp::MessageFor(4, 1, 0.8, 3);
    const cp::Modules modules = cp::CodeOneModules(message, 4);
    for (const double angle : {0.0, 33.0, 71.0}) {
        SCOPED_TRACE(angle);
        cp::Image image(420, 300, 220);
        cp::Random random(5);
        cp::Pose pose;
        pose.pitch = 3;
        pose.angle = angle;
        pose.centreX = 251;
        pose.centreY = 163;
        const cp::Homography map = cp::PoseMap(modules, pose, random);
        cp::RenderSymbol(image, modules, map, 30, 220);
        Threshold threshold;
        ThresholdImage(image.View(), threshold);
        double corners[8];
        cp::SymbolCorners(modules, map, corners);
        for (const int64_t lineStep : {1, 3}) {
            SCOPED_TRACE(lineStep);
            const std::vector<locate::Chain> whole = locate::FindChains(image.View(), threshold, lineStep, true);
            ASSERT_FALSE(whole.empty());
            ExpectSameChains(locate::FindChainsWithin(image.View(), threshold, lineStep, corners, 0.3), whole);
            // The whole image as the area.
            const double all[8] = {0, 0, 420, 0, 420, 300, 0, 300};
            ExpectSameChains(locate::FindChainsWithin(image.View(), threshold, lineStep, all, 0), whole);
        }
        // Areas partly or wholly off the image keep to it.
        const double off[8] = {-500, -500, 100, -500, 100, 40, -500, 40};
        for (const locate::Chain& c : locate::FindChainsWithin(image.View(), threshold, 1, off, 0.5))
            for (const locate::Hit& h : c.hits) EXPECT_TRUE(h.at.x >= 0 && h.at.x < 420 && h.at.y >= 0 && h.at.y < 300);
        const double beyond[8] = {900, 900, 1000, 900, 1000, 1000, 900, 1000};
        EXPECT_TRUE(locate::FindChainsWithin(image.View(), threshold, 1, beyond, 0.1).empty());
    }
}

// A camera's view of a megapixel: shapes, a label, the symbol at four
// pixels a module, slightly tilted, blurred and noisy. Asked for one symbol
// the reader looks along a quarter of the lines first, where chains are
// sparse and often do not read, and then closer around them; at every
// angle it reads the message, the same as when asked for every symbol, and
// never another.
TEST(ReadImage, ASymbolAskedForAloneReadsInAPhotoAtEveryAngle) {
    const Bytes message = cp::MessageFor(5, 2, 0.8, 7);
    const cp::Modules modules = cp::CodeOneModules(message, 5);
    const int32_t step = Emulated() ? 60 : 15;
    for (int32_t angle = 0; angle < 360; angle += step) {
        SCOPED_TRACE(angle);
        cp::Random random(1152u + 13u * static_cast<uint32_t>(angle));
        cp::Image image(1152, 864, 200);
        cp::PhotoBackground(image, random);
        cp::TextLabel(image, 40, 500, 288, 172, 9, random);
        cp::Pose pose;
        pose.pitch = 4;
        pose.angle = angle;
        pose.perspective = 0.03;
        pose.centreX = random.Uniform(0.45, 0.65) * 1152;
        pose.centreY = random.Uniform(0.3, 0.6) * 864;
        cp::RenderSymbol(image, modules, cp::PoseMap(modules, pose, random), 35, 210);
        cp::GaussianBlur(image, 0.7);
        cp::GaussianNoise(image, 4, random);
        for (const std::size_t most : {std::size_t{1}, std::size_t{64}}) {
            const std::vector<ReadResult> results = ReadImage(image.View(), most);
            ASSERT_EQ(results.size(), 1u) << "asked for " << most;
            EXPECT_EQ(results[0].status, ReadStatus::kOk);
            EXPECT_EQ(results[0].message.bytes, message) << "asked for " << most;
        }
    }
}

}  // namespace
}  // namespace kvcodeone::reader
