// The local threshold: every processor level gives the blocks the same
// extremes as the plain form, which the test computes again pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "src/read/reader.h"
#include "src/read/threshold.h"
#include "src/simd/isa.h"

namespace kvcodeone::reader {
namespace {

TEST(BlockExtremes, EveryLevelGivesEachBlocksLowestAndHighest) {
    std::mt19937 rng(11);
    const simd::Level levels[] = {simd::Level::kPlain, simd::Level::kSse2, simd::Level::kAvx2, simd::Level::kAvx512};
    for (const int32_t width : {1, 7, 15, 16, 17, 33, 250}) {
        for (const int32_t height : {1, 9, 40}) {
            for (const int32_t shift : {3, 4}) {
                // Rows padded, the padding of a value no pixel has.
                const int64_t stride = width + 5;
                std::vector<uint8_t> pixels(static_cast<size_t>(stride * height), 0);
                for (int32_t y = 0; y < height; ++y)
                    for (int32_t x = 0; x < width; ++x)
                        pixels[static_cast<size_t>(y * stride + x)] = static_cast<uint8_t>(1 + rng() % 254);
                const GreyImage image{pixels.data(), width, height, stride};
                const int32_t size = 1 << shift;
                const int32_t across = (width + size - 1) / size, down = (height + size - 1) / size;
                std::vector<uint8_t> expectLow(static_cast<size_t>(across * down), 255), expectHigh(expectLow.size(), 0);
                for (int32_t y = 0; y < height; ++y)
                    for (int32_t x = 0; x < width; ++x) {
                        const size_t b = static_cast<size_t>((y >> shift) * across + (x >> shift));
                        const uint8_t p = pixels[static_cast<size_t>(y * stride + x)];
                        expectLow[b] = std::min(expectLow[b], p);
                        expectHigh[b] = std::max(expectHigh[b], p);
                    }
                for (const simd::Level level : levels) {
                    std::vector<uint8_t> low, high;
                    BlockExtremes(image, shift, simd::Capped(level), low, high);
                    EXPECT_EQ(low, expectLow) << width << "x" << height << " shift " << shift << " at "
                                              << simd::LevelName(simd::Capped(level));
                    EXPECT_EQ(high, expectHigh) << width << "x" << height << " shift " << shift;
                }
            }
        }
    }
}

// Each block's level is halfway between the extremes of the 3 x 3 blocks
// around it, or of the 5 x 5 where the 3 x 3 are near one value, as counted
// here window by window; flat areas (here: none, the image is noisy
// everywhere) aside.
TEST(ThresholdImage, LevelsFromTheExtremesAround) {
    std::mt19937 rng(3);
    for (const int32_t width : {8, 50, 301}) {
        const int32_t height = 77;
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Patches of 3 x 3 blocks of little spread, among others of much.
            const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(width)), y = static_cast<int32_t>(i / static_cast<size_t>(width));
            const bool calm = (x / 24 + y / 24) % 2 == 0;
            pixels[i] = static_cast<uint8_t>(calm ? 100 + rng() % 40 : rng() % 256);
        }
        const GreyImage image{pixels.data(), width, height, width};
        Threshold t;
        ThresholdImage(image, t);
        std::vector<uint8_t> low, high;
        BlockExtremes(image, t.blockShift, simd::Level::kPlain, low, high);
        for (int32_t by = 0; by < t.blocksDown; ++by)
            for (int32_t bx = 0; bx < t.blocksAcross; ++bx) {
                auto around = [&](int32_t reach, int32_t& lo, int32_t& hi) {
                    lo = 255;
                    hi = 0;
                    for (int32_t y = std::max(0, by - reach); y <= std::min(t.blocksDown - 1, by + reach); ++y)
                        for (int32_t x = std::max(0, bx - reach); x <= std::min(t.blocksAcross - 1, bx + reach); ++x) {
                            lo = std::min<int32_t>(lo, low[static_cast<size_t>(y * t.blocksAcross + x)]);
                            hi = std::max<int32_t>(hi, high[static_cast<size_t>(y * t.blocksAcross + x)]);
                        }
                };
                int32_t lo = 0, hi = 0;
                around(1, lo, hi);
                if (hi - lo <= 48) around(2, lo, hi);
                if (hi - lo <= 24) continue;
                EXPECT_EQ(t.level[static_cast<size_t>(by * t.blocksAcross + bx)], (lo + hi) / 2)
                    << width << " wide, block " << bx << "," << by;
            }
    }
}

}  // namespace
}  // namespace kvcodeone::reader
