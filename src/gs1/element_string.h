// GS1 element strings and their human form: "(01)09501101530003(10)AB-123"
// as the user writes it, and the application identifiers (AIs) and data
// concatenated, with a GS byte (0x1D) after each variable-length element that
// another element follows, as the symbol carries it. Pure functions: no I/O,
// no state. The command links them in; libkvcodeone_gs1 (src/gs1api/) gives
// them to hosts in other languages, so that every host checks alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvcodeone::gs1 {

// The GS byte that ends a variable-length element.
constexpr char kGs1Separator = '\x1d';

// The most data an element may hold, and the longest element string accepted.
constexpr size_t kMaxGs1DataLength = 90;
constexpr size_t kMaxGs1ElementStringBytes = 3000;

// Builds the element string from the human form, "[AI]data[AI]data..." or
// "(AI)data(AI)data..." (one kind of bracket for the whole text). Checks what
// holds without the whole GS1 dictionary: AIs of 2 to 4 digits, data of 1 to
// 90 printable ASCII characters (0x21-0x7E) without brackets (in the
// "[AI]" form parentheses are data), the digit count
// and AI length of the predefined-length AIs (00-04, 11-20, 31-36, 41), the
// check digit of 00, 01 and 02, and the length of the result. False with a
// one-line error naming the element, by its AI as given or by its position;
// elementString is then empty.
bool ParseGs1(std::string_view human, std::string& elementString, std::string& error);
// The same with another limit on the element string's length in place of
// kMaxGs1ElementStringBytes, for callers whose own limit is the symbol's.
bool ParseGs1(std::string_view human, std::string& elementString, std::string& error, size_t maxBytes);

// The human form of an element string, in parentheses (in square brackets
// when some data holds a parenthesis, so that ParseGs1 takes it back), for printing what a
// reader found. The AI's length and any predefined data length come from the
// AI's first two digits; other data runs to the next GS or the end. A GS after
// a predefined-length element is skipped. False, with human empty, when the
// string cannot be split that way: empty, an unassigned AI prefix, a
// predefined-length element cut short or not all digits, empty variable data,
// a GS at the start, doubled or at the end, or a byte outside 0x21-0x7E.
bool Gs1HumanForm(std::string_view elementString, std::string& human);

}  // namespace kvcodeone::gs1
