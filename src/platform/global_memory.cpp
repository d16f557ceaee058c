// Movable global memory for platforms without the Windows kernel.
//
// A handle is an opaque number that is never reused, so a freed or made-up
// handle is recognised and refused rather than dereferenced. Blocks live in
// one registry guarded by a mutex: the services are safe to call from
// several threads, as the kernel's are.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "kvwin32.h"
#include "src/platform/test_hooks.h"

namespace kvcodeone::platform {
namespace {

struct Block {
    uint8_t* bytes;  // null for a discarded block
    SIZE_T size;
    UINT lockCount;
    bool fixed;  // the handle is the address itself, as for GMEM_FIXED
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<uintptr_t, Block> blocks;
    uintptr_t nextId = 1;
};

Registry& Blocks() {
    static Registry registry;
    return registry;
}

std::atomic<bool> failNextAllocation{false};
std::atomic<bool> failNextLock{false};
std::atomic<size_t> lastAllocationSize{0};

// Movable handles are numbers in the top half of the address space, where
// no user-space pointer of a fixed block can lie, so the two never collide.
constexpr uintptr_t kMovableBase = uintptr_t{1} << (sizeof(uintptr_t) * 8 - 1);

uintptr_t IdOf(HGLOBAL handle) { return reinterpret_cast<uintptr_t>(handle); }

}  // namespace

void FailNextAllocation() { failNextAllocation = true; }
void FailNextLock() { failNextLock = true; }
void ClearFailures() {
    failNextAllocation = false;
    failNextLock = false;
    ClearBitmapFailures();
}

size_t LiveBlocks() {
    auto& registry = Blocks();
    std::lock_guard<std::mutex> guard(registry.mutex);
    return registry.blocks.size();
}

size_t LastAllocationSize() { return lastAllocationSize; }

}  // namespace kvcodeone::platform

using kvcodeone::platform::Blocks;
using kvcodeone::platform::IdOf;
using kvcodeone::platform::kMovableBase;

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    kvcodeone::platform::lastAllocationSize = dwBytes;
    if (kvcodeone::platform::failNextAllocation.exchange(false)) return nullptr;
    const bool fixed = (uFlags & GMEM_MOVEABLE) == 0;
    // A movable block of no bytes is born discarded: it cannot be locked.
    uint8_t* bytes = nullptr;
    if (fixed || dwBytes > 0) {
        bytes = new (std::nothrow) uint8_t[dwBytes ? dwBytes : 1];
        if (!bytes) return nullptr;
        if (uFlags & GMEM_ZEROINIT) std::memset(bytes, 0, dwBytes ? dwBytes : 1);
    }
    auto& registry = Blocks();
    std::lock_guard<std::mutex> guard(registry.mutex);
    const uintptr_t id = fixed ? reinterpret_cast<uintptr_t>(bytes) : kMovableBase + (registry.nextId++ << 4);
    registry.blocks.emplace(id, kvcodeone::platform::Block{bytes, dwBytes, 0, fixed});
    return reinterpret_cast<HGLOBAL>(id);
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
    if (!hMem) return nullptr;
    if (kvcodeone::platform::failNextLock.exchange(false)) return nullptr;
    auto& registry = Blocks();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto it = registry.blocks.find(IdOf(hMem));
    if (it == registry.blocks.end() || !it->second.bytes) return nullptr;
    // Fixed blocks keep no lock count, as on Windows.
    if (!it->second.fixed && it->second.lockCount < GMEM_LOCKCOUNT) ++it->second.lockCount;
    return it->second.bytes;
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
    auto& registry = Blocks();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto it = registry.blocks.find(IdOf(hMem));
    if (it == registry.blocks.end() || it->second.lockCount == 0) return FALSE;
    --it->second.lockCount;
    return it->second.lockCount != 0 ? TRUE : FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
    if (!hMem) return nullptr;
    uint8_t* bytes = nullptr;
    {
        auto& registry = Blocks();
        std::lock_guard<std::mutex> guard(registry.mutex);
        auto it = registry.blocks.find(IdOf(hMem));
        if (it == registry.blocks.end()) return hMem;
        bytes = it->second.bytes;
        registry.blocks.erase(it);
    }
    delete[] bytes;
    return nullptr;
}

UINT WINAPI GlobalFlags(HGLOBAL hMem) {
    auto& registry = Blocks();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto it = registry.blocks.find(IdOf(hMem));
    if (it == registry.blocks.end()) return GMEM_INVALID_HANDLE;
    if (!it->second.bytes) return GMEM_DISCARDED;
    return it->second.lockCount & GMEM_LOCKCOUNT;
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
    auto& registry = Blocks();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto it = registry.blocks.find(IdOf(hMem));
    return it == registry.blocks.end() ? 0 : it->second.size;
}

}  // extern "C"
