#include "src/api/scaling.h"

namespace kvcodeone {
namespace {

struct U128 {
    uint64_t hi;
    uint64_t lo;
};

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// Full 64 x 64 -> 128-bit product from 32-bit halves; no compiler 128-bit
// type is assumed, since the 32-bit Windows build has none.
U128 Multiply(uint64_t a, uint64_t b) {
    const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    const uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    return U128{hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xFFFFFFFFu)};
}

// Shift-subtract division of a 128-bit number by a nonzero 64-bit one.
// Gives the quotient saturated at 2^64 - 1 (far beyond any 32-bit result)
// and whether the remainder is at least half the divisor.
uint64_t DivideRounding(U128 n, uint64_t d, bool& roundUp) {
    uint64_t quotient = 0;
    bool saturated = false;
    uint64_t remainder = 0;
    for (int bit = 127; bit >= 0; --bit) {
        const bool carry = (remainder >> 63) != 0;
        const uint64_t next = bit >= 64 ? (n.hi >> (bit - 64)) & 1u : (n.lo >> bit) & 1u;
        remainder = (remainder << 1) | next;
        const bool take = carry || remainder >= d;
        if (take) remainder -= d;
        if (bit >= 64) {
            saturated = saturated || take;
        } else if (take) {
            quotient |= uint64_t{1} << bit;
        }
    }
    // remainder < d; compare 2 * remainder with d without overflow.
    roundUp = remainder >= d - remainder;
    return saturated ? UINT64_MAX : quotient;
}

}  // namespace

int32_t ScaleRounded(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return -1;
    const bool negative = ((a < 0) != (b < 0)) != (c < 0) && a != 0 && b != 0;
    bool roundUp = false;
    uint64_t q = DivideRounding(Multiply(Magnitude(a), Magnitude(b)), Magnitude(c), roundUp);
    if (roundUp && q != UINT64_MAX) ++q;
    // Like MulDiv, -2^31 counts as not fitting.
    if (negative) {
        if (q > INT32_MAX) return -1;
        return static_cast<int32_t>(0 - static_cast<int64_t>(q));
    }
    if (q > INT32_MAX) return -1;
    return static_cast<int32_t>(q);
}

}  // namespace kvcodeone
