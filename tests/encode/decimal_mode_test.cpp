// Decimal mode: entry by digit count, the 10-bit triples, and its end with
// and without room for the unlatch bits.
#include <gtest/gtest.h>

#include "encode_support.h"

namespace kvcodeone::testing {
namespace {

struct Case {
    const char* name;
    std::string message;
    int32_t capacity;
    Codewords expected;
};

TEST(DecimalMode, WorkedSequences) {
    const Case cases[] = {
        // Two pending bits at the end: the digit 3 as 0100, then 01.
        {"13 digits", "1234567890123", 44, {241, 241, 201, 197, 128, 223, 209}},
        // Ends in Decimal: unlatch bits, then 1111 completes the codeword.
        {"15 digits", "123456789012345", 44, {241, 241, 201, 197, 128, 213, 107, 255}},
        // Room is exactly 1 at the end: no unlatch bits, the last digit goes
        // into the 4-bit field.
        {"22 ones into 10", std::string(22, '1'), 10, {241, 192, 112, 28, 7, 1, 192, 112, 28, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeFor(c.message, c.capacity).Used(), c.expected);
    }
}

TEST(DecimalMode, EntersOnlyForLongRuns) {
    // 12 digits that are the whole message stay digit pairs.
    EXPECT_EQ(EncodeFor("123456789012", 44).Used(), (Codewords{142, 164, 186, 208, 220, 142}));
    // 20 digits followed by a letter stay pairs; 21 go to Decimal.
    const Encoded twenty = EncodeFor(std::string(20, '0') + "A", 44);
    ASSERT_EQ(twenty.count, 11);
    EXPECT_EQ(twenty.buffer[0], 130);
    EXPECT_EQ(twenty.buffer[10], 66);
    const Encoded twentyOne = EncodeFor(std::string(21, '0') + "A", 44);
    EXPECT_EQ(twentyOne.buffer[0] >> 4, 0xF);  // the 1111 start
}

TEST(DecimalMode, HandsBackToAsciiWhenDigitsRunOut) {
    // 21 digits, then a letter: 7 triples, unlatch, completion, then ASCII.
    const Encoded e = EncodeFor(std::string(21, '0') + "A", 44);
    // 4 + 70 + 6 bits = 80: ten codewords, nothing left to complete.
    ASSERT_EQ(e.count, 11);
    EXPECT_EQ(e.buffer[9] & 0x3F, 0x3F);
    EXPECT_EQ(e.buffer[10], 'A' + 1);
}

TEST(DecimalMode, RunOutOfRoomFails) {
    EXPECT_EQ(EncodeFor(std::string(30, '7'), 10).count, -1);
}

}  // namespace
}  // namespace kvcodeone::testing
