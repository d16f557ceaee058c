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
#include "src/encode/encoder.h"
#include "src/symbol/version_table.h"
#include "src/read/decode.h"
#include "src/read/reader.h"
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

// The rules the worked examples follow, as a decoder of their own apart
// from the library's reader: data codewords (no header) to characters in
// every mode, then FNC1 first dropped and each later one a GS, or the ECI
// flag's backslash dropped and the escapes resolved into segments.
struct ByTheRules {
    bool ok = false;
    bool gs1 = false;
    std::vector<kvtest::EciPart> parts;  // one part without ECI for a GS1 or plain message
    std::string text;                    // the parts' bytes together
};

ByTheRules DecodeByTheRules(const std::vector<uint8_t>& cw) {
    ByTheRules r;
    std::string chars;
    const size_t n = cw.size();
    size_t i = 0;
    bool eci = false;
    if (n > 1 && cw[0] == 129 && cw[1] != 129) eci = true, i = 1;
    if (n > 0 && (cw[0] == 232 || cw[0] == 236)) r.gs1 = true;
    bool first = true;  // the next FNC1 is the one in first position
    auto fnc1 = [&] {
        if (!first) chars += '\x1d';
        first = false;
    };
    auto decimal = [&](bool prefixed) {  // from codeword i; false on a bad stream
        const size_t end = n * 8;
        size_t bit = i * 8;
        auto read = [&](int count) {
            int v = 0;
            for (int k = 0; k < count; ++k, ++bit) v = v << 1 | (cw[bit / 8] >> (7 - bit % 8) & 1);
            return v;
        };
        // The last codeword completed: a 4-bit digit field (1111 for none), 01, or both.
        auto complete = [&] {
            if (bit % 8 == 2 || bit % 8 == 4) {
                const int field = read(4);
                if (field >= 1 && field <= 10) chars += static_cast<char>('0' + field - 1);
            }
            if (bit % 8 == 6) read(2);
        };
        if (prefixed && read(4) != 15) return false;
        while (bit < end) {
            const size_t at = bit;
            if (end - bit >= 6 && read(6) == 63) {  // the unlatch bits
                complete();
                break;
            }
            bit = at;
            if (bit / 8 == n - 1) {  // one codeword of room was left: no unlatch bits
                if (bit % 8 != 0) complete();
                break;
            }
            const int group = read(10);
            if (group < 1 || group > 1000) return false;
            chars += std::to_string(1000 + group - 1).substr(1);
        }
        i = bit / 8;
        return true;
    };
    auto values = [&](int mode) {  // C40 1, Text 2, EDI 3, from codeword i up to the unlatch
        int set = 0;
        bool upper = false;
        auto put = [&](int c) {
            chars += static_cast<char>(upper ? c + 128 : c);
            upper = false;
        };
        while (i + 1 < n && cw[i] != 255) {
            const int packed = cw[i] * 256 + cw[i + 1] - 1;
            i += 2;
            for (int v : {packed / 1600, packed / 40 % 40, packed % 40}) {
                if (mode == 3) {
                    put(v == 0 ? '\r' : v == 1 ? '*' : v == 2 ? '>' : v == 3 ? ' ' : v <= 13 ? '0' + v - 4 : 'A' + v - 14);
                } else if (set == 0) {
                    if (v <= 2) set = v + 1;
                    else put(v == 3 ? ' ' : v <= 13 ? '0' + v - 4 : (mode == 1 ? 'A' : 'a') + v - 14);
                } else if (set == 1) {
                    put(v), set = 0;
                } else if (set == 2) {
                    if (v == 27) fnc1();
                    else if (v == 30) upper = true;
                    else put(v <= 14 ? 33 + v : v <= 21 ? 43 + v : 69 + v);
                    set = 0;
                } else {
                    put(mode == 1 || v == 0 || v >= 27 ? 96 + v : 64 + v), set = 0;
                }
            }
        }
        if (i < n && cw[i] == 255) ++i;
    };
    while (i < n) {
        const int c = cw[i++];
        if (c >= 1 && c <= 128) {
            chars += static_cast<char>(c - 1);
        } else if (c == 129) {
            break;
        } else if (c <= 229) {
            chars += std::to_string(c - 30).substr(1);  // 130 + NN: "NN"
        } else if (c == 230 || c == 239 || c == 238) {
            values(c == 230 ? 1 : c == 239 ? 2 : 3);
        } else if (c == 231) {
            size_t length = cw[i++];
            if (length == 0) length = n - i;
            else if (length >= 250) length = (length - 249) * 250 + cw[i++];
            if (i + length > n) return r;
            chars.append(cw.begin() + static_cast<std::ptrdiff_t>(i), cw.begin() + static_cast<std::ptrdiff_t>(i + length));
            i += length;
        } else if (c == 232) {
            fnc1();
        } else if (c == 235) {
            chars += static_cast<char>(cw[i++] + 127);
        } else if (c == 236) {
            fnc1();
            if (!decimal(false)) return r;
        } else if (c >= 240) {
            --i;
            if (!decimal(true)) return r;
        } else {
            return r;
        }
    }
    if (eci) {
        if (chars.empty() || chars[0] != '\\') return r;
        kvtest::EciPart part;
        for (size_t k = 1; k < chars.size(); ++k) {
            if (chars[k] != '\\') {
                part.bytes += chars[k];
            } else if (k + 1 < chars.size() && chars[k + 1] == '\\') {
                part.bytes += '\\', ++k;
            } else {
                if (k + 7 > chars.size()) return r;
                if (!part.bytes.empty() || !r.parts.empty() || part.eci >= 0) r.parts.push_back(part);
                part = {std::stoi(chars.substr(k + 1, 6)), ""};
                k += 6;
            }
        }
        r.parts.push_back(part);
        for (const auto& p : r.parts) r.text += p.bytes;
    } else {
        r.parts.push_back({-1, chars});
        r.text = chars;
    }
    r.ok = true;
    return r;
}

// The examples where our codewords differ from the writers', by line of the
// file, and why. Everywhere else they are the same codeword for codeword.
const std::map<int, const char*> kDiffering = {
    // C40 and Text ending with two values pending: we pad the last pair and
    // unlatch, the writers unlatch and write both bytes in ASCII; as many
    // codewords either way.
    {17, "end of C40"}, {19, "end of C40"}, {22, "end of Text"}, {23, "end of Text"},
    {31, "end of Text"}, {68, "end of C40"}, {70, "end of Text"}, {85, "end of Text"},
    // Our look-ahead prices each element alone: five capitals stay in ASCII,
    // where the writers go on in C40 through the separator. One codeword more.
    {18, "look-ahead stops at the separator"},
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
        // Where they differ ours still read as the same message, in at most
        // one codeword more.
        EXPECT_NE(ours, v.codewords) << "line " << line << " now agrees: take it off the list";
        EXPECT_LE(UsedCodewords(ours), UsedCodewords(v.codewords) + 1) << line;
        reader::DecodedMessage m;
        ASSERT_EQ(reader::DecodeCodewords(ours.data(), capacity, m), reader::ReadStatus::kOk) << line;
        EXPECT_EQ(std::string(m.bytes.begin(), m.bytes.end()), v.data) << line;
        EXPECT_EQ(m.gs1, v.gs1) << line;
    }
    EXPECT_EQ(same, 77);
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

TEST(Gs1EciCodewords, LoopAgreesWithTheStepEncoder) {
    std::mt19937 rng(20261225);
    for (int32_t trial = 0; trial < 3000; ++trial) {
        const bool gs1 = trial % 2 == 0;
        const std::string m = gs1 ? RandomElementString(rng) : RandomEciMessage(rng);
        const uint32_t flags = (gs1 ? KV_GS1 : KV_ECI) | (trial % 7 == 0 ? KV_APPEND | KV_PROGRAM : 0);
        const uint32_t append = trial % 7 == 0 ? 0x0502 : 0;
        const auto* data = reinterpret_cast<const uint8_t*>(m.data());
        const int32_t length = static_cast<int32_t>(m.size());
        ASSERT_EQ(CheckMessageForm(data, length, flags), KV_OK) << ::testing::PrintToString(m);
        for (int32_t version : {kVersionAuto, 3 + trial % 8}) {
            const int32_t capacity = VersionTable[version].dataCapacity;
            std::vector<uint8_t> ours(kCodewordBufferSize, 0), theirs(kCodewordBufferSize, 0);
            const int32_t a = EncodeCodewords(ours.data(), data, capacity, length, flags, append);
            const int32_t b = EncodeCodewordsReference(theirs.data(), data, capacity, length, flags, append);
            ASSERT_EQ(a, b) << ::testing::PrintToString(m) << " capacity " << capacity;
            if (a < 0) continue;
            ASSERT_EQ(ours, theirs) << ::testing::PrintToString(m) << " capacity " << capacity;
            // And the codewords read back as the message.
            reader::DecodedMessage read;
            ASSERT_EQ(reader::DecodeCodewords(ours.data(), capacity, read), reader::ReadStatus::kOk)
                << ::testing::PrintToString(m);
            EXPECT_EQ(read.gs1, gs1);
            EXPECT_EQ(read.eci, !gs1);
            if (gs1) {
                EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), m);
            }
        }
    }
}

}  // namespace
}  // namespace kvcodeone::testing
