// Packed DIBs: the header and colour table describe pixel memory that the
// host's target points at. The header is read as bytes, only as far as its
// size field and its colour table say, so a header at the very end of the
// host's memory is read safely.
//
// Its fields are in the host's order, as a host that fills the struct
// writes them, or little-endian, as a .bmp file holds them: a big-endian
// host may hand over a DIB loaded from a file. The size field tells the two
// apart, since 40 and 12 stored little-endian read in big-endian order as
// sizes no header has. On a little-endian host both are one order. The
// pixels are the DIB's own little-endian layout on every host.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "src/api/adapters.h"
#include "src/api/call_context.h"
#include "src/api/colors.h"
#include "src/api/pipeline.h"
#include "src/api/validate.h"

namespace kvcodeone {
namespace {

constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kCoreHeaderSize = 12;

// Colour-table entries of an accepted bit count, or -1 for a bit count the
// header kind refuses. The 12-byte header knows no 16 or 32 bits per pixel.
int32_t FullTableEntries(WORD bitCount, bool coreHeader) {
    switch (bitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        case 24: return 0;
        case 16:
        case 32: return coreHeader ? -1 : 0;
        default: return -1;
    }
}

bool IsWhite(const RGBQUAD& c) { return c.rgbBlue == 0xFF && c.rgbGreen == 0xFF && c.rgbRed == 0xFF; }
bool IsBlack(const RGBQUAD& c) { return c.rgbBlue == 0 && c.rgbGreen == 0 && c.rgbRed == 0; }

// |value| of a DIB dimension, or -1 when it has no 32-bit magnitude (-2^31).
int64_t Magnitude(LONG value) {
    if (value == INT32_MIN) return -1;
    return value < 0 ? -int64_t{value} : int64_t{value};
}

// A field's bytes in the opposite order.
template <typename Field>
void Reverse(Field& field) {
    uint8_t bytes[sizeof(Field)];
    std::memcpy(bytes, &field, sizeof bytes);
    std::reverse(bytes, bytes + sizeof bytes);
    std::memcpy(&field, bytes, sizeof bytes);
}

// The header's fields in the other byte order than they were read in.
void ReverseFields(BITMAPINFOHEADER& h) {
    Reverse(h.biSize);
    Reverse(h.biWidth);
    Reverse(h.biHeight);
    Reverse(h.biPlanes);
    Reverse(h.biBitCount);
    Reverse(h.biCompression);
    Reverse(h.biSizeImage);
    Reverse(h.biXPelsPerMeter);
    Reverse(h.biYPelsPerMeter);
    Reverse(h.biClrUsed);
    Reverse(h.biClrImportant);
}

void ReverseFields(BITMAPCOREHEADER& c) {
    Reverse(c.bcSize);
    Reverse(c.bcWidth);
    Reverse(c.bcHeight);
    Reverse(c.bcPlanes);
    Reverse(c.bcBitCount);
}

bool KnownSize(DWORD size) { return size == kInfoHeaderSize || size == kCoreHeaderSize; }

// Copies the header into the work copy, in the host's order, and reads its
// colour table. Returns KV_OK, KV_ERR_FORMAT or KV_ERR_BITMAP; entries
// receives how many table entries the header holds.
int32_t ReadHeader(const uint8_t* header, HeaderWorkCopy& work, int32_t& entries) {
    DWORD size = 0;
    std::memcpy(&size, header, sizeof size);
    // The size as little-endian bytes: on a little-endian host the same as
    // the host's reading, so that nothing is reversed there; on a
    // big-endian host the 40 or 12 of a file's header, which the host's
    // reading gives as 0x28000000 or 0x0C000000.
    const DWORD stored = static_cast<DWORD>(header[0]) | static_cast<DWORD>(header[1]) << 8 |
                         static_cast<DWORD>(header[2]) << 16 | static_cast<DWORD>(header[3]) << 24;
    const bool reversed = !KnownSize(size) && KnownSize(stored);
    if (reversed) size = stored;
    BITMAPINFOHEADER& h = work.header;
    bool core = false;
    if (size == kInfoHeaderSize) {
        std::memcpy(&h, header, sizeof h);
        if (reversed) ReverseFields(h);
    } else if (size == kCoreHeaderSize) {
        BITMAPCOREHEADER c{};
        std::memcpy(&c, header, sizeof c);
        if (reversed) ReverseFields(c);
        h.biSize = kCoreHeaderSize;
        h.biWidth = c.bcWidth;
        h.biHeight = c.bcHeight;
        h.biPlanes = c.bcPlanes;
        h.biBitCount = c.bcBitCount;
        core = true;
    } else {
        return KV_ERR_BITMAP;
    }

    const int32_t full = FullTableEntries(h.biBitCount, core);
    if (full < 0) return KV_ERR_FORMAT;

    // Sizes that a 32-bit surface cannot describe are no DIB we can paint.
    const int64_t width = Magnitude(h.biWidth);
    const int64_t height = Magnitude(h.biHeight);
    if (width < 0 || height < 0) return KV_ERR_BITMAP;
    if (DibRowBytes(static_cast<uint64_t>(width), h.biBitCount) > static_cast<uint64_t>(INT32_MAX))
        return KV_ERR_BITMAP;

    // A nonzero biClrUsed below the full count declares a shorter table:
    // only that many entries follow the header.
    entries = full;
    if (!core && h.biClrUsed != 0 && h.biClrUsed < static_cast<DWORD>(full))
        entries = static_cast<int32_t>(h.biClrUsed);

    const uint8_t* table = header + size;
    for (int32_t i = 0; i < entries; ++i) {
        RGBQUAD& e = work.colors[i];
        const uint8_t* p = table + static_cast<size_t>(i) * (core ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD));
        e.rgbBlue = p[0];
        e.rgbGreen = p[1];
        e.rgbRed = p[2];
        e.rgbReserved = 0;
    }
    return KV_OK;
}

}  // namespace

int32_t WriteDIB(const KvCodeOneTarget* target, const KvCodeOneOptions* options, const void* header) {
    if (!target) return KV_ERR_NOTARGET;
    if (!header) return KV_ERR_BITMAP;

    CallContext ctx;
    ctx.header = HeaderWorkCopy{};
    int32_t entries = 0;
    int32_t status = ReadHeader(static_cast<const uint8_t*>(header), ctx.header, entries);
    if (status != KV_OK) return status;
    const BITMAPINFOHEADER& h = ctx.header.header;

    KvCodeOneTarget& t = ctx.workTarget;
    t.bmType = 0;
    t.bmWidth = static_cast<LONG>(Magnitude(h.biWidth));
    t.bmHeight = static_cast<LONG>(Magnitude(h.biHeight));
    t.bmWidthBytes = static_cast<LONG>(DibRowBytes(static_cast<uint64_t>(t.bmWidth), h.biBitCount));
    t.bmPlanes = h.biPlanes;
    t.bmBitsPixel = h.biBitCount;
    t.bmBits = target->bmBits;
    t.rowCount = t.bmHeight;
    t.dpiX = target->dpiX;
    t.dpiY = target->dpiY;
    t.recordSize = sizeof(KvCodeOneTarget);
    t.bitsHandle = target->bitsHandle;
    t.bitOrder = target->bitOrder;
    t.monoPolarity = 1;

    if (h.biBitCount == 1) {
        // Dark modules take the entry that looks dark. An entry the table
        // does not hold is not black.
        const bool oneIsDark = IsWhite(ctx.header.colors[0]) || (entries > 1 && IsBlack(ctx.header.colors[1]));
        ctx.forePixel = oneIsDark ? 1u : 0u;
        ctx.backPixel = oneIsDark ? 0u : 1u;
        t.monoPolarity = oneIsDark ? 0 : 1;
    }

    status = ValidateTarget(ctx, options);
    if (status == KV_OK && h.biHeight >= 0) {
        // Rows stored bottom-up: start at the last stored row, the picture's
        // top, and walk back. The offset is below |stride| * rows, which the
        // host's memory holds; it is added as an address, exact in 32 bits.
        const int64_t offset = int64_t{ctx.surfaceHeight - 1} * ctx.stride;
        ctx.bits = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(ctx.bits) + static_cast<uintptr_t>(offset));
        ctx.stride = -ctx.stride;
    }
    if (status == KV_OK) {
        if (h.biBitCount != 1) {
            ctx.foreColor = SwapRedBlue(ctx.foreColor, h.biBitCount);
            ctx.backColor = SwapRedBlue(ctx.backColor, h.biBitCount);
            MatchColors(ctx.header, ctx.foreColor, ctx.backColor, ctx.forePixel, ctx.backPixel);
        }
        status = RunPipeline(ctx, true);
    }
    ReleaseHandles(ctx);
    return status;
}

}  // namespace kvcodeone
