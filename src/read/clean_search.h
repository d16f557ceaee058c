// The exact search for symbols in clean images, painted or rescaled: the
// pixel values are compared with a light value as they are, in any of the
// surface formats.
#pragma once

#include <cstdint>
#include <vector>

#include "src/read/types.h"
#include "src/render/surface.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader {

// The search for symbols in a clean, axis-aligned image. A light value is
// taken from the surface's corners and the most common values along its
// edges; the bounding box of the pixels that differ from it is the symbol
// proper (or a painted quiet zone, inside which the search looks again),
// whose proportions name the version and whose width the module pitch, whole
// or not. The modules are taken first between the module edges the image
// shows (where dark meets light in some row or column of the box), which
// follows a rescaled image whose modules are one pixel here and two there,
// then at the even pitch. A candidate must show the version's fixed
// patterns. Every light value and box is tried upright first, then in the
// seven other orientations; then all of that again with modules that are
// not square (up to four times as high as wide, or as wide as high), whose
// box no longer names the version by its proportions alone. The quiet zone
// may be missing: the symbol may touch the surface's edges.
//
// Next yields the candidates one by one, with the light value the modules
// are to be compared with and the modules as sampled; false when none is
// left. The search reads only inside the surface and works on its own
// memory.
class SymbolSearch {
public:
    SymbolSearch(const Surface& surface, int32_t width);
    bool Next(SymbolPlacement& placement, uint32_t& lightPixel, ModuleMatrix& matrix);

    // Pixels read so far to look over the boxes and find their module
    // edges: the part of the search that grows with the image. For the tests.
    int64_t PixelsExamined() const { return examined_; }

private:
    struct Box {
        int64_t left, top, right, bottom;  // half-open
        uint32_t light;
        // Pixel columns and rows, box ends included, where some dark module
        // meets a light one: the module edges as the image has them. Found
        // when the box is first tried.
        bool edgesFound = false;
        std::vector<int64_t> columnEdges, rowEdges;
        // Whether a grid over the box shows both dark and light pixels, as
        // every symbol's box does; looked at when the box is first tried.
        bool looked = false;
        bool mixed = false;
    };
    bool Try(Box& box, int32_t orientation, int32_t version, bool byEdges, bool stretched,
             SymbolPlacement& placement, ModuleMatrix& matrix);
    void LookOver(Box& box);
    void FindEdges(Box& box);

    Surface surface_;
    int32_t width_;
    std::vector<Box> boxes_;
    int64_t step_ = 0;                    // candidates tried so far
    int64_t examined_ = 0;                // see PixelsExamined
};

// The first candidate of a SymbolSearch.
bool LocateSymbol(const Surface& surface, int32_t width, SymbolPlacement& placement,
                  uint32_t& lightPixel);

}  // namespace kvcodeone::reader
