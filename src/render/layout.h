// The module layout of a Code One symbol, painted from the codeword buffer:
// background with its quiet zone, the version's fixed marks (fixed_marks.h:
// for A to H centre pattern, reference bars with their companion modules,
// the extra module of A and B; for S and T the centre column's top and the
// bottom pattern), and one dark module per set codeword bit.
//
// Every mark is one rectangle of whole modules handed to a fill sink,
// fill(x0, y0, x1, y1, value) with 64-bit pixel corners, in a fixed order.
// This is the one description of the layout: DrawSymbolReference sends the
// marks to FillSurfaceRect one by one; the module-map painter (PaintSymbol,
// module_painter.h) builds its map from the same marks and is proven
// byte-identical to the reference; anything else that wants to see the marks
// (a recorder, the reader's matrix) passes its own sink to DrawSymbolWith.
// Module geometry is computed in 64 bits. Nothing is read back from the
// surface.
#pragma once

#include <cstdint>
#include <type_traits>

#include "src/render/fill.h"
#include "src/render/paint_description.h"
#include "src/symbol/codeword_grid.h"
#include "src/symbol/fixed_marks.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {

// Columns of the quiet zone on every side of the symbol proper.
constexpr int32_t kQuietZoneModules = 2;

// The reference sink: each mark straight into the surface.
struct SurfaceFill {
    const Surface& surface;
    void operator()(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) const {
        FillSurfaceRect(surface, x0, y0, x1, y1, value);
    }
};

// Draws one version's marks through a fill sink. Reads the rectangle (the
// symbol with its quiet zone), module size, pixel values and transparency
// from the description, which it leaves as it was.
template <typename Fill>
class SymbolPainter {
public:
    constexpr SymbolPainter(const PaintDescription& ctx, const VersionInfo& version, Fill& fill)
        : ctx_(ctx),
          v_(version),
          fill_(fill),
          mw_(ctx.moduleWidth),
          mh_(ctx.moduleHeight),
          left_(ctx.rectLeft),
          top_(ctx.rectTop),
          x0_(left_ + kQuietZoneModules * mw_),
          y0_(top_ + kQuietZoneModules * mh_) {}

    // Everything, in the fixed order of marks. versionValue is 3 (A) to 16
    // (T-48) and selects the marks and the codeword grid.
    void Draw(const uint8_t* codewords, int32_t versionValue) {
        if (IsSmallVersion(versionValue)) {
            DrawSmall(codewords, versionValue);
            return;
        }
        DrawCenterPattern();
        DrawReferenceBars();
        if (v_.extraModule) DrawExtraModule();
        PlaceCodewordsAH(versionValue, [&](int32_t position, int32_t bit, int32_t column, int32_t row) {
            PaintModule(column, row, (codewords[position] >> bit) & 1);
        });
    }

    // S and T: background, their marks, their codewords. Apart from the
    // loop of A to H, which it would only widen.
    [[gnu::noinline]] void DrawSmall(const uint8_t* codewords, int32_t versionValue) {
        DrawBackground();
        VisitSmallPattern(versionValue, MarkSink{*this});
        PlaceCodewords(versionValue, [&](int32_t position, int32_t bit, int32_t column, int32_t row) {
            PaintModule(column, row, (codewords[position] >> bit) & 1);
        });
    }

    // The symbol's rectangle, quiet zone included, in the light colour
    // (unless transparent).
    constexpr void DrawBackground() {
        if (!ctx_.transparent)
            fill_(left_, top_, left_ + int64_t{ctx_.rectWidth}, top_ + int64_t{ctx_.rectHeight},
                  ctx_.backPixel);
    }

    // Background, full-width bars, box, bars inside the box.
    constexpr void DrawCenterPattern() {
        DrawBackground();
        VisitCentrePattern(v_, ctx_.transparent, MarkSink{*this});
    }

    // Upper bars left to right, then lower bars right to left.
    constexpr void DrawReferenceBars() { VisitReferenceBars(v_, MarkSink{*this}); }

    // A and B: one dark module in the gap row, in the lower bar's column.
    constexpr void DrawExtraModule() { VisitExtraModule(v_, MarkSink{*this}); }

    // A set codeword bit is a dark module; a clear one leaves the background.
    constexpr void PaintModule(int32_t column, int32_t row, int32_t bit) {
        if (bit != 0) FillModules(column, row, column, row, ctx_.forePixel);
    }

private:
    // A fixed mark scaled to pixels: dark marks in the dark colour, light
    // ones in the light colour.
    struct MarkSink {
        SymbolPainter& painter;
        constexpr void operator()(int32_t c0, int32_t r0, int32_t c1, int32_t r1, bool dark) const {
            painter.FillModules(c0, r0, c1, r1, dark ? painter.ctx_.forePixel : painter.ctx_.backPixel);
        }
    };

    // Columns c0..c1 and rows r0..r1, inclusive, of the symbol proper.
    constexpr void FillModules(int32_t c0, int32_t r0, int32_t c1, int32_t r1, uint32_t value) {
        fill_(x0_ + c0 * mw_, y0_ + r0 * mh_, x0_ + (int64_t{c1} + 1) * mw_,
              y0_ + (int64_t{r1} + 1) * mh_, value);
    }

    const PaintDescription& ctx_;
    const VersionInfo& v_;
    Fill& fill_;
    int64_t mw_;
    int64_t mh_;
    int64_t left_;  // the symbol's rectangle, quiet zone included
    int64_t top_;
    int64_t x0_;    // origin of the module coordinates
    int64_t y0_;
};

// The marks of version 3 (A) to 16 (T-48) through any fill sink. Other
// values draw nothing.
template <typename Fill>
void DrawSymbolWith(const PaintDescription& paint, const uint8_t* codewords, int32_t version, Fill&& fill) {
    if (!IsDrawnVersion(version)) return;
    SymbolPainter<std::remove_reference_t<Fill>> painter(paint, VersionTable[version], fill);
    painter.Draw(codewords, version);
}

// Paints the whole symbol of version 3 (A) to 16 (T-48) from codewords (the
// version's codewords in all, from position 0) into the described surface,
// one mark at a time, in the rectangle of the description. Other values
// draw nothing. The reference for every faster painter, and the painter of
// S and T, whose symbols are small.
void DrawSymbolReference(const PaintDescription& paint, const uint8_t* codewords, int32_t version);

// The rectangle of the symbol proper, without its quiet zone, within the
// description's rectangle (the symbol with its quiet zone).
struct PixelRect {
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
};
constexpr PixelRect SymbolProperRect(const PaintDescription& paint) {
    const int64_t insetX = int64_t{kQuietZoneModules} * paint.moduleWidth;
    const int64_t insetY = int64_t{kQuietZoneModules} * paint.moduleHeight;
    return {int64_t{paint.rectLeft} + insetX, int64_t{paint.rectTop} + insetY, int64_t{paint.rectWidth} - 2 * insetX,
            int64_t{paint.rectHeight} - 2 * insetY};
}

}  // namespace kvcodeone
