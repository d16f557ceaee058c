// The WebAssembly SIMD form of the conversion of 32-bit pixels to grey:
// built only where the compiler targets SIMD128 (the WebAssembly module,
// whose every host runs it, as every x86-64 processor runs SSE2); empty in
// every other build. Gives the bytes the plain form gives.
#pragma once

#include <cstdint>

#if defined(__wasm_simd128__)
namespace kvcodeone::reader {

// Converts the first width / 16 * 16 pixels of a row of 4-byte pixels (red
// at byte redAt, 0 or 2, green at 1, blue at 2 - redAt, alpha at 3) and
// returns their count; the rest is the caller's.
int32_t ConvertRow32Simd128(const uint8_t* in, uint8_t* out, int32_t width, int32_t redAt);

}  // namespace kvcodeone::reader
#endif
