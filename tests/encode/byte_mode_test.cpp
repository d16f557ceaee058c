// Byte mode: counted fields with one- and two-codeword lengths, and the
// length inserted when a field closes.
#include <gtest/gtest.h>

#include "encode_support.h"

namespace kvcodeone::testing {
namespace {

std::vector<uint8_t> HighBytes(int32_t n) {
    std::vector<uint8_t> m;
    for (int32_t i = 0; i < n; ++i) m.push_back(static_cast<uint8_t>(128 + i % 128));
    return m;
}

TEST(ByteMode, FiveHighBytes) {
    EXPECT_EQ(EncodeFor(HighBytes(5), 44).Used(), (Codewords{231, 5, 128, 129, 130, 131, 132}));
}

struct LongField {
    int32_t bytes;
    int first;
    int second;
};

// From 250 bytes on the length takes two codewords and the field's bytes
// move up by one when it closes.
TEST(ByteMode, LongFieldsHaveTwoLengthCodewords) {
    const LongField cases[] = {{249, 249, -1}, {250, 250, 0}, {499, 250, 249}, {500, 251, 0}, {1477, 254, 227}};
    for (const LongField& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::vector<uint8_t> message = HighBytes(c.bytes);
        const Encoded e = EncodeFor(message, kAutoCapacity);
        const int32_t lengthCodewords = c.second < 0 ? 1 : 2;
        ASSERT_EQ(e.count, 1 + lengthCodewords + c.bytes);
        EXPECT_EQ(e.buffer[0], 231);
        EXPECT_EQ(e.buffer[1], c.first);
        if (c.second >= 0) {
            EXPECT_EQ(e.buffer[2], c.second);
        }
        for (int32_t i = 0; i < c.bytes; ++i) ASSERT_EQ(e.buffer[1 + lengthCodewords + i], message[i]) << i;
        if (e.count < kAutoCapacity) {
            EXPECT_EQ(e.buffer[e.count], 129);
        }
    }
}

TEST(ByteMode, FieldFillingTheCapacityExactly) {
    // 231, 250, 0 and 250 bytes: 253 codewords; one byte more does not fit.
    EXPECT_EQ(EncodeFor(HighBytes(250), 253).count, 253);
    EXPECT_EQ(EncodeFor(HighBytes(251), 253).count, -1);
    // The second length codeword alone can overflow: 252 codewords would
    // hold 231, a length and 250 bytes, but the field needs two lengths.
    EXPECT_EQ(EncodeFor(HighBytes(249), 251).count, 251);
    EXPECT_EQ(EncodeFor(HighBytes(250), 252).count, -1);
}

TEST(ByteMode, ClosesIntoTheNextMode) {
    // Behind a field digits go back to ASCII for digit pairs; the field's
    // length is filled in when it closes.
    EXPECT_EQ(EncodeFor(Concat(HighBytes(4), Bytes("12345678")), 44).Used(),
              (Codewords{231, 4, 128, 129, 130, 131, 142, 164, 186, 208}));
    // Letters after binary data cost a Byte codeword each, as in C40 or
    // Text once their latches are paid: the field goes on.
    EXPECT_EQ(EncodeFor(Concat(HighBytes(2), Bytes("abcdef")), 44).Used(),
              (Codewords{231, 8, 128, 129, 97, 98, 99, 100, 101, 102}));
}

}  // namespace
}  // namespace kvcodeone::testing
