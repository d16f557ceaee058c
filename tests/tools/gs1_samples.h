// Random GS1 element lists for the tests: the human form in either kind of
// bracket, the same in parentheses as a reader prints it, and the element
// string with its separators.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace kvcodeone::testing {

// An AI the lists draw from: exactly fixed digits (the last one a check digit
// where checked), or 1 to maxVariable characters of the alphabet.
struct Gs1AiKind {
    std::string ai;
    size_t fixed;
    bool checked;
    size_t maxVariable;
};

struct Gs1Sample {
    std::string human;          // [AI]data... or (AI)data...
    std::string parenthesized;  // (AI)data...
    std::string elementString;  // AI data, GS after each variable-length element another follows
};

// The GS1 mod-10 check digit of digits: weight 3 on the rightmost, alternating leftwards.
char Gs1CheckDigit(const std::string& digits);

// 1 to maxElements elements drawn from kinds.
Gs1Sample RandomGs1Sample(std::mt19937& random, const std::vector<Gs1AiKind>& kinds, const std::string& alphabet,
                          size_t maxElements, bool square);

}  // namespace kvcodeone::testing
