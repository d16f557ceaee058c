// Structured-append and reader-programming codewords at the start of the
// message.
#include <gtest/gtest.h>

#include "encode_support.h"
#include "kvcodeone.h"

namespace kvcodeone::testing {
namespace {

Codewords Header(uint32_t flags, uint32_t append) {
    uint8_t buffer[8] = {};
    const int32_t n = WriteHeaderCodewords(buffer, flags, append);
    return Codewords(buffer, buffer + n);
}

TEST(HeaderCodewords, Table) {
    struct Row {
        const char* name;
        uint32_t flags;
        uint32_t append;
        Codewords expected;
    };
    const Row rows[] = {
        {"none", 0, 0x0201, {}},
        {"1 of 2", KV_APPEND, 0x0201, {1, 233}},
        {"3 of 20", KV_APPEND, 0x1403, {3, 20, 233}},
        {"3 of 20 and program", KV_APPEND | KV_PROGRAM, 0x1403, {3, 20, 233, 234}},
        {"append 0", KV_APPEND, 0, {233}},
        {"program alone", KV_PROGRAM, 0x1403, {234}},
        {"1 of 1", KV_APPEND, 0x0101, {0, 233}},
        {"15 of 15", KV_APPEND, 0x0F0F, {224, 233}},
        // A total of 16 has no combined value of its own: 1 of 16 would read as 2 of 1.
        {"1 of 16", KV_APPEND, 0x1001, {1, 16, 233}},
        {"15 of 16", KV_APPEND, 0x100F, {15, 16, 233}},
        {"16 of 5: the largest combined value", KV_APPEND, 0x0510, {229, 233}},
        // A combined value of 230 or more would read as a latch.
        {"16 of 6", KV_APPEND, 0x0610, {16, 6, 233}},
        {"16 of 16", KV_APPEND, 0x1010, {16, 16, 233}},
        {"16 of 16 and program", KV_APPEND | KV_PROGRAM, 0x1010, {16, 16, 233, 234}},
        {"1 of 17", KV_APPEND, 0x1101, {1, 17, 233}},
        {"128 of 128", KV_APPEND, 0x8080, {128, 128, 233}},
        {"bits 16-31 play no part", KV_APPEND, 0x10201, {1, 233}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Header(r.flags, r.append), r.expected);
    }
}

// Every valid position and total up to 16: the combined form whenever it
// stays below 230 and the total is at most 15, the three-codeword form otherwise.
TEST(HeaderCodewords, CombinedFormNeverReachesTheLatches) {
    for (uint32_t total = 1; total <= 16; ++total) {
        for (uint32_t position = 1; position <= 16; ++position) {
            const uint32_t combined = 15 * (position - 1) + (total - 1);
            const Codewords h = Header(KV_APPEND, total << 8 | position);
            if (combined < 230 && total <= 15)
                EXPECT_EQ(h, (Codewords{static_cast<int>(combined), 233})) << position << " of " << total;
            else
                EXPECT_EQ(h, (Codewords{static_cast<int>(position), static_cast<int>(total), 233}))
                    << position << " of " << total;
        }
    }
}

TEST(HeaderCodewords, CountsTowardsTheVersionChoice) {
    int32_t status = -1;
    const Encoded e = EncodeVersion(Bytes("ABCDEFGHI"), kVersionAuto, KV_APPEND | KV_PROGRAM, 0x1403, &status);
    EXPECT_EQ(status, KV_OK);
    EXPECT_EQ(e.Used(), (Codewords{3, 20, 233, 234, 230, 89, 233, 109, 36, 128, 95, 255}));
    EXPECT_EQ(ChooseVersion(e.count), 4);  // B, not A
    // Into A itself the same message does not fit.
    EncodeVersion(Bytes("ABCDEFGHI"), 3, KV_APPEND | KV_PROGRAM, 0x1403, &status);
    EXPECT_EQ(status, KV_ERR_TOOLONG);
}

TEST(HeaderCodewords, EmptyMessageIsHeaderAndPads) {
    const Encoded e = EncodeVersion({}, 3, KV_APPEND, 0);
    ASSERT_EQ(e.count, 1);
    EXPECT_EQ(e.buffer[0], 233);
    for (int32_t i = 1; i < 10; ++i) EXPECT_EQ(e.buffer[i], 129) << i;
}

TEST(HeaderCodewords, HeaderLargerThanTheRoomFails) {
    // Four header codewords leave 6 in version A: not enough for 8 digit pairs.
    const Encoded e = EncodeFor("1234567890123456", 10, KV_APPEND | KV_PROGRAM, 0x1010);
    EXPECT_EQ(e.count, -1);
    EXPECT_EQ(EncodeFor("", 3, KV_APPEND | KV_PROGRAM, 0x1010).count, -1);
    EXPECT_EQ(EncodeFor("", 4, KV_APPEND | KV_PROGRAM, 0x1010).count, 4);
}

}  // namespace
}  // namespace kvcodeone::testing
