// GDI bitmap handles: the pixels are copied out with GetBitmapBits, painted in
// the copy and written back with SetBitmapBits, so the library never needs
// the bitmap's own memory.
#include <cstdint>

#include "src/api/adapters.h"
#include "src/api/call_context.h"
#include "src/api/colors.h"
#include "src/api/pipeline.h"
#include "src/api/validate.h"

namespace kvcodeone {
namespace {

// The copy's movable block, locked while the call runs.
struct PixelCopy {
    HGLOBAL handle = nullptr;
    void* bits = nullptr;

    ~PixelCopy() {
        if (bits) GlobalUnlock(handle);
        if (handle) GlobalFree(handle);
    }
};

// Bytes between rows in the copy. GetBitmapBits hands out rows padded to an
// even number of bytes, as a device-dependent bitmap stores them; GetObject
// of a DIB section reports its own rows, padded to 4 bytes, which may be
// longer. Painting must follow the rows of the copy.
LONG CopyStride(const BITMAP& b) {
    if (b.bmWidth <= 0) return b.bmWidthBytes;
    const uint64_t evenRow = (static_cast<uint64_t>(b.bmWidth) * b.bmBitsPixel + 15) / 16 * 2;
    return evenRow != 0 && evenRow < static_cast<uint64_t>(b.bmWidthBytes) ? static_cast<LONG>(evenRow)
                                                                             : b.bmWidthBytes;
}

}  // namespace

int32_t WriteBitmap(const KvCodeOneTarget* target, const KvCodeOneOptions* options, HBITMAP bitmap) {
    if (!target) return KV_ERR_NOTARGET;
    if (!bitmap) return KV_ERR_BITMAP;

    CallContext ctx;
    BITMAP description{};
    // Anything but a whole BITMAP (another kind of GDI object) is no bitmap.
    if (GetObject(bitmap, sizeof description, &description) != static_cast<int>(sizeof description))
        return KV_ERR_BITMAP;
    if (description.bmHeight <= 0 || description.bmWidthBytes <= 0) return KV_ERR_BITMAP;

    KvCodeOneTarget& t = ctx.workTarget;
    t.bmType = description.bmType;
    t.bmWidth = description.bmWidth;
    t.bmHeight = description.bmHeight;
    t.bmWidthBytes = CopyStride(description);
    t.bmPlanes = description.bmPlanes;
    t.bmBitsPixel = description.bmBitsPixel;
    t.bmBits = nullptr;
    t.rowCount = description.bmHeight;
    t.dpiX = target->dpiX;
    t.dpiY = target->dpiY;
    t.recordSize = sizeof(KvCodeOneTarget);
    t.bitsHandle = nullptr;
    t.bitOrder = 0;
    // GDI's monochrome bitmaps hold black as 0 bits: dark modules are 0.
    t.monoPolarity = 1;

    // Rows rounded up to 4 bytes, in 64 bits: the product of two 32-bit
    // values must not wrap into a copy smaller than the rows painted. The
    // GDI calls take the count as a LONG.
    const uint64_t rowBytes = (static_cast<uint64_t>(description.bmWidthBytes) + 3) & ~uint64_t{3};
    const uint64_t count = static_cast<uint64_t>(description.bmHeight) * rowBytes;
    if (count > static_cast<uint64_t>(INT32_MAX) || count > SIZE_MAX) return KV_ERR_MEMORY;

    PixelCopy copy;
    copy.handle = GlobalAlloc(GHND, static_cast<SIZE_T>(count));
    if (!copy.handle) return KV_ERR_MEMORY;
    copy.bits = GlobalLock(copy.handle);
    if (!copy.bits) return KV_ERR_MEMORY;
    if (GetBitmapBits(bitmap, static_cast<LONG>(count), copy.bits) == 0) return KV_ERR_BITMAP;
    t.bmBits = copy.bits;

    int32_t status = ValidateTarget(ctx, options);
    if (status == KV_OK) {
        ResolveBufferColors(ctx);
        status = RunPipeline(ctx, true);
        // A failed pipeline painted nothing: the unchanged pixels go back.
        SetBitmapBits(bitmap, static_cast<DWORD>(count), copy.bits);
    }
    ReleaseHandles(ctx);
    return status;
}

}  // namespace kvcodeone
