/*
 * Validates a decimal message and packs it as one binary number; EncodeNumberS tests neither
 * digits nor length, so CheckNumberS must have returned KV_OK first.
 */
#include "src/encode/s_number.h"

#include "kvcodeone.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {

int32_t CheckNumberS(const uint8_t* data, int32_t length, int32_t version, uint32_t flags) {
    constexpr uint32_t kRefused = KV_APPEND | KV_PROGRAM | KV_GS1 | KV_ECI | KV_BYTES_ONLY;
    if ((flags & kRefused) != 0 || length < 1 || length > MaxDigitsS(version)) return KV_ERR_S_DATA;
    for (int32_t i = 0; i < length; ++i)
        if (data[i] < '0' || data[i] > '9') return KV_ERR_S_DATA;
    if (length > 1 && data[0] == '0') return KV_ERR_S_DATA;
    return KV_OK;
}

void EncodeNumberS(uint8_t* buffer, const uint8_t* data, int32_t length, int32_t version) {
    // At most 18 digits: n + 1 < 10^18 fits 64 bits, and S-30's 60.
    uint64_t x = 0;
    for (int32_t i = 0; i < length; ++i) x = 10 * x + static_cast<uint64_t>(data[i] - '0');
    ++x;
    const int32_t n = VersionTable[version].dataCapacity;
    // Filled from the last codeword back, as the lowest 5 bits come off first: "31" gives x = 32,
    // so the last codeword is 0, the one before it 1, and those in front 0.
    for (int32_t i = n - 1; i >= 0; --i) {
        buffer[i] = static_cast<uint8_t>(x & 31u);
        x >>= 5;
    }
}

}  // namespace kvcodeone
