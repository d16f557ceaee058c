// The encoder's limits: huge messages, the up-front refusal, the buffer
// bound, and arguments outside the ranges.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "encode_support.h"
#include "kvcodeone.h"

namespace kvcodeone::testing {
namespace {

// A message far too long is refused before any byte is read: the one byte
// behind data is all there is (AddressSanitizer would see any further read).
TEST(EncoderBounds, HugeLengthIsRefusedWithoutReading) {
    std::vector<uint8_t> one = {'A'};
    for (int32_t version : {kVersionAuto, 3, 10}) {
        std::vector<uint8_t> buffer(kCodewordBufferSize, 0);
        int32_t count = 0;
        EXPECT_EQ(EncodeMessage(buffer.data(), one.data(), version, INT32_MAX, 0, 0, count), KV_ERR_TOOLONG);
        EXPECT_EQ(count, -1);
    }
}

TEST(EncoderBounds, LongMessagesFailWithinTheBuffer) {
    // A million capitals: the encoder stops when room runs out.
    const std::vector<uint8_t> capitals = Repeat('A', 1'000'000);
    EXPECT_EQ(EncodeFor(capitals, kAutoCapacity).count, -1);
    std::mt19937 rng(7);
    std::vector<uint8_t> noise(1'000'000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
    const Encoded e = EncodeFor(noise, kAutoCapacity);
    EXPECT_EQ(e.count, -1);
    for (int32_t i = kAutoCapacity + 8; i < kCodewordBufferSize; ++i) ASSERT_EQ(e.buffer[i], 0) << i;
}

// Digits are the densest data (12 in 5 codewords): the longest run of
// digits that fits each capacity is accepted, one more is refused, and the
// up-front refusal never cuts in below that.
TEST(EncoderBounds, LongestDigitRunsStillFit) {
    for (int32_t capacity : {1, 2, 5, 10, 19, 44, 91, 182, 370, 732, 1480}) {
        SCOPED_TRACE(capacity);
        int32_t longest = 0;
        std::vector<uint8_t> buffer(kCodewordBufferSize);
        for (int32_t n = 1; n < 4000; ++n) {
            const std::vector<uint8_t> digits = Repeat('7', n);
            const int32_t unbounded = EncodeCodewordsUnbounded(buffer.data(), digits.data(), capacity, n, 0, 0);
            const int32_t bounded = EncodeCodewords(buffer.data(), digits.data(), capacity, n, 0, 0);
            ASSERT_EQ(bounded, unbounded) << n;
            if (unbounded < 0) break;
            longest = n;
        }
        EXPECT_FALSE(MessageCannotFit(longest, capacity));
        EXPECT_TRUE(MessageCannotFit(12 * static_cast<int64_t>(capacity) / 5 + 1, capacity));
        EXPECT_GE(5 * longest, 12 * capacity - 30);  // the bound is close to the real limit
    }
}

// Messages around the bound, mostly digits: the refusal gives the same
// result and the same codewords as encoding until room runs out.
TEST(EncoderBounds, RefusalChangesNoResult) {
    std::mt19937 rng(11);
    const char pool[] = "0123456789012345678901234567890123456789A a\r>*\x80";
    for (int32_t round = 0; round < 3000; ++round) {
        const int32_t capacity = 1 + static_cast<int32_t>(rng() % 200);
        const int32_t limit = 12 * capacity / 5;
        const int32_t length = limit - 6 + static_cast<int32_t>(rng() % 12);
        std::vector<uint8_t> m(length > 0 ? length : 0);
        const bool allDigits = rng() % 2 == 0;
        for (uint8_t& b : m) b = allDigits ? static_cast<uint8_t>('0' + rng() % 10) : pool[rng() % (sizeof pool - 1)];
        std::vector<uint8_t> a(kCodewordBufferSize, 0), b(kCodewordBufferSize, 0);
        const int32_t bounded = EncodeCodewords(a.data(), m.data(), capacity, static_cast<int32_t>(m.size()), 0, 0);
        const int32_t unbounded =
            EncodeCodewordsUnbounded(b.data(), m.data(), capacity, static_cast<int32_t>(m.size()), 0, 0);
        ASSERT_EQ(bounded, unbounded) << round;
        if (bounded >= 0) {
            ASSERT_EQ(a, b) << round;
        }
    }
}

TEST(EncoderBounds, ArgumentsOutsideTheRanges) {
    std::vector<uint8_t> buffer(kCodewordBufferSize, 0);
    const uint8_t m[] = {'A'};
    int32_t count = 0;
    for (int32_t version : {-1, 1, 2, 11, 1000}) {
        EXPECT_EQ(EncodeMessage(buffer.data(), m, version, 1, 0, 0, count), KV_ERR_TOOLONG) << version;
        EXPECT_EQ(count, -1);
        EXPECT_EQ(EncodeMessage(buffer.data(), m, version, 1, KV_BYTES_ONLY, 0, count), KV_ERR_TOOLONG) << version;
    }
    EXPECT_EQ(EncodeMessage(buffer.data(), m, 3, -1, 0, 0, count), KV_ERR_TOOLONG);
    EXPECT_EQ(EncodeMessage(buffer.data(), m, 3, -1, KV_BYTES_ONLY, 0, count), KV_ERR_TOOLONG);
    // A capacity beyond the largest version is held to 1480.
    const Encoded e = EncodeFor("A", 5000);
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(e.buffer[kAutoCapacity - 1], 129);
    EXPECT_EQ(e.buffer[kAutoCapacity], 0);
}

}  // namespace
}  // namespace kvcodeone::testing
