// The mode look-ahead: which mode the rest of the message is cheapest in.
#pragma once

#include <cstdint>

namespace kvcodeone {

// Prices the bytes from data on (length of them) in ASCII, C40, Text, EDI
// and Byte, starting from the counters of the asking mode (0 ASCII, 1 C40,
// 3 Text, 5 Byte), and answers the mode to go on in: 0, 1, 3, 4 or 5, never
// 2 (Decimal). Reads at most length bytes and keeps no state. Scans until one
// mode leads by a codeword or the message ends: the encoder bounds length
// (see EncodeCodewords), so that is at most 3552 bytes. The counters grow by
// at most 26 a byte, so length must stay below 80 million.
int32_t ChooseMode(const uint8_t* data, int32_t length, int32_t mode);

// Whether, reading at most length bytes from data on, a CR, * or > comes
// before any byte that is not an EDI character.
bool EdiTerminatorAhead(const uint8_t* data, int32_t length);

}  // namespace kvcodeone
