// Writes the seed inputs of the fuzz targets: valid requests of every kind,
// in the byte layouts the targets read (see the comment at the top of each).
//
//   cmake --build --preset sanitize --target fuzz_make_seeds
//   build/sanitize/fuzz/fuzz_make_seeds fuzz/corpus
//
// Existing seeds are kept; a seed's file name is the name of what it asks for.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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
    DibSeeds();
    BitmapSeeds();
    std::printf("%d seeds written\n", written);
    return 0;
}
