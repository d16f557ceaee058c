// Validation of the image description, and the image it describes as the
// reader takes it.
#include "src/readapi/image_desc.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kvcodeone::readapi {
namespace {

int32_t BytesPerPixel(LONG format) {
    switch (format) {
        case KV_READ_GREY8: return 1;
        case KV_READ_BGR24:
        case KV_READ_RGB24: return 3;
        case KV_READ_BGRA32:
        case KV_READ_RGBA32: return 4;
        default: return 0;
    }
}

}  // namespace

LONG CheckImage(const KvReadImageDesc* image) {
    if (image == nullptr) return KV_READ_ERR_NOIMAGE;
    if (image->size < sizeof(KvReadImageDesc)) return KV_READ_ERR_RECORD;
    const int32_t bytesPerPixel = BytesPerPixel(image->format);
    if (bytesPerPixel == 0) return KV_READ_ERR_FORMAT;
    if (image->width <= 0) return KV_READ_ERR_WIDTH;
    if (image->height <= 0) return KV_READ_ERR_HEIGHT;
    const int64_t width = image->width;
    const int64_t height = image->height;
    if (width > KV_READ_MAX_SIDE || height > KV_READ_MAX_SIDE || width * height > KV_READ_MAX_PIXELS) {
        return KV_READ_ERR_TOOLARGE;
    }
    // Widened before the sign is dropped: -LONG_MIN has no 32-bit value.
    const int64_t stride = image->stride;
    const int64_t rowSpan = stride < 0 ? -stride : stride;
    const int64_t rowBytes = width * bytesPerPixel;  // at most 65536
    if (rowSpan < rowBytes) return KV_READ_ERR_STRIDE;
    if (image->pixels == nullptr) return KV_READ_ERR_NOPIXELS;
    if (image->maxSymbols < 0) return KV_READ_ERR_MAXSYMBOLS;
    // Every row must be reachable from the pointer by ptrdiff_t arithmetic.
    // (height - 1) * rowSpan is below 2^14 * 2^31.
    if ((height - 1) * rowSpan > static_cast<int64_t>(PTRDIFF_MAX) - rowBytes) return KV_READ_ERR_TOOLARGE;
    return KV_READ_OK;
}

reader::ImageView ViewOf(const KvReadImageDesc& image) {
    reader::ImageView view;
    view.pixels = static_cast<const uint8_t*>(image.pixels);
    switch (image.format) {
        case KV_READ_BGR24: view.format = reader::PixelFormat::kBgr24; break;
        case KV_READ_RGB24: view.format = reader::PixelFormat::kRgb24; break;
        case KV_READ_BGRA32: view.format = reader::PixelFormat::kBgra32; break;
        case KV_READ_RGBA32: view.format = reader::PixelFormat::kRgba32; break;
        default: view.format = reader::PixelFormat::kGrey8; break;
    }
    view.width = image.width;
    view.height = image.height;
    view.stride = image.stride;
    return view;
}

}  // namespace kvcodeone::readapi
