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
    // Blocks of 8 pixels, 16 in large images so that the neighbourhood spans
    // several modules of a symbol filling a good part of it; a power of two,
    // so that a pixel's block is a shift away.
    const int32_t shorter = std::min(image.width, image.height);
    t.blockShift = shorter >= 2560 ? 4 : 3;
    const int32_t blockSize = 1 << t.blockShift;
    t.blocksAcross = (image.width + blockSize - 1) / blockSize;
    t.blocksDown = (image.height + blockSize - 1) / blockSize;
    const size_t blocks = static_cast<size_t>(t.blocksAcross) * static_cast<size_t>(t.blocksDown);

    // Each block's lowest and highest value; a pixel's level is halfway
    // between the lowest and the highest of the 5 x 5 blocks around its own.
    // Halfway, not the mean: a blurred light module among dark ones (or the
    // reverse) keeps to its side though the area is mostly of one shade.
    std::vector<uint8_t> low(blocks, 255), high(blocks, 0);
    // Row by row as the pixels lie, each folded into its block's row.
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels + static_cast<ptrdiff_t>(y) * image.stride;
        uint8_t* lo = low.data() + static_cast<size_t>(y >> t.blockShift) * static_cast<size_t>(t.blocksAcross);
        uint8_t* hi = high.data() + static_cast<size_t>(y >> t.blockShift) * static_cast<size_t>(t.blocksAcross);
        for (int32_t x0 = 0, b = 0; x0 < image.width; x0 += blockSize, ++b) {
            const int32_t x1 = std::min(image.width, x0 + blockSize);
            uint8_t l = lo[b], h = hi[b];
            for (int32_t x = x0; x < x1; ++x) {
                l = std::min(l, row[x]);
                h = std::max(h, row[x]);
            }
            lo[b] = l;
            hi[b] = h;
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

}

}  // namespace kvcodeone::reader
