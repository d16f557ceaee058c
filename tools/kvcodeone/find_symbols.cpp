/*
 * Gathers an image's symbols in two passes that fill one list. FindSymbols gives the colour pixels
 * to the clean search, then, unless one symbol was wanted and is already read, gives the finder
 * the grey copy from GreyPixels. Each good result passes through Complete before it is compared or
 * kept, because SameSymbol works from corners.
 */
#include "tools/kvcodeone/find_symbols.h"

#include <utility>

namespace kvcodeone::cli {
namespace {

bool HasCorners(const double corners[8]) {
    for (int i = 0; i < 8; ++i)
        if (corners[i] != 0) return true;
    return false;
}

void Centre(const double corners[8], double& x, double& y) {
    x = (corners[0] + corners[2] + corners[4] + corners[6]) / 4;
    y = (corners[1] + corners[3] + corners[5] + corners[7]) / 4;
}

// Inside the quadrilateral of the corners, clockwise or not: on the same
// side of all four edges.
bool Inside(const double corners[8], double x, double y) {
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const double ax = corners[2 * i], ay = corners[2 * i + 1];
        // The modulo closes the outline: for i = 3 the indices 8 and 9 wrap to 0 and 1, the first
        // corner.
        const double bx = corners[(2 * i + 2) % 8], by = corners[(2 * i + 3) % 8];
        const double cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        if (cross > 0) ++positive;
        if (cross < 0) ++negative;
    }
    // A cross product of 0 counts for neither side, so a point on an edge is inside. With corners
    // 0,0 10,0 10,10 0,10 the point 15,5 gives +50 and -50 and is outside. Eight zero corners
    // would hold every point.
    return positive == 0 || negative == 0;
}

// Eight zeros stand for corners not set; a result that has corners keeps them and its angle. The
// angle is computed from the corners, so they come first.
void Complete(reader::ReadResult& result) {
    if (!HasCorners(result.corners)) {
        reader::PlacementCorners(result.placement, result.corners);
        result.angle = reader::CornersAngle(result.corners);
    }
}

}  // namespace

std::vector<uint8_t> GreyPixels(const DecodedImage& image) {
    const size_t width = static_cast<size_t>(image.width), height = static_cast<size_t>(image.height);
    std::vector<uint8_t> grey(width * height);
    for (size_t y = 0; y < height; ++y) {
        // Rows start stride bytes apart in the source but width bytes apart in the copy.
        const uint8_t* in = image.bgr.data() + y * static_cast<size_t>(image.stride);
        uint8_t* out = grey.data() + y * width;
        for (size_t x = 0; x < width; ++x, in += 3)
            out[x] = reader::GreyOf(in[2], in[1], in[0]);
    }
    return grey;
}

bool SameSymbol(const reader::ReadResult& a, const reader::ReadResult& b) {
    if (a.message.bytes != b.message.bytes) return false;
    double ax = 0, ay = 0, bx = 0, by = 0;
    Centre(a.corners, ax, ay);
    Centre(b.corners, bx, by);
    return Inside(b.corners, ax, ay) || Inside(a.corners, bx, by);
}

SymbolsFound FindSymbols(const DecodedImage& image, bool all) {
    SymbolsFound found;
    const Surface surface{const_cast<uint8_t*>(image.bgr.data()), image.stride, image.height, 24, 0};
    found.clean = reader::FindAndReadSymbol(surface, image.width);
    if (found.clean.status == reader::ReadStatus::kOk) {
        Complete(found.clean);
        // Copied, not moved, because the caller also gets found.clean.
        found.symbols.push_back(found.clean);
        if (!all) return found;
    }
    const std::vector<uint8_t> grey = GreyPixels(image);
    const reader::GreyImage view{grey.data(), image.width, image.height, image.width};
    // Without all, the finder runs only when the clean search read nothing:
    // its first symbol is the one.
    for (reader::ReadResult& result : reader::ReadImage(view, all ? 64 : 1)) {
        if (result.status != reader::ReadStatus::kOk) continue;
        Complete(result);
        bool seen = false;
        for (const reader::ReadResult& kept : found.symbols) seen = seen || SameSymbol(kept, result);
        if (seen) continue;
        found.symbols.push_back(std::move(result));
        if (!all) break;
    }
    return found;
}

}  // namespace kvcodeone::cli
