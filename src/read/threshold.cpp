// Dark and light by a threshold of each pixel's own neighbourhood.
#include <algorithm>
#include <cstddef>

#include "src/read/reader.h"

namespace kvcodeone::reader {

namespace {

// Below this spread a neighbourhood shows no edge.
constexpr int32_t kFlatSpread = 24;

}  // namespace

void ThresholdImage(const GreyImage& image, Threshold& t) {
    t.width = image.width;
    t.height = image.height;
    // Blocks of 8 pixels, larger in large images so that the neighbourhood
    // of 5 x 5 blocks spans several modules of a symbol filling a good part
    // of it.
    const int32_t shorter = std::min(image.width, image.height);
    t.blockSize = std::max<int32_t>(8, shorter / 160);
    t.blocksAcross = (image.width + t.blockSize - 1) / t.blockSize;
    t.blocksDown = (image.height + t.blockSize - 1) / t.blockSize;
    const size_t blocks = static_cast<size_t>(t.blocksAcross) * static_cast<size_t>(t.blocksDown);

    // Each block's lowest and highest value; a pixel's level is halfway
    // between the lowest and the highest of the 5 x 5 blocks around its own.
    // Halfway, not the mean: a blurred light module among dark ones (or the
    // reverse) keeps to its side though the area is mostly of one shade.
    std::vector<uint8_t> low(blocks), high(blocks);
    for (int32_t by = 0; by < t.blocksDown; ++by) {
        const int32_t y0 = by * t.blockSize, y1 = std::min(image.height, y0 + t.blockSize);
        for (int32_t bx = 0; bx < t.blocksAcross; ++bx) {
            const int32_t x0 = bx * t.blockSize, x1 = std::min(image.width, x0 + t.blockSize);
            uint8_t lo = 255, hi = 0;
            for (int32_t y = y0; y < y1; ++y) {
                const uint8_t* row = image.pixels + static_cast<ptrdiff_t>(y) * image.stride;
                for (int32_t x = x0; x < x1; ++x) {
                    lo = std::min(lo, row[x]);
                    hi = std::max(hi, row[x]);
                }
            }
            const size_t i = static_cast<size_t>(by) * static_cast<size_t>(t.blocksAcross) + static_cast<size_t>(bx);
            low[i] = lo;
            high[i] = hi;
        }
    }

    t.level.assign(blocks, 0);
    // The darkest and lightest of the blocks within reach of (bx, by).
    auto spread = [&](int32_t bx, int32_t by, int32_t reach, int32_t& lo, int32_t& hi) {
        const int32_t top = std::max(0, by - reach), bottom = std::min(t.blocksDown - 1, by + reach);
        const int32_t left = std::max(0, bx - reach), right = std::min(t.blocksAcross - 1, bx + reach);
        lo = 255;
        hi = 0;
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = left; x <= right; ++x) {
                const size_t k = static_cast<size_t>(y) * static_cast<size_t>(t.blocksAcross) + static_cast<size_t>(x);
                lo = std::min<int32_t>(lo, low[k]);
                hi = std::max<int32_t>(hi, high[k]);
            }
    };
    for (int32_t by = 0; by < t.blocksDown; ++by) {
        for (int32_t bx = 0; bx < t.blocksAcross; ++bx) {
            // The 3 x 3 blocks around first: light falling off across a wider
            // area would put its level above the light modules on the dim
            // side. The 5 x 5 where those are of one shade.
            int32_t lo = 0, hi = 0;
            spread(bx, by, 1, lo, hi);
            if (hi - lo <= 2 * kFlatSpread) spread(bx, by, 2, lo, hi);
            const size_t i = static_cast<size_t>(by) * static_cast<size_t>(t.blocksAcross) + static_cast<size_t>(bx);
            int32_t level = (lo + hi) / 2;
            if (hi - lo <= kFlatSpread) {
                // No edge near: the level of the blocks above and left, already
                // decided, carries over; with none, the area is light.
                level = lo / 2;
                if (bx > 0 && by > 0) {
                    const size_t up = i - static_cast<size_t>(t.blocksAcross);
                    const int32_t around = (t.level[up] + 2 * t.level[i - 1] + t.level[up - 1]) / 4;
                    if (lo < around) level = around;
                }
            }
            t.level[i] = static_cast<uint8_t>(level);
        }
    }

    t.dark.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels + static_cast<ptrdiff_t>(y) * image.stride;
        uint8_t* out = t.dark.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
        const uint8_t* levels = t.level.data() + static_cast<size_t>(y / t.blockSize) * static_cast<size_t>(t.blocksAcross);
        // A block's width of pixels at a time against its one level.
        for (int32_t x0 = 0, b = 0; x0 < image.width; x0 += t.blockSize, ++b) {
            const int32_t x1 = std::min(image.width, x0 + t.blockSize);
            const uint8_t level = levels[b];
            for (int32_t x = x0; x < x1; ++x) out[x] = row[x] <= level ? 1 : 0;
        }
    }
}

}  // namespace kvcodeone::reader
