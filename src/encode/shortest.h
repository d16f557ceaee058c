// The shortest encoding: a search over every choice of modes for the fewest
// data codewords, beside the look-ahead and written through the same
// EncoderState writers.
#pragma once

#include <cstdint>

#include "src/encode/encoder.h"

namespace kvcodeone {

// EncodeAfterHeader's contract with the fewest codewords any choice of modes
// gives for capacity: the message after the h header codewords already in
// buffer, its end rules and pads. Returns the codewords used (header
// included, trailing pads excluded) or -1 when no choice fits. Allocates
// nothing; its tables (about 100 KB) are on the stack.
int32_t EncodeAfterHeaderShortest(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h);

// The same for a GS1 element string: FNC1 first, each GS a separator.
int32_t EncodeAfterHeaderShortestGs1(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length,
                                     int32_t h);

// The look-ahead's loops and the shortest encoding's, for EncodeCodewordsWith.
inline constexpr ModeLoops kLookAheadLoops{EncodeAfterHeader, EncodeAfterHeaderGs1};
inline constexpr ModeLoops kShortestLoops{EncodeAfterHeaderShortest, EncodeAfterHeaderShortestGs1};

}  // namespace kvcodeone
