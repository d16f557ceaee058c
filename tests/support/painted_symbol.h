// Paints one symbol through DrawSymbol into a guarded test surface, with the
// call context set up as the fit would leave it, and reads it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/pixel_surface.h"

namespace kvtest {

struct PaintSetup {
    int32_t version = 3;
    uint16_t bitsPerPixel = 8;
    uint8_t bitOrder = 0;
    bool bottomUp = false;
    int32_t padBytes = 0;
    uint32_t left = 0;        // symbol rectangle, quiet zone included
    uint32_t top = 0;
    int32_t margin = 0;       // pixels of surface right of and below the symbol
    int32_t moduleSize = 5;
    uint32_t forePixel = 1;
    uint32_t backPixel = 0;
    bool transparent = false;
    uint8_t initial = 0;      // every byte of the surface before painting
};

struct PaintedSymbol {
    PaintSetup setup;
    GuardedSurface before;    // the surface as it was handed over
    GuardedSurface after;
    int64_t width = 0;        // symbol rectangle in pixels
    int64_t height = 0;
    // The symbol proper within the symbol rectangle.
    uint32_t rectLeft = 0, rectTop = 0, rectWidth = 0, rectHeight = 0;
};

// The surface is filled with setup.initial, or with bytes from seed when
// seed is nonzero.
PaintedSymbol PaintSymbol(const PaintSetup& setup, const uint8_t* codewords, uint32_t seed = 0);

// The whole symbol, quiet zone included, sampled at module centres.
std::vector<std::string> ReadModules(const PaintedSymbol& p);

}  // namespace kvtest
