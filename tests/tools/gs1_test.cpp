// GS1 element strings from the human form and back: the separators, the
// refusals and their words, the check digit, and random element lists both ways.
#include "src/gs1/element_string.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gs1_samples.h"

namespace kvcodeone::gs1 {
namespace {

const std::string kGs = "\x1d";

struct Parsed {
    std::string human;
    std::string elementString;
};

TEST(Gs1Parse, HumanFormsGiveTheirElementStrings) {
    const std::string ninety(90, 'z');
    const std::vector<Parsed> cases = {
        // 01 has predefined length, so no separator follows it.
        {"[01]09501101530003[10]AB-123", "0109501101530003" "10AB-123"},
        {"(01)09501101530003(17)140704(10)AB-123", "0109501101530003" "17140704" "10AB-123"},
        {"[10]ABC[21]XYZ", "10ABC" + kGs + "21XYZ"},
        // A variable-length element in the middle takes the separator, the last one none.
        {"(01)09501101530003(10)AB-123(17)140704", "0109501101530003" "10AB-123" + kGs + "17140704"},
        {"[10]ABC[01]09501101530003", "10ABC" + kGs + "0109501101530003"},
        {"[00]106141411234567897[3103]000189", "00106141411234567897" "3103000189"},
        {"(02)10614141000415(37)24(400)PO-77", "0210614141000415" "3724" + kGs + "400PO-77"},
        {"[410]9501234567893[421]250123", "4109501234567893" "421250123"},
        {"[421]250123[410]9501234567893", "421250123" + kGs + "4109501234567893"},
        {"[03]12345678901234[04]1234567890123456[20]07", "0312345678901234" "041234567890123456" "2007"},
        {"[11]991231[3922]1999[8004]ABCDEFGH", "11991231" "39221999" + kGs + "8004ABCDEFGH"},
        // 7003 has a fixed length in the dictionary, but not by its prefix: a separator follows it.
        {"[7003]2301011200[10]A", "70032301011200" + kGs + "10A"},
        {"[90]!\"#$%&'*+,-./:;<=>?@\\^_`{|}~", "90!\"#$%&'*+,-./:;<=>?@\\^_`{|}~"},
        {"[99]" + ninety + "[98]x", "99" + ninety + kGs + "98x"},
        {"[10]0109501101530003", "100109501101530003"},
        // In the square-bracket form parentheses are data.
        {"[10]A(B)", "10A(B)"},
        {"[21](01)X[10]Y", "21(01)X" + kGs + "10Y"},
    };
    for (const auto& c : cases) {
        std::string out = "stale", error = "stale";
        EXPECT_TRUE(ParseGs1(c.human, out, error)) << c.human << ": " << error;
        EXPECT_EQ(out, c.elementString) << c.human;
        EXPECT_EQ(error, "") << c.human;
    }
}

struct Refusal {
    std::string human;
    std::vector<std::string> says;  // each a substring of the error
};

TEST(Gs1Parse, RefusalsNameTheElementAndTheProblem) {
    const std::vector<Refusal> cases = {
        {"", {"empty"}},
        {"01095011015300033", {"start with '[' or '('"}},
        {" [01]09501101530003", {"start with"}},
        {"[01", {"element 1", "no closing ']'"}},
        {"[01]09501101530003[10", {"element 2", "no closing ']'"}},
        {"(01)09501101530003(10]AB", {"element 2", "no closing ')'"}},
        {"[]123", {"element 1", "no AI"}},
        {"[01]09501101530003[]X", {"element 2", "no AI between '[' and ']'"}},
        {"(01)09501101530003()X", {"element 2", "no AI"}},
        {"[1]123", {"[1]", "2 to 4 digits"}},
        {"[12345]1", {"[12345]", "2 to 4 digits"}},
        {"(1A)x", {"(1A)", "2 to 4 digits"}},
        {"[10\n]x", {"element 1", "2 to 4 digits"}},
        {"[10]", {"[10]", "no data"}},
        {"[10][21]X", {"[10]", "no data"}},
        {"[10]ABC[21]", {"[21]", "no data"}},
        {"[10]" + std::string(91, 'A'), {"[10]", "91 characters", "more than 90"}},
        {"[10]A\x1d" "B", {"[10]", "GS", "character 2"}},
        {"[21]A B", {"[21]", "0x20", "0x21-0x7E"}},
        {"[21]AB\x7f", {"[21]", "0x7F", "character 3"}},
        {"[21]\xc3\xa9", {"[21]", "0xC3"}},
        {"[21]A\tB", {"[21]", "0x09"}},
        {"[10]A]B", {"[10]", "']'", "bracket"}},
        {"(10)A)B", {"(10)", "')'", "bracket"}},
        {"(10)A(B", {"element 2", "no closing ')'"}},
        {"[01]09501101530003(10)AB", {"[01]", "exactly 14 digits"}},
        {"(10)AB[21]X", {"(10)", "'['", "one kind of bracket"}},
        {"[310]123456", {"[310]", "should have 4 digits"}},
        {"[31]123456", {"[31]", "should have 4 digits"}},
        {"[4101]1234567890123", {"[4101]", "should have 3 digits"}},
        {"[41]1234567890123", {"[41]", "should have 3 digits"}},
        {"[011]09501101530003", {"[011]", "should have 2 digits"}},
        // Variable-length AIs too, so that a reader splits where the writer meant.
        {"[100]ABC", {"[100]", "should have 2 digits"}},
        {"[7100]ABC", {"[7100]", "should have 3 digits"}},
        {"[800]ABC", {"[800]", "should have 4 digits"}},
        {"[1701]140704", {"[1701]", "should have 2 digits"}},
        {"[01]0950110153000", {"[01]", "exactly 14 digits", "13 characters"}},
        {"[01]095011015300033", {"[01]", "exactly 14 digits", "15 characters"}},
        {"[01]0950110153000A", {"[01]", "exactly 14 digits", "character 14 is 'A'"}},
        {"[00]10614141123456789", {"[00]", "exactly 18 digits"}},
        {"[04]123456789012345", {"[04]", "exactly 16 digits"}},
        {"(17)14070", {"(17)", "exactly 6 digits"}},
        {"[20]1", {"[20]", "exactly 2 digits"}},
        {"[3103]00018A", {"[3103]", "exactly 6 digits"}},
        {"[410]123", {"[410]", "exactly 13 digits"}},
        {"[01]09501101530004", {"[01]", "check digit is 4", "should be 3"}},
        {"[00]106141411234567898", {"[00]", "check digit is 8", "should be 7"}},
        {"(10)A(02)10614141000416", {"(02)", "check digit is 6", "should be 5"}},
    };
    for (const auto& c : cases) {
        std::string out = "stale", error;
        EXPECT_FALSE(ParseGs1(c.human, out, error)) << c.human;
        EXPECT_EQ(out, "") << c.human;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.human << ": " << error;
        for (const auto& words : c.says) EXPECT_NE(error.find(words), std::string::npos) << c.human << ": " << error;
    }
}

TEST(Gs1Parse, EverySingleDigitChangeFailsTheCheckDigit) {
    const std::vector<std::pair<std::string, std::string>> valid = {
        {"00", "106141411234567897"},
        {"01", "09501101530003"},
        {"01", "10614141000415"},
        {"01", "09501101530010"},  // a sum that is a multiple of 10 gives 0
        {"02", "00614141999996"},
    };
    for (const auto& [ai, data] : valid) {
        std::string out, error;
        ASSERT_TRUE(ParseGs1("[" + ai + "]" + data, out, error)) << ai << data << ": " << error;
        for (size_t i = 0; i < data.size(); ++i) {
            for (char d = '0'; d <= '9'; ++d) {
                if (d == data[i]) continue;
                std::string changed = data;
                changed[i] = d;
                EXPECT_FALSE(ParseGs1("[" + ai + "]" + changed, out, error)) << ai << changed;
                EXPECT_NE(error.find("check digit"), std::string::npos) << ai << changed << ": " << error;
            }
        }
    }
    // Only 00, 01 and 02 carry one.
    std::string out, error;
    EXPECT_TRUE(ParseGs1("[03]09501101530004[410]9501234567890", out, error)) << error;
}

TEST(Gs1Parse, ElementStringOfExactlyTheLimitIsAccepted) {
    // 32 elements of 2 + 90 bytes with 31 separators make 2975 bytes; one
    // more separator and AI leave 22 data bytes to reach 3000.
    std::string human;
    for (int i = 0; i < 32; ++i) human += "[91]" + std::string(90, static_cast<char>('a' + i % 26));
    std::string out, error;
    ASSERT_TRUE(ParseGs1(human + "[92]" + std::string(22, 'x'), out, error)) << error;
    EXPECT_EQ(out.size(), 3000u);
    EXPECT_FALSE(ParseGs1(human + "[92]" + std::string(23, 'x'), out, error));
    EXPECT_NE(error.find("[92]"), std::string::npos) << error;
    EXPECT_NE(error.find("3000 bytes"), std::string::npos) << error;
    // No separator follows predefined-length data: one there would make 3001 bytes.
    ASSERT_TRUE(ParseGs1(human + "[00]106141411234567897[92]xx", out, error)) << error;
    EXPECT_EQ(out.size(), 3000u);
}

TEST(Gs1HumanForm, ElementStringsSplitByTheirAis) {
    const std::vector<Parsed> cases = {
        {"(01)09501101530003", "0109501101530003"},
        {"(01)09501101530003(17)140704(10)AB-123", "0109501101530003" "17140704" "10AB-123"},
        {"(10)ABC(21)XYZ", "10ABC" + kGs + "21XYZ"},
        // Variable data runs to the end, whatever it looks like.
        {"(10)ABC0109501101530003", "10ABC0109501101530003"},
        // A separator after predefined-length data is skipped.
        {"(01)09501101530003(10)X", "0109501101530003" + kGs + "10X"},
        {"(00)106141411234567897(04)1234567890123456(20)12(10)A",
         "00106141411234567897" "041234567890123456" "2012" "10A"},
        {"(3103)000189(3922)1999(235)TPX-1", "3103000189" "39221999" + kGs + "235TPX-1"},
        {"(410)9501234567893(421)250123", "4109501234567893" "421250123"},
        {"(30)12(37)24(90)x(99)y", "3012" + kGs + "3724" + kGs + "90x" + kGs + "99y"},
        {"(7003)2301011200(8004)ABCDEFGH", "70032301011200" + kGs + "8004ABCDEFGH"},
        {"(22)A(240)B(251)C(7999)D(8999)E",
         "22A" + kGs + "240B" + kGs + "251C" + kGs + "7999D" + kGs + "8999E"},
        {"(11)000000(12)999999(19)123456(3699)654321", "11000000" "12999999" "19123456" "3699654321"},
        // 3-digit AIs of 71 and 4-digit ones of 43 and 72 split by their own lengths.
        {"(710)ABC(4300)DEF(7230)XY", "710ABC" "\x1d" "4300DEF" "\x1d" "7230XY"},
    };
    for (const auto& c : cases) {
        std::string human = "stale";
        EXPECT_TRUE(Gs1HumanForm(c.elementString, human)) << c.human;
        EXPECT_EQ(human, c.human);
    }
}

// Data with parentheses comes back in square brackets, a form ParseGs1 takes.
TEST(Gs1HumanForm, ParenthesesInDataAreWrittenInSquareBrackets) {
    const std::pair<std::string, std::string> cases[] = {
        {"10A(B)", "[10]A(B)"},
        {"0109501101530003" "21(x" + kGs + "10Y", "[01]09501101530003[21](x[10]Y"},
        {"10AB-123", "(10)AB-123"},
    };
    for (const auto& [elementString, expected] : cases) {
        std::string human, back, error;
        ASSERT_TRUE(Gs1HumanForm(elementString, human)) << elementString;
        EXPECT_EQ(human, expected);
        ASSERT_TRUE(ParseGs1(human, back, error)) << human << ": " << error;
        EXPECT_EQ(back, elementString);
    }
}

// A limit of the caller's own, as the command takes what the symbol holds.
TEST(Gs1Parse, CallersMayGiveTheirOwnLimit) {
    std::string human;
    for (int i = 0; i < 40; ++i) human += "[91]" + std::string(90, 'a');
    std::string out, error;
    EXPECT_FALSE(ParseGs1(human, out, error));
    ASSERT_TRUE(ParseGs1(human, out, error, 4000)) << error;
    EXPECT_EQ(out.size(), 40u * 92 + 39);
    EXPECT_FALSE(ParseGs1(human, out, error, 100));
    EXPECT_NE(error.find("100 bytes"), std::string::npos) << error;
}

TEST(Gs1HumanForm, UnsplittableStringsAreRefused) {
    const std::vector<std::string> cases = {
        "",
        "0",
        "01",                                    // an AI and no data
        "010950110153000",                       // predefined data cut short
        "0109501101530A03",                      // predefined data not digits
        "3103",                                  // a 4-digit AI and no data
        "310",                                   // a 4-digit AI cut short
        "31X3000189",                            // an AI not all digits
        "4109501234567",                         // 41 takes 13 digits after a 3-digit AI
        "2612345", "2912345", "3812345", "4412345", "5012345", "6912345",  // unassigned prefixes
        "1A123",
        "10",                                    // empty variable data at the end
        "10" + kGs + "21X",                      // and before a separator
        kGs + "0109501101530003",                // a separator first
        "10ABC" + kGs,                           // and last
        "0109501101530003" + kGs,                // also after predefined data
        "0109501101530003" + kGs + kGs + "10A",  // doubled
        "10AB" + kGs + kGs + "21X",
        "10A B",                                 // bytes that cannot be printed as they are
        "10A\nB",
        "10A\x7f",
        "10\xc3\xa9",
    };
    for (const auto& c : cases) {
        std::string human = "stale";
        EXPECT_FALSE(Gs1HumanForm(c, human)) << ::testing::PrintToString(c);
        EXPECT_EQ(human, "") << ::testing::PrintToString(c);
    }
}

TEST(Gs1RoundTrip, RandomElementListsComeBackInParentheses) {
    const std::vector<kvcodeone::testing::Gs1AiKind> kinds = {
        {"00", 18, true, 0},   {"01", 14, true, 0},  {"02", 14, true, 0},  {"03", 14, false, 0},
        {"04", 16, false, 0},  {"11", 6, false, 0},  {"17", 6, false, 0},  {"20", 2, false, 0},
        {"3103", 6, false, 0}, {"3601", 6, false, 0}, {"410", 13, false, 0}, {"10", 0, false, 20},
        {"21", 0, false, 20},  {"22", 0, false, 20}, {"240", 0, false, 30}, {"421", 0, false, 12},
        {"30", 0, false, 8},   {"3922", 0, false, 15}, {"7003", 0, false, 10}, {"8004", 0, false, 30},
        {"90", 0, false, 30},  {"99", 0, false, 90},
    };
    // Every printable character but the brackets.
    std::string alphabet;
    for (char c = 0x21; c <= 0x7E; ++c) {
        if (c != '[' && c != ']' && c != '(' && c != ')') alphabet += c;
    }
    std::mt19937 random(20240704);
    for (int trial = 0; trial < 400; ++trial) {
        const auto sample = kvcodeone::testing::RandomGs1Sample(random, kinds, alphabet, 8, trial % 2 == 0);
        const std::string& human = sample.human;
        std::string elementString, error, back;
        ASSERT_TRUE(ParseGs1(human, elementString, error)) << human << ": " << error;
        ASSERT_EQ(elementString, sample.elementString) << human;
        ASSERT_TRUE(Gs1HumanForm(elementString, back)) << human;
        ASSERT_EQ(back, sample.parenthesized);
    }
}

}  // namespace
}  // namespace kvcodeone::gs1
