// BMP: a 14-byte file header in front of a packed DIB that the library paints
// itself (KvCodeOneWriteDIB), at 1, 4, 8, 16, 24 and 32 bits per pixel; and a
// reader of uncompressed BMP files from memory into 24-bit rows.
#include <cstring>

#include "src/api/colors.h"
#include "tools/kvcodeone/image.h"
#include "tools/kvcodeone/symbol.h"

namespace kvcodeone::cli {
namespace {

// Builds a BMP file in one memory buffer and turns uncompressed BMP data back into top-down
// blue-green-red rows. When painting, the headers and colour table are laid down first, because
// the library paints the pixel area according to a copy of them; a 1-bit table gets its real
// colours only afterwards. When decoding, the header, the dimensions and the file length are
// checked before any pixel is read. Header numbers pass through bytewise little-endian helpers, so
// the host's byte order and alignment do not matter.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// Low half first: 0x01020304 is stored as 04 03 02 01.
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}
uint32_t Get16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

// An inch is 0.0254 m, so this is dpi * 10000 / 254, with 127 added to round to nearest: 300 dpi
// gives 11811. The product is 64-bit so that a large dpi cannot overflow it.
uint32_t PixelsPerMetre(LONG dpi) { return static_cast<uint32_t>((int64_t{dpi} * 10000 + 127) / 254); }

// Takes 0xRRGGBB and stores blue, green, red and a zero byte, the order of a BMP colour table.
void PutEntry(uint8_t* table, int index, uint32_t rgb) {
    table[index * 4 + 0] = static_cast<uint8_t>(rgb);
    table[index * 4 + 1] = static_cast<uint8_t>(rgb >> 8);
    table[index * 4 + 2] = static_cast<uint8_t>(rgb >> 16);
    table[index * 4 + 3] = 0;
}

// The bits of mask as an 8-bit level.
uint8_t Channel(uint32_t value, uint32_t mask) {
    // Without this an empty mask would keep the loop below running forever.
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    const uint32_t v = (value >> shift) & mask;
    // Scales the field to the full range: mask 0x03E0 shifts down to 31, so a value of 16 gives
    // 131 and 31 gives 255. A wide mask times 255 needs the 64-bit product.
    return static_cast<uint8_t>(uint64_t{v} * 255 / mask);
}

}  // namespace

// The buffer is laid out from r.width and r.height, so they must already be the size the symbol is
// painted at. On a library error the status is returned and file holds an unfinished image that
// must not be saved.
LONG PaintBmp(const BmpRequest& r, KvCodeOneOptions& options, std::vector<uint8_t>& file) {
    const int entries = r.bpp <= 8 ? 1 << r.bpp : 0;
    const uint32_t rowSize = static_cast<uint32_t>((int64_t{r.width} * r.bpp + 31) / 32 * 4);
    const uint32_t imageBytes = rowSize * static_cast<uint32_t>(r.height);
    // The pixels start after both headers and the table: at byte 62 for 1 bit, 1078 for 8 bits and
    // 54 for 24 bits.
    const uint32_t offBits = 14 + 40 + 4 * entries;
    // The zero fill also supplies the header fields not written below, among them compression 0
    // for plain rows.
    file.assign(offBits + imageBytes, 0);
    uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, offBits + imageBytes);
    Put32(p + 10, offBits);
    uint8_t* dib = p + 14;
    Put32(dib, 40);
    Put32(dib + 4, static_cast<uint32_t>(r.width));
    Put32(dib + 8, static_cast<uint32_t>(r.height));  // positive: rows bottom-up, as BMP files have them
    Put16(dib + 12, 1);
    Put16(dib + 14, static_cast<uint32_t>(r.bpp));
    Put32(dib + 20, imageBytes);
    Put32(dib + 24, PixelsPerMetre(r.dpiX));
    Put32(dib + 28, PixelsPerMetre(r.dpiY));
    Put32(dib + 32, static_cast<uint32_t>(entries));
    uint8_t* table = dib + 40;
    if (r.bpp == 1) {
        // The library takes the 1-bit polarity from the table: white first
        // makes dark modules 1 bits. The file's table then gives each bit
        // value its colour.
        PutEntry(table, 0, r.polarity == 0 ? 0xFFFFFF : 0x000000);
        PutEntry(table, 1, r.polarity == 0 ? 0x000000 : 0xFFFFFF);
    } else if (entries) {
        const RGBQUAD* palette = r.bpp == 4 ? DefaultPalette16.data() : DefaultPalette256.data();
        std::memcpy(table, palette, 4 * static_cast<size_t>(entries));
    }
    KvCodeOneTarget target{};
    target.bmBits = p + offBits;
    target.dpiX = r.dpiX;
    target.dpiY = r.dpiY;
    target.recordSize = sizeof target;
    target.bitOrder = static_cast<BYTE>(r.bitOrder);
    // The library gets a copy of the header and table, so it cannot alter the file's own, and the
    // same copy serves the second painting.
    std::vector<uint8_t> header(dib, dib + 40 + 4 * entries);
    LONG status = KvCodeOneWriteDIB(&target, &options, header.data());
    if (status != KV_OK) return status;
    if (r.canvas) {
        // The first painting went over bytes of 0x00 and this one goes over 0xFF, so pixels the
        // library does not touch differ between the two buffers while painted ones agree.
        std::vector<uint8_t> second(imageBytes, 0xFF);
        target.bmBits = second.data();
        KvCodeOneOptions again = options;
        if (KvCodeOneWriteDIB(&target, &again, header.data()) == KV_OK) {
            // Rows are stored bottom-up, so the top row is the last in memory. Starting there with
            // a negative stride walks the image from top to bottom.
            const int32_t last = static_cast<int32_t>(rowSize) * (r.height - 1);
            FillAroundSymbol(p + offBits + last, second.data() + last, -static_cast<int32_t>(rowSize), r.width,
                             r.height, r.bpp, r.bitOrder);
        }
    }
    if (r.bpp == 1) {
        // Must follow the painting, which relied on the black and white entries for its polarity.
        // With polarity 0 dark modules are 1 bits, so entry 1 gets the fore colour.
        const int dark = r.polarity == 0 ? 1 : 0;
        PutEntry(table, dark, r.fore);
        PutEntry(table, 1 - dark, r.back);
    }
    return KV_OK;
}

bool LooksLikeBmp(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

// Returns false with problem set, and touches image only after all checks have passed.
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem) {
    // 26 bytes are the file header and the smallest info header, enough for the two fields read
    // next.
    if (size < 14 + 12) return problem = "not a readable BMP: the file is truncated", false;
    const uint32_t offBits = Get32(data + 10);
    const uint32_t headerSize = Get32(data + 14);
    if (headerSize != 12 && (headerSize < 40 || headerSize > 124) ) return problem = "not a readable BMP: unknown header size " + std::to_string(headerSize), false;
    if (14 + uint64_t{headerSize} > size) return problem = "not a readable BMP: the file is truncated", false;
    const uint8_t* h = data + 14;
    // 64-bit, so that negating even the lowest 32-bit height below does not overflow.
    int64_t width, height;
    uint32_t bpp, compression = 0, colours = 0;
    uint32_t masks[3] = {0, 0, 0};
    int tableEntrySize = 4;
    // The 12-byte header has unsigned 16-bit dimensions, so it cannot mark a top-down image, and
    // its table entries are 3 bytes long.
    if (headerSize == 12) {
        width = Get16(h + 4);
        height = Get16(h + 6);
        bpp = Get16(h + 10);
        tableEntrySize = 3;
    } else {
        width = static_cast<int32_t>(Get32(h + 4));
        height = static_cast<int32_t>(Get32(h + 8));
        bpp = Get16(h + 14);
        compression = Get32(h + 16);
        colours = Get32(h + 32);
        if (compression == 3) {
            // Bit fields: in the header from 52 bytes on, else just after it.
            const uint64_t at = headerSize >= 52 ? 14 + 40 : 14 + uint64_t{headerSize};
            if (at + 12 > size) return problem = "not a readable BMP: the file is truncated", false;
            for (int i = 0; i < 3; ++i) masks[i] = Get32(data + at + 4 * i);
        }
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) return problem = "not a readable BMP: no pixels", false;
    if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32))
        return problem = "not a readable BMP: " + std::to_string(bpp) + " bits per pixel", false;
    if (!(compression == 0 || (compression == 3 && (bpp == 16 || bpp == 32))))
        return problem = "compressed BMP files are not read (compression " + std::to_string(compression) + ")", false;
    // Comes before anything is allocated from the dimensions the file claims.
    if (!ImageWithinLimits(static_cast<uint64_t>(width), static_cast<uint64_t>(height), problem)) return false;
    if (compression == 0 && bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (compression == 0 && bpp == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    // A colour count of 0 or one too large for the depth means the full table: at 4 bits, 0 gives
    // 16 entries and 10 gives 10.
    uint32_t entries = bpp <= 8 ? (colours && colours < (1u << bpp) ? colours : 1u << bpp) : 0;
    const uint64_t tableAt = 14 + uint64_t{headerSize} + (compression == 3 && headerSize == 40 ? 12 : 0);
    if (tableAt + uint64_t{entries} * tableEntrySize > size) entries = 0;
    const uint64_t rowSize = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
    // Every row, the last included, must end within the file, because the loop below does no
    // bounds checks of its own.
    if (uint64_t{offBits} + rowSize * static_cast<uint64_t>(height) > size)
        return problem = "not a readable BMP: the file is truncated", false;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.stride = static_cast<int32_t>((width * 3 + 3) / 4 * 4);
    image.bgr.assign(static_cast<size_t>(image.stride) * static_cast<size_t>(height), 0);
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = data + offBits + rowSize * static_cast<uint64_t>(topDown ? y : height - 1 - y);
        uint8_t* out = image.bgr.data() + static_cast<size_t>(y) * static_cast<size_t>(image.stride);
        for (int64_t x = 0; x < width; ++x, out += 3) {
            if (bpp <= 8) {
                const uint64_t bit = static_cast<uint64_t>(x) * bpp;
                // Pixels are packed from the high bits down: at 4 bits, x = 3 starts at bit 12, so
                // it is the low half of byte 1 with a shift of 0.
                const uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // An index beyond the table leaves the pixel black, as the buffer was filled with
                // zeros.
                if (index < entries) {
                    const uint8_t* e = data + tableAt + index * tableEntrySize;
                    out[0] = e[0];
                    out[1] = e[1];
                    out[2] = e[2];
                }
            } else if (bpp == 24) {
                std::memcpy(out, row + x * 3, 3);
            } else {
                const uint32_t v = bpp == 16 ? Get16(row + x * 2) : Get32(row + x * 4);
                // The masks are held red, green, blue while the output is blue first, hence the
                // reversed indices.
                out[0] = Channel(v, masks[2]);
                out[1] = Channel(v, masks[1]);
                out[2] = Channel(v, masks[0]);
            }
        }
    }
    return true;
}

}  // namespace kvcodeone::cli
