// Where a symbol's pixel rows lie, and the stores the ways of painting
// write them with: exact copies in 16-byte parts, runs of one pixel value,
// and blends of a composed row into the surface's. Explicit stores of fixed
// width, so that the speed does not hang on the optimiser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "src/render/module_cells.h"
#include "src/render/surface.h"

namespace kvcodeone {

// Where the symbol lies in the surface, in pixels and modules.
struct Geometry {
    int64_t left = 0;  // pixel column of the quiet zone's left edge
    int64_t top = 0;
    int64_t moduleWidth = 0;
    int64_t moduleHeight = 0;
    int32_t columns = 0;    // map columns: modules across, quiet zone included
    int32_t totalRows = 0;  // module rows, quiet zone included
};

namespace {

// Row y of the surface, y from 0 to rows - 1.
inline uint8_t* RowAt(const Surface& s, int64_t y) {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(s.bits) +
                                      static_cast<uintptr_t>(y * static_cast<int64_t>(s.stride)));
}

// The module rows of the symbol from byte firstByte of its pixel rows on.
inline ModuleRows ModuleRowsOf(const Surface& s, const Geometry& g, int64_t firstByte) {
    ModuleRows rows;
    rows.first = RowAt(s, g.top) + firstByte;
    rows.stride = s.stride;
    rows.height = g.moduleHeight;
    rows.count = g.totalRows;
    rows.columns = g.columns;
    return rows;
}

template <size_t N>
inline void CopyN(uint8_t* d, const uint8_t* s) {
    uint8_t t[N];
    std::memcpy(t, s, N);
    std::memcpy(d, t, N);
}

// 16 bytes: a copy of fixed size through a temporary, one 16-byte load and
// store wherever the target has such registers (every x86 build).
inline void Copy16(uint8_t* d, const uint8_t* s) { CopyN<16>(d, s); }

// n < 16 bytes from s to d, both at the same offset from the start of the
// pixel pattern, as two overlapping stores.
inline void CopyShort(uint8_t* d, const uint8_t* s, int64_t n) {
    if (n >= 8) {
        CopyN<8>(d, s);
        CopyN<8>(d + n - 8, s + n - 8);
    } else if (n >= 4) {
        CopyN<4>(d, s);
        CopyN<4>(d + n - 4, s + n - 4);
    } else if (n >= 2) {
        CopyN<2>(d, s);
        CopyN<2>(d + n - 2, s + n - 2);
    } else if (n == 1) {
        d[0] = s[0];
    }
}

// n bytes from s to d: whole 16-byte parts, then the rest.
inline void CopyExact(uint8_t* d, const uint8_t* s, int64_t n) {
    if (n < 16) {
        CopyShort(d, s, n);
        return;
    }
    for (int64_t o = 0; o + 16 < n; o += 16) Copy16(d + o, s + o);
    Copy16(d + n - 16, s + n - 16);
}

// One pixel value repeated from its first byte: 64 bytes, so that 16 bytes
// read at any offset below 48 (a multiple of every pixel size) continue the
// pattern in phase.
struct PixelPattern {
    alignas(16) uint8_t bytes[64];
    // 24 bytes hold whole pixels of every size; the rest repeats them.
    void Set(uint32_t value, int32_t pixelBytes) {
        uint8_t period[24];
        for (int32_t i = 0, k = 0; i < 24; ++i, k = k + 1 == pixelBytes ? 0 : k + 1)
            period[i] = static_cast<uint8_t>(value >> (8 * k));
        for (int32_t i = 0; i < 64; i += 8) std::memcpy(bytes + i, period + i % 24, 8);
    }
};

// n bytes of the pattern at d, d at the start of a pixel; writes only them.
inline void FillPattern(uint8_t* d, const PixelPattern& p, int64_t n) {
    if (n < 16) {
        CopyShort(d, p.bytes, n);
        return;
    }
    int64_t o = 0;
    for (; o + 16 < n; o += 16) Copy16(d + o, p.bytes + o % 48);
    Copy16(d + n - 16, p.bytes + (n - 16) % 48);
}

// n >= 16 bytes at d take the dark bytes of a composed row: d = dark |
// (d & ~mask), dark zero wherever mask is. The last 16 bytes overlap the
// ones before; blending a byte twice leaves it as once. In 64-bit words
// (BlendSse2 and BlendAvx2 in wider registers).
inline void BlendWords(uint8_t* d, const uint8_t* dark, const uint8_t* mask, int64_t n) {
    const auto part = [&](int64_t o) {
        for (int64_t w = o; w < o + 16; w += 8) {
            uint64_t old, m, v;
            std::memcpy(&old, d + w, 8);
            std::memcpy(&m, mask + w, 8);
            std::memcpy(&v, dark + w, 8);
            old = v | (old & ~m);
            std::memcpy(d + w, &old, 8);
        }
    };
    int64_t o = 0;
    for (; o + 16 < n; o += 16) part(o);
    part(n - 16);
}

}  // namespace
}  // namespace kvcodeone
