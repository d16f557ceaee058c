// Fuzz target: the reader over painted symbols with damage. A message from
// the input is painted with KvCodeOneWrite, the input then damages the
// pixels, and the symbol is read back.
//
//   byte 0     bits per pixel (1, 4, 8, 16, 24, 32), bit 3 the bit order, bit 4 bottom-up
//   byte 1     version (automatic, or A to H)
//   byte 2     module size in pixels (5 to 8)
//   byte 3     damage operations (up to 31), bit 6: header options follow,
//              bit 7: the search finds the symbol
//   options    (bit 6 only) a byte: bits 0-1 the data (plain, GS1, ECI),
//              bit 2 structured append, bit 3 reader programming; then the
//              append total and position; for ECI the designations (up to 3)
//              and 4 bytes each, offset and ECI
//   byte 4     message length
//   then       the message, then the operations, 5 bytes each: a kind and
//              its place. Kinds: flip one module of the symbol proper; fill a
//              pixel rectangle with a value; invert the bits of one byte.
//
// GS1 data is an element string made from the message: a GTIN with its check
// digit, then a batch and a serial number of its characters. ECI data is the
// message in the escape form, backslashes doubled, with the designations
// put in.
//
// Promises: a symbol with at most five modules flipped and no other damage
// reads back to its message (every block mends five wrong codewords) and to
// its header: append position and total, reader programming, GS1, the ECI
// segments; any other read that succeeds returns codewords whose check
// codewords verify. The reader never crashes and never reads outside the
// surface.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/read/placement.h"
#include "src/read/sample.h"

namespace {

using kvfuzz::Broken;
namespace rd = kvcodeone::reader;

constexpr uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};
constexpr int32_t kMargin = 7;  // pixels of background around the symbol

// A GS1 element string from any bytes: AI 01 with a GTIN and its check digit,
// then AI 10 (variable length, so a separator follows when more comes) and
// AI 21 of characters the bytes pick.
std::vector<uint8_t> ElementString(const std::vector<uint8_t>& from) {
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-./";
    std::vector<uint8_t> out = {'0', '1'};
    int sum = 0;
    for (size_t i = 0; i < 13; ++i) {
        const int digit = (i < from.size() ? from[i] : 0) % 10;
        sum += digit * (i % 2 == 0 ? 3 : 1);
        out.push_back(static_cast<uint8_t>('0' + digit));
    }
    out.push_back(static_cast<uint8_t>('0' + (10 - sum % 10) % 10));
    const size_t rest = from.size() > 13 ? from.size() - 13 : 0;
    const size_t batch = rest < 20 ? rest : 20;
    if (batch > 0) {
        out.push_back('1');
        out.push_back('0');
        for (size_t i = 0; i < batch; ++i) out.push_back(static_cast<uint8_t>(kChars[from[13 + i] % 64]));
    }
    if (rest > batch) {
        out.push_back(0x1D);
        out.push_back('2');
        out.push_back('1');
        for (size_t i = 13 + batch; i < from.size() && i < 13 + batch + 20; ++i)
            out.push_back(static_cast<uint8_t>(kChars[from[i] % 64]));
    }
    return out;
}

// The ECI segments a reader gives for a message in the escape form: a
// segment at each designation, one of ECI -1 for bytes before the first, and
// that one alone when nothing is designated.
std::vector<rd::EciSegment> ExpectedSegments(const std::vector<uint8_t>& escaped) {
    std::vector<rd::EciSegment> segments;
    size_t bytes = 0;
    for (size_t i = 0; i < escaped.size();) {
        if (escaped[i] != '\\') {
            ++bytes;
            ++i;
        } else if (escaped[i + 1] == '\\') {
            ++bytes;
            i += 2;
        } else {
            int32_t eci = 0;
            for (size_t k = i + 1; k <= i + 6; ++k) eci = eci * 10 + (escaped[k] - '0');
            if (segments.empty() && bytes > 0) segments.push_back({-1, 0});
            segments.push_back({eci, bytes});
            i += 7;
        }
    }
    if (segments.empty()) segments.push_back({-1, 0});
    return segments;
}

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
    uint32_t flags = 0;
    DWORD append = 0;
    struct Designation {
        size_t at;
        int32_t eci;
    };
    std::vector<Designation> designations;
    if (opsByte & 0x40) {
        const uint8_t header = input.Byte();
        if (header & 4) {
            const uint32_t total = 1 + input.Byte() % 128u;
            const uint32_t position = 1 + input.Byte() % (total <= 16 ? 16u : 128u);
            flags |= KV_APPEND;
            append = position | total << 8;
        }
        if (header & 8) flags |= KV_PROGRAM;
        if ((header & 3) == 1) flags |= KV_GS1;
        if ((header & 3) == 2) {
            flags |= KV_ECI;
            for (int32_t n = input.Byte() % 4; n > 0; --n) {
                const size_t at = input.Byte();
                const uint32_t low = input.U16();  // in this order on every compiler
                const uint32_t high = input.Byte();
                designations.push_back({at, static_cast<int32_t>((low | high << 16) % 1000000u)});
            }
        }
    }
    std::vector<uint8_t> message;
    for (int32_t n = input.Byte(); n > 0 && input.RestSize() > 0; --n) message.push_back(input.Byte());
    if (flags & KV_GS1) message = ElementString(message);
    if (flags & KV_ECI) {
        // The escape form: every backslash doubled, each designation before
        // the message byte its offset picks (or at the end).
        std::vector<uint8_t> escaped;
        for (size_t i = 0; i <= message.size(); ++i) {
            for (const Designation& d : designations) {
                if (d.at % (message.size() + 1) != i) continue;
                char text[8];
                std::snprintf(text, sizeof text, "\\%06d", static_cast<int>(d.eci));
                escaped.insert(escaped.end(), text, text + 7);
            }
            if (i == message.size()) break;
            escaped.push_back(message[i]);
            if (message[i] == '\\') escaped.push_back('\\');
        }
        message = escaped;
    }
    message.push_back(0);  // the call gets the length; the zero only ends the buffer

    // The size first, for a surface just larger than the symbol.
    KvCodeOneTarget target{};
    target.dpiX = 1000;  // moduleSize in thousandths of an inch is then pixels
    KvCodeOneOptions options;
    KvCodeOneWriteInit(&options, sizeof options);
    options.data = message.data();
    options.dataLength = static_cast<LONG>(message.size() - 1);
    options.version = version;
    options.flags = flags;
    options.append = append;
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
        const std::vector<uint8_t> given(message.begin(), message.end() - 1);
        const rd::DecodedMessage& m = result.message;
        if (m.bytes != kvfuzz::ReadForm(given, flags)) Broken("a mended symbol reads back to its message", flips);
        if (!kvfuzz::ReadAsFlagged(m, flags)) Broken("GS1 and ECI read as written", static_cast<long>(flags));
        if (m.program != ((flags & KV_PROGRAM) != 0)) Broken("reader programming read as written");
        if (m.append != ((flags & KV_APPEND) != 0)) Broken("structured append read as written");
        if (m.append && (m.appendPosition != static_cast<int32_t>(append & 0xFF) ||
                         m.appendTotal != static_cast<int32_t>(append >> 8)))
            Broken("the append position and total read as written", static_cast<long>(append));
        if (m.eci) {
            const std::vector<rd::EciSegment> segments = ExpectedSegments(given);
            bool same = segments.size() == m.eciSegments.size();
            for (size_t i = 0; same && i < segments.size(); ++i)
                same = segments[i].eci == m.eciSegments[i].eci && segments[i].begin == m.eciSegments[i].begin;
            if (!same) Broken("the ECI segments read as written", static_cast<long>(m.eciSegments.size()));
        } else if (!m.eciSegments.empty()) {
            Broken("ECI segments only with the ECI flag");
        }
    }
    return 0;
}
