// The library's mode loop against the step encoder: random messages of every
// character class, every length up to what the largest version holds, every
// capacity of a version and the automatic one, header flags and byte-only
// encoding must give the same codewords, count and status; the look-ahead
// must answer as the step encoder's.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "reference/step_encoder.h"
#include "src/encode/encoder.h"
#include "src/encode/lookahead.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {
namespace {

// Runs of one class each; long runs of one class, and runs a byte or two
// long, are what move the encoder between its modes.
std::vector<uint8_t> RandomMessage(std::mt19937& rng, int32_t length) {
    static const std::string kClasses[] = {
        "0123456789",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        "abcdefghijklmnopqrstuvwxyz",
        "\r*> 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ",  // EDI
        " .,-/:!\"#$%&'()+;<=?@[\\]^_`{|}~\x7f\x01\x1f",
        "0123456789ABC*> \r",
        "Aa0 ",
    };
    std::vector<uint8_t> m(static_cast<size_t>(length));
    const int32_t longest = rng() % 2 ? 4 : 40;
    for (int32_t i = 0; i < length;) {
        const int32_t run = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(longest));
        const uint32_t cls = rng() % 10;
        for (int32_t j = 0; j < run && i < length; ++j, ++i) {
            if (cls < 7) {
                const std::string& c = kClasses[cls];
                m[static_cast<size_t>(i)] = static_cast<uint8_t>(c[rng() % c.size()]);
            } else if (cls == 7) {
                m[static_cast<size_t>(i)] = static_cast<uint8_t>(rng());
            } else if (cls == 8) {
                m[static_cast<size_t>(i)] = static_cast<uint8_t>(128 + rng() % 128);
            } else {
                m[static_cast<size_t>(i)] = static_cast<uint8_t>(i > 0 ? m[static_cast<size_t>(i - 1)] : 'x');
            }
        }
    }
    return m;
}

struct Result {
    int32_t status = 0;
    int32_t count = 0;
    std::vector<uint8_t> buffer;
};

// EncodeMessage with the step encoder in place of the loop.
Result Reference(const std::vector<uint8_t>& m, int32_t version, uint32_t flags, uint32_t append) {
    Result r;
    r.buffer.assign(kCodewordBufferSize, 0xA5);
    const int32_t length = static_cast<int32_t>(m.size());
    if (flags & KV_BYTES_ONLY) {
        r.count = EncodeBytesOnly(r.buffer.data(), m.data(), version, length, flags, append);
    } else if (version == kVersionAuto || (version >= kFirstVersion && version <= kLastVersion)) {
        r.count = EncodeCodewordsReference(r.buffer.data(), m.data(), VersionTable[version].dataCapacity, length,
                                           flags, append);
    } else {
        r.count = -1;
    }
    r.status = r.count < 0 ? KV_ERR_TOOLONG : KV_OK;
    return r;
}

Result Library(const std::vector<uint8_t>& m, int32_t version, uint32_t flags, uint32_t append) {
    Result r;
    r.buffer.assign(kCodewordBufferSize, 0xA5);
    r.status = EncodeMessage(r.buffer.data(), m.data(), version, static_cast<int32_t>(m.size()), flags, append,
                             r.count);
    return r;
}

// The codewords a successful encoding defines: all data codewords of the
// version it fits (pads included).
int32_t Defined(const Result& r, int32_t version) {
    if (r.status != KV_OK) return 0;
    return VersionTable[version].dataCapacity;
}

uint32_t RandomFlags(std::mt19937& rng, uint32_t& append) {
    uint32_t flags = 0;
    if (rng() % 4 == 0) flags |= KV_APPEND;
    if (rng() % 4 == 0) flags |= KV_PROGRAM;
    if (rng() % 8 == 0) flags |= KV_BYTES_ONLY;
    const uint32_t position = 1 + rng() % 20, total = 1 + rng() % 20;
    append = rng() % 3 == 0 ? 0 : (total << 8 | position);
    return flags;
}

TEST(EncoderAgainstReference, SameCodewordsCountAndStatusAsTheStepEncoder) {
    std::mt19937 rng(20261223);
    const int32_t longest = 12 * VersionTable[kLastVersion].dataCapacity / 5 + 8;
    int32_t fitted = 0;
    for (int32_t i = 0; i < 6000; ++i) {
        // Every length up to past what H can hold, short ones most often.
        const int32_t length = i < longest ? i : static_cast<int32_t>(rng() % (i % 4 == 0 ? longest : 120));
        const std::vector<uint8_t> m = RandomMessage(rng, length);
        uint32_t append = 0;
        const uint32_t flags = RandomFlags(rng, append);
        const int32_t version = rng() % 3 == 0 ? kVersionAuto : kFirstVersion + static_cast<int32_t>(rng() % 8);
        const Result want = Reference(m, version, flags, append);
        const Result got = Library(m, version, flags, append);
        ASSERT_EQ(got.status, want.status) << "length " << length << " version " << version << " flags " << flags;
        ASSERT_EQ(got.count, want.count) << "length " << length << " version " << version << " flags " << flags;
        const int32_t n = Defined(want, version);
        fitted += n > 0;
        ASSERT_EQ(0, std::memcmp(got.buffer.data(), want.buffer.data(), static_cast<size_t>(n)))
            << "length " << length << " version " << version << " flags " << flags;
    }
    EXPECT_GT(fitted, 2000);  // the comparison ran on many messages that fit
}

// Capacities between those of the versions, and those too small for the
// header, through EncodeCodewords directly; the unbounded loop too.
TEST(EncoderAgainstReference, EveryCapacity) {
    std::mt19937 rng(7);
    for (int32_t capacity = -2; capacity <= kAutoCapacity + 2; capacity += 1 + static_cast<int32_t>(rng() % 7)) {
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t length = static_cast<int32_t>(rng() % static_cast<uint32_t>(capacity > 0 ? 3 * capacity : 4));
            const std::vector<uint8_t> m = RandomMessage(rng, length);
            const uint32_t flags = k % 2 ? KV_PROGRAM : 0;
            std::vector<uint8_t> a(kCodewordBufferSize, 1), b(kCodewordBufferSize, 1), c(kCodewordBufferSize, 1);
            const int32_t want = EncodeCodewordsReference(b.data(), m.data(), capacity, length, flags, 0);
            ASSERT_EQ(EncodeCodewords(a.data(), m.data(), capacity, length, flags, 0), want)
                << "capacity " << capacity << " length " << length;
            ASSERT_EQ(EncodeCodewordsUnbounded(c.data(), m.data(), capacity, length, flags, 0), want)
                << "capacity " << capacity << " length " << length;
            if (want >= 0) {
                ASSERT_EQ(a, b) << "capacity " << capacity << " length " << length;
                ASSERT_EQ(c, b) << "capacity " << capacity << " length " << length;
            }
        }
    }
}

// Hand-picked messages at the edges of the modes' rules: digit runs about
// the Decimal and unlatch thresholds, EDI terminators, Byte fields of 249 and
// 250 bytes, Text and C40 ending with one or two values open.
TEST(EncoderAgainstReference, EdgesOfTheModes) {
    std::vector<std::string> messages;
    for (int32_t d : {7, 8, 11, 12, 13, 20, 21, 22})
        for (const char* around : {"", "ABC", "abc", "A*", "\r>", "\xe9"}) {
            messages.push_back(std::string(around) + std::string(static_cast<size_t>(d), '5'));
            messages.push_back(std::string(static_cast<size_t>(d), '7') + around + "XYZ");
            messages.push_back("ABCDEF" + std::string(static_cast<size_t>(d), '1') + around);
        }
    for (int32_t n : {1, 2, 3, 4, 248, 249, 250, 251, 500, 1300})
        for (uint8_t b : {uint8_t{0xC3}, uint8_t{'a'}, uint8_t{'A'}, uint8_t{'*'}, uint8_t{0x01}}) {
            messages.push_back(std::string(static_cast<size_t>(n), static_cast<char>(b)));
            messages.push_back("AB" + std::string(static_cast<size_t>(n), static_cast<char>(b)) + "a");
        }
    for (const std::string& s : messages) {
        const std::vector<uint8_t> m(s.begin(), s.end());
        for (int32_t version = kVersionAuto; version <= kLastVersion; version = version == 0 ? kFirstVersion : version + 1)
            for (uint32_t flags : {0u, unsigned{KV_APPEND}, unsigned{KV_APPEND | KV_PROGRAM}}) {
                const Result want = Reference(m, version, flags, 0x0302);
                const Result got = Library(m, version, flags, 0x0302);
                ASSERT_EQ(got.status, want.status) << s.size() << " bytes, version " << version;
                ASSERT_EQ(got.count, want.count) << s.size() << " bytes, version " << version;
                const int32_t n = Defined(want, version);
                ASSERT_EQ(0, std::memcmp(got.buffer.data(), want.buffer.data(), static_cast<size_t>(n)))
                    << s.size() << " bytes, version " << version;
            }
    }
}

TEST(EncoderAgainstReference, LookAheadAnswersAsTheReference) {
    std::mt19937 rng(99);
    for (int32_t i = 0; i < 20000; ++i) {
        const std::vector<uint8_t> m = RandomMessage(rng, static_cast<int32_t>(rng() % 60));
        for (int32_t mode : {kModeAscii, kModeC40, kModeText, kModeByte}) {
            const int32_t n = static_cast<int32_t>(m.size());
            ASSERT_EQ(ChooseMode(m.data(), n, mode), ChooseModeReference(m.data(), n, mode))
                << "length " << n << " mode " << mode;
        }
    }
}

// Every four bytes from one representative of each price class, alone and
// followed by tails that decide late, from each asking mode.
TEST(EncoderAgainstReference, LookAheadOverEveryFourClasses) {
    const uint8_t kinds[] = {'5', 'Q', 'q', ' ', '*', '#', 0xC8};
    const std::string tails[] = {"", "AB", "ab12", "*\r>X", "\xe0\xe1\xe2", "0123456789"};
    for (uint8_t k0 : kinds)
        for (uint8_t k1 : kinds)
            for (uint8_t k2 : kinds)
                for (uint8_t k3 : kinds)
                    for (const std::string& tail : tails) {
                        std::vector<uint8_t> m = {k0, k1, k2, k3};
                        m.insert(m.end(), tail.begin(), tail.end());
                        for (int32_t n : {3, 4, static_cast<int32_t>(m.size())})
                            for (int32_t mode : {kModeAscii, kModeC40, kModeText, kModeByte})
                                ASSERT_EQ(ChooseMode(m.data(), n, mode), ChooseModeReference(m.data(), n, mode))
                                    << int{k0} << " " << int{k1} << " " << int{k2} << " " << int{k3} << " + "
                                    << tail.size() << ", mode " << mode;
                    }
}

}  // namespace
}  // namespace kvcodeone
