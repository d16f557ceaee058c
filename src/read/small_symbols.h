// Reading versions S and T (11 to 16): their fixed modules, their
// Reed-Solomon codes (GF(32) for S, GF(256) for T), S's number and T's
// codewords, which are those of A to H.
#pragma once

#include <cstdint>
#include <vector>

#include "src/read/types.h"

namespace kvcodeone::reader {

// The share of the fixed modules of an S or T matrix that differ from its
// version's; 1 for a matrix of another version.
double SmallFixedMismatch(const ModuleMatrix& matrix);

// Mends the one block of an S or T symbol (data then check codewords) in
// place: up to half its check codewords wrong. Returns the codewords
// changed, or -1 when the errors are beyond repair (the block is then left
// as it was).
int32_t CorrectSmallBlock(std::vector<uint8_t>& codewords, int32_t version);

// S's data codewords to the decimal digits of the number they hold (no
// leading zeros); false where they hold no number (the value 0).
bool DecodeNumberS(const uint8_t* data, int32_t count, std::vector<uint8_t>& digits);

// ReadMatrix for S and T: the fixed modules must match (a few may differ),
// the block must mend with two check codewords to spare, and the data must
// decode.
ReadResult ReadSmallMatrix(const ModuleMatrix& matrix);

}  // namespace kvcodeone::reader
