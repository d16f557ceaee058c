// The byte-only encoding: one Byte field behind the header.
#include <gtest/gtest.h>

#include <climits>

#include "encode_support.h"
#include "kvcodeone.h"

namespace kvcodeone::testing {
namespace {

Encoded BytesOnly(const std::vector<uint8_t>& m, int32_t version, uint32_t flags = 0, uint32_t append = 0) {
    return EncodeVersion(m, version, flags | KV_BYTES_ONLY, append);
}

Codewords Data(const Encoded& e, int32_t capacity) { return Codewords(e.buffer.begin(), e.buffer.begin() + capacity); }

TEST(BytesOnly, VersionA) {
    // The field fills the capacity exactly: length 0.
    EXPECT_EQ(Data(BytesOnly(Bytes("ABCDEFGH"), 3), 10), (Codewords{231, 0, 65, 66, 67, 68, 69, 70, 71, 72}));
    EXPECT_EQ(Data(BytesOnly(Bytes("ABCDEFG"), 3), 10), (Codewords{231, 7, 65, 66, 67, 68, 69, 70, 71, 129}));
    EXPECT_EQ(BytesOnly(Bytes("ABCDEFG"), 3).count, 10);
    EXPECT_EQ(BytesOnly(Bytes("ABCDEFGHI"), 3).count, -1);
}

TEST(BytesOnly, ResultIsTheCapacityOfTheVersionUsed) {
    struct Row {
        int32_t length;
        int32_t version;
        int32_t result;
    };
    const Row rows[] = {
        {8, kVersionAuto, 10},  {9, kVersionAuto, 19},     {17, kVersionAuto, 19},
        {1478, kVersionAuto, 1480}, {1479, kVersionAuto, -1}, {5, 10, 1480},
        {181, 7, -1},           {180, 7, 182},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.length);
        int32_t status = -1;
        const Encoded e = EncodeVersion(Repeat('x', r.length), r.version, KV_BYTES_ONLY, 0, &status);
        EXPECT_EQ(e.count, r.result);
        EXPECT_EQ(status, r.result < 0 ? KV_ERR_TOOLONG : KV_OK);
    }
}

TEST(BytesOnly, LengthCodewords) {
    // 250 bytes in F (370): 231, 250, 0, the bytes, pads.
    const std::vector<uint8_t> m = Repeat('z', 250);
    const Encoded f = BytesOnly(m, 8);
    ASSERT_EQ(f.count, 370);
    EXPECT_EQ(f.buffer[0], 231);
    EXPECT_EQ(f.buffer[1], 250);
    EXPECT_EQ(f.buffer[2], 0);
    EXPECT_EQ(f.buffer[3], 'z');
    EXPECT_EQ(f.buffer[252], 'z');
    EXPECT_EQ(f.buffer[253], 129);
    // Exactly need: one length codeword 0 even for 250 bytes and more.
    const Encoded full = BytesOnly(Repeat('z', 368), 8);
    EXPECT_EQ(full.buffer[1], 0);
    EXPECT_EQ(full.buffer[2], 'z');
    EXPECT_EQ(full.buffer[369], 'z');
    // One codeword to spare: room for the second length codeword.
    const Encoded spare = BytesOnly(Repeat('z', 367), 8);
    EXPECT_EQ(spare.buffer[1], 250);
    EXPECT_EQ(spare.buffer[2], 117);
    EXPECT_EQ(spare.buffer[369], 'z');
}

TEST(BytesOnly, HeaderComesFirst) {
    const Encoded e = BytesOnly(Bytes("AB"), 3, KV_APPEND | KV_PROGRAM, 0x0201);
    EXPECT_EQ(Data(e, 10), (Codewords{1, 233, 234, 231, 2, 65, 66, 129, 129, 129}));
    // 16 of 16 in the three-codeword form: 3 + 1 header, 231, 0, 4 bytes.
    const Encoded full = BytesOnly(Bytes("ABCD"), 3, KV_APPEND | KV_PROGRAM, 0x1010);
    EXPECT_EQ(Data(full, 10), (Codewords{16, 16, 233, 234, 231, 0, 65, 66, 67, 68}));
}

// An empty message has no Byte field (whose length 0 would mean up to the
// end): the header, then pads, and the result is the capacity.
TEST(BytesOnly, EmptyMessageReadsBackEmpty) {
    const Encoded a = BytesOnly({}, 3);
    EXPECT_EQ(a.count, 10);
    EXPECT_EQ(Data(a, 10), Codewords(10, 129));
    const Encoded autoChoice = BytesOnly({}, kVersionAuto, KV_APPEND, 0x0201);
    EXPECT_EQ(autoChoice.count, 10);
    EXPECT_EQ(Data(autoChoice, 10), (Codewords{1, 233, 129, 129, 129, 129, 129, 129, 129, 129}));
    EXPECT_EQ(BytesOnly({}, 10).count, 1480);
}

// The need is computed wide: a length near the 32-bit limit does not wrap
// into a small number, and no byte of it is read.
TEST(BytesOnly, HugeLengthIsRefusedWithoutReading) {
    uint8_t buffer[kCodewordBufferSize] = {};
    const uint8_t one = 'x';
    for (int32_t version : {kVersionAuto, 3, 10}) {
        int32_t count = 0;
        EXPECT_EQ(EncodeMessage(buffer, &one, version, INT32_MAX, KV_BYTES_ONLY | KV_APPEND | KV_PROGRAM, 0x1010, count),
                  KV_ERR_TOOLONG);
        EXPECT_EQ(count, -1);
    }
}

}  // namespace
}  // namespace kvcodeone::testing
