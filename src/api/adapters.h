// The two entry points whose surface does not come as a KvCodeOneTarget: a
// GDI bitmap handle, and a packed DIB header with its colour table. Each
// translates its surface into the call's workTarget and then runs the common
// sequence of validation, colours, pipeline and release.
#pragma once

#include <cstdint>

#include "kvcodeone.h"

namespace kvcodeone {

// Paints into a copy of the bitmap's pixels and writes the copy back once
// validation has passed. Returns KV_OK, or 20, 32, 92 and every status of
// validation and the pipeline.
int32_t WriteBitmap(const KvCodeOneTarget* target, const KvCodeOneOptions* options, HBITMAP bitmap);

// Paints into the host's pixel memory (bmBits or bitsHandle of the target)
// laid out as the DIB header says: rows of 4-byte multiples, bottom-up for a
// non-negative height. Returns KV_OK, or 20, 25, 32 and every status of
// validation and the pipeline.
int32_t WriteDIB(const KvCodeOneTarget* target, const KvCodeOneOptions* options, const void* header);

// Bytes of a DIB row of width pixels at bitCount bits per pixel: the bits
// rounded up to a multiple of 32. 64-bit: any 32-bit width and count fit.
constexpr uint64_t DibRowBytes(uint64_t width, uint64_t bitCount) { return 4 * ((width * bitCount + 31) / 32); }

}  // namespace kvcodeone
