// Fuzz target: the reader's public interface, kvcodeone_read.h. The input
// describes an image and the calls on it, then gives its pixels; now and
// then a symbol painted with the writer lies in the image.
//
//   byte 0     pixel format (GREY8 to RGBA32; 1 in 8 not a format)
//   byte 1     bit 0 bottom-up rows, bit 1 paint a symbol, bit 2 noise
//              around it, bit 3 clear light areas (formats with alpha),
//              bit 4 break one field of the description, bit 5 no results
//              pointer, bit 6 no description
//   bytes 2-5  width and height (1 to 256; larger for a symbol)
//   byte 6     row padding (0 to 15 bytes)
//   byte 7     maxSymbols: 0, small, large or negative
//   byte 8     the description record's size: below, equal to or above sizeof
//   byte 9     which field to break, and how
//   byte 10    symbol records to ask for (0 to 7), then 2 bytes each: the
//              record's size (0 to beyond sizeof) and which index
//   a symbol   version, module size (5 to 8 pixels), dark and light grey,
//              message length and the message
//   the rest   the pixels, repeated to fill the image
//
// Promises: a status from the header's table, the one its order of checks
// gives for the field broken; the results handle NULL on any refusal; no byte
// read outside the rows described (the pixels and every record lie in blocks
// of exactly their bytes) and none written in them; KvReadCount at most
// maxSymbols (or the default); KvReadSymbolAt writes exactly the fields the
// record's size wholly holds, keeps the size field and writes nothing on a
// refusal; a painted symbol in a clean image is found and reads back to its
// message, and nothing else is found there.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kvcodeone_read.h"
#include "src/read/sample.h"

namespace {

using kvfuzz::Broken;
namespace rd = kvcodeone::reader;

constexpr int32_t kMargin = 9;  // pixels of light around a painted symbol

bool IsReadStatus(LONG status) {
    switch (status) {
        case KV_READ_OK: case KV_READ_ERR_NOIMAGE: case KV_READ_ERR_NORESULTS: case KV_READ_ERR_RECORD:
        case KV_READ_ERR_WIDTH: case KV_READ_ERR_HEIGHT: case KV_READ_ERR_STRIDE: case KV_READ_ERR_NOPIXELS:
        case KV_READ_ERR_FORMAT: case KV_READ_ERR_MAXSYMBOLS: case KV_READ_ERR_TOOLARGE: case KV_READ_ERR_INDEX:
        case KV_READ_ERR_MEMORY:
            return true;
        default:
            return false;
    }
}

int32_t BytesPerPixel(LONG format) {
    switch (format) {
        case KV_READ_GREY8: return 1;
        case KV_READ_BGR24: case KV_READ_RGB24: return 3;
        default: return 4;
    }
}

// The bytes of a symbol record that size wholly holds, as the header lists
// its fields; at least the size field.
size_t HeldBytes(DWORD size) {
    static const size_t kEnds[] = {
        offsetof(KvReadSymbol, version) + sizeof(LONG),      offsetof(KvReadSymbol, flags) + sizeof(DWORD),
        offsetof(KvReadSymbol, append) + sizeof(DWORD),      offsetof(KvReadSymbol, dataLength) + sizeof(LONG),
        offsetof(KvReadSymbol, corrected) + sizeof(LONG),    offsetof(KvReadSymbol, erasures) + sizeof(LONG),
        offsetof(KvReadSymbol, eciCount) + sizeof(LONG),     offsetof(KvReadSymbol, angle) + sizeof(double),
        offsetof(KvReadSymbol, corners) + sizeof(double[8]), offsetof(KvReadSymbol, data) + sizeof(void*),
        offsetof(KvReadSymbol, eciSegments) + sizeof(void*),
    };
    size_t held = sizeof(DWORD);
    for (size_t end : kEnds)
        if (end <= size) held = end;
    return held;
}

// A block of exactly n bytes that starts at an odd address: the record the
// host passes, with ASan watching both of its ends.
class OddBlock {
public:
    explicit OddBlock(size_t n) : memory_(new uint8_t[n + 1]), size_(n) {}
    uint8_t* data() { return memory_.get() + 1; }
    size_t size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> memory_;
    size_t size_;
};

// One pixel of the format from a grey and an alpha.
void PutPixel(uint8_t* p, LONG format, uint8_t grey, uint8_t alpha) {
    switch (format) {
        case KV_READ_GREY8: p[0] = grey; break;
        case KV_READ_BGR24: case KV_READ_RGB24: p[0] = p[1] = p[2] = grey; break;
        default: p[0] = p[1] = p[2] = grey; p[3] = alpha; break;
    }
}

struct Painted {
    bool present = false;
    std::vector<uint8_t> message;
    int32_t width = 0, height = 0;  // with the margin
    std::vector<bool> dark;         // per pixel of that box
};

// A symbol of the input's message painted by the writer into a 1-bit surface,
// as dark and light pixels of a box with the margin around it.
Painted PaintSymbol(kvfuzz::Input& input) {
    Painted out;
    const uint8_t v = input.Byte() % 9;
    const int32_t module = 5 + input.Byte() % 4;
    std::vector<uint8_t> message;
    for (int32_t n = input.Byte() % 48; n > 0; --n) message.push_back(input.Byte());
    message.push_back(0);

    KvCodeOneTarget target{};
    target.dpiX = 1000;  // moduleSize in thousandths of an inch is then pixels
    KvCodeOneOptions options;
    KvCodeOneWriteInit(&options, sizeof options);
    options.data = message.data();
    options.dataLength = static_cast<LONG>(message.size() - 1);
    options.version = v == 0 ? KV_VERSION_AUTO : v + 2;
    options.moduleSize = module;
    options.left = kMargin;
    options.top = kMargin;
    if (KvCodeOneWriteGetSize(&target, &options) != KV_OK) return out;
    out.width = options.width + 2 * kMargin;
    out.height = options.height + 2 * kMargin;
    options.width = 0;
    options.height = 0;
    const int32_t rowBytes = (out.width + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * static_cast<size_t>(out.height), 0);
    target.bmWidth = out.width;
    target.bmHeight = out.height;
    target.bmWidthBytes = rowBytes;
    target.bmPlanes = 1;
    target.bmBitsPixel = 1;
    target.bmBits = bits.data();
    const LONG status = KvCodeOneWrite(&target, &options);
    if (status == KV_ERR_TOOLONG) return out;
    if (status != KV_OK) Broken("a symbol that has a size is painted", status);
    const kvcodeone::Surface surface{bits.data(), rowBytes, out.height, 1, 0};
    // The writer leaves the margin as it was: zero bits are light.
    out.dark.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    const uint32_t light = rd::ReadPixel(surface, out.width, 0, 0);
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x)
            out.dark[static_cast<size_t>(y) * out.width + x] = rd::ReadPixel(surface, out.width, x, y) != light;
    out.message.assign(message.begin(), message.end() - 1);
    out.present = true;
    return out;
}

// The status the header's order of checks gives for a description that lies
// inside its memory but for the fields broken.
LONG ExpectedStatus(const KvReadImageDesc& d, bool haveResults, bool haveImage, DWORD recordSize) {
    if (!haveResults) return KV_READ_ERR_NORESULTS;
    if (!haveImage) return KV_READ_ERR_NOIMAGE;
    if (recordSize < sizeof(KvReadImageDesc)) return KV_READ_ERR_RECORD;
    if (d.format < KV_READ_GREY8 || d.format > KV_READ_RGBA32) return KV_READ_ERR_FORMAT;
    if (d.width <= 0) return KV_READ_ERR_WIDTH;
    if (d.height <= 0) return KV_READ_ERR_HEIGHT;
    if (d.width > KV_READ_MAX_SIDE || d.height > KV_READ_MAX_SIDE ||
        int64_t{d.width} * d.height > KV_READ_MAX_PIXELS)
        return KV_READ_ERR_TOOLARGE;
    const int64_t stride = d.stride < 0 ? -int64_t{d.stride} : int64_t{d.stride};
    if (stride < int64_t{d.width} * BytesPerPixel(d.format)) return KV_READ_ERR_STRIDE;
    if (d.pixels == nullptr) return KV_READ_ERR_NOPIXELS;
    if (d.maxSymbols < 0) return KV_READ_ERR_MAXSYMBOLS;
    return KV_READ_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    kvfuzz::Input input(in, size);
    static const LONG kFormats[] = {KV_READ_GREY8, KV_READ_BGR24, KV_READ_RGB24, KV_READ_BGRA32,
                                    KV_READ_RGBA32, KV_READ_GREY8, KV_READ_RGBA32, 0};
    const uint8_t formatByte = input.Byte();
    LONG format = kFormats[formatByte % 8];
    const bool validFormat = format != 0;
    if (!validFormat) format = KV_READ_GREY8;  // the memory is laid out for this one
    const uint8_t mode = input.Byte();
    const bool bottomUp = mode & 1;
    const bool paint = mode & 2;
    const bool noise = mode & 4;
    const bool clearLight = (mode & 8) && BytesPerPixel(format) == 4;
    const bool breakField = mode & 16;
    const bool haveResults = (mode & 32) == 0;
    const bool haveImage = (mode & 64) == 0;
    int32_t width = 1 + input.U16() % 256;
    int32_t height = 1 + input.U16() % 256;
    const int32_t padding = input.Byte() % 16;
    static const LONG kMaxSymbols[] = {0, 1, 2, 3, 64, 65, 1000, INT32_MAX, -1, INT32_MIN, 0, 1};
    const LONG maxSymbols = input.Pick(kMaxSymbols);
    const uint8_t recordByte = input.Byte();
    // Mostly the whole record, else from the size field alone to well past it.
    const DWORD recordSize = recordByte < 128 ? DWORD{sizeof(KvReadImageDesc)}
                                              : DWORD{4} + recordByte % (sizeof(KvReadImageDesc) + 12);
    const uint8_t breakByte = input.Byte();
    struct Ask {
        DWORD size;
        uint8_t index;
    };
    std::vector<Ask> asks(input.Byte() % 8);
    for (Ask& a : asks) {
        const uint8_t s = input.Byte();
        a.size = s < 64 ? DWORD{sizeof(KvReadSymbol)} : static_cast<DWORD>(s % (sizeof(KvReadSymbol) + 16));
        a.index = input.Byte();
    }
    const Painted symbol = paint ? PaintSymbol(input) : Painted{};
    uint8_t darkGrey = 0, lightGrey = 255;
    if (symbol.present) {
        darkGrey = input.Byte() % 64;
        lightGrey = static_cast<uint8_t>(192 + input.Byte() % 64);
        if (width < symbol.width) width = symbol.width;
        if (height < symbol.height) height = symbol.height;
    }

    // Rows padded, the last one without its padding: the block ends where
    // the described rows end.
    const int32_t pixelBytes = BytesPerPixel(format);
    const int64_t rowBytes = int64_t{width} * pixelBytes;
    const int64_t stride = rowBytes + padding;
    const size_t bytes = static_cast<size_t>(stride * (height - 1) + rowBytes);
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes]);
    const uint8_t* fill = input.Rest();
    const size_t n = input.RestSize();
    for (size_t i = 0; i < bytes; ++i) block[i] = n ? fill[i % n] : 0x80;
    uint8_t* top = bottomUp ? block.get() + stride * (height - 1) : block.get();
    const int64_t step = bottomUp ? -stride : stride;
    if (symbol.present) {
        // The symbol at the top left, the rest light unless noise is asked for.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const bool inBox = x < symbol.width && y < symbol.height;
                if (!inBox && noise) continue;
                const bool dark = inBox && symbol.dark[static_cast<size_t>(y) * symbol.width + x];
                PutPixel(top + y * step + int64_t{x} * pixelBytes, format, dark ? darkGrey : lightGrey,
                         dark || !clearLight ? 255 : 0);
            }
    }
    const std::vector<uint8_t> before(block.get(), block.get() + bytes);

    KvReadImageDesc desc{};
    desc.size = recordSize;
    desc.format = validFormat ? format : static_cast<LONG>(formatByte & 0x80 ? -1 - (formatByte & 7) : 6 + formatByte % 4);
    desc.width = width;
    desc.height = height;
    desc.stride = static_cast<LONG>(step);
    desc.maxSymbols = maxSymbols;
    desc.pixels = top;
    if (breakField) {
        // One field to a value that must be refused: the memory cannot hold
        // what a broken description would otherwise ask for.
        switch (breakByte % 6) {
            case 0: {
                static const LONG kWidths[] = {0, -1, INT32_MIN, KV_READ_MAX_SIDE + 1, INT32_MAX};
                desc.width = input.Pick(kWidths);
                break;
            }
            case 1: {
                static const LONG kHeights[] = {0, -1, INT32_MIN, KV_READ_MAX_SIDE + 1, INT32_MAX};
                desc.height = input.Pick(kHeights);
                break;
            }
            case 2:
                desc.stride = (breakByte & 8) ? 0 : static_cast<LONG>((bottomUp ? -1 : 1) * (rowBytes - 1));
                break;
            case 3:
                desc.pixels = nullptr;
                break;
            case 4:
                // Sides within the limit, pixels beyond it.
                desc.width = KV_READ_MAX_SIDE;
                desc.height = KV_READ_MAX_SIDE;
                break;
            default:
                desc.format = (breakByte & 8) ? 0 : INT32_MIN;
                break;
        }
    }
    const LONG expected = ExpectedStatus(desc, haveResults, haveImage, recordSize);

    OddBlock record(recordSize);
    std::memset(record.data(), 0xEE, record.size());
    std::memcpy(record.data(), &desc, recordSize < sizeof desc ? recordSize : sizeof desc);
    const uint8_t recordBefore0 = record.data()[0];

    KvReadResults* const kPoison = reinterpret_cast<KvReadResults*>(uintptr_t{0x10});
    KvReadResults* results = kPoison;
    const LONG status = KvReadImage(haveImage ? reinterpret_cast<const KvReadImageDesc*>(record.data()) : nullptr,
                                    haveResults ? &results : nullptr);
    if (!IsReadStatus(status) || status == KV_READ_ERR_INDEX) Broken("a status of KvReadImage's table", status);
    if (std::memcmp(before.data(), block.get(), bytes) != 0) Broken("the pixels are left alone");
    if (record.data()[0] != recordBefore0) Broken("the description is left alone");
    if (status != expected && !(expected == KV_READ_OK && status == KV_READ_ERR_MEMORY))
        Broken("the status the order of checks gives", status);
    if (!haveResults) return 0;
    if (status != KV_READ_OK) {
        if (results != nullptr) Broken("no results handle on a refusal", status);
        return 0;
    }
    if (results == nullptr) Broken("a results handle with KV_READ_OK");

    const LONG count = KvReadCount(results);
    const LONG most = maxSymbols == 0 ? KV_READ_DEFAULT_SYMBOLS : maxSymbols;
    if (count < 0 || count > most) Broken("at most maxSymbols symbols", count);
    if (KvReadCount(nullptr) != 0) Broken("no symbols behind a NULL handle");

    // Every symbol whole, as the reference the shorter records are held to.
    std::vector<KvReadSymbol> whole(static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        KvReadSymbol& s = whole[static_cast<size_t>(i)];
        std::memset(&s, 0, sizeof s);
        s.size = sizeof s;
        if (KvReadSymbolAt(results, i, &s) != KV_READ_OK) Broken("a symbol below the count reads", i);
        if (s.size != sizeof s) Broken("the size field is the host's");
        if (s.version < 3 || s.version > 16) Broken("a version of A to H, S or T", s.version);
        if (s.dataLength < 0 || (s.dataLength > 0) != (s.data != nullptr)) Broken("message bytes with their length");
        if (s.eciCount < 0 || (s.eciCount > 0) != (s.eciSegments != nullptr) ||
            (s.eciCount > 0) != ((s.flags & KV_READ_ECI) != 0))
            Broken("ECI segments with the ECI flag");
        for (LONG k = 0; k < s.eciCount; ++k)
            if (s.eciSegments[k].begin < 0 || s.eciSegments[k].begin > s.dataLength)
                Broken("an ECI segment inside the message", k);
        // ASan sees a read past the message's bytes.
        volatile uint8_t sum = 0;
        for (LONG k = 0; k < s.dataLength; ++k) sum = static_cast<uint8_t>(sum + s.data[k]);
        (void)sum;
    }

    if (symbol.present && !noise) {
        if (count == 0) Broken("a painted symbol in a clean image is found");
        for (const KvReadSymbol& s : whole) {
            const std::vector<uint8_t> got(s.data, s.data + s.dataLength);
            if (got != symbol.message) Broken("a clean image gives its symbol's message alone", s.dataLength);
            if (s.flags & (KV_READ_APPEND | KV_READ_PROGRAM | KV_READ_GS1 | KV_READ_ECI))
                Broken("no header flags the writer was not asked for", static_cast<long>(s.flags));
        }
    }

    // Records of every size, at odd addresses, at indexes in and out of range.
    const LONG kIndexes[] = {-1, INT32_MIN, INT32_MAX, count, count + 1};
    for (const Ask& a : asks) {
        LONG index = a.index < 160 ? (count > 0 ? a.index % count : 0) : kIndexes[a.index % 5];
        OddBlock host(a.size < 4 ? 4 : a.size);
        for (size_t i = 0; i < host.size(); ++i) host.data()[i] = static_cast<uint8_t>(0x3C ^ i);
        std::memcpy(host.data(), &a.size, sizeof a.size);
        const std::vector<uint8_t> hostBefore(host.data(), host.data() + host.size());
        const LONG got = KvReadSymbolAt(results, index, reinterpret_cast<KvReadSymbol*>(host.data()));
        const LONG want = a.size < 8 ? KV_READ_ERR_RECORD
                          : index < 0 || index >= count ? KV_READ_ERR_INDEX : KV_READ_OK;
        if (got != want) Broken("KvReadSymbolAt's status", got);
        if (got != KV_READ_OK) {
            if (std::memcmp(hostBefore.data(), host.data(), host.size()) != 0) Broken("nothing written on a refusal");
            continue;
        }
        const size_t held = HeldBytes(a.size);
        const auto* full = reinterpret_cast<const uint8_t*>(&whole[static_cast<size_t>(index)]);
        if (std::memcmp(host.data(), hostBefore.data(), sizeof(DWORD)) != 0) Broken("the size field is kept");
        if (std::memcmp(host.data() + sizeof(DWORD), full + sizeof(DWORD), held - sizeof(DWORD)) != 0)
            Broken("the fields the size holds are filled", static_cast<long>(a.size));
        if (std::memcmp(host.data() + held, hostBefore.data() + held, host.size() - held) != 0)
            Broken("the bytes past the fields the size holds are untouched", static_cast<long>(a.size));
    }
    if (KvReadSymbolAt(nullptr, 0, &whole.emplace_back()) != KV_READ_ERR_NORESULTS)
        Broken("no symbols behind a NULL handle to read");
    if (KvReadSymbolAt(results, 0, nullptr) != KV_READ_ERR_RECORD) Broken("no record is refused");
    KvReadFree(results);
    KvReadFree(nullptr);
    return 0;
}
