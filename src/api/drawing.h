// The seam between the call and the symbol rendering: the call context's
// surface, rectangle, module size, pixel values and transparency become the
// one PaintDescription that src/render/ paints with.
#pragma once

#include <cstdint>

#include "src/api/call_context.h"
#include "src/render/fill.h"
#include "src/render/layout.h"
#include "src/render/paint_description.h"

namespace kvcodeone {

// The surface of the call: bits, stride, surfaceHeight (taken as signed by
// the fill), bitsPerPixel and bitOrder.
Surface SurfaceOf(const CallContext& ctx);

PaintDescription DescribePaint(const CallContext& ctx);

// Paints the whole symbol of version 3 (A) to 10 (H) from codewords into the
// call's surface, in the rectangle the fit left in the call context, with
// the module-map painter. Other versions draw nothing.
void DrawSymbol(const CallContext& ctx, const uint8_t* codewords, int32_t version);

// The layout's marks of the call through any fill sink.
template <typename Fill>
void DrawSymbolWith(const CallContext& ctx, const uint8_t* codewords, int32_t version, Fill&& fill) {
    DrawSymbolWith(DescribePaint(ctx), codewords, version, fill);
}

// Fills the rectangle of the call's surface with value.
void FillPixelRect(CallContext& ctx, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value);

// Marks straight into the call's surface, one by one.
struct ContextFill {
    CallContext& ctx;
    void operator()(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) const {
        FillPixelRect(ctx, x0, y0, x1, y1, value);
    }
};

}  // namespace kvcodeone
