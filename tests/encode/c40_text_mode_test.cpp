// C40 and Text: packing, the tests at each triple boundary, the latches out
// of them, the end rules, and bytes of 128 and above through Upper Shift.
#include <gtest/gtest.h>

#include "encode_support.h"
#include "src/encode/encoder_state.h"

namespace kvcodeone::testing {
namespace {

struct Case {
    const char* name;
    std::vector<uint8_t> message;
    Codewords expected;
};

void ExpectAll(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(EncodeFor(c->message, 44).Used(), c->expected);
    }
}

TEST(C40TextMode, WorkedSequences) {
    const Case cases[] = {
        // One value pending at the end: unlatch, then j in ASCII.
        {"ten small letters", Bytes("abcdefghij"), {239, 89, 233, 109, 36, 128, 95, 255, 107}},
        // The last pair holds l, d and 0; then the unlatch.
        {"hello world", Bytes("hello world"), {239, 134, 42, 160, 164, 229, 128, 158, 233, 255}},
        // J, K and the shift of ! in one pair; the ! again in ASCII.
        {"shift value pending", Bytes("ABCDEFGHIJK!"), {230, 89, 233, 109, 36, 128, 95, 147, 130, 255, 34}},
        // The rest is 8 digits: unlatch, then digit pairs.
        {"eight digits", Bytes("ABCDEFGHI12345678"), {230, 89, 233, 109, 36, 128, 95, 255, 142, 164, 186, 208}},
        // Seven digits stay in C40; the 7 ends alone.
        {"seven digits", Bytes("ABCDEFGHI1234567"), {230, 89, 233, 109, 36, 128, 95, 32, 56, 51, 115, 255, 56}},
        // Twelve digits in a longer message unlatch too.
        {"twelve digits", Bytes("ABCDEFGHI123456789012A"),
         {230, 89, 233, 109, 36, 128, 95, 255, 142, 164, 186, 208, 220, 142, 66}},
    };
    ExpectAll(std::begin(cases), std::end(cases));
}

TEST(C40TextMode, LatchesIntoOtherModesThroughAscii) {
    const Case cases[] = {
        {"Text to C40", Bytes("abcdefghiABCDEFGHIJKL"),
         {239, 89, 233, 109, 36, 128, 95, 255, 230, 89, 233, 109, 36, 128, 95, 147, 154, 255}},
        {"C40 to Byte", Concat(Bytes("ABCDEFGHI"), {128, 129, 130, 131, 132, 133}),
         {230, 89, 233, 109, 36, 128, 95, 255, 231, 6, 128, 129, 130, 131, 132, 133}},
        {"C40 to ASCII for a last high byte", Concat(Bytes("ABCDEFGHI"), {255}),
         {230, 89, 233, 109, 36, 128, 95, 255, 235, 128}},
    };
    ExpectAll(std::begin(cases), std::end(cases));
}

// A byte of 128 and above kept in C40 or Text is the Upper Shift (shift set
// 1, value 30) followed by the values of the byte minus 128.
TEST(C40TextMode, UpperShiftForHighBytes) {
    const Case cases[] = {
        // At a triple boundary: 193 is 1, 30 and A (14): 1600 + 1200 + 14 + 1 = 10, 255.
        {"C40 at a boundary", Concat(Concat(Bytes("ABCDEF"), {193}), Bytes("GHIJKLMNO")),
         {230, 89, 233, 109, 36, 10, 255, 128, 95, 147, 154, 166, 213, 255}},
        // The same in Text, with a (14) behind the shift.
        {"Text at a boundary", Concat(Concat(Bytes("abcdef"), {225}), Bytes("ghijklmno")),
         {239, 89, 233, 109, 36, 10, 255, 128, 95, 147, 154, 166, 213, 255}},
        // In the middle of a triple: G, 1, 30 make a pair; A (14) opens the next.
        {"C40 mid-triple", Concat(Concat(Bytes("ABCDEFG"), {193}), Bytes("HIJKLMNO")),
         {230, 89, 233, 109, 36, 125, 71, 90, 223, 147, 154, 166, 213, 255}},
        // The last two values, 30 and 14, end as a pair with 0.
        {"two values pending at the end", Concat(Bytes("ABCDEFGH"), {193}),
         {230, 89, 233, 109, 36, 128, 74, 189, 177, 255}},
    };
    ExpectAll(std::begin(cases), std::end(cases));
}

// EDI answered at a boundary where EDI refuses at once costs 255, 238, 255;
// ASCII then writes the bytes EDI cannot take, and EDI the run.
TEST(C40TextMode, EdiThatRefusesAtOnce) {
    const std::vector<uint8_t> message = Concat(Concat(Bytes("ABCDEF"), {128, 128}), Repeat('>', 21));
    Codewords expected = {230, 89, 233, 109, 36, 255, 238, 255, 235, 1, 235, 1, 238};
    for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {12, 211});
    expected.push_back(255);
    EXPECT_EQ(EncodeFor(message, 44).Used(), expected);
}

// One value pending at the end is the last value of the last byte, which is
// written again whole in ASCII; without room for both, the unlatch goes.
TEST(C40TextMode, EndRuleWithOneValuePending) {
    struct EndCase {
        uint8_t last;
        int32_t room;
        Codewords expected;
    };
    const EndCase cases[] = {
        {'J', 5, {255, 75}},
        {193, 5, {255, 235, 66}},  // an Upper Shift byte whose A was pending
        {'J', 1, {75}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.room);
        uint8_t buffer[kCodewordBufferSize] = {};
        const uint8_t message[] = {'A', c.last};
        EncoderState s;
        s.buffer = buffer;
        s.data = message;
        s.length = 2;
        s.read = 2;
        s.room = c.room;
        s.mode = kModeC40;
        s.pending = 14;
        s.pendingCount = 1;
        s.EndThreeValueMode();
        EXPECT_EQ(Codewords(buffer, buffer + s.out), c.expected);
        EXPECT_EQ(s.mode, kModeAscii);
        EXPECT_EQ(s.room, c.room - static_cast<int32_t>(c.expected.size()));
    }
}

}  // namespace
}  // namespace kvcodeone::testing
