/*
 * Binds the shared drawing sequence to a temporary sink that borrows paint.surface.
 */
#include "src/render/layout.h"

namespace kvcodeone {

void DrawSymbolReference(const PaintDescription& paint, const uint8_t* codewords, int32_t version) {
    DrawSymbolWith(paint, codewords, version, SurfaceFill{paint.surface});
}

}  // namespace kvcodeone
