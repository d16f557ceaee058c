// The images the reader takes, to grey: each format's channels where they
// lie, alpha over white, rows in either order; the caller's own grey rows
// used as they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "src/read/image.h"
#include "src/read/reader.h"

namespace {

namespace rd = kvcodeone::reader;
using rd::PixelFormat;

TEST(GreyOfImage, EachFormatAndRowOrder) {
    // Two pixels a row, two rows: (red, green, blue, alpha) each.
    const uint8_t rgba[2][2][4] = {{{255, 0, 0, 255}, {0, 0, 255, 255}}, {{0, 130, 0, 255}, {10, 20, 30, 0}}};
    const uint8_t opaque[2][2] = {{76, 29}, {76, 18}};   // 299 R + 587 G + 114 B, rounded
    const uint8_t overWhite[2][2] = {{76, 29}, {76, 255}};  // the last pixel has no alpha
    struct Case {
        PixelFormat format;
        int32_t red, green, blue, alpha;  // byte offsets within a pixel; alpha -1: none
    };
    const Case cases[] = {
        {PixelFormat::kBgr24, 2, 1, 0, -1},
        {PixelFormat::kRgb24, 0, 1, 2, -1},
        {PixelFormat::kBgra32, 2, 1, 0, 3},
        {PixelFormat::kRgba32, 0, 1, 2, 3},
    };
    for (const Case& c : cases) {
        const int32_t bytes = rd::BytesPerPixel(c.format);
        for (const bool bottomUp : {false, true}) {
            const int64_t rowBytes = 2 * bytes + 3;  // padded
            std::vector<uint8_t> block(static_cast<size_t>(2 * rowBytes), 0xEE);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 2; ++x) {
                    uint8_t* at = block.data() + (bottomUp ? 1 - y : y) * rowBytes + x * bytes;
                    at[c.red] = rgba[y][x][0];
                    at[c.green] = rgba[y][x][1];
                    at[c.blue] = rgba[y][x][2];
                    if (c.alpha >= 0) at[c.alpha] = rgba[y][x][3];
                }
            const rd::ImageView view{bottomUp ? block.data() + rowBytes : block.data(), c.format, 2, 2,
                                     bottomUp ? -rowBytes : rowBytes};
            std::vector<uint8_t> storage;
            const rd::GreyImage grey = rd::GreyOfImage(view, storage);
            ASSERT_EQ(grey.width, 2);
            ASSERT_EQ(grey.height, 2);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 2; ++x) {
                    const uint8_t want = c.alpha >= 0 ? overWhite[y][x] : opaque[y][x];
                    EXPECT_EQ(grey.pixels[y * grey.stride + x], want)
                        << "format " << static_cast<int>(c.format) << (bottomUp ? " bottom up" : "") << " pixel " << x
                        << ", " << y;
                }
        }
    }
}

TEST(GreyOfImage, GreyRowsTopDownAreTheCallersOwn) {
    std::vector<uint8_t> pixels(5 * 3, 9);
    std::vector<uint8_t> storage;
    const rd::GreyImage grey = rd::GreyOfImage({pixels.data(), PixelFormat::kGrey8, 4, 3, 5}, storage);
    EXPECT_EQ(grey.pixels, pixels.data());
    EXPECT_EQ(grey.stride, 5);
    EXPECT_TRUE(storage.empty());
    // Bottom up, they are copied top down.
    pixels[0] = 1;
    const rd::GreyImage copied = rd::GreyOfImage({pixels.data() + 10, PixelFormat::kGrey8, 4, 3, -5}, storage);
    EXPECT_EQ(copied.stride, 4);
    EXPECT_EQ(copied.pixels[2 * 4], 1);
}

}  // namespace
