// Pixel memory for render tests: a surface in any of the six formats, top-down
// or bottom-up, with guard bytes before and after its rows, a per-pixel
// reader and writer written independently of the library's fill, and a
// module sampler that turns a painted symbol back into an ASCII matrix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/api/call_context.h"
#include "src/render/surface.h"

namespace kvtest {

// A pixel format and the fore and back values painted in it.
struct PaintFormat {
    uint16_t bpp;
    uint8_t bitOrder;
    uint32_t fore;
    uint32_t back;
};

struct SurfaceShape {
    int32_t width = 0;          // pixels the rows hold at least
    int32_t rows = 0;
    uint16_t bitsPerPixel = 8;
    uint8_t bitOrder = 0;       // 1 and 4 bpp
    bool bottomUp = false;      // negative stride, bits on the last stored row
    int32_t padBytes = 0;       // extra bytes at the end of every row
};

class GuardedSurface {
public:
    static constexpr size_t kGuardBytes = 64;
    static constexpr uint8_t kGuardValue = 0xA5;

    explicit GuardedSurface(const SurfaceShape& shape, uint8_t initial = 0);
    // Copies carry the pixels over into memory of their own.
    GuardedSurface(const GuardedSurface& other);
    GuardedSurface& operator=(const GuardedSurface& other);

    kvcodeone::Surface surface() const;
    // Points the call context's surface fields at this memory.
    void BindTo(kvcodeone::CallContext& ctx) const;

    const SurfaceShape& shape() const { return shape_; }
    int32_t stride() const { return stride_; }  // signed
    int32_t rowBytes() const { return rowBytes_; }  // |stride|
    uint8_t* bits() { return bits_; }
    uint8_t* row(int64_t y);
    const uint8_t* row(int64_t y) const;

    // Pixels that |stride| holds in this format: what the fill clips to.
    int64_t clipWidth() const;

    uint32_t Pixel(int64_t x, int64_t y) const;
    void SetPixel(int64_t x, int64_t y, uint32_t value);

    bool GuardsIntact() const;
    // Everything, guard bytes included, for before/after comparisons.
    const std::vector<uint8_t>& memory() const { return memory_; }

private:
    SurfaceShape shape_;
    int32_t rowBytes_ = 0;
    int32_t stride_ = 0;
    std::vector<uint8_t> memory_;
    uint8_t* bits_ = nullptr;
};

// Pixel value of a well-formed value at the format: the part of value that
// the format stores (1 bpp: 0 or 1).
uint32_t StoredPart(uint32_t value, uint16_t bitsPerPixel);

// Reads the module matrix of a symbol whose module (0, 0) starts at pixel
// (originX, originY): '#' where the module centre holds dark, '.' where it
// holds light, '?' for anything else.
std::vector<std::string> SampleModules(const GuardedSurface& s, int64_t originX, int64_t originY,
                                       int32_t moduleSize, int32_t columns, int32_t rows,
                                       uint32_t dark, uint32_t light);

// An ASCII picture given as one string, one row per line; leading and
// trailing blank lines and the common indentation are dropped.
std::vector<std::string> Picture(const std::string& text);

// Rows joined by newlines, with a leading newline, for readable failures.
std::string Show(const std::vector<std::string>& rows);

}  // namespace kvtest
