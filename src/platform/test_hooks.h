// Test-only control of the host-service stand-ins: make the next allocation
// or lock fail, so that the library's failure paths can be exercised.
// Not installed; not available on Windows, where the real kernel is used.
#pragma once

#include <cstddef>

namespace kvcodeone::platform {

// The next GlobalAlloc returns NULL.
void FailNextAllocation();
// The next GlobalLock returns NULL.
void FailNextLock();
// The next GetBitmapBits copies nothing and returns 0.
void FailNextBitmapBits();
// Cancels all three.
void ClearFailures();

// Cancels FailNextBitmapBits alone (ClearFailures calls it).
void ClearBitmapFailures();

// Blocks of global memory allocated and not yet freed.
size_t LiveBlocks();
// Bytes asked for by the latest GlobalAlloc.
size_t LastAllocationSize();

}  // namespace kvcodeone::platform
