// The check codewords with 16-byte registers: reed_solomon_sse2.cpp, in
// builds that hold the SSE2 kernels (KVCODEONE_HAVE_SSE2), called by
// AddCheckCodewords only at that level or wider. The same codewords as
// every other form.
#pragma once

#include <cstdint>

namespace kvcodeone {

#if defined(KVCODEONE_HAVE_SSE2)

// The check codewords of every block through a generator's product rows,
// laid out as for EncodeBlocksAvx2 (reed_solomon_avx2.h): 256 rows of
// rowBytes bytes (a rounded up to a multiple of 32), 16-byte aligned, and
// the rows of pairs alike. Blocks of dataPerBlock data codewords are
// interleaved in buffer, their check codewords written behind dataCapacity,
// as AddCheckCodewords does; two blocks go through at once, a last odd one
// two data codewords a step. False, with nothing written, where a is below 1
// or above 80, the rows are laid out otherwise or there is no block.
bool EncodeBlocksSse2(const uint8_t* rows, const uint8_t* pairs, int32_t rowBytes, int32_t a, int32_t blocks,
                      int32_t dataPerBlock, int32_t dataCapacity, uint8_t* buffer);

#endif

}  // namespace kvcodeone
