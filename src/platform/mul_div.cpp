// MulDiv for platforms without the Windows kernel.
#include <cstdint>

#include "kvwin32.h"

extern "C" int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    // |a * b| < 2^62 fits in 64 bits; round the quotient's magnitude half up,
    // which is halves away from zero once the sign is put back.
    const int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
    const bool negative = (product < 0) != (nDenominator < 0);
    const uint64_t num = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
    const uint64_t den = nDenominator < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(nDenominator))
                                          : static_cast<uint64_t>(nDenominator);
    uint64_t quotient = num / den;
    if ((num % den) * 2 >= den) ++quotient;
    // -2^31 counts as not fitting, as the kernel's MulDiv has it: results
    // are symmetric, within -(2^31 - 1) .. 2^31 - 1.
    if (negative) {
        if (quotient > static_cast<uint64_t>(INT32_MAX)) return -1;
        return static_cast<int>(0 - static_cast<int64_t>(quotient));
    }
    if (quotient > static_cast<uint64_t>(INT32_MAX)) return -1;
    return static_cast<int>(quotient);
}
