/*
 * Builds random GS1 lists for round-trip tests, appending each drawn element to all three forms in
 * one pass so that they describe the same data.
 */
#include "gs1_samples.h"

namespace kvcodeone::testing {

char Gs1CheckDigit(const std::string& digits) {
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    // The outer % 10 turns 10 into 0 when the sum ends in 0; 0950110153000 sums to 47 and gives 3.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

Gs1Sample RandomGs1Sample(std::mt19937& random, const std::vector<Gs1AiKind>& kinds, const std::string& alphabet,
                          size_t maxElements, bool square) {
    // n must be at least 1, as n - 1 wraps at 0.
    const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    Gs1Sample s;
    bool separatorDue = false;
    for (size_t e = 0, count = 1 + pick(maxElements); e < count; ++e) {
        const Gs1AiKind& kind = kinds[pick(kinds.size())];
        std::string data;
        if (kind.fixed != 0) {
            const size_t drawn = kind.checked ? kind.fixed - 1 : kind.fixed;
            for (size_t i = 0; i < drawn; ++i) data += static_cast<char>('0' + pick(10));
            if (kind.checked) data += Gs1CheckDigit(data);
        } else {
            for (size_t i = 1 + pick(kind.maxVariable); i > 0; --i) data += alphabet[pick(alphabet.size())];
        }
        s.human += (square ? "[" : "(") + kind.ai + (square ? "]" : ")") + data;
        s.parenthesized += "(" + kind.ai + ")" + data;
        // Written only once another element follows, so the string never ends in a separator.
        if (separatorDue) s.elementString += '\x1d';
        s.elementString += kind.ai + data;
        separatorDue = kind.fixed == 0;
    }
    return s;
}

}  // namespace kvcodeone::testing
