/*
 * Runs DrawSymbol on a surface built for the purpose and keeps the picture from before and after.
 * PaintSymbol sizes and fills the surface, binds a call context to the copy to be painted, and
 * records where the symbol proper lies. ReadModules then samples the painted copy with the same
 * setup.
 */
#include "support/painted_symbol.h"

#include <memory>
#include <random>

#include "src/api/call_context.h"
#include "src/api/drawing.h"
#include "src/render/layout.h"
#include "support/symbol_model.h"

namespace kvtest {

namespace {

SurfaceShape ShapeFor(const PaintSetup& setup, int64_t width, int64_t height) {
    SurfaceShape shape;
    // Left 10, a symbol 110 pixels wide and margin 3 give a surface 123 pixels wide.
    shape.width = static_cast<int32_t>(setup.left + width + setup.margin);
    shape.rows = static_cast<int32_t>(setup.top + height + setup.margin);
    shape.bitsPerPixel = setup.bitsPerPixel;
    shape.bitOrder = setup.bitOrder;
    shape.bottomUp = setup.bottomUp;
    shape.padBytes = setup.padBytes;
    return shape;
}

}  // namespace

PaintedSymbol PaintSymbol(const PaintSetup& setup, const uint8_t* codewords, uint32_t seed) {
    // The size used when the version is outside 3 to 10, which have their structure looked up
    // instead.
    int64_t columns = 22, rows = 20;
    if (setup.version >= 3 && setup.version <= 10) {
        columns = StructureOf(setup.version).columns + 4;
        rows = StructureOf(setup.version).rows + 4;
    }
    const int64_t width = columns * setup.moduleSize;
    const int64_t height = rows * setup.moduleSize;
    GuardedSurface surface(ShapeFor(setup, width, height), setup.initial);
    // The same seed repeats the same bytes, row padding included. This has to come before the
    // copies are taken, so that both start out identical.
    if (seed != 0) {
        std::mt19937 rng(seed);
        for (int32_t y = 0; y < surface.shape().rows; ++y)
            for (int32_t i = 0; i < surface.rowBytes(); ++i) surface.row(y)[i] = static_cast<uint8_t>(rng());
    }

    PaintedSymbol p{setup, surface, surface, width, height};
    auto ctx = std::make_unique<kvcodeone::CallContext>();
    // Binds to the copy inside p, not to the local surface; otherwise the drawing would miss
    // p.after.
    p.after.BindTo(*ctx);
    ctx->rectLeft = setup.left;
    ctx->rectTop = setup.top;
    ctx->rectWidth = static_cast<uint32_t>(width);
    ctx->rectHeight = static_cast<uint32_t>(height);
    ctx->moduleWidth = setup.moduleSize;
    ctx->moduleHeight = setup.moduleSize;
    ctx->forePixel = setup.forePixel;
    ctx->backPixel = setup.backPixel;
    ctx->transparent = setup.transparent ? 1 : 0;
    kvcodeone::DrawSymbol(*ctx, codewords, setup.version);
    const kvcodeone::PixelRect proper = kvcodeone::SymbolProperRect(kvcodeone::DescribePaint(*ctx));
    p.rectLeft = static_cast<uint32_t>(proper.left);
    p.rectTop = static_cast<uint32_t>(proper.top);
    p.rectWidth = static_cast<uint32_t>(proper.width);
    p.rectHeight = static_cast<uint32_t>(proper.height);
    return p;
}

std::vector<std::string> ReadModules(const PaintedSymbol& p) {
    return SampleModules(p.after, p.setup.left, p.setup.top, p.setup.moduleSize,
                         static_cast<int32_t>(p.width / p.setup.moduleSize),
                         static_cast<int32_t>(p.height / p.setup.moduleSize), p.setup.forePixel,
                         p.setup.backPixel);
}

}  // namespace kvtest
