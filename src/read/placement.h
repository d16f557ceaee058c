// Where a symbol lies on an image, in each form the reader gives or takes
// it: a placement (a pixel box, a rotation, mirroring), its corners, the
// pixel at each module's centre, the placement of a found quadrilateral.
#pragma once

#include <cstdint>

#include "src/read/types.h"

namespace kvcodeone::reader {

inline bool Turned(int32_t rotation) { return rotation == 90 || rotation == 270; }

// The symbol proper on a surface: its pixel box, the version's modules
// upright, and how they are turned into the box.
struct PixelGrid {
    int64_t left, top, width, height;
    int32_t columns, rows;
    int32_t rotation;
    bool mirrored;
    // When set, the module edges across (modules across + 1 of them) and
    // down, in surface pixels, in place of edges at even multiples of the
    // pitch.
    const int64_t* edgesAcross;
    const int64_t* edgesDown;
};

// The pixel at the centre of module (c, r) of the upright symbol. Module
// edges fall at multiples of width / (modules across), so a pitch of 6.5
// pixels gives modules of 6 and 7 pixels in turn and centres between.
void ModuleCentre(const PixelGrid& g, int32_t c, int32_t r, int64_t& x, int64_t& y);

// The grid of a placement: its symbol box when it has one, else the box its
// left, top and module size give. False for a placement of no version or
// rotation, or without a module size.
bool GridOfPlacement(const SymbolPlacement& placement, PixelGrid& grid);

// The placement of a symbol whose rectangle (quiet zone included) and module
// size are known: the version follows from the size. False when no version
// has that size.
bool PlacementFromRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       int32_t moduleSize, SymbolPlacement& placement);

// The placement of a symbol proper found as a box of pixels (half-open), in
// a rotation and mirroring, at a whole module size.
SymbolPlacement PlacementOfBox(int64_t left, int64_t top, int64_t right, int64_t bottom, int32_t moduleSize,
                               int32_t version, int32_t rotation, bool mirrored);

// The corners of a placed symbol proper in ReadResult's order (top left,
// top right, bottom right, bottom left of the upright symbol), on the pixel
// edges: the image's top left pixel spans 0 to 1 across and down. All 0 for
// a placement of no version.
void PlacementCorners(const SymbolPlacement& placement, double corners[8]);

// The angle of the top edge of corners in that order, left to right, in
// degrees clockwise from the x axis, 0 up to 360.
double CornersAngle(const double corners[8]);

// A symbol found through a map of its modules: its corners in ReadResult's
// order fill the result's corners and angle, and its placement the box
// around them, the rotation nearest the angle, mirroring from their order
// and the module size rounded from the top edge.
void PlaceByCorners(int32_t version, const double corners[8], ReadResult& result);

}  // namespace kvcodeone::reader
