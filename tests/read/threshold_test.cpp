// The local threshold: every processor level gives the blocks the same
// extremes as the plain form, which the test computes again pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "src/read/reader.h"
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

}  // namespace
}  // namespace kvcodeone::reader
