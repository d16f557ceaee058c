// GS1 element strings from their human form and back (element_string.h). Without the
// whole dictionary of AIs, two tables keyed by the AI's first two digits do
// the work: the length of the AI, and the data length of the AIs whose data
// has a predefined length.
#include "src/gs1/element_string.h"

namespace kvcodeone::gs1 {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s) {
    for (char c : s) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

// GS1 data is drawn from printable ASCII without the space.
bool IsPrintable(char c) { return c >= 0x21 && c <= 0x7E; }

bool AllPrintable(std::string_view s) {
    for (char c : s) {
        if (!IsPrintable(c)) return false;
    }
    return true;
}

bool IsBracket(char c) { return c == '[' || c == ']' || c == '(' || c == ')'; }

// The AI's first two digits as a number; the caller has checked they are digits.
int PrefixOf(std::string_view ai) { return (ai[0] - '0') * 10 + (ai[1] - '0'); }

// Data digits of the predefined-length AIs, by the AI's first two digits; 0
// where the data has a variable length:
//   00 -> 18, 01-03 -> 14, 04 -> 16, 11-19 -> 6, 20 -> 2, 31-36 -> 6, 41 -> 13.
size_t PredefinedDataLength(int prefix) {
    if (prefix == 0) return 18;
    if (prefix >= 1 && prefix <= 3) return 14;
    if (prefix == 4) return 16;
    if (prefix >= 11 && prefix <= 19) return 6;
    if (prefix == 20) return 2;
    if (prefix >= 31 && prefix <= 36) return 6;
    if (prefix == 41) return 13;
    return 0;
}

// The length of an AI, by its first two digits; 0 for prefixes not assigned:
//   2 digits: 00-22, 30, 37, 90-99
//   3 digits: 23-25, 40-42, 71
//   4 digits: 31-36, 39, 43, 70, 72-89
//   unassigned: 26-29, 38, 44-69
size_t AiLength(int prefix) {
    if (prefix <= 22 || prefix == 30 || prefix == 37 || prefix >= 90) return 2;
    if ((prefix >= 23 && prefix <= 25) || (prefix >= 40 && prefix <= 42) || prefix == 71) return 3;
    if ((prefix >= 31 && prefix <= 36) || prefix == 39 || prefix == 43 || prefix == 70 ||
        (prefix >= 72 && prefix <= 89))
        return 4;
    return 0;
}

// SSCC (00) and GTIN (01, 02) end in a check digit.
bool HasCheckDigit(int prefix) { return prefix <= 2; }

// The GS1 mod-10 check digit of the digits before it: weights 3, 1, 3, ...
// from the rightmost digit leftwards.
int CheckDigit(std::string_view digits) {
    int sum = 0, weight = 3;
    for (size_t i = digits.size(); i-- > 0;) {
        sum += (digits[i] - '0') * weight;
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

std::string Hex(char c) {
    static const char kHex[] = "0123456789ABCDEF";
    const auto b = static_cast<unsigned char>(c);
    return std::string("0x") + kHex[b >> 4] + kHex[b & 15];
}

}  // namespace

bool ParseGs1(std::string_view human, std::string& elementString, std::string& error) {
    return ParseGs1(human, elementString, error, kMaxGs1ElementStringBytes);
}

bool ParseGs1(std::string_view human, std::string& elementString, std::string& error, size_t maxBytes) {
    elementString.clear();
    error.clear();
    const auto fail = [&](std::string message) {
        error = std::move(message);
        return false;
    };
    if (human.empty()) return fail("the GS1 element string is empty");
    const char open = human[0];
    if (open != '[' && open != '(') return fail("GS1 text must start with '[' or '(' before the first AI");
    const char close = open == '[' ? ']' : ')';
    const std::string brackets = std::string("'") + open + "' and '" + close + "'";
    // In the square-bracket form parentheses are data, as GS1 data may hold them.
    const auto endsData = [open](char c) { return open == '[' ? c == '[' || c == ']' : IsBracket(c); };

    std::string out;
    bool separatorDue = false;  // the element before has variable-length data
    size_t pos = 0;             // at an opening bracket
    for (int index = 1; pos < human.size(); ++index) {
        const std::string position = "GS1 element " + std::to_string(index);
        size_t aiEnd = pos + 1;
        while (aiEnd < human.size() && !IsBracket(human[aiEnd])) ++aiEnd;
        if (aiEnd == human.size() || human[aiEnd] != close) {
            return fail(position + ": '" + open + "' has no closing '" + close + "'");
        }
        const std::string_view ai = human.substr(pos + 1, aiEnd - pos - 1);
        if (ai.empty()) return fail(position + ": no AI between " + brackets);
        // Named as given while that stays short and printable, so the message keeps to one line.
        const std::string name =
            ai.size() <= 8 && AllPrintable(ai) ? "GS1 element " + (open + std::string(ai) + close) : position;
        if (ai.size() < 2 || ai.size() > 4 || !AllDigits(ai)) return fail(name + ": the AI must be 2 to 4 digits");
        const int prefix = PrefixOf(ai);
        const size_t fixed = PredefinedDataLength(prefix);
        // AIs of an assigned prefix have its length, so that a reader splits
        // the element string where the writer meant; other prefixes are
        // taken as given.
        const size_t aiLength = AiLength(prefix);
        if (aiLength != 0 && ai.size() != aiLength) {
            return fail(name + ": the AI should have " + std::to_string(aiLength) + " digits");
        }

        size_t dataEnd = aiEnd + 1;
        while (dataEnd < human.size() && !endsData(human[dataEnd])) ++dataEnd;
        if (dataEnd < human.size() && human[dataEnd] != open) {
            return fail(name + ": the data holds '" + human[dataEnd] +
                        "'; brackets cannot be data, and the text takes one kind of bracket, " + brackets);
        }
        const std::string_view data = human.substr(aiEnd + 1, dataEnd - aiEnd - 1);
        if (data.empty()) return fail(name + ": no data after the AI");
        if (data.size() > kMaxGs1DataLength) {
            return fail(name + ": the data has " + std::to_string(data.size()) + " characters, more than " +
                        std::to_string(kMaxGs1DataLength));
        }
        for (size_t i = 0; i < data.size(); ++i) {
            const std::string at = " at character " + std::to_string(i + 1);
            if (data[i] == kGs1Separator) {
                return fail(name + ": the data holds a GS byte (0x1D)" + at + "; separators are added where needed");
            }
            if (!IsPrintable(data[i])) {
                return fail(name + ": the data holds byte " + Hex(data[i]) + at +
                            "; only printable ASCII 0x21-0x7E is allowed");
            }
        }
        if (fixed != 0) {
            const std::string want = name + ": the data should be exactly " + std::to_string(fixed) + " digits";
            if (data.size() != fixed) return fail(want + " (it has " + std::to_string(data.size()) + " characters)");
            for (size_t i = 0; i < data.size(); ++i) {
                if (!IsDigit(data[i])) {
                    return fail(want + " (character " + std::to_string(i + 1) + " is '" + data[i] + "')");
                }
            }
            if (HasCheckDigit(prefix)) {
                const int expected = CheckDigit(data.substr(0, fixed - 1));
                const int found = data[fixed - 1] - '0';
                if (found != expected) {
                    return fail(name + ": the check digit is " + std::to_string(found) + ", it should be " +
                                std::to_string(expected));
                }
            }
        }

        const size_t added = (separatorDue ? 1 : 0) + ai.size() + data.size();
        if (out.size() + added > maxBytes) {
            return fail(name + ": the element string would be longer than " + std::to_string(maxBytes) + " bytes");
        }
        if (separatorDue) out += kGs1Separator;
        out += ai;
        out += data;
        separatorDue = fixed == 0;
        pos = dataEnd;
    }
    elementString = std::move(out);
    return true;
}

bool Gs1HumanForm(std::string_view s, std::string& human) {
    human.clear();
    if (s.empty()) return false;
    std::string out, square;  // in parentheses, and in square brackets
    bool parenthesisInData = false;
    size_t pos = 0;
    while (pos < s.size()) {
        if (s.size() - pos < 2 || !IsDigit(s[pos]) || !IsDigit(s[pos + 1])) return false;
        const int prefix = PrefixOf(s.substr(pos));
        const size_t aiLength = AiLength(prefix);
        if (aiLength == 0 || s.size() - pos < aiLength) return false;
        const std::string_view ai = s.substr(pos, aiLength);
        if (!AllDigits(ai)) return false;
        pos += aiLength;

        std::string_view data;
        if (const size_t fixed = PredefinedDataLength(prefix); fixed != 0) {
            if (s.size() - pos < fixed) return false;
            data = s.substr(pos, fixed);
            if (!AllDigits(data)) return false;
        } else {
            const size_t gs = s.find(kGs1Separator, pos);
            data = s.substr(pos, gs == std::string_view::npos ? std::string_view::npos : gs - pos);
            if (data.empty() || !AllPrintable(data)) return false;
        }
        pos += data.size();
        out += '(';
        out += ai;
        out += ')';
        out += data;
        square += '[';
        square += ai;
        square += ']';
        square += data;
        parenthesisInData = parenthesisInData || data.find_first_of("()") != std::string_view::npos;
        // A separator ends variable data; after predefined-length data some writers put one too.
        if (pos < s.size() && s[pos] == kGs1Separator) {
            if (++pos == s.size()) return false;
        }
    }
    human = std::move(parenthesisInData ? square : out);
    return true;
}

}  // namespace kvcodeone::gs1
