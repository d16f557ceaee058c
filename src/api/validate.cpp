#include "src/api/validate.h"

#include <cstddef>
#include <cstdint>

#include "src/api/options.h"
#include "src/api/scaling.h"
#include "src/encode/encoder.h"
#include "src/encode/s_number.h"

namespace kvcodeone {
namespace {

constexpr uint32_t kForeColorOffset = offsetof(KvCodeOneOptions, foreColor);

// The module of a size too large to compute: wider than any surface, so that
// the fit refuses it as it refuses any symbol too wide.
constexpr int32_t kModuleTooLarge = INT32_MAX;

// Position and total ranges of structured append.
int32_t CheckAppend(uint32_t append) {
    const uint32_t total = (append >> 8) & 0xFF;
    const uint32_t position = append & 0xFF;
    if (total == 0 || total > 128) return KV_ERR_APPEND;
    const uint32_t maxPosition = total <= 16 ? 16 : 128;
    if (position < 1 || position > maxPosition) return KV_ERR_APPEND;
    return KV_OK;
}

// Message length up to the first zero byte, looking at no more than limit
// bytes: for a message given by handle the scan stops at the block's end.
int32_t MeasureMessage(const uint8_t* data, uint64_t limit) {
    const uint64_t cap = limit < INT32_MAX ? limit : INT32_MAX;
    uint64_t n = 0;
    while (n < cap && data[n] != 0) ++n;
    return static_cast<int32_t>(n);
}

uint32_t AlignOffset(uint32_t room, bool toEnd, bool centred) {
    if (toEnd) return room;
    if (centred) return room / 2;
    return 0;
}

// Module size in pixels: moduleSize thousandths of an inch at dpiX, at least
// 5. A product that MulDiv cannot hold and that is positive is a module too
// large to compute; a negative one, like any negative size, is raised to 5.
int32_t ModulePixels(int32_t moduleSize, int32_t dpiX) {
    const int32_t pixels = MulDiv(moduleSize, dpiX, 1000);
    if (pixels == -1 && int64_t{moduleSize} * dpiX > 0) return kModuleTooLarge;
    return pixels < 5 ? 5 : pixels;
}

}  // namespace

int32_t ValidateTarget(CallContext& ctx, const KvCodeOneOptions* hostOptions) {
    ctx.lockedBitsHandle = nullptr;
    ctx.lockedDataHandle = nullptr;
    if (!hostOptions) return KV_ERR_NOOPTIONS;
    // Nothing beyond the bytes the host says it provides is read.
    const KvCodeOneOptions copy = CoveredOptions(*hostOptions);
    const KvCodeOneOptions* options = &copy;

    const KvCodeOneTarget& t = ctx.workTarget;
    const int32_t rows = t.bmHeight != 0 ? t.bmHeight : t.rowCount;
    ctx.surfaceWidth = static_cast<uint32_t>(t.bmWidth);
    ctx.surfaceHeight = static_cast<uint32_t>(rows);
    ctx.stride = t.bmWidthBytes;

    ctx.bits = static_cast<uint8_t*>(t.bmBits);
    if (!ctx.bits) {
        if (!t.bitsHandle) return KV_ERR_MEMORY;
        ctx.bits = static_cast<uint8_t*>(GlobalLock(t.bitsHandle));
        if (!ctx.bits) return KV_ERR_MEMORY;
        ctx.lockedBitsHandle = t.bitsHandle;
    }

    ctx.dpiX = t.dpiX;
    ctx.dpiY = t.dpiY != 0 ? t.dpiY : t.dpiX;
    ctx.bitsPerPixel = t.bmBitsPixel;
    ctx.bitOrder = t.bitOrder;

    // No surface has a negative size: refused like a zero one, rather than
    // taken as a huge one that nothing is painted into.
    if (t.bmWidth <= 0) return KV_ERR_WIDTH;
    if (rows <= 0) return KV_ERR_HEIGHT;
    if (ctx.stride == 0) return KV_ERR_STRIDE;

    switch (ctx.bitsPerPixel) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return KV_ERR_FORMAT;
    }
    if (t.bmPlanes != 1) return KV_ERR_PLANES;

    // A row must hold bmWidth pixels, or the symbol would be painted clipped
    // or not at all while the call reports success.
    const uint64_t rowBytes = ctx.stride < 0 ? 0 - uint64_t(int64_t{ctx.stride}) : uint64_t(ctx.stride);
    const uint64_t pixelBits = uint64_t(ctx.surfaceWidth) * ctx.bitsPerPixel;
    if (rowBytes * 8 < pixelBits) return KV_ERR_STRIDE;

    // Pixels by handle: the block must hold every row, and a negative stride
    // stores the rows bottom-up in it, as in a bottom-up DIB, so that the top
    // row is the last one in the block.
    if (ctx.lockedBitsHandle) {
        const uint64_t lastRow = rowBytes * (ctx.surfaceHeight - 1);
        if (GlobalSize(ctx.lockedBitsHandle) < lastRow + (pixelBits + 7) / 8) return KV_ERR_MEMORY;
        if (ctx.stride < 0) ctx.bits += static_cast<size_t>(lastRow);
    }
    if (ctx.bitOrder > 1) ctx.bitOrder = 0;

    ctx.rectLeft = static_cast<uint32_t>(options->left);
    ctx.rectTop = static_cast<uint32_t>(options->top);
    ctx.rectWidth = static_cast<uint32_t>(options->width);
    ctx.rectHeight = static_cast<uint32_t>(options->height);
    ctx.flags = options->flags;
    ctx.dataLength = options->dataLength;
    ctx.version = options->version;
    ctx.append = options->append;
    ctx.foreColor = 0x00000000u;
    ctx.backColor = 0xFFFFFFFFu;
    ctx.transparent = 0;

    // The colours count only when the host's record reaches them; one that
    // it holds only in part keeps its default.
    if (options->size > kForeColorOffset) {
        if (ctx.flags & KV_COLORS) {
            ctx.foreColor = options->foreColor;
            ctx.backColor = options->backColor;
        }
        if ((ctx.flags & KV_TRANSPARENT) && ctx.bitsPerPixel > 1) ctx.transparent = 1;
    }

    ctx.data = options->data;
    uint64_t dataLimit = UINT64_MAX;
    if (!ctx.data) {
        if (!options->dataHandle) return KV_ERR_NODATA;
        ctx.data = static_cast<const uint8_t*>(GlobalLock(options->dataHandle));
        if (!ctx.data) return KV_ERR_NODATA;
        ctx.lockedDataHandle = options->dataHandle;
        dataLimit = GlobalSize(options->dataHandle);
    }

    if (ctx.dataLength < 0) return KV_ERR_NODATA;
    if (ctx.dataLength == 0) {
        ctx.dataLength = MeasureMessage(ctx.data, dataLimit);
    } else if (static_cast<uint64_t>(ctx.dataLength) > dataLimit) {
        return KV_ERR_NODATA;
    }

    if (ctx.version != kVersionAuto && !IsDrawnVersion(ctx.version)) return KV_ERR_VERSION;

    // S holds one number and nothing beside it: its refusals come before
    // those of the flags it cannot carry.
    if (IsVersionS(ctx.version)) {
        const int32_t status = CheckNumberS(ctx.data, ctx.dataLength, ctx.version, ctx.flags);
        if (status != KV_OK) return status;
    }

    if ((ctx.flags & KV_APPEND) && ctx.append != 0) {
        const int32_t status = CheckAppend(ctx.append);
        if (status != KV_OK) return status;
    }

    const int32_t form = CheckMessageForm(ctx.data, ctx.dataLength, ctx.flags);
    if (form != KV_OK) return form;

    ctx.moduleWidth = ModulePixels(options->moduleSize, ctx.dpiX);
    ctx.moduleHeight = ctx.moduleWidth;

    // A negative resolution is no resolution, as 0 is none.
    const bool unitsNeedResolution = options->units == KV_UNITS_INCH100 || options->units == KV_UNITS_MM;
    if (unitsNeedResolution && (ctx.dpiX <= 0 || ctx.dpiY <= 0)) return KV_ERR_RESOLUTION;

    if (options->units == KV_UNITS_INCH100) {
        ctx.rectLeft = static_cast<uint32_t>(MulDiv(static_cast<int32_t>(ctx.rectLeft), ctx.dpiX, 100));
        ctx.rectTop = static_cast<uint32_t>(MulDiv(static_cast<int32_t>(ctx.rectTop), ctx.dpiY, 100));
        ctx.rectWidth = static_cast<uint32_t>(MulDiv(static_cast<int32_t>(ctx.rectWidth), ctx.dpiX, 100));
        ctx.rectHeight = static_cast<uint32_t>(MulDiv(static_cast<int32_t>(ctx.rectHeight), ctx.dpiY, 100));
    } else if (options->units == KV_UNITS_MM) {
        const int64_t perX = int64_t{ctx.dpiX} * 10;
        const int64_t perY = int64_t{ctx.dpiY} * 10;
        ctx.rectLeft = static_cast<uint32_t>(ScaleRounded(static_cast<int32_t>(ctx.rectLeft), perX, 254));
        ctx.rectWidth = static_cast<uint32_t>(ScaleRounded(static_cast<int32_t>(ctx.rectWidth), perX, 254));
        ctx.rectTop = static_cast<uint32_t>(ScaleRounded(static_cast<int32_t>(ctx.rectTop), perY, 254));
        ctx.rectHeight = static_cast<uint32_t>(ScaleRounded(static_cast<int32_t>(ctx.rectHeight), perY, 254));
    }

    if (ctx.rectLeft >= ctx.surfaceWidth) return KV_ERR_FITX;
    if (ctx.rectTop >= ctx.surfaceHeight) return KV_ERR_FITY;
    if (ctx.rectWidth == 0 || ctx.rectWidth > ctx.surfaceWidth - ctx.rectLeft)
        ctx.rectWidth = ctx.surfaceWidth - ctx.rectLeft;
    if (ctx.rectHeight == 0 || ctx.rectHeight > ctx.surfaceHeight - ctx.rectTop)
        ctx.rectHeight = ctx.surfaceHeight - ctx.rectTop;

    if (ctx.version == kVersionAuto) return KV_OK;
    return FitSymbol(ctx, ctx.version);
}

int32_t FitSymbol(CallContext& ctx, int32_t version) {
    const VersionInfo& v = VersionTable[version];
    // 64 bits: a module of millions of pixels must not wrap into a small size.
    const uint64_t width = uint64_t(uint32_t(v.totalColumns)) * uint64_t(uint32_t(ctx.moduleWidth));
    const uint64_t height = uint64_t(uint32_t(v.totalRows)) * uint64_t(uint32_t(ctx.moduleHeight));
    if (width > ctx.rectWidth) return KV_ERR_FITX;
    if (height > ctx.rectHeight) return KV_ERR_FITY;

    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    ctx.rectTop += AlignOffset(ctx.rectHeight - h, ctx.flags & KV_ALIGN_BOTTOM, ctx.flags & KV_ALIGN_VCENTER);
    ctx.rectHeight = h;
    ctx.rectLeft += AlignOffset(ctx.rectWidth - w, ctx.flags & KV_ALIGN_RIGHT, ctx.flags & KV_ALIGN_HCENTER);
    ctx.rectWidth = w;
    return KV_OK;
}

void SymbolSizeInUnits(const CallContext& ctx, int32_t units, int32_t& width, int32_t& height) {
    const int64_t w = ctx.rectWidth;
    const int64_t h = ctx.rectHeight;
    if (units == KV_UNITS_INCH100) {
        width = ScaleRounded(w, 100, ctx.dpiX);
        height = ScaleRounded(h, 100, ctx.dpiY);
    } else if (units == KV_UNITS_MM) {
        width = ScaleRounded(w, 254, int64_t{ctx.dpiX} * 10);
        height = ScaleRounded(h, 254, int64_t{ctx.dpiY} * 10);
    } else {
        width = static_cast<int32_t>(ctx.rectWidth);
        height = static_cast<int32_t>(ctx.rectHeight);
    }
}

}  // namespace kvcodeone
