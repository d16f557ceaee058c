/*
 * Places test buffers between two inaccessible pages, using the memory calls of Windows or of
 * POSIX systems. GuardedBlock maps the pages, forbids the outer two and slides the data against
 * one of them. FencedSurface puts rows of pixels on such a block and describes them as a target
 * for the library.
 */
#include "support/guarded_memory.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kvtest {
namespace {

size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Reserves pages readable and writable; nullptr on failure.
void* MapPages(size_t bytes) {
#ifdef _WIN32
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
#endif
}

bool ForbidPage(void* page, size_t bytes) {
#ifdef _WIN32
    DWORD old = 0;
    return VirtualProtect(page, bytes, PAGE_NOACCESS, &old) != 0;
#else
    return mprotect(page, bytes, PROT_NONE) == 0;
#endif
}

void UnmapPages(void* base, size_t bytes) {
#ifdef _WIN32
    (void)bytes;
    VirtualFree(base, 0, MEM_RELEASE);
#else
    munmap(base, bytes);
#endif
}

}  // namespace

GuardedBlock::GuardedBlock(size_t size, GuardSide side, uint8_t fill) : size_(size) {
    const size_t page = PageSize();
    // Rounds up to whole pages. With 4096-byte pages, 5000 bytes need 8192 inside and 16384
    // mapped; with the guard after, the data starts at offset 7288 and ends at 12288, where the
    // last page begins.
    const size_t inner = (size + page - 1) / page * page;
    const size_t mapped = inner + 2 * page;
    uint8_t* base = static_cast<uint8_t*>(MapPages(mapped));
    if (!base) return;
    if (!ForbidPage(base, page) || !ForbidPage(base + page + inner, page)) {
        UnmapPages(base, mapped);
        return;
    }
    // Set only once both guards are in place, so after a failure ok() is false, data() is null and
    // the destructor releases nothing.
    base_ = base;
    mapped_ = mapped;
    std::memset(base + page, fill, inner);
    data_ = side == GuardSide::kBefore ? base + page : base + page + inner - size;
}

GuardedBlock::~GuardedBlock() {
    if (base_) UnmapPages(base_, mapped_);
}

bool GuardedBlock::All(uint8_t value) const {
    for (size_t i = 0; i < size_; ++i)
        if (data_[i] != value) return false;
    return true;
}

int32_t TightRowBytes(int32_t width, uint16_t bitsPerPixel) {
    // Widened to 64 bits so the product cannot overflow. Nine pixels at 1 bit take 2 bytes.
    return static_cast<int32_t>((int64_t{width} * bitsPerPixel + 7) / 8);
}

// The stride and the block are computed from rowBytes, so rowBytes must stay declared before them.
FencedSurface::FencedSurface(int32_t w, int32_t r, uint16_t bpp, bool bottomUp, GuardSide side, uint8_t fill,
                             int32_t bytes)
    : width(w), rows(r), bitsPerPixel(bpp), rowBytes(bytes > 0 ? bytes : TightRowBytes(w, bpp)),
      stride(bottomUp ? -rowBytes : rowBytes),
      block(static_cast<size_t>(rowBytes) * static_cast<size_t>(r), side, fill) {}

uint8_t* FencedSurface::bits() const {
    // Without rows there is no last row to step to, and rows - 1 would wrap to a huge offset.
    // Three bottom-up rows of 10 bytes put the top row at offset 20.
    if (stride > 0 || rows == 0) return block.data();
    return block.data() + static_cast<size_t>(rowBytes) * static_cast<size_t>(rows - 1);
}

KvCodeOneTarget FencedSurface::Target() const {
    KvCodeOneTarget t{};
    t.bmWidth = width;
    t.bmHeight = rows;
    t.bmWidthBytes = stride;
    t.bmPlanes = 1;
    t.bmBitsPixel = bitsPerPixel;
    t.bmBits = bits();
    t.dpiX = 300;
    t.recordSize = sizeof(KvCodeOneTarget);
    return t;
}

}  // namespace kvtest
