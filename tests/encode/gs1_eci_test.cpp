// GS1 element strings and ECI messages: the codewords against the worked
// examples of the established writers, the forms refused, and the library's
// loop against the step encoder over random element strings and escapes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "encode_support.h"
#include "kvcodeone.h"
#include "reference/step_encoder.h"
#include "rules_decoder.h"
#include "src/encode/encoder.h"
#include "src/encode/shortest.h"
#include "src/read/decode.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"
#include "support/gs1_eci_vectors.h"

namespace kvcodeone::testing {
namespace {

using kvtest::Gs1EciVector;
using kvtest::Gs1EciVectors;

std::string Input(const Gs1EciVector& v) { return v.gs1 ? v.data : kvtest::EciProtocolForm(v.segments); }
uint32_t Flags(const Gs1EciVector& v) { return v.gs1 ? KV_GS1 : KV_ECI; }

int32_t UsedCodewords(const std::vector<uint8_t>& codewords) {
    int32_t n = static_cast<int32_t>(codewords.size());
    while (n > 0 && codewords[static_cast<size_t>(n - 1)] == 129) --n;
    return n;
}

// The examples where our codewords differ from the writers', by line of the
// file, and why, with how many codewords more ours take (negative: fewer).
// Everywhere else they are the same codeword for codeword.
struct Difference {
    const char* why;
    int32_t extra;
};
const std::map<int, Difference> kDiffering = {
    // C40 and Text ending with two values pending: we pad the last pair and
    // unlatch, the writers unlatch and write both bytes in ASCII; as many
    // codewords either way.
    {17, {"end of C40", 0}}, {19, {"end of C40", 0}}, {22, {"end of Text", 0}}, {23, {"end of Text", 0}},
    {31, {"end of Text", 0}}, {68, {"end of C40", 0}}, {70, {"end of Text", 0}}, {85, {"end of Text", 0}},
    // The shortest encoding takes fewer codewords than the writers.
    {33, {"shortest encoding", -6}},
    {81, {"shortest encoding", -7}},
};

TEST(Gs1EciCodewords, AsTheWritersWriteThem) {
    const auto& vectors = Gs1EciVectors();
    ASSERT_EQ(vectors.size(), 86u);
    int same = 0;
    for (size_t i = 0; i < vectors.size(); ++i) {
        const Gs1EciVector& v = vectors[i];
        const int line = static_cast<int>(i) + 1;
        const int32_t capacity = VersionTable[v.version].dataCapacity;
        ASSERT_EQ(v.codewords.size(), static_cast<size_t>(capacity)) << line;
        const Encoded e = EncodeFor(Input(v), capacity, Flags(v));
        ASSERT_GT(e.count, 0) << line << " " << v.kind;
        const std::vector<uint8_t> ours(e.buffer.begin(), e.buffer.begin() + capacity);
        // The rules read the writers' codewords and ours alike as the content.
        for (const std::vector<uint8_t>* codewords : {&v.codewords, &ours}) {
            const ByTheRules read = DecodeByTheRules(*codewords);
            ASSERT_TRUE(read.ok) << line << (codewords == &ours ? " ours" : " theirs");
            EXPECT_EQ(read.text, v.data) << line << (codewords == &ours ? " ours" : " theirs");
            EXPECT_EQ(read.gs1, v.gs1) << line;
            if (!v.gs1) {
                EXPECT_TRUE(read.parts == v.segments) << line << (codewords == &ours ? " ours" : " theirs");
            }
        }
        const auto differing = kDiffering.find(line);
        if (differing == kDiffering.end()) {
            EXPECT_EQ(ours, v.codewords) << "line " << line << ", " << v.kind;
            same += ours == v.codewords;
            continue;
        }
        // Where they differ ours still read as the same message, in as many
        // codewords as listed.
        EXPECT_NE(ours, v.codewords) << "line " << line << " now agrees: take it off the list";
        EXPECT_EQ(UsedCodewords(ours), UsedCodewords(v.codewords) + differing->second.extra)
            << line << " " << differing->second.why;
        reader::DecodedMessage m;
        ASSERT_EQ(reader::DecodeCodewords(ours.data(), capacity, m), reader::ReadStatus::kOk) << line;
        EXPECT_EQ(std::string(m.bytes.begin(), m.bytes.end()), v.data) << line;
        EXPECT_EQ(m.gs1, v.gs1) << line;
    }
    EXPECT_EQ(same, 76);
}

TEST(Gs1EciCodewords, FormsThatAreRefused) {
    struct Case {
        std::string message;
        uint32_t flags;
        int32_t status;
    };
    const std::string gs = "\x1d";
    const Case cases[] = {
        {"10ABC" + gs + "21X", KV_GS1, KV_OK},
        {"", KV_GS1, KV_ERR_GS1},
        {gs + "10ABC", KV_GS1, KV_ERR_GS1},
        {"10ABC" + gs, KV_GS1, KV_ERR_GS1},
        {"10A" + gs + gs + "21X", KV_GS1, KV_ERR_GS1},
        {gs, KV_GS1, KV_ERR_GS1},
        {"10ABC", KV_GS1 | KV_BYTES_ONLY, KV_ERR_GS1},
        {"10ABC", KV_GS1 | KV_ECI, KV_ERR_GS1},
        {"10ABC" + gs + "21X", KV_ECI, KV_OK},  // a GS is data without KV_GS1
        {"", KV_ECI, KV_OK},
        {"\\000003ABC\\\\\\000026X", KV_ECI, KV_OK},
        {"plain \\\\ backslash", KV_ECI, KV_OK},
        {"\\1234567", KV_ECI, KV_OK},  // six digits designate; the seventh is data
        {"\\", KV_ECI, KV_ERR_ECI},
        {"ABC\\", KV_ECI, KV_ERR_ECI},
        {"\\12345", KV_ECI, KV_ERR_ECI},
        {"\\12345X", KV_ECI, KV_ERR_ECI},
        {"\\\\\\", KV_ECI, KV_ERR_ECI},
        {"\\x", KV_ECI, KV_ERR_ECI},
        {"\\x", KV_ECI | KV_BYTES_ONLY, KV_ERR_ECI},
        {"\\x", 0, KV_OK},  // escapes mean nothing without KV_ECI
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckMessageForm(reinterpret_cast<const uint8_t*>(c.message.data()),
                                   static_cast<int32_t>(c.message.size()), c.flags),
                  c.status)
            << ::testing::PrintToString(c.message) << " flags " << c.flags;
    }
    // A message too long for any version is the encoder's to refuse by its
    // length, whatever it holds: nothing of it is read here.
    const std::string huge(kMaxFittingLength + 2, '\x1d');
    EXPECT_EQ(CheckMessageForm(reinterpret_cast<const uint8_t*>(huge.data()), static_cast<int32_t>(huge.size()), KV_GS1),
              KV_OK);
}

TEST(Gs1EciCodewords, TheFlagsAndTheirFirstCodewords) {
    const std::string gs = "\x1d";
    struct Case {
        std::string message;
        uint32_t flags;
        uint32_t append;
        Codewords start;
    };
    const Case cases[] = {
        // FNC1 first, 236 where Decimal follows at once.
        {"10ABC", KV_GS1, 0, {232, 140, 66, 67, 68}},
        {"0109501101530003", KV_GS1, 0, {236, 2, 251, 113, 188, 154, 0, 127, 52}},
        // After the header: structured append, then programming, then FNC1.
        {"10ABC", KV_GS1 | KV_APPEND | KV_PROGRAM, 0x0302, {17, 233, 234, 232, 140}},
        // Separators in ASCII, and FNC1 with Decimal after one.
        {"10ABC" + gs + "0109501101530003", KV_GS1, 0, {232, 140, 66, 67, 68, 236, 2, 251}},
        // The ECI flag and its backslash, then the escape as data.
        {"\\000003AB", KV_ECI, 0, {129, 93, 93, 130, 130, 133, 66, 67}},
        {"\\000003AB", KV_ECI | KV_PROGRAM, 0, {234, 129, 93, 93, 130, 130, 133}},
        // Byte-only: the flag, then one field of the backslash and the message.
        {"\\000003AB", KV_ECI | KV_BYTES_ONLY, 0, {129, 231, 10, 92, 92, 48, 48, 48, 48, 48, 51, 65, 66}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(kCodewordBufferSize, 0);
        int32_t count = 0;
        ASSERT_EQ(EncodeMessage(buffer.data(), reinterpret_cast<const uint8_t*>(c.message.data()), kVersionAuto,
                                static_cast<int32_t>(c.message.size()), c.flags, c.append, count),
                  KV_OK)
            << ::testing::PrintToString(c.message);
        const Codewords got(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(c.start.size()));
        EXPECT_EQ(got, c.start) << ::testing::PrintToString(c.message);
    }
}

// Random element strings: elements of digits, capitals, small letters, EDI
// characters, punctuation and bytes from 128 on, so that every mode meets a
// separator; and ECI messages of escapes, doubled backslashes and the same.
std::string RandomText(std::mt19937& rng, int32_t length) {
    static const std::string kClasses[] = {"0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                                           "ABC*>\r 0123", "!\"%&'()*+,-./:;<=>?_", "\x80\xc3\xa9\xff"};
    std::string s;
    while (static_cast<int32_t>(s.size()) < length) {
        const std::string& c = kClasses[rng() % 6];
        const int32_t run = 1 + static_cast<int32_t>(rng() % (rng() % 2 ? 4 : 24));
        for (int32_t j = 0; j < run && static_cast<int32_t>(s.size()) < length; ++j) s += c[rng() % c.size()];
    }
    return s;
}

std::string RandomElementString(std::mt19937& rng) {
    std::string s;
    const int32_t elements = 1 + static_cast<int32_t>(rng() % 6);
    for (int32_t e = 0; e < elements; ++e) {
        if (e > 0) s += '\x1d';
        s += RandomText(rng, 1 + static_cast<int32_t>(rng() % 40));
    }
    return s;
}

std::string RandomEciMessage(std::mt19937& rng) {
    std::string s;
    const int32_t parts = static_cast<int32_t>(rng() % 5);
    for (int32_t p = 0; p < parts; ++p) {
        switch (rng() % 3) {
            case 0: {
                char escape[16];
                std::snprintf(escape, sizeof escape, "\\%06u", static_cast<unsigned>(rng() % 1000000));
                s += escape;
                break;
            }
            case 1: s += "\\\\"; break;
            default: s += RandomText(rng, 1 + static_cast<int32_t>(rng() % 30)); break;
        }
    }
    return s;
}

// An ECI message's bytes with its escapes resolved, and the ECIs it names.
struct Resolved {
    std::string bytes;
    std::vector<int32_t> ecis;
};

Resolved ResolveEscapes(const std::string& m) {
    Resolved r;
    for (size_t i = 0; i < m.size();) {
        if (m[i] != '\\') {
            r.bytes += m[i++];
        } else if (m[i + 1] == '\\') {
            r.bytes += '\\';
            i += 2;
        } else {
            r.ecis.push_back(std::stoi(m.substr(i + 1, 6)));
            i += 7;
        }
    }
    return r;
}

// The look-ahead's loop against the step encoder; the library's codewords,
// the shortest encoding's where it is shorter, never longer than the
// look-ahead's and read back by the reader and by the rules above.
TEST(Gs1EciCodewords, LoopAgreesWithTheStepEncoder) {
    std::mt19937 rng(20261225);
    int32_t shorter = 0;
    for (int32_t trial = 0; trial < 3000; ++trial) {
        const bool gs1 = trial % 2 == 0;
        const std::string m = gs1 ? RandomElementString(rng) : RandomEciMessage(rng);
        const bool header = trial % 7 == 0;
        const uint32_t flags = (gs1 ? KV_GS1 : KV_ECI) | (header ? KV_APPEND | KV_PROGRAM : 0);
        const uint32_t append = header ? 0x0502 : 0;
        const auto* data = reinterpret_cast<const uint8_t*>(m.data());
        const int32_t length = static_cast<int32_t>(m.size());
        ASSERT_EQ(CheckMessageForm(data, length, flags), KV_OK) << ::testing::PrintToString(m);
        for (int32_t version : {kVersionAuto, 3 + trial % 8}) {
            const int32_t capacity = VersionTable[version].dataCapacity;
            std::vector<uint8_t> lookAhead(kCodewordBufferSize, 0), theirs(kCodewordBufferSize, 0);
            std::vector<uint8_t> ours(kCodewordBufferSize, 0);
            const int32_t a = EncodeCodewordsWith(kLookAheadLoops, lookAhead.data(), data, capacity, length, flags,
                                                  append);
            const int32_t b = EncodeCodewordsReference(theirs.data(), data, capacity, length, flags, append);
            ASSERT_EQ(a, b) << ::testing::PrintToString(m) << " capacity " << capacity;
            if (a >= 0) {
                ASSERT_EQ(lookAhead, theirs) << ::testing::PrintToString(m) << " capacity " << capacity;
            }
            const int32_t c = EncodeCodewords(ours.data(), data, capacity, length, flags, append);
            if (a >= 0) {
                ASSERT_GE(c, 0) << ::testing::PrintToString(m) << " capacity " << capacity;
                ASSERT_LE(c, a) << ::testing::PrintToString(m) << " capacity " << capacity;
                shorter += c < a;
                if (c == a) {
                    EXPECT_EQ(ours, lookAhead) << ::testing::PrintToString(m);
                }
            }
            if (c < 0) continue;
            reader::DecodedMessage read;
            ASSERT_EQ(reader::DecodeCodewords(ours.data(), capacity, read), reader::ReadStatus::kOk)
                << ::testing::PrintToString(m) << " capacity " << capacity;
            EXPECT_EQ(read.gs1, gs1);
            EXPECT_EQ(read.eci, !gs1);
            if (gs1) {
                EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), m);
            }
            if (header) continue;
            const ByTheRules rules = DecodeByTheRules(std::vector<uint8_t>(ours.begin(), ours.begin() + capacity));
            ASSERT_TRUE(rules.ok) << ::testing::PrintToString(m) << " capacity " << capacity;
            EXPECT_EQ(rules.gs1, gs1);
            if (gs1) {
                EXPECT_EQ(rules.text, m) << " capacity " << capacity;
            } else {
                const Resolved expected = ResolveEscapes(m);
                EXPECT_EQ(rules.text, expected.bytes) << ::testing::PrintToString(m);
                EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), expected.bytes);
                std::vector<int32_t> ecis;
                for (const kvtest::EciPart& part : rules.parts)
                    if (part.eci >= 0) ecis.push_back(part.eci);
                EXPECT_EQ(ecis, expected.ecis) << ::testing::PrintToString(m);
            }
        }
    }
    // The shortest encoding saves codewords on a good share of them.
    EXPECT_GT(shorter, 300);
}

}  // namespace
}  // namespace kvcodeone::testing
