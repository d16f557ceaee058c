#include "src/read/grey_wasm_simd.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

namespace kvcodeone::reader {
namespace {

// Four pixels in the four 32-bit lanes to their grey over white, in the
// lanes. The plain form divides; here both divisions are multiplications
// that give the same quotients over the sums' ranges:
//   s / 1000 == ((s >> 3) * 33555) >> 22   for s = 299 R + 587 G + 114 B + 500 <= 255500
//   v / 255 == (v * 257 + 257) >> 16       for v = grey * A + 255 * (255 - A) + 127 <= 65152
// and every product stays below 2^32.
v128_t GreyOverWhite(v128_t pixels, int32_t redAt) {
    const v128_t byte = wasm_i32x4_splat(0xFF);
    const v128_t first = wasm_v128_and(pixels, byte);
    const v128_t green = wasm_v128_and(wasm_u32x4_shr(pixels, 8), byte);
    const v128_t third = wasm_v128_and(wasm_u32x4_shr(pixels, 16), byte);
    const v128_t alpha = wasm_u32x4_shr(pixels, 24);
    const v128_t red = redAt == 0 ? first : third;
    const v128_t blue = redAt == 0 ? third : first;
    v128_t sum = wasm_i32x4_add(wasm_i32x4_mul(red, wasm_i32x4_splat(299)), wasm_i32x4_mul(green, wasm_i32x4_splat(587)));
    sum = wasm_i32x4_add(sum, wasm_i32x4_add(wasm_i32x4_mul(blue, wasm_i32x4_splat(114)), wasm_i32x4_splat(500)));
    const v128_t grey = wasm_u32x4_shr(wasm_i32x4_mul(wasm_u32x4_shr(sum, 3), wasm_i32x4_splat(33555)), 22);
    v128_t blend = wasm_i32x4_add(wasm_i32x4_mul(grey, alpha),
                                  wasm_i32x4_mul(wasm_i32x4_splat(255), wasm_i32x4_sub(byte, alpha)));
    blend = wasm_i32x4_add(blend, wasm_i32x4_splat(127));
    return wasm_u32x4_shr(wasm_i32x4_add(wasm_i32x4_mul(blend, wasm_i32x4_splat(257)), wasm_i32x4_splat(257)), 16);
}

}  // namespace

int32_t ConvertRow32Simd128(const uint8_t* in, uint8_t* out, int32_t width, int32_t redAt) {
    int32_t x = 0;
    for (; x + 16 <= width; x += 16, in += 64, out += 16) {
        const v128_t a = GreyOverWhite(wasm_v128_load(in), redAt);
        const v128_t b = GreyOverWhite(wasm_v128_load(in + 16), redAt);
        const v128_t c = GreyOverWhite(wasm_v128_load(in + 32), redAt);
        const v128_t d = GreyOverWhite(wasm_v128_load(in + 48), redAt);
        // Every lane holds 0 to 255: the narrowing saturates nothing.
        wasm_v128_store(out, wasm_u8x16_narrow_i16x8(wasm_u16x8_narrow_i32x4(a, b), wasm_u16x8_narrow_i32x4(c, d)));
    }
    return x;
}

}  // namespace kvcodeone::reader
#endif
