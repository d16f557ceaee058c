// Test-only control of the host-service stand-ins: make the next allocation
// or lock fail, so that the library's failure paths can be exercised.
// Not installed; not available on Windows, where the real kernel is used.
#pragma once

namespace kvcodeone::platform {

// The next GlobalAlloc returns NULL.
void FailNextAllocation();
// The next GlobalLock returns NULL.
void FailNextLock();
// Cancels both.
void ClearFailures();

}  // namespace kvcodeone::platform
