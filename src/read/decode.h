// Data codewords to the header and the message, in all six modes.
#pragma once

#include <cstdint>

#include "src/read/types.h"

namespace kvcodeone::reader {

// Decodes data codewords (the version's data capacity of them) into the
// header and the message.
ReadStatus DecodeCodewords(const uint8_t* data, int32_t count, DecodedMessage& message);

}  // namespace kvcodeone::reader
