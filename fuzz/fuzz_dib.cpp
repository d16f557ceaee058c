// Fuzz target: KvCodeOneWriteDIB. The input gives a DIB header of either
// kind (any field values) with its colour table, placed flush against the end
// of its allocation, the host's target and the options.
//
//   byte 0     header kind: 40 bytes, 12 bytes, or another size field
//   bytes 1-   the header's fields: width and height (small, or any 32-bit
//              value), planes, bit count, compression and the rest
//   then       pixels by pointer or by handle (a block perhaps too short),
//              resolution, flags, version, module size, a short options
//              record; then the colour table's bytes; the rest is the message
//
// Promises as for KvCodeOneWrite: a status from the table; nothing read past
// the header and the colour table it declares; no pixel changed on failure;
// nothing written outside the pixels; options and target unchanged; lock
// counts restored; a symbol painted with status 0 reads back when its two
// pixel values differ for certain.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/api/adapters.h"
#include "src/read/placement.h"

namespace {

using kvfuzz::Broken;
using kvfuzz::LockCount;
namespace rd = kvcodeone::reader;

constexpr uint8_t kFill = 0x3C;
constexpr WORD kBitCounts[] = {1, 4, 8, 16, 24, 32, 1, 4, 8, 24, 0, 2, 3, 15, 64, 0xFFFF};
constexpr size_t kMaxPixels = size_t{1} << 22;  // bytes of pixel memory the host may give

// Entries of the colour table the library may read: the full table for the
// bit count, or the biClrUsed a 40-byte header declares when fewer.
size_t TableEntries(DWORD headerSize, WORD bitCount, DWORD clrUsed) {
    size_t full = 0;
    switch (bitCount) {
        case 1: full = 2; break;
        case 4: full = 16; break;
        case 8: full = 256; break;
        default: return 0;
    }
    if (headerSize == 40 && clrUsed != 0 && clrUsed < full) return clrUsed;
    return full;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    kvfuzz::Input input(in, size);
    const uint8_t kind = input.Byte();
    DWORD headerSize = kind % 4 == 3 ? static_cast<DWORD>(input.I32()) : (kind % 4 == 2 ? 12 : 40);
    if (kind % 4 == 3 && (headerSize == 40 || headerSize == 12)) headerSize = 108;

    // Width and height: a picture of at most 1024 pixels a side, or any value.
    const uint8_t sizing = input.Byte();
    int32_t width = 1 + input.U16() % 1024;
    int32_t height = 1 + input.U16() % 1024;
    if (sizing & 1) width = input.I32();
    if (sizing & 2) height = input.I32();
    if ((sizing & 4) && height != INT32_MIN) height = -height;  // top-down
    const WORD planes = (sizing & 8) ? input.U16() : 1;
    const WORD bitCount = input.Pick(kBitCounts);
    const DWORD compression = (sizing & 16) ? input.U32() : 0;
    const DWORD clrUsed = (sizing & 32) ? (input.Byte() & 1 ? input.U32() : input.Byte()) : 0;

    // The header, in bytes as a host would store it.
    std::vector<uint8_t> header;
    auto put = [&header](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        header.insert(header.end(), b, b + n);
    };
    if (headerSize == 12) {
        BITMAPCOREHEADER c{};
        c.bcSize = 12;
        c.bcWidth = static_cast<WORD>(width);
        c.bcHeight = static_cast<WORD>(height);
        c.bcPlanes = planes;
        c.bcBitCount = bitCount;
        put(&c, sizeof c);
        width = c.bcWidth;
        height = c.bcHeight;
    } else {
        BITMAPINFOHEADER h{};
        h.biSize = headerSize;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = planes;
        h.biBitCount = bitCount;
        h.biCompression = compression;
        h.biSizeImage = input.U32();
        h.biXPelsPerMeter = input.I32();
        h.biYPelsPerMeter = input.I32();
        h.biClrUsed = clrUsed;
        h.biClrImportant = input.U32();
        put(&h, sizeof h);
    }

    // The host's target and options.
    const uint8_t setup = input.Byte();
    const bool byHandle = setup & 1;
    const bool shortRecord = setup & 2;
    const bool hostLocks = setup & 4;
    const size_t missing = (setup & 8) ? input.Byte() : 0;
    KvCodeOneTarget target{};
    static const int32_t kDpi[] = {300, 600, 72, 0, -300, 96, 1000000, INT32_MIN};
    target.dpiX = kDpi[(setup >> 4) & 7];
    target.dpiY = (setup & 0x80) ? input.I32() : 0;
    target.bitOrder = input.Byte() % 3;
    target.bmWidth = input.I32();  // the DIB's own size counts, not these
    target.bmHeight = input.I32();
    target.bmWidthBytes = input.I32();
    target.bmBitsPixel = input.U16();
    KvCodeOneOptions options = kvfuzz::DrawingOptions(input);
    const DWORD recordSize = 4 + input.Byte() % (sizeof(KvCodeOneOptions) - 3);

    // The colour table the header declares, from the input; the header and
    // table end where their allocation ends.
    const bool core = headerSize == 12;
    const size_t entries = (headerSize == 40 || core) ? TableEntries(headerSize, bitCount, clrUsed) : 0;
    for (size_t i = 0; i < entries * (core ? 3 : 4); ++i) header.push_back(input.Byte());
    if (headerSize != 40 && headerSize != 12) {
        // Some other header: only its size field is the library's to read.
        header.resize(4);
        std::memcpy(header.data(), &headerSize, 4);
    }
    std::unique_ptr<uint8_t[]> dib(new uint8_t[header.size()]);
    std::memcpy(dib.get(), header.data(), header.size());

    // The message, zero-terminated after its explicit length.
    std::vector<uint8_t> message(input.Rest(), input.Rest() + input.RestSize());
    message.push_back(0);
    options.data = message.data();
    options.dataLength = static_cast<LONG>(message.size() - 1);

    // Pixels: rows of the DIB's row size, |height| of them. The host gives
    // exactly that many bytes, or, by handle, perhaps fewer: by pointer only
    // for pictures it could hold, since bmBits carries no size.
    const int64_t absWidth = width < 0 ? -int64_t{width} : width;
    const int64_t absHeight = height < 0 ? -int64_t{height} : height;
    const uint64_t rowBytes = kvcodeone::DibRowBytes(static_cast<uint64_t>(absWidth), bitCount);
    const uint64_t wanted = rowBytes * static_cast<uint64_t>(absHeight);
    const bool sensible = wanted <= kMaxPixels && rowBytes <= kMaxPixels;
    if (!byHandle && !sensible) return 0;
    const size_t pixelBytes = sensible ? static_cast<size_t>(wanted) : 4096;
    std::vector<uint8_t> pointerPixels(byHandle ? 0 : pixelBytes, kFill);
    HGLOBAL block = nullptr;
    size_t blockSize = 0;
    if (byHandle) {
        blockSize = missing < pixelBytes ? pixelBytes - missing : 0;
        block = GlobalAlloc(GHND, blockSize);
        if (!block) return 0;
        if (blockSize) {
            std::memset(GlobalLock(block), kFill, blockSize);
            GlobalUnlock(block);
        }
        target.bitsHandle = block;
        if (hostLocks) GlobalLock(block);
    } else {
        target.bmBits = pointerPixels.data();
    }
    const unsigned locks = block ? LockCount(block) : 0;

    kvfuzz::HostRecord record(options, shortRecord, recordSize);
    const KvCodeOneTarget targetBefore = target;

    const LONG status = KvCodeOneWriteDIB(&target, record.get(), dib.get());

    if (!kvfuzz::IsTableStatus(status)) Broken("status from the table", status);
    if (std::memcmp(&target, &targetBefore, sizeof target) != 0) Broken("target untouched");
    if (!record.Unchanged()) Broken("options untouched");
    if (std::memcmp(dib.get(), header.data(), header.size()) != 0) Broken("header untouched");
    if (block && LockCount(block) != locks) Broken("lock count restored");

    uint8_t* pixels = byHandle ? (blockSize ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) : pointerPixels.data();
    const size_t bytes = byHandle ? blockSize : pixelBytes;
    struct Cleanup {
        HGLOBAL block;
        bool locked, hostLocks;
        ~Cleanup() {
            if (locked) GlobalUnlock(block);
            if (hostLocks) GlobalUnlock(block);
            if (block) GlobalFree(block);
        }
    } cleanup{block, block && pixels, block && hostLocks};

    if (status != KV_OK) {
        for (size_t i = 0; i < bytes; ++i)
            if (pixels[i] != kFill) Broken("a failed call paints nothing", status);
        return 0;
    }
    // The last row need not have its padding.
    const uint64_t needed = rowBytes * static_cast<uint64_t>(absHeight - 1) +
                            (static_cast<uint64_t>(absWidth) * bitCount + 7) / 8;
    if (!sensible || bytes < needed) Broken("painted only into memory that holds the picture");

    // Read back where the options put the symbol, when its pixel values
    // differ for certain: at 1 bpp, from 16 bpp on, or with a table that
    // holds pure black and pure white and the default colours.
    const KvCodeOneOptions meaning = shortRecord ? kvfuzz::Meaning(options, recordSize) : options;
    if (meaning.flags & KV_TRANSPARENT) return 0;
    if (bitCount == 4 || bitCount == 8) {
        if (meaning.flags & KV_COLORS) return 0;
        bool black = false, white = false;
        const uint8_t* table = header.data() + headerSize;
        for (size_t i = 0; i < entries; ++i) {
            const uint8_t* e = table + i * (core ? 3 : 4);
            black = black || (e[0] == 0 && e[1] == 0 && e[2] == 0);
            white = white || (e[0] == 0xFF && e[1] == 0xFF && e[2] == 0xFF);
        }
        if (!black || !white) return 0;
    }
    const bool placedInPixels = meaning.units < 1 || meaning.units > 2 ||
                                (meaning.left == 0 && meaning.top == 0 && meaning.width == 0 && meaning.height == 0);
    if (!placedInPixels) return 0;
    KvCodeOneOptions sizeQuery = meaning;
    sizeQuery.units = KV_UNITS_PIXELS;
    if (KvCodeOneWriteGetSize(&target, &sizeQuery) != KV_OK) Broken("a painted symbol has a size");
    const int32_t module = kvfuzz::ModulePixels(meaning.moduleSize, target.dpiX);
    const int32_t w = static_cast<int32_t>(absWidth), h = static_cast<int32_t>(absHeight);
    const int32_t left = kvfuzz::Place(meaning.left, w - meaning.left - sizeQuery.width, meaning.flags & KV_ALIGN_RIGHT,
                                       meaning.flags & KV_ALIGN_HCENTER);
    const int32_t top = kvfuzz::Place(meaning.top, h - meaning.top - sizeQuery.height, meaning.flags & KV_ALIGN_BOTTOM,
                                      meaning.flags & KV_ALIGN_VCENTER);
    rd::SymbolPlacement placement;
    if (!rd::PlacementFromRect(left, top, sizeQuery.width, sizeQuery.height, module, placement))
        Broken("the painted size is a version's");
    const bool bottomUp = core || height >= 0;
    const int32_t stride = static_cast<int32_t>(rowBytes);
    kvcodeone::Surface surface{bottomUp ? pixels + static_cast<size_t>(rowBytes) * (h - 1) : pixels,
                               bottomUp ? -stride : stride, h, bitCount,
                               static_cast<uint8_t>(target.bitOrder > 1 ? 0 : target.bitOrder)};
    const rd::ReadResult result = rd::ReadSymbol(surface, w, placement);
    if (result.status != rd::ReadStatus::kOk) Broken("a painted symbol reads back", static_cast<long>(result.status));
    if (result.message.bytes !=
        kvfuzz::ReadForm(kvfuzz::ExpectedMessage(message.data(), message.size(), meaning.dataLength), meaning.flags))
        Broken("a painted symbol reads back to its message");
    if (!kvfuzz::ReadAsFlagged(result.message, meaning.flags)) Broken("a painted symbol reads back as GS1 or ECI as asked");
    return 0;
}
