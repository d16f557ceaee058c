// The records' 32-bit layout is part of the interface: hosts in other languages
// declare them field by field. Every 32-bit build checks it here.
#include <cstddef>
#include <cstdint>

#include "kvcodeone.h"

#if UINTPTR_MAX == 0xFFFFFFFFu

// Sixteen 4-byte fields fill the record without padding: 16 * 4 = 64. KvCodeOneWriteInit caps its
// copy at this size, and CoveredOptions copies a record whole only from this size on.
static_assert(sizeof(KvCodeOneOptions) == 64);
static_assert(offsetof(KvCodeOneOptions, size) == 0);
static_assert(offsetof(KvCodeOneOptions, units) == 4);
static_assert(offsetof(KvCodeOneOptions, left) == 8);
static_assert(offsetof(KvCodeOneOptions, top) == 12);
static_assert(offsetof(KvCodeOneOptions, width) == 16);
static_assert(offsetof(KvCodeOneOptions, height) == 20);
static_assert(offsetof(KvCodeOneOptions, flags) == 24);
// This pointer and the handle after it take 4 bytes each only in a 32-bit build, hence the guard
// around these checks.
static_assert(offsetof(KvCodeOneOptions, data) == 28);
static_assert(offsetof(KvCodeOneOptions, dataHandle) == 32);
static_assert(offsetof(KvCodeOneOptions, moduleSize) == 36);
static_assert(offsetof(KvCodeOneOptions, moduleHeight) == 40);
static_assert(offsetof(KvCodeOneOptions, dataLength) == 44);
static_assert(offsetof(KvCodeOneOptions, version) == 48);
static_assert(offsetof(KvCodeOneOptions, append) == 52);
// ValidateTarget looks at colours only when size exceeds this offset: a 56-byte record gets none,
// a 60-byte one supplies foreColor while backColor keeps its default.
static_assert(offsetof(KvCodeOneOptions, foreColor) == 56);
static_assert(offsetof(KvCodeOneOptions, backColor) == 60);

static_assert(sizeof(KvCodeOneTarget) == 48);
static_assert(offsetof(KvCodeOneTarget, bmType) == 0);
static_assert(offsetof(KvCodeOneTarget, bmWidth) == 4);
static_assert(offsetof(KvCodeOneTarget, bmHeight) == 8);
static_assert(offsetof(KvCodeOneTarget, bmWidthBytes) == 12);
static_assert(offsetof(KvCodeOneTarget, bmPlanes) == 16);
// Two 2-byte fields share one 4-byte slot, 16 + 2 + 2 = 20, so bmBits follows without padding.
static_assert(offsetof(KvCodeOneTarget, bmBitsPixel) == 18);
static_assert(offsetof(KvCodeOneTarget, bmBits) == 20);
static_assert(offsetof(KvCodeOneTarget, rowCount) == 24);
static_assert(offsetof(KvCodeOneTarget, dpiX) == 28);
static_assert(offsetof(KvCodeOneTarget, dpiY) == 32);
static_assert(offsetof(KvCodeOneTarget, recordSize) == 36);
static_assert(offsetof(KvCodeOneTarget, bitsHandle) == 40);
// Two single bytes at 44 and 45, then the 2 bytes from 46, bring the record to 48.
static_assert(offsetof(KvCodeOneTarget, bitOrder) == 44);
static_assert(offsetof(KvCodeOneTarget, monoPolarity) == 45);
static_assert(offsetof(KvCodeOneTarget, reserved) == 46);

// The target begins with a BITMAP as GetObject fills it in.
static_assert(sizeof(BITMAP) == 24);

#endif
