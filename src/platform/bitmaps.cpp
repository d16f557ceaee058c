// Device-dependent bitmaps for platforms without GDI: a description and a
// block of pixels whose rows are bmWidthBytes apart, padded to an even
// number of bytes as GDI pads them.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "kvwin32.h"
#include "src/platform/test_hooks.h"

// Stands in for the GDI bitmap calls: a handle is the address of a heap record, and a registry of
// live addresses decides whether it may be used. CreateBitmap fills a record before registering
// it, and DeleteObject unregisters it before freeing it. The calls in between look the handle up
// and copy under the registry's one mutex, so a handle not in the registry is refused without
// being dereferenced.
struct KvWin32Bitmap {
    BITMAP description;
    uint8_t* bits;
    SIZE_T size;
};

namespace kvcodeone::platform {
namespace {

// The mutex guards the pixels as well as the set, since both copying calls hold it throughout.
struct BitmapRegistry {
    std::mutex mutex;
    std::unordered_set<const void*> live;
};

BitmapRegistry& Bitmaps() {
    static BitmapRegistry registry;
    return registry;
}

// One-shot: the next GetBitmapBits swaps it back to false.
std::atomic<bool> failNextBitmapBits{false};

}  // namespace

void FailNextBitmapBits() { failNextBitmapBits = true; }
void ClearBitmapFailures() { failNextBitmapBits = false; }
}  // namespace kvcodeone::platform

using kvcodeone::platform::Bitmaps;

extern "C" {

// A non-null lpBits must supply the full padded size, as that many bytes are read from it; with
// null the pixels start as zeros.
HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1) return nullptr;
    if (nBitCount != 1 && nBitCount != 4 && nBitCount != 8 && nBitCount != 16 && nBitCount != 24 &&
        nBitCount != 32)
        return nullptr;
    // Rounds the row's bits up to whole 16-bit words: 5 pixels of 24 bits are 120 bits, (120 + 15)
    // / 16 = 8 words, so 16 bytes. Even the largest width and height at 32 bits keep the size
    // below 2^64, so nothing wraps before the checks.
    const uint64_t widthBytes = ((static_cast<uint64_t>(nWidth) * nBitCount + 15) / 16) * 2;
    const uint64_t size = widthBytes * static_cast<uint64_t>(nHeight);
    if (widthBytes > INT32_MAX || size > SIZE_MAX || size > (uint64_t{1} << 31)) return nullptr;

    auto* bitmap = new (std::nothrow) KvWin32Bitmap{};
    if (!bitmap) return nullptr;
    bitmap->bits = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
    if (!bitmap->bits) {
        delete bitmap;
        return nullptr;
    }
    bitmap->size = static_cast<SIZE_T>(size);
    bitmap->description = BITMAP{0, nWidth, nHeight, static_cast<LONG>(widthBytes), 1,
                                 static_cast<WORD>(nBitCount), nullptr};
    if (lpBits)
        std::memcpy(bitmap->bits, lpBits, bitmap->size);
    else
        std::memset(bitmap->bits, 0, bitmap->size);

    auto& registry = Bitmaps();
    std::lock_guard<std::mutex> guard(registry.mutex);
    registry.live.insert(bitmap);
    return bitmap;
}

// A null pv asks for the size needed; a buffer smaller than that gets nothing and 0. The copied
// description has a null bits pointer, so pixels are reached only through the copying calls.
int WINAPI GetObject(HANDLE h, int c, LPVOID pv) {
    auto& registry = Bitmaps();
    std::lock_guard<std::mutex> guard(registry.mutex);
    if (!h || !registry.live.count(h)) return 0;
    if (!pv) return static_cast<int>(sizeof(BITMAP));
    if (c < static_cast<int>(sizeof(BITMAP))) return 0;
    std::memcpy(pv, &static_cast<KvWin32Bitmap*>(h)->description, sizeof(BITMAP));
    return static_cast<int>(sizeof(BITMAP));
}

LONG WINAPI GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) {
    // Tested before the arguments, so even a call with a bad handle uses up the requested failure.
    if (kvcodeone::platform::failNextBitmapBits.exchange(false)) return 0;
    auto& registry = Bitmaps();
    std::lock_guard<std::mutex> guard(registry.mutex);
    if (!hbit || !registry.live.count(hbit) || cb <= 0 || !lpvBits) return 0;
    // A cb beyond the bitmap is cut to its size: 100 asked of 16 bytes copies and returns 16.
    const SIZE_T n = static_cast<SIZE_T>(cb) < hbit->size ? static_cast<SIZE_T>(cb) : hbit->size;
    std::memcpy(lpvBits, hbit->bits, n);
    return static_cast<LONG>(n);
}

LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits) {
    auto& registry = Bitmaps();
    std::lock_guard<std::mutex> guard(registry.mutex);
    if (!hbm || !registry.live.count(hbm) || cb == 0 || !pvBits) return 0;
    const SIZE_T n = static_cast<SIZE_T>(cb) < hbm->size ? static_cast<SIZE_T>(cb) : hbm->size;
    std::memcpy(hbm->bits, pvBits, n);
    return static_cast<LONG>(n);
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    KvWin32Bitmap* bitmap = nullptr;
    {
        // Erasing under the lock lets just one of two racing deletes succeed, and the memory can
        // be freed outside it because no later lookup finds the handle.
        auto& registry = Bitmaps();
        std::lock_guard<std::mutex> guard(registry.mutex);
        auto it = registry.live.find(ho);
        if (it == registry.live.end()) return FALSE;
        bitmap = static_cast<KvWin32Bitmap*>(ho);
        registry.live.erase(it);
    }
    delete[] bitmap->bits;
    delete bitmap;
    return TRUE;
}

}  // extern "C"
