// The check codewords with 32-byte registers: reed_solomon_avx2.cpp, built
// with -mavx2 in builds that hold the AVX2 kernels (KVCODEONE_HAVE_AVX2) and
// called by AddCheckCodewords only at that level or wider. The same
// codewords as every other form.
#pragma once

#include <cstdint>

namespace kvcodeone {

#if defined(KVCODEONE_HAVE_AVX2)

// The check codewords of every block through a generator's product rows:
// 256 rows of rowBytes bytes (a rounded up to a multiple of 32), row f holding
// f times the generator's a coefficients and zeros behind them, and its
// rows of pairs laid out alike (row u: row u moved one cell towards cell 0,
// XOR the row of u times the generator's first coefficient), which take two
// data codewords in one step. Blocks of dataPerBlock data codewords are
// interleaved in buffer, their check codewords written behind dataCapacity,
// as AddCheckCodewords does; two or four blocks go through at once, as the
// form gains only where their feedback chains overlap. False, with nothing
// written, where a is below 10 or above 96, the
// rows are laid out otherwise or the blocks are not an even number.
bool EncodeBlocksAvx2(const uint8_t* rows, const uint8_t* pairs, int32_t rowBytes, int32_t a, int32_t blocks,
                      int32_t dataPerBlock, int32_t dataCapacity, uint8_t* buffer);

#endif

}  // namespace kvcodeone
