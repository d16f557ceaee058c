// The shortest encoding as first written (shortest_reference.cpp): the same
// contract as EncodeAfterHeaderShortest and its GS1 form.
#pragma once

#include <cstdint>

#include "src/encode/encoder.h"

namespace kvcodeone {

int32_t EncodeAfterHeaderShortestReference(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length,
                                           int32_t h);
int32_t EncodeAfterHeaderShortestGs1Reference(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length,
                                              int32_t h);

inline constexpr ModeLoops kShortestReferenceLoops{EncodeAfterHeaderShortestReference,
                                                   EncodeAfterHeaderShortestGs1Reference};

}  // namespace kvcodeone
