// Paints a fixed set of calls through the public interface and prints one
// line per call: what was asked, the status, and a 64-bit FNV-1a digest of
// every byte of the target memory afterwards (rows, padding, what was left
// unpainted). Every build must print the same lines, whatever the host's
// byte order; the lines the native build printed are kept in
// tests/fixtures/paint_digests.txt.
//
//   paint_digest                 prints the lines
//   paint_digest --check FILE    compares them with FILE; exits 1 on any difference
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kvcodeone.h"

namespace {

// One mil is one pixel: module sizes below are in pixels.
constexpr LONG kDpi = 1000;
// Colours whose bytes all differ, so that a byte out of place shows at 16,
// 24 and 32 bpp, and that are not exact entries of the default palettes.
constexpr DWORD kFore = 0x00204A7Eu;
constexpr DWORD kBack = 0x00D8F0E4u;
constexpr const char* kVersionNames = "???ABCDEFGH";

uint64_t Fnv1a64(const uint8_t* p, size_t n) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

// Memory that is never a painted value throughout, so that every byte the
// call leaves alone counts too.
std::vector<uint8_t> Patterned(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + 7);
    return bytes;
}

// A message that fills about half of the version's data codewords, in
// several modes: letters and digits, lower case, long digit runs, bytes.
std::string Message(LONG version, int seed) {
    static const size_t kLength[] = {0, 0, 0, 6, 12, 30, 60, 120, 240, 480, 960};
    const size_t length = version >= 3 && version <= 10 ? kLength[version] : 20;
    std::string m;
    uint32_t x = 2463534242u + static_cast<uint32_t>(seed) * 2654435761u;
    while (m.size() < length) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        switch (x % 4) {
            case 0: m += "CODE ONE "; break;
            case 1: m += "kv paints "; break;
            case 2: m += "0123456789012"; break;
            default: m += static_cast<char>(0x80 + x % 100); break;
        }
    }
    m.resize(length);
    return m;
}

struct Call {
    std::string name;
    LONG version = 0;
    LONG module = 5;   // pixels
    DWORD flags = 0;   // KV_ flags besides KV_COLORS
    bool colors = false;
    LONG left = 0, top = 0;
};

KvCodeOneOptions OptionsFor(const Call& c, const std::string& message) {
    KvCodeOneOptions o;
    KvCodeOneWriteInit(&o, sizeof o);
    o.data = reinterpret_cast<const BYTE*>(message.data());
    o.dataLength = static_cast<LONG>(message.size());
    o.moduleSize = c.module;
    o.version = c.version;
    o.flags = c.flags | (c.colors ? KV_COLORS : 0u);
    if (c.colors) {
        o.foreColor = kFore;
        o.backColor = kBack;
    }
    return o;
}

// The symbol's size at the call's version and module size.
bool SymbolSize(const KvCodeOneOptions& options, LONG& width, LONG& height) {
    KvCodeOneOptions o = options;
    KvCodeOneTarget t{};
    t.dpiX = kDpi;
    if (KvCodeOneWriteGetSize(&t, &o) != KV_OK) return false;
    width = o.width;
    height = o.height;
    return true;
}

std::string Describe(const Call& c) {
    std::string s = c.name;
    s += " version=";
    s += kVersionNames[c.version];
    s += " module=" + std::to_string(c.module);
    if (c.colors) s += " colours";
    if (c.flags & KV_TRANSPARENT) s += " transparent";
    if (c.left || c.top) s += " at=" + std::to_string(c.left) + "," + std::to_string(c.top);
    return s;
}

std::string Line(const Call& c, LONG status, const std::vector<uint8_t>& bytes) {
    char tail[96];
    std::snprintf(tail, sizeof tail, ": status=%ld bytes=%zu fnv1a64=%016llx", static_cast<long>(status),
                  bytes.size(), static_cast<unsigned long long>(Fnv1a64(bytes.data(), bytes.size())));
    return Describe(c) + tail;
}

enum class Rows { kTopDown, kBottomUp };

// KvCodeOneWrite into memory of the caller's, by pointer or by handle.
std::string PaintBuffer(Call c, WORD bpp, Rows rows, BYTE bitOrder, BYTE polarity, bool byHandle, int extraBytes) {
    c.name = std::string(byHandle ? "handle" : "buffer") + " bpp=" + std::to_string(bpp) +
             (rows == Rows::kBottomUp ? " bottom-up" : " top-down") + " stride+" + std::to_string(extraBytes);
    if (bpp < 8) c.name += " bitorder=" + std::to_string(bitOrder);
    if (bpp == 1) c.name += " polarity=" + std::to_string(polarity);
    const std::string message = Message(c.version, static_cast<int>(c.name.size()) + c.version);
    const KvCodeOneOptions o = OptionsFor(c, message);
    LONG w = 0, h = 0;
    if (!SymbolSize(o, w, h)) return Describe(c) + ": no size";
    // The symbol with a margin on every side, away from the box's corner.
    const LONG width = w + c.left + 3, height = h + c.top + 2;
    const LONG rowBytes = (width * bpp + 7) / 8 + extraBytes;
    std::vector<uint8_t> bytes = Patterned(static_cast<size_t>(rowBytes) * height);

    KvCodeOneTarget t{};
    t.bmWidth = width;
    t.bmHeight = height;
    t.bmWidthBytes = rows == Rows::kBottomUp ? -rowBytes : rowBytes;
    t.bmPlanes = 1;
    t.bmBitsPixel = bpp;
    t.dpiX = kDpi;
    t.recordSize = sizeof t;
    t.bitOrder = bitOrder;
    t.monoPolarity = polarity;
    KvCodeOneOptions paint = o;
    paint.left = c.left;
    paint.top = c.top;
    LONG status;
    if (byHandle) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!block) return Describe(c) + ": no memory";
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        t.bitsHandle = block;
        status = KvCodeOneWrite(&t, &paint);
        std::memcpy(bytes.data(), GlobalLock(block), bytes.size());
        GlobalUnlock(block);
        GlobalFree(block);
    } else {
        // A negative stride walks up from the top row, the last in memory.
        t.bmBits = bytes.data() + (rows == Rows::kBottomUp ? static_cast<size_t>(height - 1) * rowBytes : 0);
        status = KvCodeOneWrite(&t, &paint);
    }
    return Line(c, status, bytes);
}

// KvCodeOneWriteBitmap into a bitmap handle; the digest is of the pixels
// GetBitmapBits hands back.
std::string PaintBitmap(Call c, WORD bpp) {
    c.name = "bitmap bpp=" + std::to_string(bpp);
    const std::string message = Message(c.version, 7 * bpp);
    const KvCodeOneOptions o = OptionsFor(c, message);
    LONG w = 0, h = 0;
    if (!SymbolSize(o, w, h)) return Describe(c) + ": no size";
    const LONG width = w + c.left + 1, height = h + c.top + 1;
    HBITMAP bitmap = CreateBitmap(width, height, 1, bpp, nullptr);
    if (!bitmap) return Describe(c) + ": no bitmap";
    BITMAP d{};
    GetObject(bitmap, sizeof d, &d);
    std::vector<uint8_t> bytes = Patterned(static_cast<size_t>(d.bmWidthBytes) * d.bmHeight);
    SetBitmapBits(bitmap, static_cast<DWORD>(bytes.size()), bytes.data());
    KvCodeOneTarget t{};
    t.dpiX = kDpi;
    t.recordSize = sizeof t;
    KvCodeOneOptions paint = o;
    paint.left = c.left;
    paint.top = c.top;
    const LONG status = KvCodeOneWriteBitmap(&t, &paint, bitmap);
    GetBitmapBits(bitmap, static_cast<LONG>(bytes.size()), bytes.data());
    DeleteObject(bitmap);
    return Line(c, status, bytes);
}

void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

enum class Header { kInfo, kCore };
enum class Layout { kStruct, kFileBytes };

// KvCodeOneWriteDIB: a header (filled through the struct, as a host does, or
// as the little-endian bytes of a .bmp file), its colour table, and the
// pixel rows; the digest is of the rows.
std::string PaintDib(Call c, Header kind, WORD bpp, Rows rows, Layout layout) {
    c.name = std::string(kind == Header::kInfo ? "dib40" : "dib12") + " bpp=" + std::to_string(bpp) +
             (rows == Rows::kBottomUp ? " bottom-up" : " top-down") +
             (layout == Layout::kFileBytes ? " file-bytes" : " struct");
    const std::string message = Message(c.version, 11 * bpp + (kind == Header::kCore));
    const KvCodeOneOptions o = OptionsFor(c, message);
    LONG w = 0, h = 0;
    if (!SymbolSize(o, w, h)) return Describe(c) + ": no size";
    const LONG width = w + c.left + 2, height = h + c.top + 3;

    // The table: white first at 1 bpp (dark modules are then 1 bits), else
    // a ramp of unequal channels that holds neither colour exactly.
    const int entries = bpp <= 8 ? 1 << bpp : 0;
    std::vector<RGBQUAD> table(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        const int v = entries == 2 ? 255 * (1 - i) : i * 255 / (entries - 1);
        table[static_cast<size_t>(i)] = RGBQUAD{static_cast<BYTE>(v), static_cast<BYTE>(255 - v),
                                                 static_cast<BYTE>((v * 7) & 0xFF), 0};
    }
    std::vector<uint8_t> header;
    if (kind == Header::kInfo) {
        const LONG signedHeight = rows == Rows::kBottomUp ? height : -height;
        header.resize(40 + table.size() * 4);
        if (layout == Layout::kStruct) {
            BITMAPINFOHEADER b{};
            b.biSize = sizeof b;
            b.biWidth = width;
            b.biHeight = signedHeight;
            b.biPlanes = 1;
            b.biBitCount = bpp;
            b.biCompression = BI_RGB;
            b.biClrUsed = static_cast<DWORD>(entries);
            std::memcpy(header.data(), &b, sizeof b);
        } else {
            Put32(&header[0], 40);
            Put32(&header[4], static_cast<uint32_t>(width));
            Put32(&header[8], static_cast<uint32_t>(signedHeight));
            Put16(&header[12], 1);
            Put16(&header[14], bpp);
            Put32(&header[32], static_cast<uint32_t>(entries));
        }
        for (size_t i = 0; i < table.size(); ++i) std::memcpy(&header[40 + 4 * i], &table[i], 4);
    } else {
        header.resize(12 + table.size() * 3);
        if (layout == Layout::kStruct) {
            BITMAPCOREHEADER b{};
            b.bcSize = sizeof b;
            b.bcWidth = static_cast<WORD>(width);
            b.bcHeight = static_cast<WORD>(height);
            b.bcPlanes = 1;
            b.bcBitCount = bpp;
            std::memcpy(header.data(), &b, sizeof b);
        } else {
            Put32(&header[0], 12);
            Put16(&header[4], static_cast<uint32_t>(width));
            Put16(&header[6], static_cast<uint32_t>(height));
            Put16(&header[8], 1);
            Put16(&header[10], bpp);
        }
        for (size_t i = 0; i < table.size(); ++i) std::memcpy(&header[12 + 3 * i], &table[i], 3);
    }

    const size_t rowBytes = 4 * ((static_cast<size_t>(width) * bpp + 31) / 32);
    std::vector<uint8_t> bytes = Patterned(rowBytes * static_cast<size_t>(height));
    KvCodeOneTarget t{};
    t.bmBits = bytes.data();
    t.dpiX = kDpi;
    t.recordSize = sizeof t;
    t.bitOrder = bpp == 4 ? 1 : 0;
    KvCodeOneOptions paint = o;
    paint.left = c.left;
    paint.top = c.top;
    const LONG status = KvCodeOneWriteDIB(&t, &paint, header.data());
    return Line(c, status, bytes);
}

std::vector<std::string> AllLines() {
    std::vector<std::string> lines;
    int n = 0;
    // Each call takes the next version and module size, so that every
    // version meets formats of every kind.
    const auto next = [&n](bool colors, DWORD flags) {
        Call c;
        c.version = 3 + n % 8;
        c.module = c.version >= 9 ? 5 : 5 + (n * 3) % 4;  // G and H are large already
        c.colors = colors;
        c.flags = flags;
        c.left = n % 5;  // a start inside a byte at 1 and 4 bpp
        c.top = n % 3;
        ++n;
        return c;
    };

    // Every format, both row orders, both bit orders where there are two,
    // opaque and transparent, the default and chosen colours.
    for (WORD bpp : {1, 4, 8, 16, 24, 32}) {
        for (Rows rows : {Rows::kTopDown, Rows::kBottomUp}) {
            for (BYTE bitOrder : {0, 1}) {
                if (bpp >= 8 && bitOrder) continue;
                const int extra = n % 3;
                if (bpp == 1) {
                    for (BYTE polarity : {0, 1})
                        lines.push_back(PaintBuffer(next(false, 0), bpp, rows, bitOrder, polarity, false, extra));
                } else {
                    lines.push_back(PaintBuffer(next(false, 0), bpp, rows, bitOrder, 0, false, extra));
                    lines.push_back(PaintBuffer(next(true, KV_TRANSPARENT), bpp, rows, bitOrder, 0, false, 4));
                    lines.push_back(PaintBuffer(next(true, 0), bpp, rows, bitOrder, 0, false, 1));
                }
            }
        }
    }
    // Every version, in a bit format and a byte format.
    for (LONG version = 3; version <= 10; ++version) {
        for (WORD bpp : {1, 32}) {
            Call c;
            c.version = version;
            c.module = version <= 6 ? 6 + bpp % 3 : 5;
            c.colors = bpp == 32;
            c.left = static_cast<LONG>(version % 4);
            lines.push_back(PaintBuffer(c, bpp, Rows::kTopDown, 0, 0, false, 0));
        }
    }
    // Pixels by handle, whose negative stride stores the rows bottom-up.
    for (WORD bpp : {1, 4, 16, 24})
        lines.push_back(PaintBuffer(next(bpp > 1, 0), bpp, Rows::kBottomUp, 1, 0, true, 2));
    lines.push_back(PaintBuffer(next(true, KV_TRANSPARENT), 32, Rows::kTopDown, 0, 0, true, 0));
    // Bitmap handles.
    for (WORD bpp : {1, 4, 8, 16, 24, 32}) lines.push_back(PaintBitmap(next(bpp >= 16, 0), bpp));
    lines.push_back(PaintBitmap(next(true, KV_TRANSPARENT), 24));
    // Packed DIBs: both header kinds and row orders, headers as a host fills
    // them and as a file holds them.
    for (WORD bpp : {1, 4, 8, 16, 24, 32}) {
        for (Rows rows : {Rows::kBottomUp, Rows::kTopDown})
            lines.push_back(PaintDib(next(true, 0), Header::kInfo, bpp, rows, Layout::kStruct));
        lines.push_back(PaintDib(next(true, 0), Header::kInfo, bpp, Rows::kBottomUp, Layout::kFileBytes));
    }
    lines.push_back(PaintDib(next(true, KV_TRANSPARENT), Header::kInfo, 16, Rows::kTopDown, Layout::kFileBytes));
    for (WORD bpp : {1, 4, 8, 24}) {
        lines.push_back(PaintDib(next(true, 0), Header::kCore, bpp, Rows::kBottomUp, Layout::kStruct));
        lines.push_back(PaintDib(next(true, 0), Header::kCore, bpp, Rows::kBottomUp, Layout::kFileBytes));
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> lines = AllLines();
    if (argc == 1) {
        for (const std::string& line : lines) std::printf("%s\n", line.c_str());
        return 0;
    }
    if (argc != 3 || std::strcmp(argv[1], "--check") != 0) {
        std::fprintf(stderr, "usage: paint_digest [--check FILE]\n");
        return 2;
    }
    std::ifstream file(argv[2]);
    if (!file) {
        std::fprintf(stderr, "paint_digest: cannot read %s\n", argv[2]);
        return 2;
    }
    std::vector<std::string> expected;
    for (std::string line; std::getline(file, line);) expected.push_back(line);
    int differences = 0;
    for (size_t i = 0; i < lines.size() || i < expected.size(); ++i) {
        const std::string* got = i < lines.size() ? &lines[i] : nullptr;
        const std::string* want = i < expected.size() ? &expected[i] : nullptr;
        if (got && want && *got == *want) continue;
        ++differences;
        std::printf("line %zu\n  painted:  %s\n  expected: %s\n", i + 1, got ? got->c_str() : "(none)",
                    want ? want->c_str() : "(none)");
    }
    std::printf("%zu calls, %d differ from %s\n", lines.size(), differences, argv[2]);
    return differences == 0 ? 0 : 1;
}
