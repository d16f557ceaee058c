#include "src/render/layout.h"

namespace kvcodeone {

void DrawSymbolReference(PaintDescription& paint, const uint8_t* codewords, int32_t version) {
    const Surface surface = paint.surface;
    DrawSymbolWith(paint, codewords, version, SurfaceFill{surface});
}

}  // namespace kvcodeone
