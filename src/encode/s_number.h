// Version S: the message is one decimal number n, and the data codewords
// hold n + 1 in binary, 5 bits each, the most significant first; no mode,
// header or pad. With the one added, a value of 0 never occurs, and leading
// zeros of the digits carry nothing.
#pragma once

#include <cstdint>

namespace kvcodeone {

// Digits S-10, S-20 and S-30 hold: 6, 12, 18.
constexpr int32_t MaxDigitsS(int32_t version) { return 6 * (version - 10); }

// KV_OK, or KV_ERR_S_DATA for a message version S (11 to 13) cannot take:
// empty, anything but digits, more than the version's digits, a leading
// zero (but for the digit 0 alone), or any of KV_APPEND, KV_PROGRAM, KV_GS1,
// KV_ECI and KV_BYTES_ONLY in flags.
int32_t CheckNumberS(const uint8_t* data, int32_t length, int32_t version, uint32_t flags);

// The data codewords of a message CheckNumberS takes, into buffer (at least
// the version's data codewords).
void EncodeNumberS(uint8_t* buffer, const uint8_t* data, int32_t length, int32_t version);

}  // namespace kvcodeone
