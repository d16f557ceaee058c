// Writes the seed inputs of the fuzz targets: valid requests of every kind,
// in the byte layouts the targets read (see the comment at the top of each).
//
//   cmake --build --preset sanitize --target fuzz_make_seeds
//   build/sanitize/fuzz/fuzz_make_seeds fuzz/corpus
//
// Existing seeds are kept; a seed's file name is the name of what it asks for.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#ifdef KVCODEONE_HAVE_JPEG
#include <jpeglib.h>
#endif

#include "kvcodeone.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string root;
int written = 0;

void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::string path = root + "/" + target + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ++written;
}

void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

const char* const kMessages[] = {
    "HELLO", "Code One, 1234567890 abc", "12345678901234567890123456", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "edi*data>here 123", "\x01\x02\xFE\xFF binary",
};
const uint8_t kDepthIndex[] = {0, 1, 2, 3, 4, 5};  // 1, 4, 8, 16, 24, 32 bits per pixel
const int kDepths[] = {1, 4, 8, 16, 24, 32};

// fuzz_write: the 8-byte request, the extension, the message.
void WriteSeeds() {
    int n = 0;
    for (uint8_t depth : kDepthIndex) {
        for (int variant = 0; variant < 8; ++variant) {
            const std::string message = kMessages[(depth + variant) % 6];
            Bytes b;
            b.push_back(depth);
            b.push_back(static_cast<uint8_t>((variant & 1) | ((variant & 2) << 1) | 8 | (variant << 4)));  // order, rows, extension
            b.push_back(static_cast<uint8_t>((variant & 4 ? 0x0C : 0x00) | (variant == 5 ? 0x40 : 0x00)));  // alignment, bytes only
            b.push_back(0x00);
            b.push_back(variant == 6 ? 5 : 11);       // version C, or automatic
            b.push_back(60);                          // 260 by 240 pixels
            b.push_back(55);
            b.push_back(0);
            const uint8_t handles = static_cast<uint8_t>((variant & 1) | (variant & 2) | (variant & 4) |
                                                         (variant == 3 ? 8 : 0) | (variant == 7 ? 16 | 32 : 0));
            b.push_back(handles);
            b.push_back(variant == 3 ? 52 : 60);      // a short record of 56 bytes
            b.push_back(0);                           // no bytes missing
            b.push_back(variant == 4 ? 4 : 0);        // module size
            b.push_back(0);                           // pixels, 300 dpi
            b.push_back(variant == 7 ? 0x53 : 0);     // padding, box corner
            b.push_back(variant == 2 ? 0x1B : 0);     // slack after the message
            b.push_back(0);
            Append(b, message);
            Seed("fuzz_write", "request-" + std::to_string(kDepths[depth]) + "bpp-" + std::to_string(variant), b);
            ++n;
        }
    }
    // The largest version, by handle, bottom-up.
    Bytes b = {2, 4 | 8, 0, 0, 10, 175, 190, 0, 1 | 2, 60, 0, 0, 0, 0, 0, 0};
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "Code One version H, ";
    Append(b, longText);
    Seed("fuzz_write", "request-version-h", b);
    // A GS1 element string and an ECI message (flags 0x0800 and 0x1000 from
    // byte 3), automatic version, 8 bits per pixel.
    const std::pair<uint8_t, std::string> forms[] = {
        {0x02, std::string("0109501101530003") + "10ABC123\x1d" "21xyz"},
        {0x04, "\\000026caf\xc3\xa9 \\\\ \\000003ABC"},
    };
    for (const auto& [flags, message] : forms) {
        Bytes f = {2, 0, 0, flags, 11, 60, 55, 0};
        Append(f, message);
        Seed("fuzz_write", flags == 0x02 ? "request-gs1" : "request-eci", f);
    }
}

// fuzz_read: a symbol painted with the library, its pixels as the input: at
// the shallow depths versions A to D, at the deep ones A, each read one of
// the three ways.
void ReadSeeds() {
    for (int d = 0; d < 6; ++d) {
        for (int version = 3; version <= (kDepths[d] <= 8 ? 6 : 3); ++version) {
            const int how = (d + version) % 3;
            KvCodeOneOptions o;
            KvCodeOneWriteInit(&o, sizeof o);
            const std::string message = version == 3 ? "A1b2C3" : kMessages[(d + version) % 6];
            o.data = reinterpret_cast<const BYTE*>(message.data());
            o.dataLength = static_cast<LONG>(message.size());
            o.version = version;
            o.left = 3;
            o.top = 4;
            KvCodeOneTarget q{};
            q.dpiX = 300;
            if (KvCodeOneWriteGetSize(&q, &o) != KV_OK) continue;
            const int width = o.width + 8, rows = o.height + 8;
            o.width = 0;
            o.height = 0;
            const int bpp = kDepths[d];
            const int rowBytes = (width * bpp + 7) / 8;
            std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * rows, 0xFF);
            KvCodeOneTarget t{};
            t.bmWidth = width;
            t.bmHeight = rows;
            t.bmWidthBytes = rowBytes;
            t.bmPlanes = 1;
            t.bmBitsPixel = static_cast<WORD>(bpp);
            t.bmBits = pixels.data();
            t.dpiX = 300;
            if (KvCodeOneWrite(&t, &o) != KV_OK) continue;
            Bytes b;
            b.push_back(static_cast<uint8_t>(d));
            Put16(b, width - 1);
            Put16(b, rows - 1);
            b.push_back(0);                     // no padding, top-down
            b.push_back(static_cast<uint8_t>(how));
            b.push_back(3 + 16);                // left 3
            b.push_back(4 + 16);                // top 4
            b.push_back(5);                     // module size
            b.push_back(static_cast<uint8_t>(version));
            b.push_back(0);                     // upright
            b.push_back(0);                     // fore and back pixel values
            b.push_back(0);
            b.insert(b.end(), pixels.begin(), pixels.end());
            Seed("fuzz_read", "symbol-" + std::to_string(bpp) + "bpp-v" + std::to_string(version), b);
        }
    }
}

// fuzz_read_damage: format, version, module, damage, message, operations.
void DamageSeeds() {
    for (int d = 0; d < 6; ++d) {
        for (int v = 0; v < 9; v += 2) {
            const std::string message = kMessages[(d + v) % 6];
            Bytes b = {static_cast<uint8_t>(d | (v & 2 ? 0x10 : 0)), static_cast<uint8_t>(v), 0,
                       static_cast<uint8_t>(v == 4 ? 0x83 : 3), static_cast<uint8_t>(message.size())};
            Append(b, message);
            const uint8_t ops[][5] = {{0, 3, 4, 0, 0}, {0, 10, 2, 0, 0}, {1, 30, 30, 5, 5}};
            for (const auto& op : ops) b.insert(b.end(), op, op + 5);
            Seed("fuzz_read_damage", "damaged-" + std::to_string(kDepths[d]) + "bpp-" + std::to_string(v), b);
        }
    }
}

// fuzz_read_damage with header options: GS1, ECI, structured append and
// reader programming, two modules flipped (read back in full).
void DamageHeaderSeeds() {
    struct Case {
        const char* name;
        Bytes options;  // the header byte, then total and position, ECI designations
        std::string message;
    };
    const Case cases[] = {
        {"gs1", {1}, "0123456789012ABC123"},
        {"gs1-program", {1 | 8}, "95012345678903LOT7SERIAL99"},
        {"eci", {2, 2, 0, 26, 0, 0, 5, 0x83, 0x03, 0}, "caf\xc3\xa9 \\o/"},
        {"eci-none", {2, 0}, "back\\slash"},
        {"append", {4, 2, 1}, "PART TWO OF THREE"},
        {"append-large", {4, 99, 49}, "50 OF 100"},
        {"append-program-eci", {2 | 4 | 8, 3, 7, 1, 4, 3, 0, 0}, "ABC 123 xyz"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const int d = n % 6;
        Bytes b = {static_cast<uint8_t>(d), static_cast<uint8_t>(n % 3 == 0 ? 0 : 2 + n % 4), static_cast<uint8_t>(n),
                   0x42};
        b.insert(b.end(), c.options.begin(), c.options.end());
        b.push_back(static_cast<uint8_t>(c.message.size()));
        Append(b, c.message);
        const uint8_t ops[][5] = {{0, 3, 4, 0, 0}, {0, 10, 2, 0, 0}};
        for (const auto& op : ops) b.insert(b.end(), op, op + 5);
        Seed("fuzz_read_damage", std::string("header-") + c.name, b);
        ++n;
    }
}

// fuzz_read_api: format, mode, width, height, padding, maxSymbols, record
// size, field to break, symbol records, then the symbol and the pixels.
void ReadApiSeeds() {
    struct Case {
        const char* name;
        uint8_t format, mode, padding, maxSymbols, recordSize, breakField;
        Bytes asks;  // size and index, 2 bytes each
        bool symbol;
    };
    // Record sizes: below 64 the whole record, else size % 136; indexes from
    // 160 out of range.
    const Case cases[] = {
        {"grey8-symbol", 0, 2, 0, 0, 0, 0, {0, 0, 144, 0, 139, 0, 176, 0, 200, 0, 64 + 136, 200}, true},
        {"rgba32-symbol-bottom-up-clear", 4, 1 | 2 | 8, 3, 4, 0, 0, {130, 0, 64 + 112, 0, 0, 170}, true},
        {"bgr24-symbol-noise", 1, 2 | 4, 5, 1, 0, 0, {0, 0, 0, 161}, true},
        {"bgra32-symbol-padded", 3, 1 | 2, 15, 6, 130, 0, {64 + 44, 0, 64 + 100, 0}, true},
        {"rgb24-pixels", 2, 0, 1, 3, 0, 0, {0, 0}, false},
        {"broken-stride", 1, 16, 2, 0, 0, 2, {}, false},
        {"broken-width", 0, 1 | 16, 0, 0, 0, 0, {}, false},
        {"short-record", 4, 0, 0, 0, 140, 0, {}, false},
        {"long-record", 2, 2, 0, 0, 130, 0, {0, 0}, true},
        {"not-a-format", 7, 0, 0, 0, 0, 0, {}, false},
        {"negative-max", 0, 0, 0, 8, 0, 0, {}, false},
    };
    for (const Case& c : cases) {
        Bytes b = {c.format, c.mode};
        Put16(b, c.symbol ? 0 : 40);
        Put16(b, c.symbol ? 0 : 30);
        b.push_back(c.padding);
        b.push_back(c.maxSymbols);
        b.push_back(c.recordSize);
        b.push_back(c.breakField);
        b.push_back(static_cast<uint8_t>(c.asks.size() / 2));
        b.insert(b.end(), c.asks.begin(), c.asks.end());
        if (c.symbol) {
            const std::string message = kMessages[c.format % 6];
            b.push_back(0);             // the version that holds it
            b.push_back(c.format % 4);  // module size 5 to 8
            b.push_back(static_cast<uint8_t>(message.size()));
            Append(b, message);
            b.push_back(10);   // dark grey
            b.push_back(50);   // light grey, 192 + 50
        }
        if (c.breakField == 0 && (c.mode & 16)) b.push_back(1);  // which bad width
        for (int i = 0; i < 64; ++i) b.push_back(static_cast<uint8_t>(i * 37 + 11));
        Seed("fuzz_read_api", c.name, b);
    }
}

// fuzz_dib: kind, sizing, width, height, bit count, header fields, setup,
// target and options, the colour table, the message.
void DibSeeds() {
    const uint8_t bitCountIndex[] = {0, 1, 2, 3, 4, 5};
    for (int core = 0; core < 2; ++core) {
        for (uint8_t bc : bitCountIndex) {
            if (core && (bc == 3 || bc == 5)) continue;  // 16 and 32 bits: not in a 12-byte header
            for (int variant = 0; variant < 3; ++variant) {
                Bytes b;
                b.push_back(core ? 2 : 0);
                b.push_back(variant == 1 && !core ? 4 : 0);  // top-down
                Put16(b, 199);                               // 200 by 180 pixels
                Put16(b, 179);
                b.push_back(bc);
                if (!core) {
                    Put32(b, 0);      // biSizeImage
                    Put32(b, 11811);  // 300 dpi in pixels per metre
                    Put32(b, 11811);
                    Put32(b, 0);      // biClrImportant
                }
                b.push_back(static_cast<uint8_t>(variant == 2 ? 1 | 4 : 0));  // pixels by handle, host locks
                b.push_back(variant);                                         // bit order
                Put32(b, 0);
                Put32(b, 0);
                Put32(b, 0);
                Put16(b, 0);
                b.push_back(variant == 1 ? 0x08 : 0x00);  // flags
                b.push_back(0);
                b.push_back(11);  // automatic version
                b.push_back(0);
                b.push_back(0);   // module size
                b.push_back(0);   // pixels
                b.push_back(60);  // record size, if short
                const int entries = kDepths[bc] == 1 ? 2 : kDepths[bc] == 4 ? 16 : kDepths[bc] == 8 ? 256 : 0;
                for (int i = 0; i < entries; ++i) {
                    // Black first and white last; greys between.
                    const uint8_t grey = static_cast<uint8_t>(entries > 1 ? i * 255 / (entries - 1) : 0);
                    b.push_back(grey);
                    b.push_back(grey);
                    b.push_back(grey);
                    if (!core) b.push_back(0);
                }
                Append(b, kMessages[(bc + variant) % 6]);
                Seed("fuzz_dib", std::string(core ? "core-" : "info-") + std::to_string(kDepths[bc]) + "bpp-" +
                                     std::to_string(variant), b);
            }
        }
    }
}

// fuzz_bitmap: handle kind, width, height, bit count, initial byte,
// failure, resolution, flags, version, append, module, units, shortness.
void BitmapSeeds() {
    for (uint8_t bc = 0; bc < 6; ++bc) {
        for (int variant = 0; variant < 3; ++variant) {
            Bytes b = {3};
            Put16(b, 209 + variant);
            Put16(b, 199);
            b.push_back(bc);
            b.push_back(variant == 1 ? 0x00 : 0x5A);
            b.push_back(0);                                   // no failure
            b.push_back(0);                                   // 300 dpi
            Put32(b, 0);
            b.push_back(variant == 2 ? 0x08 : 0x00);          // centred across
            b.push_back(variant == 2 ? 0x00 : 0x00);
            b.push_back(11);
            b.push_back(0);
            b.push_back(0);
            b.push_back(0);
            b.push_back(0);                                   // whole record
            Append(b, kMessages[(bc + variant) % 6]);
            Seed("fuzz_bitmap", "bitmap-" + std::to_string(kDepths[bc]) + "bpp-" + std::to_string(variant), b);
        }
    }
}

// A grey image, row by row, width bytes a row.
struct Grey {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// A symbol painted at 1 bit and 5 pixels a module (quiet zone included),
// dark and light as given.
Grey PaintedGrey(const std::string& message, int version, uint8_t dark, uint8_t light) {
    KvCodeOneOptions o;
    KvCodeOneWriteInit(&o, sizeof o);
    o.data = reinterpret_cast<const BYTE*>(message.data());
    o.dataLength = static_cast<LONG>(message.size());
    o.version = version;
    KvCodeOneTarget q{};
    q.dpiX = 300;
    Grey g;
    if (KvCodeOneWriteGetSize(&q, &o) != KV_OK) return g;
    const int width = o.width, rows = o.height;
    o.width = 0;
    o.height = 0;
    const int rowBytes = (width + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * rows, 0xFF);
    KvCodeOneTarget t{};
    t.bmWidth = width;
    t.bmHeight = rows;
    t.bmWidthBytes = rowBytes;
    t.bmPlanes = 1;
    t.bmBitsPixel = 1;
    t.bmBits = bits.data();
    t.dpiX = 300;
    if (KvCodeOneWrite(&t, &o) != KV_OK) return g;
    g.width = width;
    g.height = rows;
    g.pixels.resize(static_cast<size_t>(width) * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const bool set = (bits[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8) & 1) != 0;
            g.pixels[static_cast<size_t>(y) * width + x] = set ? dark : light;  // dark modules are 1 bits
        }
    return g;
}

// from drawn onto a canvas of light pixels, scaled and turned about its
// centre, which lands at (cx, cy); bilinear, as a camera blurs edges.
void Draw(const Grey& from, Grey& onto, double scale, double degrees, double cx, double cy, uint8_t light) {
    const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
    for (int y = 0; y < onto.height; ++y)
        for (int x = 0; x < onto.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = (c * dx + s * dy) / scale + from.width / 2.0 - 0.5;
            const double v = (-s * dx + c * dy) / scale + from.height / 2.0 - 0.5;
            if (u < -1 || v < -1 || u > from.width || v > from.height) continue;
            const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
            const double fu = u - u0, fv = v - v0;
            auto at = [&](int px, int py) -> double {
                if (px < 0 || py < 0 || px >= from.width || py >= from.height) return light;
                return from.pixels[static_cast<size_t>(py) * from.width + px];
            };
            const double value = (at(u0, v0) * (1 - fu) + at(u0 + 1, v0) * fu) * (1 - fv) +
                                 (at(u0, v0 + 1) * (1 - fu) + at(u0 + 1, v0 + 1) * fu) * fv;
            onto.pixels[static_cast<size_t>(y) * onto.width + x] = static_cast<uint8_t>(value + 0.5);
        }
}

Grey Canvas(int width, int height, uint8_t light) {
    Grey g;
    g.width = width;
    g.height = height;
    g.pixels.assign(static_cast<size_t>(width) * height, light);
    return g;
}

// fuzz_find: width - 1, height - 1, row padding, most symbols, the pixels
// (padded rows as the header says).
void FindSeeds() {
    struct Scene {
        const char* name;
        int width, height;
        uint8_t dark, light;
        int padding;
        // Up to two symbols: message, version, scale, angle, centre.
        struct Symbol {
            const char* message;
            int version;
            double scale, degrees, cx, cy;
        } symbols[2];
        int count;
    };
    const Scene scenes[] = {
        {"upright-a", 120, 110, 20, 230, 0, {{"HELLO", 3, 1.0, 0, 60, 55}, {}}, 1},
        {"turned-b-20", 190, 190, 40, 210, 3, {{"Code One, 1234567890", 4, 1.0, 20, 95, 95}, {}}, 1},
        {"small-a-33", 100, 100, 60, 200, 0, {{"A1b2C3", 3, 0.6, 33, 50, 50}, {}}, 1},
        {"turned-a-200-low-contrast", 140, 140, 110, 170, 1, {{"HELLO", 3, 0.9, 200, 70, 70}, {}}, 1},
        {"two-a", 256, 120, 10, 240, 0, {{"LEFT", 3, 1.0, 0, 62, 60}, {"RIGHT", 3, 1.0, 90, 190, 60}}, 2},
    };
    for (const Scene& scene : scenes) {
        Grey canvas = Canvas(scene.width, scene.height, scene.light);
        for (int i = 0; i < scene.count; ++i) {
            const auto& sy = scene.symbols[i];
            const Grey symbol = PaintedGrey(sy.message, sy.version, scene.dark, scene.light);
            if (symbol.width == 0) continue;
            Draw(symbol, canvas, sy.scale, sy.degrees, sy.cx, sy.cy, scene.light);
        }
        Bytes b = {static_cast<uint8_t>(scene.width - 1), static_cast<uint8_t>(scene.height - 1),
                   static_cast<uint8_t>(scene.padding), static_cast<uint8_t>(scene.count == 2 ? 1 : 0)};
        for (int y = 0; y < scene.height; ++y) {
            const uint8_t* row = canvas.pixels.data() + static_cast<size_t>(y) * scene.width;
            b.insert(b.end(), row, row + scene.width);
            if (y + 1 < scene.height) b.insert(b.end(), static_cast<size_t>(scene.padding), scene.light);
        }
        Seed("fuzz_find", std::string("grey-") + scene.name, b);
    }
}

#ifdef KVCODEONE_HAVE_JPEG

// A grey image compressed as grey, colour (the grey in two colours) or
// CMYK as Adobe's programs store it; baseline or progressive.
Bytes Jpeg(const Grey& g, int components, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(g.width);
    cinfo.image_height = static_cast<JDIMENSION>(g.height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(g.width) * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* in = g.pixels.data() + static_cast<size_t>(cinfo.next_scanline) * g.width;
        for (int x = 0; x < g.width; ++x)
            for (int k = 0; k < components; ++k)  // colour: blue-tinted dark modules
                row[static_cast<size_t>(x) * components + k] =
                    components == 3 && k == 2 ? static_cast<JSAMPLE>(std::min(255, in[x] + 60)) : in[x];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// fuzz_image_read: JPEG files of a painted symbol, and one whose header
// claims more pixels than the limits allow.
void JpegSeeds() {
    const Grey symbol = PaintedGrey("JPEG 123", 3, 0, 255);
    if (symbol.width == 0) return;
    Seed("fuzz_image_read", "jpeg_grey.jpg", Jpeg(symbol, 1, false));
    Seed("fuzz_image_read", "jpeg_colour_progressive.jpg", Jpeg(symbol, 3, true));
    Seed("fuzz_image_read", "jpeg_cmyk.jpg", Jpeg(symbol, 4, false));
    Bytes huge = Jpeg(symbol, 1, false);
    for (size_t at = 2; at + 9 < huge.size();) {
        if (huge[at + 1] == 0xC0) {  // the frame header: height, then width
            huge[at + 5] = huge[at + 7] = 0xEA;
            huge[at + 6] = huge[at + 8] = 0x60;
            break;
        }
        at += 2 + (huge[at + 2] << 8 | huge[at + 3]);
    }
    Seed("fuzz_image_read", "jpeg_huge_header.jpg", huge);
}

#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR (with a folder per target)\n", argv[0]);
        return 2;
    }
    root = argv[1];
    WriteSeeds();
    ReadSeeds();
    DamageSeeds();
    DamageHeaderSeeds();
    ReadApiSeeds();
    DibSeeds();
    BitmapSeeds();
    FindSeeds();
#ifdef KVCODEONE_HAVE_JPEG
    JpegSeeds();
#endif
    std::printf("%d seeds written\n", written);
    return 0;
}
