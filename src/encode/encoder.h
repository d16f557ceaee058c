// The codeword encoder: header, message in six modes, pads.
#pragma once

#include <cstdint>

namespace kvcodeone {

// Mode numbers of the encoder and the look-ahead.
enum Mode : int32_t {
    kModeAscii = 0,
    kModeC40 = 1,
    kModeDecimal = 2,
    kModeText = 3,
    kModeEdi = 4,
    kModeByte = 5,
};

// Encodes length bytes of data into buffer (2048 bytes, cleared by the
// caller) for version (0 automatic, 3 to 10), honouring KV_APPEND,
// KV_PROGRAM and KV_BYTES_ONLY of flags and the append value. count receives
// the encoder's result: the codewords the message took (header included,
// trailing pads excluded), the byte-only capacity used, or -1. Returns
// KV_OK or KV_ERR_TOOLONG. Never writes outside the 2048 bytes.
int32_t EncodeMessage(uint8_t* buffer, const uint8_t* data, int32_t version, int32_t length,
                      uint32_t flags, uint32_t append, int32_t& count);

}  // namespace kvcodeone
