// Packing shared by C40, Text and EDI: three values 0-39 in two codewords.
#pragma once

#include <cstdint>

#include "src/encode/encoder_state.h"

namespace kvcodeone {

// Writes values p, q, r as 1600p + 40q + r + 1 (1 to 64000), high byte
// first; the first codeword is at most 250, leaving 255 free for the unlatch.
inline void PutTriple(EncoderState& s, uint8_t p, uint8_t q, uint8_t r) {
    const int32_t v = 1600 * p + 40 * q + r + 1;
    s.Put(static_cast<uint8_t>(v >> 8));
    s.Put(static_cast<uint8_t>(v & 0xFF));
}

// Appends values to the pending ones and writes a pair for every three.
inline void AddValues(EncoderState& s, const uint8_t* values, int32_t n) {
    for (int32_t i = 0; i < n; ++i) s.pending[s.pendingCount++] = values[i];
    int32_t first = 0;
    while (s.pendingCount - first >= 3) {
        PutTriple(s, s.pending[first], s.pending[first + 1], s.pending[first + 2]);
        first += 3;
    }
    for (int32_t i = first; i < s.pendingCount; ++i) s.pending[i - first] = s.pending[i];
    s.pendingCount -= first;
}

}  // namespace kvcodeone
