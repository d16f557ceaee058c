// The read suite's corpus as files, with what the C interface reads in
// each: for the test that the command, the C interface and Python make one
// read of an image.
//
//   corpus_images DIR
//
// writes DIR/<kind>-<n>.bmp (24-bit, the grey in all three channels) and
// DIR/reads.jsonl, a line a file: the symbols KvReadImage finds in the
// image's grey (KV_READ_GREY8), each with its version, its corners to a
// tenth of a pixel (as `kvcodeone read --info` prints them) and its message
// in hex.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kvcodeone_read.h"
#include "read/corpus.h"

namespace {

namespace cp = kvtest::corpus;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

bool WriteBmp(const std::string& path, const cp::Image& image) {
    const uint32_t rowBytes = (3u * static_cast<uint32_t>(image.width) + 3u) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + pixelBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(image.width));
    Put32(out, static_cast<uint32_t>(image.height));  // bottom up
    Put16(out, 1);
    Put16(out, 24);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (int32_t y = image.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < image.width; ++x)
            for (int k = 0; k < 3; ++k) out.push_back(image.At(x, y));
        for (uint32_t k = 3u * static_cast<uint32_t>(image.width); k < rowBytes; ++k) out.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && written;
}

std::string Reads(const cp::Image& image) {
    KvReadImageDesc desc{};
    desc.size = sizeof desc;
    desc.format = KV_READ_GREY8;
    desc.width = image.width;
    desc.height = image.height;
    desc.stride = image.width;
    desc.pixels = image.pixels.data();
    KvReadResults* results = nullptr;
    if (KvReadImage(&desc, &results) != KV_READ_OK) return "null";
    std::string out = "[";
    for (LONG i = 0; i < KvReadCount(results); ++i) {
        KvReadSymbol s{};
        s.size = sizeof s;
        KvReadSymbolAt(results, i, &s);
        char text[256];
        std::snprintf(text, sizeof text,
                      "%s{\"version\": \"%c\", \"corners\": \"%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f\", \"message\": \"",
                      i ? ", " : "", static_cast<char>('A' + s.version - 3), s.corners[0], s.corners[1], s.corners[2],
                      s.corners[3], s.corners[4], s.corners[5], s.corners[6], s.corners[7]);
        out += text;
        for (LONG k = 0; k < s.dataLength; ++k) {
            std::snprintf(text, sizeof text, "%02x", s.data[k]);
            out += text;
        }
        out += "\"}";
    }
    KvReadFree(results);
    return out + "]";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: corpus_images DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    FILE* list = std::fopen((dir + "/reads.jsonl").c_str(), "w");
    if (list == nullptr) {
        std::fprintf(stderr, "corpus_images: cannot write %s/reads.jsonl\n", dir.c_str());
        return 1;
    }
    for (const cp::Kind kind : cp::AllKinds()) {
        if (!cp::KindAvailable(kind)) continue;
        int n = 0;
        for (const cp::Case& c : cp::BuildCases(kind, cp::CorpusPlan{})) {
            const std::string name = std::string(cp::KindName(kind)) + "-" + std::to_string(n++) + ".bmp";
            if (!WriteBmp(dir + "/" + name, c.image)) {
                std::fprintf(stderr, "corpus_images: cannot write %s/%s\n", dir.c_str(), name.c_str());
                return 1;
            }
            std::fprintf(list, "{\"file\": \"%s\", \"symbols\": %s}\n", name.c_str(), Reads(c.image).c_str());
        }
    }
    return std::fclose(list) == 0 ? 0 : 1;
}
