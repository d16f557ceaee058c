// The images the reader takes: grey, or colour in the byte orders hosts
// hold, rows top down or bottom up; and their grey, which the finder reads.
#pragma once

#include <cstdint>
#include <vector>

namespace kvcodeone::reader {

// An 8-bit grey image the caller owns; row y starts at pixels + y * stride.
struct GreyImage {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int64_t stride = 0;
};

// How an image's pixels are laid out, a byte each channel.
enum class PixelFormat : int32_t {
    kGrey8,   // 0 black, 255 white
    kBgr24,
    kRgb24,
    kBgra32,  // alpha last; a pixel shows as it would over white
    kRgba32,
};

int32_t BytesPerPixel(PixelFormat format);

// An image the caller owns, in any of the formats; row y starts at pixels +
// y * stride, and stride is negative for rows that lie bottom up. |stride|
// holds at least width pixels.
struct ImageView {
    const uint8_t* pixels = nullptr;
    PixelFormat format = PixelFormat::kGrey8;
    int32_t width = 0;
    int32_t height = 0;
    int64_t stride = 0;
};

// The grey of a colour, as the reader takes every colour image:
// (299 R + 587 G + 114 B) / 1000, rounded.
inline uint8_t GreyOf(uint32_t red, uint32_t green, uint32_t blue) {
    return static_cast<uint8_t>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

// The image as grey: its own rows when they are grey and top down, else a
// copy into storage, converted (may throw std::bad_alloc).
GreyImage GreyOfImage(const ImageView& image, std::vector<uint8_t>& storage);

}  // namespace kvcodeone::reader
