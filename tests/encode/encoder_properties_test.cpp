// Properties over random messages: the encoder ends, stays inside its
// buffer, pads the capacity, and the automatic choice is the smallest
// version that holds the message.
#include <gtest/gtest.h>

#include <random>

#include "encode_support.h"
#include "kvcodeone.h"

namespace kvcodeone::testing {
namespace {

// Messages built from runs of one character class, so that every mode and
// every change between them comes up.
std::vector<uint8_t> RandomMessage(std::mt19937& rng, int32_t length) {
    static const char* const kClasses[] = {
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789", "\r*> ", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
        "ABC012 ", "AZ\r*>09",
    };
    std::vector<uint8_t> m;
    while (static_cast<int32_t>(m.size()) < length) {
        const uint32_t kind = rng() % 9;
        const int32_t run = 1 + static_cast<int32_t>(rng() % 24);
        for (int32_t i = 0; i < run && static_cast<int32_t>(m.size()) < length; ++i) {
            if (kind == 7) m.push_back(static_cast<uint8_t>(128 + rng() % 128));
            else if (kind == 8) m.push_back(static_cast<uint8_t>(rng() % 256));
            else {
                const char* c = kClasses[kind];
                m.push_back(static_cast<uint8_t>(c[rng() % std::char_traits<char>::length(c)]));
            }
        }
    }
    return m;
}

int32_t RandomLength(std::mt19937& rng) {
    switch (rng() % 4) {
        case 0: return static_cast<int32_t>(rng() % 12);
        case 1: return static_cast<int32_t>(rng() % 120);
        case 2: return static_cast<int32_t>(rng() % 600);
        default: return static_cast<int32_t>(rng() % 2400);
    }
}

constexpr int32_t kGuard = 64;

// Encodes into a buffer with a guard region behind the 2048 bytes.
int32_t EncodeGuarded(const std::vector<uint8_t>& m, int32_t version, uint32_t flags, uint32_t append,
                      std::vector<uint8_t>& buffer, int32_t& count) {
    buffer.assign(kCodewordBufferSize + kGuard, 0xA5);
    std::fill(buffer.begin(), buffer.begin() + kCodewordBufferSize, 0);
    const int32_t status =
        EncodeMessage(buffer.data(), m.data(), version, static_cast<int32_t>(m.size()), flags, append, count);
    for (int32_t i = kCodewordBufferSize; i < kCodewordBufferSize + kGuard; ++i)
        if (buffer[i] != 0xA5) ADD_FAILURE() << "wrote past the buffer at " << i;
    return status;
}

TEST(EncoderProperties, RandomMessages) {
    std::mt19937 rng(20240601);
    int32_t fitted = 0, tooLong = 0;
    for (int32_t round = 0; round < 4000; ++round) {
        const std::vector<uint8_t> m = RandomMessage(rng, RandomLength(rng));
        const uint32_t flags = (rng() % 4 == 0 ? KV_APPEND : 0u) | (rng() % 4 == 0 ? KV_PROGRAM : 0u);
        const uint32_t append = rng() % 2 ? 0u : (1u + rng() % 128) | (1u + rng() % 128) << 8;
        SCOPED_TRACE(::testing::Message() << "round " << round << " length " << m.size());

        std::vector<uint8_t> buffer;
        int32_t count = 0;
        const int32_t status = EncodeGuarded(m, kVersionAuto, flags, append, buffer, count);
        if (status != KV_OK) {
            ASSERT_EQ(status, KV_ERR_TOOLONG);
            ASSERT_EQ(count, -1);
            ++tooLong;
            // Nothing written far past the capacity, even on failure.
            for (int32_t i = kAutoCapacity + 8; i < kCodewordBufferSize; ++i) ASSERT_EQ(buffer[i], 0) << i;
            continue;
        }
        ++fitted;
        ASSERT_GE(count, 0);
        ASSERT_LE(count, kAutoCapacity);
        for (int32_t i = count; i < kAutoCapacity; ++i) ASSERT_EQ(buffer[i], 129) << i;
        for (int32_t i = kAutoCapacity; i < kCodewordBufferSize; ++i) ASSERT_EQ(buffer[i], 0) << i;

        // The chosen version holds it when encoded for itself...
        const int32_t version = ChooseVersion(count);
        ASSERT_NE(version, 0);
        std::vector<uint8_t> fixed;
        int32_t fixedCount = 0;
        ASSERT_EQ(EncodeGuarded(m, version, flags, append, fixed, fixedCount), KV_OK);
        ASSERT_LE(fixedCount, VersionTable[version].dataCapacity);
        // ...and the next smaller one does not, unless only the last
        // codeword's saving (no Decimal unlatch bits or C40 unlatch when room
        // is down to 1) lets the message fill it exactly.
        if (version > kFirstVersion) {
            std::vector<uint8_t> smaller;
            int32_t smallerCount = 0;
            if (EncodeGuarded(m, version - 1, flags, append, smaller, smallerCount) == KV_OK) {
                ASSERT_EQ(smallerCount, VersionTable[version - 1].dataCapacity);
            }
        }
    }
    // The mix exercises both outcomes.
    EXPECT_GT(fitted, 2000);
    EXPECT_GT(tooLong, 100);
}

TEST(EncoderProperties, BytesOnlyRandomLengths) {
    std::mt19937 rng(99);
    for (int32_t round = 0; round < 1000; ++round) {
        const std::vector<uint8_t> m = RandomMessage(rng, static_cast<int32_t>(rng() % 1500));
        const uint32_t flags = KV_BYTES_ONLY | (rng() % 2 ? KV_APPEND : 0u) | (rng() % 2 ? KV_PROGRAM : 0u);
        const uint32_t append = (1u + rng() % 16) | (1u + rng() % 16) << 8;
        std::vector<uint8_t> buffer;
        int32_t count = 0;
        const int32_t status = EncodeGuarded(m, kVersionAuto, flags, append, buffer, count);
        uint8_t header[8];
        const int32_t h = WriteHeaderCodewords(header, flags, append);
        const int64_t need = h + 2 + static_cast<int64_t>(m.size());
        if (need > kAutoCapacity) {
            ASSERT_EQ(status, KV_ERR_TOOLONG);
            continue;
        }
        ASSERT_EQ(status, KV_OK);
        ASSERT_EQ(count, VersionTable[ChooseVersion(static_cast<int32_t>(need))].dataCapacity);
        ASSERT_EQ(buffer[h], m.empty() ? 129 : 231);
        for (int32_t i = count; i < kCodewordBufferSize; ++i) ASSERT_EQ(buffer[i], 0) << i;
    }
}

}  // namespace
}  // namespace kvcodeone::testing
