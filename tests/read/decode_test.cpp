// Data codewords back to messages: the worked codeword sequences of every
// mode, headers, and codewords that form no message.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/read/decode.h"
#include "src/read/reader.h"

namespace kvcodeone::reader {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Range(int32_t first, int32_t count) {
    Bytes out;
    for (int32_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(first + i));
    return out;
}

// The codewords, padded with 129 to the capacity.
Bytes Padded(Bytes codewords, int32_t capacity) {
    while (static_cast<int32_t>(codewords.size()) < capacity) codewords.push_back(129);
    return codewords;
}

// Two codewords of a C40, Text or EDI triple.
Bytes Pair(int32_t p, int32_t q, int32_t r) {
    const int32_t v = 1600 * p + 40 * q + r + 1;
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 0xFF)};
}

// Bits, most significant first, cut into codewords.
Bytes FromBits(const std::string& bits) {
    Bytes out;
    for (size_t i = 0; i + 8 <= bits.size(); i += 8)
        out.push_back(static_cast<uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
    EXPECT_EQ(bits.size() % 8, 0u) << bits;
    return out;
}

std::string Group(int32_t digits) {  // three digits as a Decimal group of 10 bits
    std::string s;
    for (int32_t bit = 9; bit >= 0; --bit) s += ((digits + 1) >> bit) & 1 ? '1' : '0';
    return s;
}

struct Case {
    const char* name;
    Bytes codewords;  // all data codewords
    Bytes message;
};

std::vector<Case> MessageCases() {
    std::vector<Case> cases = {
        {"ascii HELLO", Padded({73, 70, 77, 77, 80}, 44), Str("HELLO")},
        {"digit pair", Padded({142}, 44), Str("12")},
        {"digit pair and single", Padded({142, 52}, 44), Str("123")},
        {"upper shift", Padded({66, 67, 68, 235, 1}, 44), Str("ABC\x80")},
        {"upper shift of 255", Padded({235, 128}, 44), Bytes{255}},
        {"control and DEL in ascii", Padded({1, 10, 128}, 44), Bytes{0, 9, 127}},
        {"empty", Padded({}, 10), {}},
        // Decimal.
        {"13 digits", Padded({241, 241, 201, 197, 128, 223, 209}, 44), Str("1234567890123")},
        {"15 digits", Padded({241, 241, 201, 197, 128, 213, 107, 255}, 44), Str("123456789012345")},
        {"22 digits into 10", {241, 192, 112, 28, 7, 1, 192, 112, 28, 9}, Str(std::string(22, '1'))},
        // Byte.
        {"byte field of 5", Padded({231, 5, 128, 129, 130, 131, 132}, 44), Range(128, 5)},
        {"byte-only fills A", Cat({231, 0}, Range(65, 8)), Str("ABCDEFGH")},
        {"byte-only in A with a pad", Padded(Cat({231, 7}, Range(65, 7)), 10), Str("ABCDEFG")},
        // C40, Text, EDI.
        {"text abcdefghij", Padded({239, 89, 233, 109, 36, 128, 95, 255, 107}, 44), Str("abcdefghij")},
        {"text hello world", Padded({239, 134, 42, 160, 164, 229, 128, 158, 233, 255}, 44),
         Str("hello world")},
        {"c40 shift value left over", Padded({230, 89, 233, 109, 36, 128, 95, 147, 130, 255, 34}, 44),
         Str("ABCDEFGHIJK!")},
        {"edi", Padded({238, 89, 218, 102, 170, 115, 122, 128, 74, 255}, 44), Str("AB*CD*EF*GH*")},
        {"edi then ascii", Padded({238, 89, 218, 102, 170, 115, 122, 128, 74, 255, 66}, 44),
         Str("AB*CD*EF*GH*A")},
        {"c40 then digit pairs",
         Padded({230, 89, 233, 109, 36, 128, 95, 255, 142, 164, 186, 208}, 44), Str("ABCDEFGHI12345678")},
        {"c40 keeps seven digits",
         Padded({230, 89, 233, 109, 36, 128, 95, 32, 56, 51, 115, 255, 56}, 44), Str("ABCDEFGHI1234567")},
        {"text to c40",
         Padded({239, 89, 233, 109, 36, 128, 95, 255, 230, 89, 233, 109, 36, 128, 95, 147, 154, 255}, 44),
         Str("abcdefghiABCDEFGHIJKL")},
        {"c40 to byte", Padded(Cat({230, 89, 233, 109, 36, 128, 95, 255, 231, 6}, Range(128, 6)), 44),
         Cat(Str("ABCDEFGHI"), Range(128, 6))},
    };

    // A Byte field of 250 and of 499 bytes: two length codewords.
    Bytes b250 = Range(0, 250);
    for (uint8_t& b : b250) b = static_cast<uint8_t>(b ^ 0x80);
    cases.push_back({"byte field of 250", Padded(Cat({231, 250, 0}, b250), 370), b250});
    Bytes b499;
    for (int32_t i = 0; i < 499; ++i) b499.push_back(static_cast<uint8_t>(128 + i % 128));
    cases.push_back({"byte field of 499", Padded(Cat({231, 250, 249}, b499), 732), b499});

    // C40 and Text sets, Upper Shift inside them.
    cases.push_back({"c40 upper shift, value pair pending",
                     Padded(Cat(Cat({230}, Pair(14, 15, 1)), Cat(Pair(30, 14, 0), {255})), 44),
                     Str("AB\xC1")});
    cases.push_back({"text capital through shift 2",
                     Padded(Cat(Cat({239}, Pair(14, 2, 2)), Cat(Pair(2, 0, 2), Cat(Pair(27, 2, 31), {255}))), 44),
                     Str("aB`{\x7F")});
    cases.push_back({"c40 control, punctuation, small letters",
                     Padded(Cat(Cat({230}, Pair(0, 9, 1)), Cat(Pair(15, 1, 26), Cat(Pair(2, 1, 3), {255}))), 44),
                     Str("\t:_a ")});
    cases.push_back({"c40 upper shift of a shifted byte",
                     Padded(Cat(Cat({230}, Pair(1, 30, 2)), Cat(Pair(1, 3, 1), {255})), 44),
                     Bytes{0x80 + 'a', ' '}});
    // C40 ending with the capacity: no unlatch, dangling shift 0 dropped.
    cases.push_back({"c40 to the end", Cat({230}, Cat(Pair(14, 15, 16), Pair(17, 18, 0))), Str("ABCDE")});
    // One codeword of room left in C40: it is ASCII, with no unlatch before it.
    cases.push_back({"c40 last single codeword", Cat({230}, Cat(Pair(14, 15, 16), Cat(Pair(17, 18, 19), {72}))),
                     Str("ABCDEFG")});
    cases.push_back({"edi last single codeword", Cat({238}, Cat(Pair(14, 0, 3), Cat(Pair(1, 2, 4), {66}))),
                     Str("A\r *>0A")});

    // Decimal ends. After the marker 111111, 6, 0 and 2 bits pending.
    const std::string g = Group(123);
    const std::string g2 = g + g;
    cases.push_back({"decimal, 01 after the marker",  // 4 + 20 + 6 = 30
                     Padded(FromBits("1111" + g2 + "111111" + "01"), 44), Str("123123")});
    cases.push_back({"decimal, marker ends a codeword",  // 4 + 30 + 6 = 40
                     Padded(FromBits("1111" + g2 + g + "111111"), 44), Str("123123123")});
    cases.push_back({"decimal, field and 01, then ascii",  // 4 + 40 + 6 = 50
                     Padded(Cat(FromBits("1111" + g2 + g2 + "111111" + "1010" + "01"), {66}), 44),
                     Str("1231231231239A")});
    // Room exactly 1 at the end: no marker, the last codeword completed at once.
    cases.push_back({"decimal, room 1 with 6 pending",  // 4 + 50 = 54
                     FromBits("1111" + g2 + g2 + g + "01"), Str("123123123123123")});
    cases.push_back({"decimal, room 1 with 4 pending",  // 4 + 40 = 44
                     FromBits("1111" + g2 + g2 + "0101"), Str("1231231231234")});
    cases.push_back({"decimal, room 1 with none pending, then ascii",  // 4 + 60 = 64
                     Cat(FromBits("1111" + g2 + g2 + g2), {66}), Str("123123123123123123A")});
    // Encoded against a larger capacity, the marker can still end in the last
    // codeword of the version chosen afterwards.
    cases.push_back({"decimal, marker in the last codeword",
                     {241, 241, 201, 197, 128, 213, 106, 167, 225, 191}, Str("123456789012345678901")});
    cases.push_back({"decimal, marker and 01 as the last codeword",  // 4 + 60 = 64, then 253
                     Cat(FromBits("1111" + g2 + g2 + g2), {253}), Str("123123123123123123")});
    return cases;
}

TEST(DecodeCodewords, WorkedSequencesGiveTheirMessages) {
    for (const Case& c : MessageCases()) {
        DecodedMessage m;
        ASSERT_EQ(DecodeCodewords(c.codewords.data(), static_cast<int32_t>(c.codewords.size()), m),
                  ReadStatus::kOk)
            << c.name;
        EXPECT_EQ(m.bytes, c.message) << c.name;
        EXPECT_FALSE(m.append) << c.name;
        EXPECT_FALSE(m.program) << c.name;
    }
}

struct HeaderCase {
    Bytes codewords;
    bool append;
    int32_t position;
    int32_t total;
    bool program;
    Bytes message;
};

TEST(DecodeCodewords, HeaderForms) {
    const HeaderCase cases[] = {
        {Padded({1, 233}, 10), true, 1, 2, false, {}},
        {Padded({3, 20, 233}, 10), true, 3, 20, false, {}},
        {Padded({3, 20, 233, 234}, 10), true, 3, 20, true, {}},
        {Padded({1, 233, 234, 66}, 10), true, 1, 2, true, Str("A")},
        {Padded({233}, 10), true, 0, 0, false, {}},
        {Padded({233, 234}, 10), true, 0, 0, true, {}},
        {Padded({234, 66}, 10), false, 0, 0, true, Str("A")},
        // The combined form up to 229: 15 (position - 1) + (total - 1).
        {Padded({229, 233}, 10), true, 16, 5, false, {}},
        {Padded({0, 233}, 10), true, 1, 1, false, {}},
        {Padded({66, 233}, 10), true, 5, 7, false, {}},
        // Values from 230 on are written in three codewords.
        {Padded({16, 16, 233, 66}, 10), true, 16, 16, false, Str("A")},
        {Padded({128, 128, 233}, 10), true, 128, 128, false, {}},
        // The header example with version B: C40 follows.
        {Padded({3, 20, 233, 234, 230, 89, 233, 109, 36, 128, 95, 255}, 19), true, 3, 20, true,
         Str("ABCDEFGHI")},
        // A C40 or Byte latch followed by 233 is message, not header.
        {Padded({230, 89, 233, 255}, 10), false, 0, 0, false, Str("ABC")},
        {Padded({231, 1, 233}, 10), false, 0, 0, false, Bytes{233}},
    };
    for (const HeaderCase& c : cases) {
        DecodedMessage m;
        ASSERT_EQ(DecodeCodewords(c.codewords.data(), static_cast<int32_t>(c.codewords.size()), m),
                  ReadStatus::kOk);
        EXPECT_EQ(m.append, c.append) << int(c.codewords[0]);
        EXPECT_EQ(m.appendPosition, c.position) << int(c.codewords[0]);
        EXPECT_EQ(m.appendTotal, c.total) << int(c.codewords[0]);
        EXPECT_EQ(m.program, c.program) << int(c.codewords[0]);
        EXPECT_EQ(m.bytes, c.message) << int(c.codewords[0]);
    }
}

TEST(DecodeCodewords, CodewordsThatFormNoMessage) {
    const std::string g = Group(123);
    const Bytes cases[] = {
        Padded({0}, 10),                         // no ASCII meaning
        Padded({232}, 10),                       // FNC1 and no element string
        Padded({66, 232}, 10), Padded({66, 236}, 10), Padded({237}, 10),  // FNC1 not first
        Padded({66, 67, 234}, 10),               // 234 only right after the header
        Padded({66, 129, 66}, 10),               // data behind a pad
        Padded({235}, 1), Padded({235, 129}, 10),  // Upper Shift without an ASCII codeword
        Padded({231, 9, 1, 2}, 10),              // Byte field longer than the data
        Bytes{231},                              // Byte latch at the very end
        Bytes{231, 255, 1, 2},                   // no such length
        Padded(Cat({230}, {250, 129}), 10),       // above 64000: no triple
        Padded(Cat({230}, Pair(1, 35, 0)), 10),  // no such punctuation value
        Padded(Cat({230}, Pair(0, 32, 0)), 10),  // control value above 31
        Padded(FromBits("1111" + std::string("0000000000") + "111111" + "1111"), 10),  // group 0
        Padded(FromBits("1111" + std::string("1111101001") + "111111" + "1111"), 10),  // group 1001
        Padded(FromBits("1111" + g + g + g + g + "111111" + "1011" + "01"), 10),     // field 11
        Padded(FromBits("1111" + g + g + "111111" + "11"), 10),       // 11 where 01 belongs
    };
    int index = 0;
    for (const Bytes& c : cases) {
        DecodedMessage m;
        EXPECT_EQ(DecodeCodewords(c.data(), static_cast<int32_t>(c.size()), m), ReadStatus::kBadData)
            << "case " << index;
        ++index;
    }
}

}  // namespace
}  // namespace kvcodeone::reader
