// Records and pixel memory for tests that call the public interface.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "kvcodeone.h"
#include "src/render/surface.h"

namespace kvtest {

// A surface of width x height pixels at bitsPerPixel, rows stride bytes apart.
struct Canvas {
    int32_t width;
    int32_t height;
    int32_t stride;
    uint16_t bitsPerPixel;
    std::vector<uint8_t> pixels;

    Canvas(int32_t w, int32_t h, uint16_t bpp, uint8_t fill = 0)
        : width(w), height(h), stride(((w * bpp + 31) / 32) * 4), bitsPerPixel(bpp),
          pixels(static_cast<size_t>(stride) * h, fill) {}

    KvCodeOneTarget Target(int32_t dpi = 300) {
        KvCodeOneTarget t{};
        t.bmWidth = width;
        t.bmHeight = height;
        t.bmWidthBytes = stride;
        t.bmPlanes = 1;
        t.bmBitsPixel = bitsPerPixel;
        t.bmBits = pixels.data();
        t.dpiX = dpi;
        t.recordSize = sizeof(KvCodeOneTarget);
        return t;
    }

    bool Untouched(uint8_t fill) const {
        for (uint8_t b : pixels)
            if (b != fill) return false;
        return true;
    }
};

inline KvCodeOneOptions Options(const char* message) {
    KvCodeOneOptions o;
    KvCodeOneWriteInit(&o, sizeof o);
    o.data = reinterpret_cast<const BYTE*>(message);
    return o;
}

// A movable block holding bytes, unlocked.
inline HGLOBAL Block(const void* bytes, size_t n) {
    HGLOBAL h = GlobalAlloc(GHND, n);
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    if (n) std::memcpy(p, bytes, n);
    GlobalUnlock(h);
    return h;
}

inline unsigned LockCount(HGLOBAL h) { return GlobalFlags(h) & GMEM_LOCKCOUNT; }

// The surface of rows stride bytes apart, top row first, for the reader.
inline kvcodeone::Surface Rows(std::vector<uint8_t>& bits, int32_t stride, int32_t rows, uint16_t bpp) {
    kvcodeone::Surface s;
    s.bits = bits.data();
    s.stride = stride;
    s.rows = rows;
    s.bitsPerPixel = bpp;
    return s;
}

}  // namespace kvtest
