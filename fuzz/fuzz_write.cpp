// Fuzz target: KvCodeOneWrite and KvCodeOneWriteGetSize. The first bytes
// choose the surface and the options, the rest is the message.
//
//   byte 0     bits per pixel (1, 4, 8, 16, 24, 32, or the invalid 2)
//   byte 1     bits 0-1 bit order, bit 2 bottom-up rows, bit 3 the extension
//              below, bits 4-7 monoPolarity
//   bytes 2-3  flags;  byte 4 version;  bytes 5-6 width and height;  byte 7 append
//   with the extension, 8 more bytes:
//   byte 8     bit 0 pixels by handle, bit 1 message by handle, bit 2 message
//              zero-terminated, bit 3 a short options record, bit 4 the host
//              holds a lock on its handles, bit 5 padded rows, bit 6 unusual
//              resolution and module size, bit 7 a field at an extreme
//   byte 9     the short record's size;  byte 10 bytes missing from the pixel block
//   byte 11    module size;  byte 12 units and resolution;  byte 13 row padding, box corner
//   byte 14    slack bytes after the message in its block;  byte 15 the extreme field and value
//
// The library's promises, checked on every input: a status from the table;
// on a non-zero status no pixel changed; nothing written outside the
// surface; the options changed only in width and height, and only by a
// successful size query; every lock count back where it was; every symbol
// painted with status 0 reads back to its message.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/read/placement.h"

namespace {

using kvfuzz::Broken;
using kvfuzz::Guarded;
using kvfuzz::IsTableStatus;
using kvfuzz::LockCount;
namespace rd = kvcodeone::reader;

constexpr uint16_t kDepths[] = {1, 4, 8, 16, 24, 32, 2};
constexpr uint8_t kFill = 0x3C;
constexpr int32_t kExtremes[] = {INT32_MIN, -1, 0, 1, INT32_MAX, 65535, -65536, 2, 3, 10, 11, 1000, -1000, 0x0305, 0x10000, 7};

struct Request {
    uint16_t bpp = 8;
    uint8_t bitOrder = 0;
    bool bottomUp = false;
    bool pixelsByHandle = false;
    bool messageByHandle = false;
    bool zeroTerminated = false;
    bool shortRecord = false;
    bool hostLocks = false;
    DWORD recordSize = sizeof(KvCodeOneOptions);
    size_t missing = 0;
    size_t slack = 0;
    uint8_t slackByte = 0;
    int32_t width = 0, height = 0, padding = 0;
};


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 8) return 0;
    Request r;
    r.bpp = kDepths[in[0] % 7];
    r.bitOrder = in[1] & 3;
    r.bottomUp = in[1] & 4;
    const bool extended = (in[1] & 8) && size >= 16;
    const uint8_t monoPolarity = in[1] >> 4;
    const uint32_t flags = (uint32_t{in[2]} << 2 | uint32_t{in[3]} << 10) & kvfuzz::kFuzzedFlags;
    const LONG version = in[4] % 12 == 11 ? 0 : in[4] % 12;
    r.width = 20 + in[5] * 4;  // up to 1040 pixels
    r.height = 20 + in[6] * 4;
    const uint32_t append = uint32_t{in[7]} * 0x0101u & 0x1F1Fu;
    const uint8_t* x = in + 8;
    const uint8_t* message = in + (extended ? 16 : 8);
    const LONG length = static_cast<LONG>(size - (extended ? 16 : 8));

    KvCodeOneTarget target{};
    KvCodeOneOptions options;
    KvCodeOneWriteInit(&options, sizeof options);
    options.flags = flags;
    options.version = version;
    options.append = append;
    options.foreColor = 0x00102030u;
    options.backColor = 0x00F0E0D0u;
    target.dpiX = 300;
    int32_t extremeField = 0, extremeValue = 0;
    if (extended) {
        r.pixelsByHandle = x[0] & 1;
        r.messageByHandle = x[0] & 2;
        r.zeroTerminated = x[0] & 4;
        r.shortRecord = x[0] & 8;
        r.hostLocks = x[0] & 16;
        if (x[0] & 32) r.padding = x[5] & 15;
        if (r.shortRecord) r.recordSize = 4 + x[1] % (sizeof(KvCodeOneOptions) - 3);
        r.missing = x[2];
        options.moduleSize = x[3] * 5;
        options.units = x[4] & 3;
        if (x[0] & 64) {
            static const int32_t kDpi[] = {300, 600, 72, 0, -300, 1000000, INT32_MAX, INT32_MIN};
            target.dpiX = kDpi[(x[4] >> 2) & 7];
            target.dpiY = (x[4] & 0x20) ? (target.dpiX == INT32_MIN ? INT32_MAX : -target.dpiX) : 0;
            if (x[4] & 0x40) options.moduleSize = kExtremes[x[3] & 15];
        }
        options.left = ((x[5] >> 4) & 3) * 7;
        options.top = (x[5] >> 6) * 5;
        r.slack = x[6] & 7;
        r.slackByte = x[6] >> 3;
        if (x[0] & 128) {
            extremeField = x[7] & 15;
            extremeValue = kExtremes[x[7] >> 4];
        }
    }

    // The pixels: rows of the tightest 4-byte multiple plus padding.
    const int32_t rowBits = r.width * (r.bpp == 2 ? 1 : r.bpp);
    const int32_t stride = (rowBits + 31) / 32 * 4 + r.padding;
    const size_t surfaceBytes = static_cast<size_t>(stride) * static_cast<size_t>(r.height);
    Guarded memory(r.pixelsByHandle ? 0 : surfaceBytes, kFill);
    HGLOBAL pixelBlock = nullptr;
    size_t pixelBlockSize = 0;
    if (r.pixelsByHandle) {
        pixelBlockSize = r.missing < surfaceBytes ? surfaceBytes - r.missing : 0;
        pixelBlock = GlobalAlloc(GHND, pixelBlockSize);
        if (!pixelBlock) return 0;
        if (pixelBlockSize) {
            std::memset(GlobalLock(pixelBlock), kFill, pixelBlockSize);
            GlobalUnlock(pixelBlock);
        }
    }
    target.bmWidth = r.width;
    target.bmHeight = r.height;
    target.bmWidthBytes = r.bottomUp ? -stride : stride;
    target.bmPlanes = 1;
    target.bmBitsPixel = r.bpp;
    target.bmBits = r.pixelsByHandle ? nullptr
                    : r.bottomUp    ? memory.data() + static_cast<size_t>(stride) * (r.height - 1)
                                    : memory.data();
    target.bitsHandle = pixelBlock;
    target.bitOrder = r.bitOrder;
    target.monoPolarity = monoPolarity;

    // The message: explicit length or zero-terminated, by pointer or by
    // handle. By pointer it always ends in a zero byte, so that a record too
    // short for dataLength still names a message that ends.
    std::vector<uint8_t> terminated(message, message + length);
    terminated.push_back(0);
    HGLOBAL messageBlock = nullptr;
    size_t messageAvailable = 0;  // bytes the library may scan for the zero byte
    const uint8_t* messageBytes = nullptr;
    if (r.messageByHandle) {
        const size_t n = static_cast<size_t>(length) + r.slack;
        messageBlock = GlobalAlloc(GHND, n);
        if (!messageBlock) return 0;
        auto* p = static_cast<uint8_t*>(GlobalLock(messageBlock));
        if (p) {
            std::memcpy(p, message, static_cast<size_t>(length));
            std::memset(p + length, r.slackByte, r.slack);
            GlobalUnlock(messageBlock);
        }
        options.data = nullptr;
        options.dataHandle = messageBlock;
        options.dataLength = r.zeroTerminated ? 0 : length;
        messageBytes = p;
        messageAvailable = n;
    } else {
        options.data = terminated.data();
        options.dataLength = r.zeroTerminated ? 0 : length;
        messageBytes = terminated.data();
        messageAvailable = terminated.size();
    }

    switch (extremeField) {
        case 1: target.bmWidth = extremeValue; break;
        case 2: target.bmHeight = extremeValue < 0 ? extremeValue : 0; target.rowCount = extremeValue < 0 ? extremeValue : r.height; break;
        case 3: options.left = extremeValue; break;
        case 4: options.top = extremeValue; break;
        case 5: options.width = extremeValue; break;
        case 6: options.height = extremeValue; break;
        case 7: options.version = extremeValue; break;
        case 8: options.flags |= KV_APPEND; options.append = static_cast<uint32_t>(extremeValue); break;
        case 9: if (r.messageByHandle) options.dataLength = extremeValue; break;
        case 10: options.flags = static_cast<uint32_t>(extremeValue); break;
        case 11: target.bmPlanes = static_cast<WORD>(extremeValue); break;
        case 12: target.bmWidth = r.width + 1 + (extremeValue & 7); break;
        case 13: options.moduleHeight = extremeValue; break;
        case 14: options.units = extremeValue; break;
        case 15: options.moduleSize = extremeValue; break;
        default: break;
    }

    if (r.hostLocks) {
        if (pixelBlock) GlobalLock(pixelBlock);
        if (messageBlock) GlobalLock(messageBlock);
    }
    const unsigned pixelLocks = pixelBlock ? LockCount(pixelBlock) : 0;
    const unsigned messageLocks = messageBlock ? LockCount(messageBlock) : 0;

    // The host's records: whole, or exactly as long as their size says.
    kvfuzz::HostRecord drawRecord(options, r.shortRecord, r.recordSize);
    kvfuzz::HostRecord queryRecord(options, r.shortRecord, r.recordSize);
    KvCodeOneOptions* const draw = drawRecord.get();
    KvCodeOneOptions* const query = queryRecord.get();
    const size_t recordBytes = queryRecord.size();
    const KvCodeOneTarget targetBefore = target;

    const LONG sized = KvCodeOneWriteGetSize(&target, query);
    const LONG status = KvCodeOneWrite(&target, draw);

    if (!IsTableStatus(status)) Broken("status from the table", status);
    if (!IsTableStatus(sized)) Broken("size query status from the table", sized);
    if (std::memcmp(&target, &targetBefore, sizeof target) != 0) Broken("target untouched");
    if (!drawRecord.Unchanged()) Broken("drawing leaves the options alone");
    {
        // The size query writes width and height, and only on success.
        std::vector<uint8_t> expected = queryRecord.before();
        if (sized == KV_OK) {
            std::memcpy(expected.data() + offsetof(KvCodeOneOptions, width), &query->width, sizeof(LONG));
            std::memcpy(expected.data() + offsetof(KvCodeOneOptions, height), &query->height, sizeof(LONG));
            if (recordBytes < offsetof(KvCodeOneOptions, height) + sizeof(LONG)) Broken("size query within the record");
        }
        if (std::memcmp(query, expected.data(), recordBytes) != 0) Broken("size query writes only width and height");
    }
    if (pixelBlock && LockCount(pixelBlock) != pixelLocks) Broken("pixel lock count restored");
    if (messageBlock && LockCount(messageBlock) != messageLocks) Broken("message lock count restored");
    if (!memory.GuardsIntact()) Broken("nothing written outside the surface");

    uint8_t* pixels = memory.data();
    if (pixelBlock) pixels = pixelBlockSize ? static_cast<uint8_t*>(GlobalLock(pixelBlock)) : nullptr;
    struct Cleanup {
        HGLOBAL pixels, message;
        bool hostLocks, pixelsLocked;
        ~Cleanup() {
            if (pixelsLocked) GlobalUnlock(pixels);
            if (hostLocks) {
                if (pixels) GlobalUnlock(pixels);
                if (message) GlobalUnlock(message);
            }
            if (pixels) GlobalFree(pixels);
            if (message) GlobalFree(message);
        }
    } cleanup{pixelBlock, messageBlock, r.hostLocks, pixelBlock && pixels};

    if (status != KV_OK) {
        const size_t n = pixelBlock ? pixelBlockSize : surfaceBytes;
        for (size_t i = 0; i < n; ++i)
            if (pixels[i] != kFill) Broken("a failed call paints nothing", status);
        return 0;
    }

    // Read the symbol back where the meaning of the options puts it.
    const KvCodeOneOptions meaning = r.shortRecord ? kvfuzz::Meaning(options, r.recordSize) : options;
    if (meaning.flags & KV_TRANSPARENT) return 0;  // light modules keep the surface's pixels
    KvCodeOneOptions pixelQuery = meaning;
    pixelQuery.units = KV_UNITS_PIXELS;
    const bool placedInPixels = meaning.units < 1 || meaning.units > 2 ||
                                (meaning.left == 0 && meaning.top == 0 && meaning.width == 0 && meaning.height == 0);
    if (!placedInPixels) return 0;
    if (KvCodeOneWriteGetSize(&target, &pixelQuery) != KV_OK) Broken("a painted symbol has a size");
    const int32_t module = kvfuzz::ModulePixels(meaning.moduleSize, target.dpiX);
    const uint32_t surfaceWidth = static_cast<uint32_t>(target.bmWidth);
    const uint32_t surfaceHeight = static_cast<uint32_t>(target.bmHeight != 0 ? target.bmHeight : target.rowCount);
    const uint32_t left = static_cast<uint32_t>(meaning.left), top = static_cast<uint32_t>(meaning.top);
    uint32_t boxWidth = static_cast<uint32_t>(meaning.width), boxHeight = static_cast<uint32_t>(meaning.height);
    if (boxWidth == 0 || boxWidth > surfaceWidth - left) boxWidth = surfaceWidth - left;
    if (boxHeight == 0 || boxHeight > surfaceHeight - top) boxHeight = surfaceHeight - top;
    const int32_t symbolLeft = kvfuzz::Place(static_cast<int32_t>(left), static_cast<int32_t>(boxWidth) - pixelQuery.width,
                                             meaning.flags & KV_ALIGN_RIGHT, meaning.flags & KV_ALIGN_HCENTER);
    const int32_t symbolTop = kvfuzz::Place(static_cast<int32_t>(top), static_cast<int32_t>(boxHeight) - pixelQuery.height,
                                            meaning.flags & KV_ALIGN_BOTTOM, meaning.flags & KV_ALIGN_VCENTER);
    rd::SymbolPlacement placement;
    if (!rd::PlacementFromRect(symbolLeft, symbolTop, pixelQuery.width, pixelQuery.height, module, placement))
        Broken("the painted size is a version's");
    uint8_t* top0 = target.bmWidthBytes < 0 ? pixels + static_cast<size_t>(stride) * (r.height - 1) : pixels;
    kvcodeone::Surface surface{top0, target.bmWidthBytes, static_cast<int32_t>(surfaceHeight), r.bpp,
                               static_cast<uint8_t>(r.bitOrder > 1 ? 0 : r.bitOrder)};
    const rd::ReadResult result = rd::ReadSymbol(surface, target.bmWidth, placement);
    if (result.status != rd::ReadStatus::kOk) Broken("a painted symbol reads back", static_cast<long>(result.status));

    const size_t available = meaning.data ? messageAvailable : GlobalSize(messageBlock);
    const std::vector<uint8_t> expected =
        kvfuzz::ReadForm(kvfuzz::ExpectedMessage(messageBytes, available, meaning.dataLength), meaning.flags);
    if (result.message.bytes != expected) Broken("a painted symbol reads back to its message");
    if (!kvfuzz::ReadAsFlagged(result.message, meaning.flags)) Broken("a painted symbol reads back as GS1 or ECI as asked");
    return 0;
}
