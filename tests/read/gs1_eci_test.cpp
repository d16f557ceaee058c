// Reading GS1 and ECI: the symbols of the established writers' worked
// examples, painted from their codewords, read back to their content; the
// forms only other writers produce; and what is no message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/encode/encoder.h"
#include "src/encode/reed_solomon.h"
#include "src/read/decode.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"
#include "support/gs1_eci_vectors.h"
#include "support/painted_symbol.h"

namespace kvcodeone::reader {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The segments as the reader reports them, with the bytes of each.
std::vector<kvtest::EciPart> Parts(const DecodedMessage& m) {
    std::vector<kvtest::EciPart> parts;
    for (size_t i = 0; i < m.eciSegments.size(); ++i) {
        const size_t end = i + 1 < m.eciSegments.size() ? m.eciSegments[i + 1].begin : m.bytes.size();
        parts.push_back({m.eciSegments[i].eci,
                         std::string(m.bytes.begin() + static_cast<std::ptrdiff_t>(m.eciSegments[i].begin),
                                     m.bytes.begin() + static_cast<std::ptrdiff_t>(end))});
    }
    return parts;
}

TEST(ReadGs1Eci, TheWritersSymbolsReadAsTheirContent) {
    const auto& vectors = kvtest::Gs1EciVectors();
    ASSERT_FALSE(vectors.empty());
    for (size_t i = 0; i < vectors.size(); ++i) {
        const kvtest::Gs1EciVector& v = vectors[i];
        const std::string where = "line " + std::to_string(i + 1) + ", " + v.kind;
        uint8_t buffer[kCodewordBufferSize] = {};
        std::memcpy(buffer, v.codewords.data(), v.codewords.size());
        AddCheckCodewords(buffer, VersionTable[v.version].checkCase);
        kvtest::PaintSetup setup;
        setup.version = v.version;
        setup.left = 4;
        setup.top = 3;
        setup.margin = 6;
        const kvtest::PaintedSymbol painted = kvtest::PaintSymbol(setup, buffer);
        const ReadResult r = FindAndReadSymbol(painted.after.surface(), painted.after.shape().width);
        ASSERT_EQ(r.status, ReadStatus::kOk) << where;
        EXPECT_EQ(r.placement.version, v.version) << where;
        EXPECT_EQ(Text(r.message.bytes), v.data) << where;
        EXPECT_EQ(r.message.gs1, v.gs1) << where;
        EXPECT_EQ(r.message.eci, !v.gs1) << where;
        EXPECT_FALSE(r.message.append) << where;  // 236, 233 is GS1, not a header
        if (!v.gs1) {
            EXPECT_TRUE(Parts(r.message) == v.segments) << where;
        }
    }
}

DecodedMessage Decode(std::vector<uint8_t> codewords, ReadStatus expected = ReadStatus::kOk) {
    codewords.resize(10, 129);  // version A's data codewords, padded
    DecodedMessage m;
    EXPECT_EQ(DecodeCodewords(codewords.data(), static_cast<int32_t>(codewords.size()), m), expected)
        << ::testing::PrintToString(codewords);
    return m;
}

TEST(ReadGs1Eci, HeadersAndTheFlagInEitherPlace) {
    // Our order: programming, then the flag and its backslash.
    DecodedMessage m = Decode({234, 129, 93, 66, 67});
    EXPECT_TRUE(m.program);
    EXPECT_TRUE(m.eci);
    EXPECT_EQ(Text(m.bytes), "AB");
    // Other writers': the flag, its backslash, then programming.
    m = Decode({129, 93, 234, 66, 67});
    EXPECT_TRUE(m.program);
    EXPECT_TRUE(m.eci);
    EXPECT_EQ(Text(m.bytes), "AB");
    ASSERT_EQ(m.eciSegments.size(), 1u);
    EXPECT_EQ(m.eciSegments[0].eci, -1);
    // Structured append before FNC1; FNC1 and Decimal in one codeword.
    m = Decode({17, 233, 232, 140, 66});
    EXPECT_TRUE(m.append);
    EXPECT_TRUE(m.gs1);
    EXPECT_EQ(Text(m.bytes), "10A");
    // The look-alike: 236, 233 cannot be a header (position 16 of 12).
    m = Decode({236, 233, 14, 184, 227, 255});
    EXPECT_FALSE(m.append);
    EXPECT_TRUE(m.gs1);
    EXPECT_EQ(Text(m.bytes), "931234567");
    // A pad first and pads after it are no flag: an empty message.
    m = Decode({129});
    EXPECT_FALSE(m.eci);
    EXPECT_TRUE(m.bytes.empty());
}

// GS1 data with ECI, as other writers put them: the flag and its
// backslash before FNC1, or FNC1 first and the flag after it; either way
// both are read, the escapes resolved over the element string.
TEST(ReadGs1Eci, Gs1WithEciInEitherOrder) {
    const struct {
        std::vector<uint8_t> codewords;
        const char* bytes;
        int32_t eci;  // of the one segment
    } cases[] = {
        {{129, 93, 232, 140, 66, 67}, "10AB", -1},
        {{232, 129, 93, 140, 66, 67}, "10AB", -1},
        // An ECI designated (\000026), then "10AB".
        {{129, 93, 232, 93, 130, 130, 156, 140, 66, 67}, "10AB", 26},
        {{232, 129, 93, 93, 130, 130, 156, 140, 66, 67}, "10AB", 26},
        // A separator: "10A", GS, "21".
        {{129, 93, 232, 140, 66, 232, 151}, "10A\x1d" "21", -1},
        // FNC1 and Decimal in one codeword behind the flag: 931234567.
        {{129, 93, 236, 233, 14, 184, 227, 255}, "931234567", -1},
    };
    for (const auto& c : cases) {
        const DecodedMessage m = Decode(c.codewords);
        EXPECT_TRUE(m.gs1) << c.bytes;
        EXPECT_TRUE(m.eci) << c.bytes;
        EXPECT_EQ(Text(m.bytes), c.bytes);
        ASSERT_EQ(m.eciSegments.size(), 1u) << c.bytes;
        EXPECT_EQ(m.eciSegments[0].eci, c.eci) << c.bytes;
        EXPECT_EQ(m.eciSegments[0].begin, 0u) << c.bytes;
    }
    // The element string is held to its form after the escapes: a
    // separator first is no message, in either order.
    Decode({129, 93, 232, 232, 66}, ReadStatus::kBadData);
    Decode({232, 129, 93, 232, 66}, ReadStatus::kBadData);
}

TEST(ReadGs1Eci, SeparatorsInEveryModeThatHasThem) {
    // ASCII 232, and C40's shift 1 then 27 (values 1, 27, 0 in one pair).
    DecodedMessage m = Decode({232, 66, 232, 67, 230, (1600 * 1 + 40 * 27 + 0 + 1) >> 8,
                               (1600 * 1 + 40 * 27 + 0 + 1) & 0xFF, 255, 68});
    EXPECT_TRUE(m.gs1);
    EXPECT_EQ(Text(m.bytes), "A\x1d" "B\x1d" "C");
    // Text the same.
    m = Decode({232, 239, (1600 * 14 + 40 * 1 + 27 + 1) >> 8, (1600 * 14 + 40 * 1 + 27 + 1) & 0xFF,
                (1600 * 15 + 40 * 3 + 3 + 1) >> 8, (1600 * 15 + 40 * 3 + 3 + 1) & 0xFF, 255});
    EXPECT_EQ(Text(m.bytes), "a\x1d" "b  ");
}

TEST(ReadGs1Eci, WhatIsNoMessage) {
    const std::vector<std::vector<uint8_t>> bad = {
        {66, 232, 67},                     // FNC1 not first: no GS1 message, and 232 means nothing
        {66, 236, 67},
        {230, (1600 * 1 + 40 * 27 + 1) >> 8, (1600 * 1 + 40 * 27 + 1) & 0xFF},  // FNC1 in C40 outside GS1
        {129, 66, 67},                     // the flag without its backslash
        {129, 232, 93, 66},                // FNC1 between the flag and its backslash
        {129, 93, 93, 66},                 // an escape that is neither \\ nor six digits
        {129, 93, 93, 130, 130, 49},       // five digits
        {129, 93, 66, 93},                 // a backslash at the end
        {232, 235, 0},                     // as ever: an Upper Shift of nothing
        {232},                             // FNC1 and no element string
        {232, 232, 66},                    // a separator first
        {232, 66, 232},                    // or last
        {232, 66, 232, 232, 67},           // or doubled
    };
    for (const auto& codewords : bad) Decode(codewords, ReadStatus::kBadData);
    // The escapes resolved: \\ is one backslash, \dddddd a segment.
    DecodedMessage m = Decode({129, 93, 93, 93, 93, 130, 130, 133, 66});
    EXPECT_EQ(Text(m.bytes), "\\A");
    ASSERT_EQ(m.eciSegments.size(), 2u);
    EXPECT_EQ(m.eciSegments[0].eci, -1);
    EXPECT_EQ(m.eciSegments[1].eci, 3);
    EXPECT_EQ(m.eciSegments[1].begin, 1u);
}

}  // namespace
}  // namespace kvcodeone::reader
