// Fuzz target: the reader over arbitrary pixels in every format. The first
// bytes choose the surface and how it is read, the rest are its pixels.
//
//   byte 0     bits per pixel (1, 4, 8, 16, 24, 32), bit 3 the bit order
//   bytes 1-4  width and rows (1 to 512);  byte 5 row padding, bit 7 bottom-up
//   byte 6     how to read: at a given place, by the search, or candidate by
//              candidate; and the pixel rule
//   bytes 7-   the place: left, top, module size, version, rotation and
//              mirroring, the symbol proper's box; fore and back pixel values
//   the rest   the pixels, repeated to fill the surface
//
// The reader must never crash or read outside the surface (the pixels lie in
// a block of exactly the surface's bytes), and never return a message for
// codewords whose check codewords do not verify.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/read/clean_search.h"
#include "src/read/decode.h"
#include "src/read/grid.h"
#include "src/read/small_symbols.h"

namespace {

using kvfuzz::Broken;
namespace rd = kvcodeone::reader;

constexpr uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};

void CheckResult(const rd::ReadResult& result) {
    if (result.status != rd::ReadStatus::kOk) return;
    if (!kvfuzz::CheckCodewordsVerify(result.codewords, result.placement.version))
        Broken("a message only from codewords that verify", result.placement.version);
    // The message is the codewords' own: decoding them again gives it.
    rd::DecodedMessage again;
    const int32_t capacity = kvcodeone::VersionTable[result.placement.version].dataCapacity;
    const bool decoded = kvcodeone::IsVersionS(result.placement.version)
                             ? rd::DecodeNumberS(result.codewords.data(), capacity, again.bytes)
                             : rd::DecodeCodewords(result.codewords.data(), capacity, again) == rd::ReadStatus::kOk;
    if (!decoded || again.bytes != result.message.bytes)
        Broken("the message decodes from the codewords returned");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    kvfuzz::Input input(in, size);
    const uint8_t format = input.Byte();
    const uint16_t bpp = kDepths[format % 6];
    const uint8_t bitOrder = (format >> 3) & 1;
    const int32_t width = 1 + input.U16() % 512;
    const int32_t rows = 1 + input.U16() % 512;
    const uint8_t layout = input.Byte();
    const bool bottomUp = layout & 0x80;
    const int32_t rowBytes = static_cast<int32_t>((int64_t{width} * bpp + 7) / 8) + (layout & 7);
    const uint8_t how = input.Byte();

    rd::SymbolPlacement placement;
    placement.left = input.Byte() - 16;
    placement.top = input.Byte() - 16;
    placement.moduleSize = input.Byte() % 20;
    placement.version = input.Byte() % 12;
    const uint8_t turn = input.Byte();
    placement.rotation = (turn & 3) * 90 + ((turn & 4) ? 1 : 0);  // now and then no rotation at all
    placement.mirrored = turn & 8;
    if (turn & 16) {
        placement.symbolLeft = input.Byte() - 8;
        placement.symbolTop = input.Byte() - 8;
        placement.symbolWidth = input.Byte() * 2 - 16;
        placement.symbolHeight = input.Byte() * 2 - 16;
    }
    rd::PixelRule rule;
    rule.hasForePixel = how & 0x10;
    rule.hasBackPixel = how & 0x20;
    rule.forePixel = input.Byte();
    rule.backPixel = input.Byte();

    // Exactly the surface's bytes: a read outside is a heap overflow.
    const size_t bytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(rows);
    std::vector<uint8_t> pixels(bytes);
    const uint8_t* fill = input.Rest();
    const size_t n = input.RestSize();
    for (size_t i = 0; i < bytes; ++i) pixels[i] = n ? fill[i % n] : 0;
    const std::vector<uint8_t> before = pixels;

    kvcodeone::Surface surface{bottomUp ? pixels.data() + static_cast<size_t>(rowBytes) * (rows - 1) : pixels.data(),
                               bottomUp ? -rowBytes : rowBytes, rows, bpp, bitOrder};
    switch (how & 3) {
        case 0:
            CheckResult(rd::ReadSymbol(surface, width, placement, rule));
            break;
        case 1:
            CheckResult(rd::FindAndReadSymbol(surface, width));
            break;
        default: {
            // Candidate by candidate, as the command reads a whole image.
            rd::SymbolSearch search(surface, width);
            rd::SymbolPlacement found;
            uint32_t light = 0;
            rd::ModuleMatrix matrix;
            for (int i = 0; i < 8 && search.Next(found, light, matrix); ++i) {
                rd::ReadResult result = rd::ReadMatrix(matrix);
                result.placement = found;
                CheckResult(result);
                if (kvcodeone::reader::FixedPatternMismatches(matrix) < 0) Broken("a candidate of a version");
            }
            break;
        }
    }
    if (pixels != before) Broken("the reader leaves the pixels alone");
    return 0;
}
