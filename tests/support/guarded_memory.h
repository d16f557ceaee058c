// Memory flush against an inaccessible page, for tests that hand the library
// buffers whose every byte counts: a read or write one byte outside faults at
// once, in every build (mmap and mprotect natively, VirtualAlloc and
// VirtualProtect in the Windows build), not only under the address sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvcodeone.h"

namespace kvtest {

// Which end of the bytes touches the inaccessible page. The other end is at
// least a page away from the other inaccessible page.
enum class GuardSide { kAfter, kBefore };

// size bytes (0 allowed) between two inaccessible pages, flush against one of
// them, every byte set to fill. Not copyable; the memory is returned at the end.
class GuardedBlock {
public:
    explicit GuardedBlock(size_t size, GuardSide side = GuardSide::kAfter, uint8_t fill = 0);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    bool ok() const { return base_ != nullptr; }
    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // Whether every byte still holds value.
    bool All(uint8_t value) const;

private:
    void* base_ = nullptr;
    size_t mapped_ = 0;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// A surface of rows x |stride| bytes in a guarded block: top-down (bits at the
// start of the block, positive stride) or bottom-up (bits on the last row in
// the block, negative stride). rowBytes 0 picks the tightest row for width
// pixels, ceil(width * bitsPerPixel / 8) bytes: with the guard after the
// block, the last byte of the bottom row (top-down) or of the top row
// (bottom-up) touches it.
struct FencedSurface {
    FencedSurface(int32_t width, int32_t rows, uint16_t bitsPerPixel, bool bottomUp, GuardSide side,
                  uint8_t fill = 0, int32_t rowBytes = 0);

    int32_t width;
    int32_t rows;
    uint16_t bitsPerPixel;
    int32_t rowBytes;  // |stride|
    int32_t stride;    // signed
    GuardedBlock block;

    uint8_t* bits() const;  // first byte of the top row
    // A target describing the surface at 300 dpi with the pixels in bmBits.
    KvCodeOneTarget Target() const;
};

// Smallest row in bytes that holds width pixels at bitsPerPixel.
int32_t TightRowBytes(int32_t width, uint16_t bitsPerPixel);

}  // namespace kvtest
