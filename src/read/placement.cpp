// Placements, their grids of module centres and their corners.
#include "src/read/placement.h"

#include <algorithm>
#include <cmath>

#include "src/read/geometry.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader {

// Maps an upright symbol's module (c, r) to the pixel at its centre. Mirroring is undone first, in
// the symbol's own columns, and the quarter turns follow; swapping the two would land on other
// modules at 90 and 270 degrees.
void ModuleCentre(const PixelGrid& g, int32_t c, int32_t r, int64_t& x, int64_t& y) {
    if (g.mirrored) c = g.columns - 1 - c;
    int64_t across = c, down = r;
    switch (g.rotation) {
        // Clockwise: module (0, 0) goes to the last grid column of the first grid row, the top
        // right.
        case 90: across = g.rows - 1 - r; down = c; break;
        case 180: across = g.columns - 1 - c; down = g.rows - 1 - r; break;
        case 270: across = r; down = g.columns - 1 - c; break;
        default: break;
    }
    const int64_t gridColumns = Turned(g.rotation) ? g.rows : g.columns;
    const int64_t gridRows = Turned(g.rotation) ? g.columns : g.rows;
    // Uneven grids give their boundaries: one more entry than there are grid columns across and
    // grid rows down, already in turned order. Edges 10 and 15 enclose pixels 10 to 14, so the
    // centre is (10 + 15 - 1) / 2 = 12.
    if (g.edgesAcross != nullptr) {
        x = (g.edgesAcross[across] + g.edgesAcross[across + 1] - 1) / 2;
        y = (g.edgesDown[down] + g.edgesDown[down + 1] - 1) / 2;
        return;
    }
    // Multiplying before dividing keeps rounding from adding up along the grid. With width 50 and
    // 20 columns, column 3 gives 7 * 50 / 40 = 8, inside its span of 7.5 to 10.
    x = g.left + (2 * across + 1) * g.width / (2 * gridColumns);
    y = g.top + (2 * down + 1) * g.height / (2 * gridRows);
}

// Builds an evenly divided grid, from the measured symbol box if there is one, else from the
// module size. On false g must not be used: it may be untouched or hold an empty box.
bool GridOfPlacement(const SymbolPlacement& placement, PixelGrid& g) {
    if (!IsDrawnVersion(placement.version)) return false;
    if (placement.rotation != 0 && placement.rotation != 90 && placement.rotation != 180 &&
        placement.rotation != 270)
        return false;
    const VersionInfo& v = VersionTable[placement.version];
    const bool turned = Turned(placement.rotation);
    // Columns and rows stay those of the upright symbol; ModuleCentre swaps them for a quarter
    // turn.
    g = PixelGrid{0, 0, 0, 0, v.columns, v.rows, placement.rotation, placement.mirrored, nullptr, nullptr};
    if (placement.symbolWidth > 0 && placement.symbolHeight > 0) {
        g.left = placement.symbolLeft;
        g.top = placement.symbolTop;
        g.width = placement.symbolWidth;
        g.height = placement.symbolHeight;
        return true;
    }
    if (placement.moduleSize < 1) return false;
    const int64_t m = placement.moduleSize;
    // The placement's left and top include the quiet zone, while the grid starts at the symbol
    // itself.
    g.left = placement.left + kQuietModules * m;
    g.top = placement.top + kQuietModules * m;
    g.width = (turned ? v.rows : v.columns) * m;
    g.height = (turned ? v.columns : v.rows) * m;
    return true;
}

// Accepts only an exact, unturned size match, and the lowest matching version wins. On false
// placement is left as it was.
bool PlacementFromRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       int32_t moduleSize, SymbolPlacement& placement) {
    if (moduleSize < 1) return false;
    for (int32_t version = kFirstVersion; version <= kLastSmallVersion; ++version) {
        const VersionInfo& v = VersionTable[version];
        // The products are 64 bits wide, so a huge module size cannot overflow into a false match.
        if (int64_t{v.totalColumns} * moduleSize == width &&
            int64_t{v.totalRows} * moduleSize == height) {
            placement = {left, top, moduleSize, version};
            return true;
        }
    }
    return false;
}

// Right and bottom are exclusive: a box from 10 to 31 is 21 pixels wide. The outer left and top
// can go negative near the image's edge.
SymbolPlacement PlacementOfBox(int64_t left, int64_t top, int64_t right, int64_t bottom, int32_t moduleSize,
                               int32_t version, int32_t rotation, bool mirrored) {
    SymbolPlacement placement;
    placement.left = static_cast<int32_t>(left - int64_t{kQuietModules} * moduleSize);
    placement.top = static_cast<int32_t>(top - int64_t{kQuietModules} * moduleSize);
    placement.moduleSize = moduleSize;
    placement.version = version;
    placement.rotation = rotation;
    placement.mirrored = mirrored;
    placement.symbolLeft = static_cast<int32_t>(left);
    placement.symbolTop = static_cast<int32_t>(top);
    placement.symbolWidth = static_cast<int32_t>(right - left);
    placement.symbolHeight = static_cast<int32_t>(bottom - top);
    return placement;
}

// Corners come out in the symbol's own order, as x, y pairs from its top left, wherever turning
// and mirroring put them. Without a measured box or a drawn version they are all zero.
void PlacementCorners(const SymbolPlacement& p, double corners[8]) {
    double left = p.symbolLeft, top = p.symbolTop, width = p.symbolWidth, height = p.symbolHeight;
    const bool turned = p.rotation == 90 || p.rotation == 270;
    if (!(p.symbolWidth > 0 && p.symbolHeight > 0)) {
        if (!IsDrawnVersion(p.version)) {
            for (int i = 0; i < 8; ++i) corners[i] = 0;
            return;
        }
        const VersionInfo& v = VersionTable[p.version];
        const double m = p.moduleSize;
        left = p.left + kQuietModules * m;
        top = p.top + kQuietModules * m;
        width = (turned ? v.rows : v.columns) * m;
        height = (turned ? v.columns : v.rows) * m;
    }
    // The rectangle's corners clockwise from its top left; the upright
    // symbol's corner i lies at one of them, mirrored first, then turned a
    // quarter clockwise per 90 degrees.
    const double box[8] = {left, top, left + width, top, left + width, top + height, left, top + height};
    // The remainder keeps the sign of a negative rotation, so 4 is added to bring the index into 0
    // to 3.
    const int turns = ((p.rotation / 90) % 4 + 4) % 4;
    for (int i = 0; i < 4; ++i) {
        const int mirrored = p.mirrored ? (i ^ 1) : i;  // 0<->1, 2<->3: left and right swapped
        // Mirrored and turned by 90, corner 0 becomes 1 and then 2, the bottom right of the box.
        const int at = (mirrored + turns) % 4;
        corners[2 * i] = box[2 * at];
        corners[2 * i + 1] = box[2 * at + 1];
    }
}

// The direction of the symbol's top edge, in degrees from 0 up to but not including 360. As y
// grows downwards, angles grow clockwise: a top edge running straight down gives 90.
double CornersAngle(const double corners[8]) {
    double degrees = std::atan2(corners[3] - corners[1], corners[2] - corners[0]) * 180 / 3.14159265358979323846;
    if (degrees < 0) degrees += 360;
    // A tiny negative angle plus 360 can round to exactly 360.
    if (degrees >= 360) degrees -= 360;
    return degrees;
}

// Fills the placement from measured corners given in the symbol's own order. The version indexes
// the table unchecked, so it must be valid.
void PlaceByCorners(int32_t version, const double corners[8], ReadResult& result) {
    const VersionInfo& info = VersionTable[version];
    for (int i = 0; i < 8; ++i) result.corners[i] = corners[i];
    const double topX = corners[2] - corners[0], topY = corners[3] - corners[1];
    const double sideX = corners[6] - corners[0], sideY = corners[7] - corners[1];
    const double angle = CornersAngle(corners);
    result.angle = angle;
    SymbolPlacement& p = result.placement;
    p.version = version;
    // The cross product of top and left edges is positive for an unmirrored symbol: (10, 0) and
    // (0, 20) give 200, while a top edge of (-10, 0) gives -200.
    p.mirrored = topX * sideY - topY * sideX < 0;
    // The nearest quarter turn; 350 degrees rounds to 4 quarters, which wraps to 0.
    p.rotation = static_cast<int32_t>(std::lround(angle / 90)) % 4 * 90;
    const double pitch = std::sqrt(topX * topX + topY * topY) / info.columns;
    p.moduleSize = static_cast<int32_t>(std::max(1.0, std::round(pitch)));
    const locate::Bounds bounds = locate::QuadBounds(corners);
    const double x0 = bounds.left, x1 = bounds.right, y0 = bounds.top, y1 = bounds.bottom;
    // Rounded outwards so the box covers the whole quad: 10.4 to 30.2 gives left 10 and width 21.
    p.symbolLeft = static_cast<int32_t>(std::floor(x0));
    p.symbolTop = static_cast<int32_t>(std::floor(y0));
    p.symbolWidth = static_cast<int32_t>(std::ceil(x1) - std::floor(x0));
    p.symbolHeight = static_cast<int32_t>(std::ceil(y1) - std::floor(y0));
    p.left = static_cast<int32_t>(std::floor(x0 - kQuietModules * pitch));
    p.top = static_cast<int32_t>(std::floor(y0 - kQuietModules * pitch));
}

}  // namespace kvcodeone::reader
