// Dark and light by a threshold of each pixel's own neighbourhood.
#include <algorithm>
#include <cstddef>

#include "src/read/threshold.h"
#include "src/simd/isa.h"

namespace kvcodeone::reader {

namespace {

// One row folded into the lowest and highest value of each column so far.
void FoldColumnsPlain(const uint8_t* row, int32_t width, uint8_t* lo, uint8_t* hi) {
    for (int32_t x = 0; x < width; ++x) {
        lo[x] = std::min(lo[x], row[x]);
        hi[x] = std::max(hi[x], row[x]);
    }
}

// Below this spread a neighbourhood shows no edge.
constexpr int32_t kFlatSpread = 24;

}  // namespace

void BlockExtremes(const GreyImage& image, int32_t shift, simd::Level level, std::vector<uint8_t>& low,
                   std::vector<uint8_t>& high) {
    const int32_t size = 1 << shift;
    const int32_t across = (image.width + size - 1) / size, down = (image.height + size - 1) / size;
    low.assign(static_cast<size_t>(across) * static_cast<size_t>(down), 255);
    high.assign(low.size(), 0);
    // A block row's rows folded column by column as the pixels lie, then
    // each block's columns folded into its own values.
    std::vector<uint8_t> columnLow(static_cast<size_t>(image.width)), columnHigh(static_cast<size_t>(image.width));
    for (int32_t by = 0; by < down; ++by) {
        std::fill(columnLow.begin(), columnLow.end(), 255);
        std::fill(columnHigh.begin(), columnHigh.end(), 0);
        const int32_t y1 = std::min(image.height, (by + 1) * size);
        for (int32_t y = by * size; y < y1; ++y) {
            const uint8_t* row = image.pixels + static_cast<ptrdiff_t>(y) * image.stride;
#if defined(KVCODEONE_HAVE_SSE2)
            if (level >= simd::Level::kSse2) {
                FoldColumnsSse2(row, image.width, columnLow.data(), columnHigh.data());
                continue;
            }
#endif
            static_cast<void>(level);
            FoldColumnsPlain(row, image.width, columnLow.data(), columnHigh.data());
        }
        uint8_t* lo = low.data() + static_cast<size_t>(by) * static_cast<size_t>(across);
        uint8_t* hi = high.data() + static_cast<size_t>(by) * static_cast<size_t>(across);
        for (int32_t bx = 0; bx < across; ++bx) {
            const int32_t x0 = bx * size, x1 = std::min(image.width, x0 + size);
            lo[bx] = *std::min_element(columnLow.begin() + x0, columnLow.begin() + x1);
            hi[bx] = *std::max_element(columnHigh.begin() + x0, columnHigh.begin() + x1);
        }
    }
}

void ThresholdImage(const GreyImage& image, Threshold& t) {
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
    std::vector<uint8_t> low, high;
    BlockExtremes(image, t.blockShift, simd::CurrentLevel(), low, high);

    // The darkest and lightest within one and two blocks of each block,
    // each a run of steps of one: across first, then down.
    const int32_t across = t.blocksAcross, down = t.blocksDown;
    auto at = [across](int32_t bx, int32_t by) {
        return static_cast<size_t>(by) * static_cast<size_t>(across) + static_cast<size_t>(bx);
    };
    std::vector<uint8_t> rowLow[2], rowHigh[2], areaLow[2], areaHigh[2];
    for (int32_t r = 0; r < 2; ++r) {
        rowLow[r].resize(blocks);
        rowHigh[r].resize(blocks);
        areaLow[r].resize(blocks);
        areaHigh[r].resize(blocks);
    }
    // Each of count values step apart with its neighbours either side.
    auto spread = [](const uint8_t* lo, const uint8_t* hi, int32_t count, ptrdiff_t step, uint8_t* outLo,
                     uint8_t* outHi) {
        for (int32_t i = 0; i < count; ++i) {
            uint8_t l = lo[i * step], h = hi[i * step];
            if (i > 0) {
                l = std::min(l, lo[(i - 1) * step]);
                h = std::max(h, hi[(i - 1) * step]);
            }
            if (i + 1 < count) {
                l = std::min(l, lo[(i + 1) * step]);
                h = std::max(h, hi[(i + 1) * step]);
            }
            outLo[i * step] = l;
            outHi[i * step] = h;
        }
    };
    for (int32_t by = 0; by < down; ++by) {
        const size_t row = at(0, by);
        spread(&low[row], &high[row], across, 1, &rowLow[0][row], &rowHigh[0][row]);
        spread(&rowLow[0][row], &rowHigh[0][row], across, 1, &rowLow[1][row], &rowHigh[1][row]);
    }
    for (int32_t bx = 0; bx < across; ++bx) {
        const ptrdiff_t step = across;
        spread(&rowLow[0][bx], &rowHigh[0][bx], down, step, &areaLow[0][bx], &areaHigh[0][bx]);
        // Two down: one down, then one down again into the across-only
        // values, which are not needed after.
        spread(&rowLow[1][bx], &rowHigh[1][bx], down, step, &areaLow[1][bx], &areaHigh[1][bx]);
        spread(&areaLow[1][bx], &areaHigh[1][bx], down, step, &rowLow[1][bx], &rowHigh[1][bx]);
    }
    areaLow[1].swap(rowLow[1]);
    areaHigh[1].swap(rowHigh[1]);

    t.level.assign(blocks, 0);
    for (int32_t by = 0; by < down; ++by) {
        for (int32_t bx = 0; bx < across; ++bx) {
            // The 3 x 3 blocks around first: light falling off across a wider
            // area would put its level above the light modules on the dim
            // side. The 5 x 5 where those are of one shade.
            const size_t i = at(bx, by);
            int32_t lo = areaLow[0][i], hi = areaHigh[0][i];
            if (hi - lo <= 2 * kFlatSpread) {
                lo = areaLow[1][i];
                hi = areaHigh[1][i];
            }
            int32_t level = (lo + hi) / 2;
            if (hi - lo <= kFlatSpread) {
                // No edge near: the level of the blocks above and left, already
                // decided, carries over; with none, the area is light.
                level = lo / 2;
                if (bx > 0 && by > 0) {
                    const size_t up = i - static_cast<size_t>(across);
                    const int32_t around = (t.level[up] + 2 * t.level[i - 1] + t.level[up - 1]) / 4;
                    if (lo < around) level = around;
                }
            }
            t.level[i] = static_cast<uint8_t>(level);
        }
    }
}

}  // namespace kvcodeone::reader
