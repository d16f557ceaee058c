// Fuzz target: the reader over painted symbols with damage. A message from
// the input is painted with KvCodeOneWrite, the input then damages the
// pixels, and the symbol is read back.
//
//   byte 0     bits per pixel (1, 4, 8, 16, 24, 32), bit 3 the bit order, bit 4 bottom-up
//   byte 1     version (automatic, or A to H)
//   byte 2     module size in pixels (5 to 8)
//   byte 3     damage operations (up to 31), bit 7: the search finds the symbol
//   byte 4     message length
//   then       the message, then the operations, 5 bytes each: a kind and
//              its place. Kinds: flip one module of the symbol proper; fill a
//              pixel rectangle with a value; invert the bits of one byte.
//
// Promises: a symbol with at most five modules flipped and no other damage
// reads back to its message (every block mends five wrong codewords); any
// other read that succeeds returns codewords whose check codewords verify.
// The reader never crashes and never reads outside the surface.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

using kvfuzz::Broken;
namespace rd = kvcodeone::reader;

constexpr uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};
constexpr int32_t kMargin = 7;  // pixels of background around the symbol

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    kvfuzz::Input input(in, size);
    const uint8_t format = input.Byte();
    const uint16_t bpp = kDepths[format % 6];
    const uint8_t bitOrder = (format >> 3) & 1;
    const bool bottomUp = format & 0x10;
    const uint8_t v = input.Byte() % 9;
    const int32_t version = v == 0 ? KV_VERSION_AUTO : v + 2;
    const int32_t module = 5 + input.Byte() % 4;
    const uint8_t opsByte = input.Byte();
    const int32_t operations = opsByte & 31;
    const bool search = opsByte & 0x80;
    std::vector<uint8_t> message;
    for (int32_t n = input.Byte(); n > 0 && input.RestSize() > 0; --n) message.push_back(input.Byte());
    message.push_back(0);  // the call gets the length; the zero only ends the buffer

    // The size first, for a surface just larger than the symbol.
    KvCodeOneTarget target{};
    target.dpiX = 1000;  // moduleSize in thousandths of an inch is then pixels
    KvCodeOneOptions options;
    KvCodeOneWriteInit(&options, sizeof options);
    options.data = message.data();
    options.dataLength = static_cast<LONG>(message.size() - 1);
    options.version = version;
    options.moduleSize = module;
    options.left = kMargin;
    options.top = kMargin;
    if (KvCodeOneWriteGetSize(&target, &options) != KV_OK) return 0;
    const int32_t symbolWidth = options.width, symbolHeight = options.height;
    options.width = 0;
    options.height = 0;

    const int32_t width = symbolWidth + 2 * kMargin;
    const int32_t rows = symbolHeight + 2 * kMargin;
    const int32_t rowBytes = static_cast<int32_t>((int64_t{width} * bpp + 7) / 8);
    std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * static_cast<size_t>(rows), 0x5A);
    uint8_t* top = bottomUp ? pixels.data() + static_cast<size_t>(rowBytes) * (rows - 1) : pixels.data();
    target.bmWidth = width;
    target.bmHeight = rows;
    target.bmWidthBytes = bottomUp ? -rowBytes : rowBytes;
    target.bmPlanes = 1;
    target.bmBitsPixel = bpp;
    target.bmBits = top;
    target.bitOrder = bitOrder;
    const LONG status = KvCodeOneWrite(&target, &options);
    if (status == KV_ERR_TOOLONG) return 0;
    if (status != KV_OK) Broken("a symbol that has a size is painted", status);

    const kvcodeone::Surface surface{top, target.bmWidthBytes, rows, bpp, bitOrder};
    rd::SymbolPlacement placement;
    if (!rd::PlacementFromRect(kMargin, kMargin, symbolWidth, symbolHeight, module, placement))
        Broken("the painted size is a version's");
    const kvcodeone::VersionInfo& info = kvcodeone::VersionTable[placement.version];
    const uint32_t light = rd::ReadPixel(surface, width, kMargin, kMargin);
    const uint32_t dark = light ^ 1u;

    int32_t flips = 0;
    bool otherDamage = false;
    for (int32_t i = 0; i < operations && input.RestSize() >= 5; ++i) {
        const uint8_t kind = input.Byte() % 3;
        const uint8_t a = input.Byte(), b = input.Byte(), c = input.Byte(), d = input.Byte();
        if (kind == 0) {
            // One module of the symbol proper, to the other colour.
            const int32_t column = a % info.columns, row = b % info.rows;
            const int64_t x0 = kMargin + int64_t{column + 2} * module, y0 = kMargin + int64_t{row + 2} * module;
            const uint32_t centre = rd::ReadPixel(surface, width, x0 + module / 2, y0 + module / 2);
            const uint32_t value = centre == light ? dark : light;
            for (int64_t y = y0; y < y0 + module; ++y)
                for (int64_t x = x0; x < x0 + module; ++x) kvfuzz::SetPixel(surface, x, y, value);
            ++flips;
        } else if (kind == 1) {
            const int64_t x0 = a % width, y0 = b % rows;
            const int64_t x1 = x0 + c % 32, y1 = y0 + d % 32;
            for (int64_t y = y0; y < y1 && y < rows; ++y)
                for (int64_t x = x0; x < x1 && x < width; ++x) kvfuzz::SetPixel(surface, x, y, uint32_t{c} * 0x01010101u ^ d);
            otherDamage = true;
        } else {
            const size_t at = (size_t{a} | size_t{b} << 8 | size_t{c} << 16) % pixels.size();
            pixels[at] = static_cast<uint8_t>(pixels[at] ^ (d | 1));
            otherDamage = true;
        }
    }

    const rd::ReadResult result = search ? rd::FindAndReadSymbol(surface, width)
                                         : rd::ReadSymbol(surface, width, placement);
    if (result.status == rd::ReadStatus::kOk &&
        !kvfuzz::CheckCodewordsVerify(result.codewords, result.placement.version))
        Broken("a message only from codewords that verify");
    if (!search && !otherDamage && flips <= 5) {
        if (result.status != rd::ReadStatus::kOk) Broken("five wrong modules are mended", flips);
        const std::vector<uint8_t> expected(message.begin(), message.end() - 1);
        if (result.message.bytes != expected) Broken("a mended symbol reads back to its message", flips);
    }
    return 0;
}
