// Codeword values with a fixed meaning, shared by the encoder and the reader.
#pragma once

#include <cstdint>

namespace kvcodeone {

constexpr uint8_t kPad = 129;
constexpr uint8_t kDigitPairBase = 130;  // 130 + 00 .. 99
constexpr uint8_t kLatchC40 = 230;
constexpr uint8_t kLatchByte = 231;
constexpr uint8_t kFnc1 = 232;
constexpr uint8_t kAppendMarker = 233;
constexpr uint8_t kProgramMarker = 234;
constexpr uint8_t kUpperShift = 235;
constexpr uint8_t kFnc1Decimal = 236;  // FNC1, then Decimal's bits from the next codeword on (no 1111)
constexpr uint8_t kLatchEdi = 238;
constexpr uint8_t kLatchText = 239;
constexpr uint8_t kDecimalStart = 240;  // in ASCII, a codeword from here on opens Decimal's 1111
constexpr uint8_t kUnlatch = 255;

// In the data: the GS byte that separates GS1 elements, and the character
// that begins an ECI escape.
constexpr uint8_t kGroupSeparator = 0x1D;
constexpr uint8_t kEscape = '\\';

}  // namespace kvcodeone
