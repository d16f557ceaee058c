// What the painter paints with: the one value the write pipeline hands to
// the symbol rendering, so that rendering needs nothing else of the call.
// Rendering only reads it.
#pragma once

#include <cstdint>

#include "src/render/surface.h"

namespace kvcodeone {

struct PaintDescription {
    Surface surface;
    // The symbol's rectangle in pixels, quiet zone included, as the fit left
    // it (SymbolProperRect, layout.h, gives the symbol proper within it).
    uint32_t rectLeft = 0;
    uint32_t rectTop = 0;
    uint32_t rectWidth = 0;
    uint32_t rectHeight = 0;
    int32_t moduleWidth = 0;  // pixels; always equal, at least 5
    int32_t moduleHeight = 0;
    uint32_t forePixel = 0;   // dark modules
    uint32_t backPixel = 0;   // light modules and the quiet zone
    bool transparent = false; // light areas keep the surface's pixels
};

// One pixel per module, dark 1 and light 0, over a symbol of columns x rows
// modules, quiet zone included: the layout's marks as a module matrix.
constexpr PaintDescription ModuleUnitDescription(int32_t columns, int32_t rows) {
    PaintDescription unit;
    unit.rectWidth = static_cast<uint32_t>(columns);
    unit.rectHeight = static_cast<uint32_t>(rows);
    unit.moduleWidth = 1;
    unit.moduleHeight = 1;
    unit.forePixel = 1;
    unit.backPixel = 0;
    return unit;
}

}  // namespace kvcodeone
