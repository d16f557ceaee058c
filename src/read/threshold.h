// The first stage for grey images: each pixel told dark or light by a level
// of its own neighbourhood.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/read/image.h"
#include "src/simd/isa.h"

namespace kvcodeone::reader {

// The image told dark and light by a threshold of its own neighbourhood:
// square blocks, each with the level halfway between the lowest and highest
// values of the 3 x 3 blocks around it (of the 5 x 5 where those are of
// about one shade), so that uneven light, low contrast and blur still give
// clean modules. Where that neighbourhood has almost one value the level of
// the blocks above and left carries over (a large dark or light area has no
// contrast of its own).
struct Threshold {
    int32_t blockShift = 3;  // blocks of 1 << blockShift pixels a side
    int32_t blocksAcross = 0;
    int32_t blocksDown = 0;
    std::vector<uint8_t> level;  // by block, row by row: dark at or below it

    int32_t LevelAt(int64_t x, int64_t y) const {
        const int64_t bx = std::min<int64_t>(std::max<int64_t>(x, 0) >> blockShift, blocksAcross - 1);
        const int64_t by = std::min<int64_t>(std::max<int64_t>(y, 0) >> blockShift, blocksDown - 1);
        return level[static_cast<std::size_t>(by * blocksAcross + bx)];
    }
};

// The lowest and highest value of each block of 1 << shift pixels a side,
// block rows top first, with the kernels of level (the plain form below
// SSE2); every level gives the same values.
void BlockExtremes(const GreyImage& image, int32_t shift, simd::Level level, std::vector<uint8_t>& low,
                   std::vector<uint8_t>& high);

#if defined(KVCODEONE_HAVE_SSE2)
// threshold_sse2.cpp, called at the SSE2 level or wider: a row of width
// pixels folded into the lowest (lo) and highest (hi) value of each column
// so far, sixteen columns at a time.
void FoldColumnsSse2(const uint8_t* row, int32_t width, uint8_t* lo, uint8_t* hi);
#endif

// Fills threshold for the image (which must hold a pixel at least). Pixel
// (x, y) is dark when it is at or below level[(y >> blockShift) *
// blocksAcross + (x >> blockShift)].
void ThresholdImage(const GreyImage& image, Threshold& threshold);

}  // namespace kvcodeone::reader
