// The check codewords with 32-byte registers, for the processors that have
// them (x86 with AVX2, where the compiler can target it outside the Windows
// build). AddCheckCodewords asks WideRegistersUsable on each call and
// otherwise keeps to its 16-byte registers; both give the same codewords.
#pragma once

#include <cstdint>

namespace kvcodeone {

// True when the 32-byte form is built in and the processor runs it.
bool WideRegistersUsable();

// The check codewords of every block through a generator's product rows:
// 256 rows of rowBytes bytes (a multiple of 32, at least a), row f holding
// f times the generator's a coefficients and zeros behind them. Blocks of
// dataPerBlock data codewords are interleaved in buffer, their check
// codewords written behind dataCapacity, as AddCheckCodewords does; two or
// four blocks go through at once, as the form gains only where their
// feedback chains overlap. False, with nothing written, where the form is
// not built in, a is above 96 or the blocks are not an even number.
bool EncodeBlocksWide(const uint8_t* rows, int32_t rowBytes, int32_t a, int32_t blocks, int32_t dataPerBlock,
                      int32_t dataCapacity, uint8_t* buffer);

}  // namespace kvcodeone
