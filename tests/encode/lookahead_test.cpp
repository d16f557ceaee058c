// The mode look-ahead: start values, prices, the tests while reading and at
// the end, and the EDI terminator scan; the library's and the step
// encoder's alike.
#include "src/encode/lookahead.h"

#include <gtest/gtest.h>

#include "encode_support.h"
#include "reference/step_encoder.h"

namespace kvcodeone::testing {
namespace {

struct Case {
    const char* name;
    std::vector<uint8_t> message;
    int32_t asking;
    int32_t answer;
};

using Chooser = int32_t (*)(const uint8_t*, int32_t, int32_t);

struct NamedChooser {
    const char* name;
    Chooser choose;
};

const NamedChooser kChoosers[] = {{"ChooseMode", ChooseMode}, {"ChooseModeReference", ChooseModeReference}};

TEST(ChooseMode, WorkedCases) {
    const Case cases[] = {
        // Fewer than three bytes: the end phase alone (pA 12, pC 22, pT 14, pE 46, pB 24).
        {"ab", Bytes("ab"), kModeAscii, kModeAscii},
        // A draw at the end: pA 30 <= R(pC) 30.
        {"HELLO", Bytes("HELLO"), kModeAscii, kModeAscii},
        // Test 4 with pC equal to pE and no terminator ahead.
        {"ABCDEF", Bytes("ABCDEF"), kModeAscii, kModeC40},
        {"ABCDEF>", Bytes("ABCDEF>"), kModeAscii, kModeEdi},
        {"ABCDEFa", Bytes("ABCDEFa"), kModeAscii, kModeC40},
        // Test 5 after the sixth byte.
        {"ABCDE>", Bytes("ABCDE>"), kModeAscii, kModeEdi},
        // Test 3 after the sixth byte.
        {"ten small letters", Bytes("abcdefghij"), kModeAscii, kModeText},
        // Test 1 after the third.
        {"five high bytes", {128, 129, 130, 131, 132}, kModeAscii, kModeByte},
        // From C40 its own counter starts at 0.
        {"ABCDEFGHI from C40", Bytes("ABCDEFGHI"), kModeC40, kModeC40},
        {"abcdefghi from Text", Bytes("abcdefghi"), kModeText, kModeText},
        {"capitals from Text", Bytes("ABCDEFGHIJKL"), kModeText, kModeC40},
        {"high bytes from C40", {128, 129, 130, 131, 132, 133}, kModeC40, kModeByte},
        {"one high byte at the end from C40", {255}, kModeC40, kModeAscii},
        // From Byte the field goes on for high bytes and short tails.
        {"high bytes from Byte", {200, 201, 202}, kModeByte, kModeByte},
        {"three capitals keep Byte", Bytes("ABCDEFGHIJKL"), kModeByte, kModeByte},
        {"digits leave Byte", Bytes("123456"), kModeByte, kModeAscii},
        // Nothing left at all: the end phase on the start values.
        {"empty from ASCII", {}, kModeAscii, kModeAscii},
        {"empty from Byte", {}, kModeByte, kModeByte},
    };
    for (const NamedChooser& chooser : kChoosers)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(chooser.name) + ": " + c.name);
            EXPECT_EQ(chooser.choose(c.message.data(), static_cast<int32_t>(c.message.size()), c.asking), c.answer);
        }
}

// Decimal is entered by counting digits, never by the look-ahead.
TEST(ChooseMode, NeverAnswersDecimal) {
    const std::vector<uint8_t> digits = Bytes("1234567890123456789012345678901234567890");
    for (const NamedChooser& chooser : kChoosers)
        for (int32_t mode : {kModeAscii, kModeC40, kModeText, kModeByte})
            for (size_t n = 0; n <= digits.size(); ++n)
                EXPECT_NE(chooser.choose(digits.data(), static_cast<int32_t>(n), mode), kModeDecimal) << chooser.name;
}

TEST(ChooseMode, ReadsOnlyTheGivenBytes) {
    // The bytes behind length would make it EDI; they are not looked at.
    const std::vector<uint8_t> m = Bytes("ABCDEF>");
    for (const NamedChooser& chooser : kChoosers) EXPECT_EQ(chooser.choose(m.data(), 6, kModeAscii), kModeC40) << chooser.name;
}

TEST(EdiTerminatorAhead, StopsAtTheFirstNonEdiByte) {
    struct Row {
        const char* data;
        bool expected;
    };
    const Row rows[] = {
        {"", false},  {"ABC", false},  {"AB>", true},  {"AB\r", true}, {"1 2*", true},
        {"ABa>", false}, {"A!*", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.data);
        const std::vector<uint8_t> m = Bytes(r.data);
        EXPECT_EQ(EdiTerminatorAhead(m.data(), static_cast<int32_t>(m.size())), r.expected);
    }
    const std::vector<uint8_t> m = Bytes("AB>");
    EXPECT_FALSE(EdiTerminatorAhead(m.data(), 2));
}

}  // namespace
}  // namespace kvcodeone::testing
