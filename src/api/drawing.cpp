/*
 * Copies the surface, placement and pixel values out of the call context into fresh descriptions,
 * then hands them to the painter or the rectangle fill. Nothing is kept between calls, so a change
 * to the context, such as the rectangle that FitSymbol narrows, reaches the next draw.
 */
#include "src/api/drawing.h"

#include "src/render/module_painter.h"

namespace kvcodeone {

Surface SurfaceOf(const CallContext& ctx) {
    Surface s;
    s.bits = ctx.bits;
    s.stride = ctx.stride;
    // ValidateTarget refuses a row count of 0 or below, so after it this cast keeps the value.
    s.rows = static_cast<int32_t>(ctx.surfaceHeight);
    s.bitsPerPixel = ctx.bitsPerPixel;
    s.bitOrder = ctx.bitOrder;
    return s;
}

PaintDescription DescribePaint(const CallContext& ctx) {
    PaintDescription paint;
    paint.surface = SurfaceOf(ctx);
    paint.rectLeft = ctx.rectLeft;
    paint.rectTop = ctx.rectTop;
    paint.rectWidth = ctx.rectWidth;
    paint.rectHeight = ctx.rectHeight;
    paint.moduleWidth = ctx.moduleWidth;
    paint.moduleHeight = ctx.moduleHeight;
    paint.forePixel = ctx.forePixel;
    paint.backPixel = ctx.backPixel;
    paint.transparent = ctx.transparent != 0;
    return paint;
}

void DrawSymbol(const CallContext& ctx, const uint8_t* codewords, int32_t version) {
    PaintSymbol(DescribePaint(ctx), codewords, version);
}

void FillPixelRect(CallContext& ctx, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) {
    FillSurfaceRect(SurfaceOf(ctx), x0, y0, x1, y1, value);
}

}  // namespace kvcodeone
