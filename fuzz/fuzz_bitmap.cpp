// Fuzz target: KvCodeOneWriteBitmap through the host-service stand-ins. The
// input makes a bitmap of any size and format (or a handle that is none),
// may make the pixel copy's allocation, its lock or the pixel read fail, and
// gives the options.
//
//   byte 0     the handle: a bitmap, a deleted one, an invented one, or none
//   bytes 1-5  width and height (1 to 600), bits per pixel, initial pixel byte
//   byte 6     the failure to provoke: none, GlobalAlloc, GlobalLock, GetBitmapBits
//   bytes 7-   resolution, flags, version, append, module size, units, a short
//              options record; the rest is the message
//
// Promises: a status from the table; no pixel of the bitmap changed on
// failure; no global memory left allocated or locked; options and target
// unchanged; a symbol painted with status 0 reads back.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/platform/test_hooks.h"
#include "src/read/placement.h"

namespace {

using kvfuzz::Broken;
namespace platform = kvcodeone::platform;
namespace rd = kvcodeone::reader;

constexpr UINT kBitCounts[] = {1, 4, 8, 16, 24, 32};

struct Bitmap {
    HBITMAP handle = nullptr;
    ~Bitmap() {
        if (handle) DeleteObject(handle);
    }
};

std::vector<uint8_t> PixelsOf(HBITMAP bitmap, const BITMAP& b) {
    std::vector<uint8_t> bytes(static_cast<size_t>(b.bmWidthBytes) * static_cast<size_t>(b.bmHeight));
    if (!bytes.empty()) GetBitmapBits(bitmap, static_cast<LONG>(bytes.size()), bytes.data());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    kvfuzz::Input input(in, size);
    const uint8_t handleKind = input.Byte() % 8;
    const int32_t width = 1 + input.U16() % 600;
    const int32_t height = 1 + input.U16() % 600;
    const UINT bitCount = input.Pick(kBitCounts);
    const uint8_t initial = input.Byte();
    const uint8_t failure = input.Byte() % 6;

    KvCodeOneTarget target{};
    static const int32_t kDpi[] = {300, 600, 72, 0, -300, 96, 1000000, INT32_MIN};
    const uint8_t t = input.Byte();
    target.dpiX = kDpi[t & 7];
    target.dpiY = (t & 8) ? input.I32() : 0;
    target.bmWidth = input.I32();  // only the resolution of the host's target counts
    target.bmBits = reinterpret_cast<void*>(uintptr_t{16});
    target.bitsHandle = reinterpret_cast<HGLOBAL>(uintptr_t{32});
    KvCodeOneOptions options = kvfuzz::DrawingOptions(input);
    const uint8_t shortness = input.Byte();
    const bool shortRecord = shortness & 1;
    const DWORD recordSize = 4 + (shortness >> 1) % (sizeof(KvCodeOneOptions) - 3);
    std::vector<uint8_t> message(input.Rest(), input.Rest() + input.RestSize());
    message.push_back(0);
    options.data = message.data();
    options.dataLength = static_cast<LONG>(message.size() - 1);

    Bitmap bitmap;
    HBITMAP handle = nullptr;
    if (handleKind != 0) {
        std::vector<uint8_t> bits;
        bitmap.handle = CreateBitmap(width, height, 1, bitCount, nullptr);
        if (!bitmap.handle) return 0;
        BITMAP b{};
        GetObject(bitmap.handle, sizeof b, &b);
        bits.assign(static_cast<size_t>(b.bmWidthBytes) * static_cast<size_t>(b.bmHeight), initial);
        SetBitmapBits(bitmap.handle, static_cast<DWORD>(bits.size()), bits.data());
        handle = bitmap.handle;
        if (handleKind == 1) {
            DeleteObject(bitmap.handle);  // a handle that was a bitmap once
            bitmap.handle = nullptr;
        } else if (handleKind == 2) {
            handle = reinterpret_cast<HBITMAP>(reinterpret_cast<uintptr_t>(bitmap.handle) + 8);  // none at all
        }
    }
    BITMAP description{};
    std::vector<uint8_t> before;
    if (bitmap.handle) {
        GetObject(bitmap.handle, sizeof description, &description);
        before = PixelsOf(bitmap.handle, description);
    }

    kvfuzz::HostRecord record(options, shortRecord, recordSize);
    const KvCodeOneTarget targetBefore = target;
    const size_t blocks = platform::LiveBlocks();

    switch (failure) {
        case 1: platform::FailNextAllocation(); break;
        case 2: platform::FailNextLock(); break;
        case 3: platform::FailNextBitmapBits(); break;
        default: break;
    }
    const LONG status = KvCodeOneWriteBitmap(&target, record.get(), handle);
    platform::ClearFailures();

    if (!kvfuzz::IsTableStatus(status)) Broken("status from the table", status);
    if (platform::LiveBlocks() != blocks) Broken("the pixel copy is freed");
    if (std::memcmp(&target, &targetBefore, sizeof target) != 0) Broken("target untouched");
    if (!record.Unchanged()) Broken("options untouched");
    if (failure >= 1 && failure <= 3 && handle == bitmap.handle && bitmap.handle && status == KV_OK)
        Broken("a failing service fails the call");
    if (!bitmap.handle || handle != bitmap.handle) {
        if (status == KV_OK) Broken("no bitmap, no symbol");
        return 0;
    }
    const std::vector<uint8_t> after = PixelsOf(bitmap.handle, description);
    if (status != KV_OK) {
        if (after != before) Broken("a failed call leaves the bitmap as it was", status);
        return 0;
    }

    // Read back where the options put the symbol.
    const KvCodeOneOptions meaning = shortRecord ? kvfuzz::Meaning(options, recordSize) : options;
    if (meaning.flags & KV_TRANSPARENT) return 0;
    const bool placedInPixels = meaning.units < 1 || meaning.units > 2;
    if (!placedInPixels && (meaning.left || meaning.top || meaning.width || meaning.height)) return 0;
    KvCodeOneOptions sizeQuery = meaning;
    sizeQuery.units = KV_UNITS_PIXELS;
    if (KvCodeOneWriteGetSize(&target, &sizeQuery) != KV_OK) Broken("a painted symbol has a size");
    const int32_t module = kvfuzz::ModulePixels(meaning.moduleSize, target.dpiX);
    const int32_t left = kvfuzz::Place(0, width - sizeQuery.width, meaning.flags & KV_ALIGN_RIGHT,
                                       meaning.flags & KV_ALIGN_HCENTER);
    const int32_t top = kvfuzz::Place(0, height - sizeQuery.height, meaning.flags & KV_ALIGN_BOTTOM,
                                      meaning.flags & KV_ALIGN_VCENTER);
    rd::SymbolPlacement placement;
    if (!rd::PlacementFromRect(left, top, sizeQuery.width, sizeQuery.height, module, placement))
        Broken("the painted size is a version's");
    std::vector<uint8_t> copy = after;
    kvcodeone::Surface surface{copy.data(), description.bmWidthBytes, height, static_cast<uint16_t>(bitCount), 0};
    const rd::ReadResult result = rd::ReadSymbol(surface, width, placement);
    if (result.status != rd::ReadStatus::kOk) Broken("a painted symbol reads back", static_cast<long>(result.status));
    if (result.message.bytes !=
        kvfuzz::ReadForm(kvfuzz::ExpectedMessage(message.data(), message.size(), meaning.dataLength), meaning.flags))
        Broken("a painted symbol reads back to its message");
    if (!kvfuzz::ReadAsFlagged(result.message, meaning.flags)) Broken("a painted symbol reads back as GS1 or ECI as asked");
    return 0;
}
