/*
 * Writes one pixel value into a clipped rectangle of surface memory. FillSurfaceRect picks the
 * routine for the depth; that routine has ClipRect order and trim the corners against SurfaceWidth
 * and the row count, then finds each row through RowAddress. From 8 bpp up, pixels are whole bytes
 * and rows are simply overwritten. At 1 and 4 bpp the rectangle splits into a partial first byte,
 * a run of whole bytes and a partial last byte, the partial ones merged down the column so that
 * neighbouring pixels survive.
 */
#include "src/render/fill.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kvcodeone {

namespace {

// Row y of the surface, and the byte of row y0 + i in a column that starts at
// address. The offset is taken in 64 bits and added as an address, so that a
// row beyond 2 GiB from bits, or a stride of -2^31, is exact with 32-bit
// pointers too.
uint8_t* Offset(uint8_t* base, int64_t offset) {
    // A negative offset wraps when converted to uintptr_t, and the unsigned addition wraps back,
    // so the result lies below base.
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(offset));
}

uint8_t* RowAddress(const Surface& s, int64_t y) { return Offset(s.bits, y * static_cast<int64_t>(s.stride)); }

uint8_t& ColumnByte(uint8_t* address, int32_t stride, int64_t i) {
    return *Offset(address, i * static_cast<int64_t>(stride));
}

// Widened before the negation, because -(-2^31) does not fit in 32 bits; here it gives 2147483648.
int64_t Magnitude(int32_t stride) { return stride < 0 ? -static_cast<int64_t>(stride) : stride; }

// Orders the corners and clips them to [0, width) x [0, rows), in the fixed
// order every format shares. False when nothing is left to paint.
bool ClipRect(int64_t width, int64_t rows, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    // The far corners are tested before they are trimmed. With width 10, x from 12 to -3 is
    // swapped to -3..12 and ends as 0..10, while 12..15 is rejected here.
    if (x0 > width || y0 > rows || x1 < 0 || y1 < 0) return false;
    if (x1 > width) x1 = width;
    if (y1 > rows) y1 = rows;
    // Catches rectangles that are empty from the start or touch only an edge, such as x0 equal to
    // width.
    return x0 != x1 && y0 != y1;
}

// count bytes of one value: whole 32-bit words first, then up to three single bytes.
void FillBytes(uint8_t* p, int64_t count, uint8_t byte) {
    // The multiplication repeats the byte in all four places, so the host's byte order does not
    // matter; memcpy lets p be unaligned.
    const uint32_t word = 0x01010101u * byte;
    for (; count >= 4; count -= 4, p += 4) std::memcpy(p, &word, sizeof word);
    for (; count > 0; --count) *p++ = byte;
}

// Start and end masks at 1 bpp: pixels from index k to the end of the byte,
// and pixels before index k.
uint8_t StartMask(bool lsbFirst, int64_t k) {
    // k is 0 to 7. For k = 3 the mask is 0xF8 with the lowest bit leftmost, otherwise 0x1F.
    return lsbFirst ? static_cast<uint8_t>(0xFFu << k) : static_cast<uint8_t>(0xFFu >> k);
}
uint8_t EndMask(bool lsbFirst, int64_t k) {
    // For k = 3 this gives 0x07 or 0xE0; k = 0 gives an empty mask in both orders.
    return lsbFirst ? static_cast<uint8_t>((1u << k) - 1u)
                    : static_cast<uint8_t>(~(0xFFu >> k));
}

}  // namespace

// The depth is taken from the surface, not from the fill that asks, so each fill needs a surface
// of its own format. Division rounds down: a 16-byte row at 24 bpp holds 5 pixels and its last
// byte is never painted.
int64_t SurfaceWidth(const Surface& s) {
    const int64_t bytes = Magnitude(s.stride);
    switch (s.bitsPerPixel) {
        case 1: return bytes * 8;
        case 4: return bytes * 2;
        case 8: return bytes;
        case 16: return bytes / 2;
        case 24: return bytes / 3;
        case 32: return bytes / 4;
        default: return 0;
    }
}

void SetColumnBits(uint8_t* address, int32_t stride, int64_t y0, int64_t y1, uint8_t mask) {
    for (int64_t i = 0; i < y1 - y0; ++i) ColumnByte(address, stride, i) |= mask;
}

void ClearColumnBits(uint8_t* address, int32_t stride, int64_t y0, int64_t y1, uint8_t mask) {
    const uint8_t keep = static_cast<uint8_t>(~mask);
    for (int64_t i = 0; i < y1 - y0; ++i) ColumnByte(address, stride, i) &= keep;
}

void MergeColumnNibble(uint8_t* address, int32_t stride, int64_t y0, int64_t y1, uint8_t mask,
                       uint8_t fillByte) {
    // mask marks the bits to replace; the others keep their old value.
    const uint8_t keep = static_cast<uint8_t>(~mask);
    const uint8_t put = static_cast<uint8_t>(fillByte & mask);
    for (int64_t i = 0; i < y1 - y0; ++i) {
        uint8_t& b = ColumnByte(address, stride, i);
        b = static_cast<uint8_t>((b & keep) | put);
    }
}

void Fill1Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) {
    if (!ClipRect(SurfaceWidth(s), s.rows, x0, y0, x1, y1)) return;
    const bool lsbFirst = s.bitOrder != 0;
    const bool set = (value & 0xFFu) != 0;
    const auto column = [&](int64_t byteOffset, uint8_t mask) {
        uint8_t* p = RowAddress(s, y0) + byteOffset;
        if (set)
            SetColumnBits(p, s.stride, y0, y1, mask);
        else
            ClearColumnBits(p, s.stride, y0, y1, mask);
    };

    int64_t offset = x0 / 8;
    const uint8_t start = StartMask(lsbFirst, x0 % 8);
    const uint8_t end = EndMask(lsbFirst, x1 % 8);
    // Both ends lie in one byte, so the masks are intersected: pixels 2 to 4, highest bit first,
    // give 0x3F & 0xF8 = 0x38. A span reaching exactly to the byte's end must not come here, as
    // its end mask is empty.
    if (x0 % 8 + (x1 - x0) < 8) {
        column(offset, static_cast<uint8_t>(start & end));
        return;
    }
    if (x0 % 8 != 0) column(offset++, start);
    // Rounds the start up and the end down to byte borders. For x0 = 5, x1 = 27 this is 3 - 1 = 2
    // whole bytes, between 3 pixels in the first byte and 3 in the last.
    const int64_t whole = x1 / 8 - (x0 + 7) / 8;
    if (whole > 0) {
        for (int64_t y = y0; y < y1; ++y) FillBytes(RowAddress(s, y) + offset, whole, set ? 0xFF : 0x00);
        offset += whole;
    }
    if (x1 % 8 != 0) column(offset, end);
}

void Fill4Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) {
    if (!ClipRect(SurfaceWidth(s), s.rows, x0, y0, x1, y1)) return;
    const bool lowFirst = s.bitOrder != 0;
    const uint8_t fill = static_cast<uint8_t>((value | (value << 4)) & 0xFFu);

    int64_t offset = x0 / 2;
    // An odd x0 owns only the second pixel of its byte and an odd x1 only the first pixel of its
    // own, so the two partial steps never meet in one byte and no combined mask is needed.
    if (x0 % 2 != 0) {
        MergeColumnNibble(RowAddress(s, y0) + offset, s.stride, y0, y1, lowFirst ? 0xF0 : 0x0F, fill);
        ++offset;
    }
    const int64_t whole = x1 / 2 - (x0 + 1) / 2;
    if (whole > 0) {
        for (int64_t y = y0; y < y1; ++y) FillBytes(RowAddress(s, y) + offset, whole, fill);
        offset += whole;
    }
    if (x1 % 2 != 0)
        MergeColumnNibble(RowAddress(s, y0) + offset, s.stride, y0, y1, lowFirst ? 0x0F : 0xF0, fill);
}

void Fill8Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) {
    if (!ClipRect(SurfaceWidth(s), s.rows, x0, y0, x1, y1)) return;
    const uint8_t byte = static_cast<uint8_t>(value);
    for (int64_t y = y0; y < y1; ++y) FillBytes(RowAddress(s, y) + x0, x1 - x0, byte);
}

void Fill16Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) {
    if (!ClipRect(SurfaceWidth(s), s.rows, x0, y0, x1, y1)) return;
    // Split by shifts, so memory gets the low byte first on any host: 0x1234 is stored as 34 12.
    const uint8_t pixel[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* p = RowAddress(s, y) + x0 * 2;
        for (int64_t n = x1 - x0; n > 0; --n, p += 2) std::memcpy(p, pixel, 2);
    }
}

void Fill24Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) {
    if (!ClipRect(SurfaceWidth(s), s.rows, x0, y0, x1, y1)) return;
    const uint8_t pixel[3] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16)};
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* p = RowAddress(s, y) + x0 * 3;
        for (int64_t n = x1 - x0; n > 0; --n, p += 3) std::memcpy(p, pixel, 3);
    }
}

void Fill32Bpp(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) {
    if (!ClipRect(SurfaceWidth(s), s.rows, x0, y0, x1, y1)) return;
    const uint8_t pixel[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* p = RowAddress(s, y) + x0 * 4;
        for (int64_t n = x1 - x0; n > 0; --n, p += 4) std::memcpy(p, pixel, 4);
    }
}

int32_t FillSurfaceRect(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                        uint32_t value) {
    // Corners go on unclipped and in the caller's order, since each fill clips for itself.
    switch (s.bitsPerPixel) {
        case 1: Fill1Bpp(s, x0, y0, x1, y1, value); break;
        case 4: Fill4Bpp(s, x0, y0, x1, y1, value); break;
        case 8: Fill8Bpp(s, x0, y0, x1, y1, value); break;
        case 16: Fill16Bpp(s, x0, y0, x1, y1, value); break;
        case 24: Fill24Bpp(s, x0, y0, x1, y1, value); break;
        case 32: Fill32Bpp(s, x0, y0, x1, y1, value); break;
        default: break;
    }
    return 0;
}

}  // namespace kvcodeone
