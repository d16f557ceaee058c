// ASCII mode: single bytes, digit pairs, Upper Shift, and the answer EDI that
// EDI cannot follow.
#include <gtest/gtest.h>

#include "encode_support.h"

namespace kvcodeone::testing {
namespace {

struct Case {
    const char* name;
    std::vector<uint8_t> message;
    Codewords expected;
};

TEST(AsciiMode, WritesBytesDigitPairsAndUpperShift) {
    const Case cases[] = {
        {"capitals", Bytes("HELLO"), {73, 70, 77, 77, 80}},
        {"two digits share a codeword", Bytes("12"), {142}},
        {"odd digit alone", Bytes("123"), {142, 52}},
        {"pairs around a letter", Bytes("12A34"), {142, 66, 164}},
        {"00 and 99", Bytes("0099"), {130, 229}},
        {"Upper Shift", Concat(Bytes("ABC"), {128}), {66, 67, 68, 235, 1}},
        {"Upper Shift of 255", {255}, {235, 128}},
        {"control byte", {0}, {1}},
        {"DEL", {127}, {128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Encoded e = EncodeFor(c.message, 44);
        EXPECT_EQ(e.Used(), c.expected);
    }
}

TEST(AsciiMode, PadsTheRestOfTheCapacity) {
    const Encoded e = EncodeFor("HELLO", 44);
    ASSERT_EQ(e.count, 5);
    for (int32_t i = 5; i < 44; ++i) EXPECT_EQ(e.buffer[i], 129) << i;
    for (int32_t i = 44; i < kCodewordBufferSize; ++i) ASSERT_EQ(e.buffer[i], 0) << i;
}

// Two bytes of 128 and above before a run of > make the look-ahead answer
// EDI, which refuses at once (a non-EDI byte among the next three): each of
// them is written in ASCII, and EDI then takes the run.
TEST(AsciiMode, WritesTheByteWhenEdiWouldHandBackAtOnce) {
    const std::vector<uint8_t> message = Concat({128, 128}, Repeat('>', 21));
    Codewords expected = {235, 1, 235, 1, 238};
    for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {12, 211});  // > > >
    expected.push_back(255);
    const Encoded e = EncodeFor(message, 44);
    EXPECT_EQ(e.Used(), expected);
}

TEST(AsciiMode, EmptyMessageIsPadsOnly) {
    const Encoded e = EncodeFor("", 10);
    EXPECT_EQ(e.count, 0);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(e.buffer[i], 129) << i;
}

}  // namespace
}  // namespace kvcodeone::testing
