// The step encoder: the steps of mode_loop.h run the way the encoder was
// first written, one out-of-line call per step with the state in memory,
// digit runs counted afresh at every step, C40 and Text values from
// ThreeValuesOf and the look-ahead's counters rounded as its rules state
// them. The tests hold the library's loop and look-ahead to it.
#pragma once

#include <cstdint>

#include "src/encode/encoder_state.h"

namespace kvcodeone {

// EncodeCodewords through the step encoder.
int32_t EncodeCodewordsReference(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length,
                                 uint32_t flags, uint32_t append);

// EncodeAfterHeader and EncodeAfterHeaderGs1 through the step encoder.
int32_t EncodeModesByStep(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h);
int32_t EncodeModesByStepGs1(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h);

// One step of a mode: consumes message bytes or switches the mode.
void AsciiStep(EncoderState& s);
void AsciiStepGs1(EncoderState& s);  // in a GS1 element string
void C40TextStep(EncoderState& s);
void DecimalStep(EncoderState& s);
void EdiStep(EncoderState& s);
void ByteStep(EncoderState& s);

// Whether EDI at a triple boundary would send the encoder back to ASCII at
// once (EdiRefusesAt, the digits counted here).
bool EdiRefuses(const uint8_t* data, int32_t left);

// ChooseMode by a scan over every byte, each counter rounded up by division
// wherever a decision reads it.
int32_t ChooseModeReference(const uint8_t* data, int32_t length, int32_t mode);

}  // namespace kvcodeone
