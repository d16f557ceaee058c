// Reed-Solomon decoding of a version's blocks, with erasures where the
// sampling was unsure.
#pragma once

#include <cstdint>
#include <vector>

namespace kvcodeone::reader {

// Mends one block, codewords highest power first (data then check), with
// checkCount check codewords and roots alpha^0 .. alpha^(checkCount - 1):
// up to checkCount / 2 wrong codewords. Returns how many it changed, or -1
// when the errors are beyond repair (the block is then left as it was).
int32_t CorrectBlock(uint8_t* block, int32_t length, int32_t checkCount);

// CorrectBlock with the codewords at positions erased[0 .. erasures - 1]
// known to be unsure: each costs one check codeword instead of two. Only a
// block whose errors and erasures together leave no syndrome is changed.
int32_t CorrectBlockWithErasures(uint8_t* block, int32_t length, int32_t checkCount, const int32_t* erased,
                                 int32_t erasures);

// Mends every block of a version's codewords (codewords in all, interleaved
// as painted) in place. Returns the codewords changed, or -1 when any block
// is beyond repair.
int32_t CorrectCodewords(std::vector<uint8_t>& codewords, int32_t version);

// CorrectCodewords, where a block beyond repair is tried again with its
// least sure codewords erased (sureness by codeword, in placement order):
// up to a quarter, then up to half of its check codewords, always keeping
// two check codewords beyond what the errors and erasures take, so that a
// misread block is not mended into another valid one. erased receives the
// codewords mended as erasures.
int32_t CorrectCodewordsErasing(std::vector<uint8_t>& codewords, int32_t version,
                                const std::vector<double>& sureness, int32_t& erased);

}  // namespace kvcodeone::reader
