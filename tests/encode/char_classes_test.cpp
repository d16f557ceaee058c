// The class and value tables against their defining rows.
#include "src/encode/char_classes.h"

#include <gtest/gtest.h>

namespace kvcodeone {
namespace {

// (shift, value) of a byte, shift -1 for a single value.
std::pair<int, int> Split(const ByteTable& table, int b) {
    // The top two bits hold the shift plus one and the low six the value: 'a' in C40 is 0xC1,
    // giving 3 - 1 = 2 and 1, while 'A' is 14 with top bits 0, giving -1.
    const uint8_t e = table[b];
    return {static_cast<int>(e >> 6) - 1, e & 0x3F};
}

TEST(CharClasses, C40AndTextValueRows) {
    struct Row {
        int byte;
        std::pair<int, int> c40;
        std::pair<int, int> text;
    };
    const Row rows[] = {
        {0, {0, 0}, {0, 0}},       {31, {0, 31}, {0, 31}},   {' ', {-1, 3}, {-1, 3}},
        {'!', {1, 0}, {1, 0}},     {'/', {1, 14}, {1, 14}},  {'0', {-1, 4}, {-1, 4}},
        {'9', {-1, 13}, {-1, 13}}, {':', {1, 15}, {1, 15}},  {'@', {1, 21}, {1, 21}},
        {'A', {-1, 14}, {2, 1}},   {'Z', {-1, 39}, {2, 26}}, {'[', {1, 22}, {1, 22}},
        {'_', {1, 26}, {1, 26}},   {'`', {2, 0}, {2, 0}},    {'a', {2, 1}, {-1, 14}},
        {'z', {2, 26}, {-1, 39}},  {'{', {2, 27}, {2, 27}},  {127, {2, 31}, {2, 31}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.byte);
        EXPECT_EQ(Split(C40Values, r.byte), r.c40);
        EXPECT_EQ(Split(TextValues, r.byte), r.text);
    }
    // Compared raw, since Split would turn any entry, even kNoValue, into a plausible pair. These
    // bytes have no entry of their own and go through Upper Shift.
    for (int b = 128; b < 256; ++b) {
        EXPECT_EQ(C40Values[b], kNoValue);
        EXPECT_EQ(TextValues[b], kNoValue);
    }
}

// EDI has no shifts, so entries are compared whole; small letters and line feed have no value,
// though carriage return does.
TEST(CharClasses, EdiValues) {
    EXPECT_EQ(EdiValues[13], 0);
    EXPECT_EQ(EdiValues['*'], 1);
    EXPECT_EQ(EdiValues['>'], 2);
    EXPECT_EQ(EdiValues[' '], 3);
    EXPECT_EQ(EdiValues['0'], 4);
    EXPECT_EQ(EdiValues['9'], 13);
    EXPECT_EQ(EdiValues['A'], 14);
    EXPECT_EQ(EdiValues['Z'], 39);
    EXPECT_EQ(EdiValues['a'], kNoValue);
    EXPECT_EQ(EdiValues[10], kNoValue);
}

TEST(CharClasses, UpperShiftValues) {
    // Four is the longest result here: 1 and 30 for Upper Shift, then a shift and a value for the
    // byte minus 128.
    uint8_t v[4];
    ASSERT_EQ(ThreeValuesOf(C40Values, 193, v), 3);  // 128 + A
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 30);
    EXPECT_EQ(v[2], 14);
    ASSERT_EQ(ThreeValuesOf(TextValues, 193, v), 4);  // A is shifted in Text
    EXPECT_EQ(v[2], 2);
    EXPECT_EQ(v[3], 1);
    ASSERT_EQ(ThreeValuesOf(C40Values, 'A', v), 1);
    EXPECT_EQ(v[0], 14);
}

}  // namespace
}  // namespace kvcodeone
