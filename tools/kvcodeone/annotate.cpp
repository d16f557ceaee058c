// read --annotate: a copy of the image with the symbols found marked.
#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {

// Marks each symbol found on a copy of the image: its outline in red, and
// a blue square on its first corner (the top left of the upright symbol).
Painted AnnotateImage(const DecodedImage& image, const std::vector<const double*>& corners) {
    Painted out;
    out.width = image.width;
    out.height = image.height;
    out.stride = image.stride;
    out.bpp = 24;
    out.pixels = image.bgr;
    out.dpiX = out.dpiY = 72;
    auto put = [&](int64_t x, int64_t y, uint8_t b, uint8_t g, uint8_t red) {
        if (x < 0 || y < 0 || x >= out.width || y >= out.height) return;
        uint8_t* p = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(out.stride) +
                     static_cast<size_t>(x) * 3;
        p[0] = b;
        p[1] = g;
        p[2] = red;
    };
    const int64_t thick = 1 + (out.width > out.height ? out.width : out.height) / 400;
    for (const double* c : corners) {
        for (int i = 0; i < 4; ++i) {
            const double x0 = c[2 * i], y0 = c[2 * i + 1], x1 = c[(2 * i + 2) % 8], y1 = c[(2 * i + 3) % 8];
            const double dx = x1 - x0, dy = y1 - y0;
            const int64_t steps = static_cast<int64_t>((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy)) + 1;
            for (int64_t k = 0; k <= steps && steps < 4 * int64_t{kMaxImageSide}; ++k) {
                const int64_t x = static_cast<int64_t>(x0 + dx * k / steps), y = static_cast<int64_t>(y0 + dy * k / steps);
                for (int64_t a = -thick / 2; a <= thick / 2; ++a)
                    for (int64_t b = -thick / 2; b <= thick / 2; ++b) put(x + a, y + b, 0, 0, 255);
            }
        }
        const int64_t half = 2 + thick * 2;
        for (int64_t a = -half; a <= half; ++a)
            for (int64_t b = -half; b <= half; ++b)
                put(static_cast<int64_t>(c[0]) + a, static_cast<int64_t>(c[1]) + b, 255, 0, 0);
    }
    return out;
}

}  // namespace kvcodeone::cli
