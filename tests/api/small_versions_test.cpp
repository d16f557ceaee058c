// Versions S and T through the public interface: the symbols of other
// writers written again, round trips at every pixel format, and what S and T
// refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvcodeone.h"
#include "support/read_back.h"
#include "support/st_vectors.h"

namespace {

namespace rd = kvcodeone::reader;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Codewords(const kvtest::SmallVector& v) {
    std::vector<uint8_t> all = v.data;
    all.insert(all.end(), v.check.begin(), v.check.end());
    return all;
}

// Each vector written in its version, read back at the corner: S's
// codewords (and so its modules) are the other writers' own; every T
// message fits (T takes the shortest encoding where the look-ahead's is
// longer) and reads back, its codewords theirs wherever our encodation
// makes their choice.
TEST(SmallVersions, VectorsWrittenAgain) {
    int32_t sIdentical = 0, sCount = 0, tIdentical = 0, tCount = 0;
    std::vector<std::string> tDiffering;
    for (const kvtest::SmallVector& v : kvtest::SmallVectors()) {
        kvtest::WriteSetup setup;
        setup.version = v.version;
        std::string message = v.message;
        if (v.version <= KV_VERSION_S30 && message.size() > 1 && message[0] == '0') {
            // Leading zeros the other writers drop silently are refused here;
            // the number without them is the same symbol.
            EXPECT_EQ(kvtest::WriteAndRead(Bytes(message), setup).status, KV_ERR_S_DATA) << message;
            const size_t first = message.find_first_not_of('0');
            message = first == std::string::npos ? "0" : message.substr(first);
        }
        const kvtest::RoundTrip trip = kvtest::WriteAndRead(Bytes(message), setup);
        ASSERT_EQ(trip.status, KV_OK) << v.name << " " << v.kind;
        ASSERT_EQ(trip.read.status, rd::ReadStatus::kOk) << v.name << " " << v.kind;
        EXPECT_EQ(trip.read.placement.version, v.version);
        EXPECT_EQ(trip.read.corrected, 0);
        const std::string read(trip.read.message.bytes.begin(), trip.read.message.bytes.end());
        const bool same = trip.read.codewords == Codewords(v);
        if (v.version <= KV_VERSION_S30) {
            ++sCount;
            sIdentical += same ? 1 : 0;
            EXPECT_EQ(read, message) << v.name;
            EXPECT_TRUE(same) << v.name << " " << v.message;
        } else {
            ++tCount;
            tIdentical += same ? 1 : 0;
            if (!same) tDiffering.push_back(v.name + " " + v.kind);
            EXPECT_EQ(read, v.message) << v.name << " " << v.kind;
            std::string byRules;
            const std::vector<uint8_t> data(trip.read.codewords.begin(), trip.read.codewords.begin() + v.data.size());
            EXPECT_TRUE(kvtest::DecodeTByTheRules(data, byRules)) << v.name << " " << v.kind;
            EXPECT_EQ(byRules, v.message) << v.name << " " << v.kind;
        }
    }
    EXPECT_EQ(sCount, 105);
    EXPECT_EQ(sIdentical, sCount);
    EXPECT_EQ(tCount, 242);
    std::string list;
    for (const std::string& d : tDiffering) list += "\n  differs: " + d;
    std::printf("T vectors identical: %d of %d%s\n", tIdentical, tCount, list.c_str());
}

// Every size at every pixel format, both bit orders and row orders, each
// found again by the search and read to its message.
TEST(SmallVersions, RoundTripEveryFormat) {
    struct Message {
        int32_t version;
        std::string text;
    };
    const Message messages[] = {
        {KV_VERSION_S10, "0"},
        {KV_VERSION_S10, "999999"},
        {KV_VERSION_S20, "123456789012"},
        {KV_VERSION_S30, "999999999999999999"},
        {KV_VERSION_T16, "ABCDEFGHIJKLM"},
        {KV_VERSION_T32, "Code One in T-32!"},
        {KV_VERSION_T48, std::string("\x01\x80\xff zero \0 byte and more", 23)},
    };
    for (const Message& m : messages)
        for (const uint16_t bpp : {1, 4, 8, 16, 24, 32})
            for (const bool bottomUp : {false, true})
                for (const uint8_t order : {0, 1}) {
                    if (order == 1 && bpp > 4) continue;
                    kvtest::WriteSetup setup;
                    setup.version = m.version;
                    setup.bitsPerPixel = bpp;
                    setup.bitOrder = order;
                    setup.bottomUp = bottomUp;
                    setup.left = 3;
                    setup.top = 7;
                    setup.locate = true;
                    const kvtest::RoundTrip trip = kvtest::WriteAndRead(Bytes(m.text), setup);
                    ASSERT_EQ(trip.status, KV_OK);
                    EXPECT_TRUE(trip.guardsIntact);
                    ASSERT_EQ(trip.read.status, rd::ReadStatus::kOk) << m.version << " at " << bpp << " bpp";
                    EXPECT_EQ(trip.read.placement.version, m.version);
                    const std::string read(trip.read.message.bytes.begin(), trip.read.message.bytes.end());
                    EXPECT_EQ(read, m.text) << m.version << " at " << bpp << " bpp";
                }
}

// T carries what A to H carry: the flags work as there.
TEST(SmallVersions, TWithFlags) {
    struct Case {
        uint32_t flags;
        uint32_t append;
        std::string message;
    };
    const Case cases[] = {
        {KV_BYTES_ONLY, 0, "bytes only"},
        {KV_APPEND, 0x0302, "third of two"},
        {KV_PROGRAM, 0, "program"},
        {KV_GS1, 0, "0101234567890128"},
        {KV_ECI, 0, "\\000003caf\xe9"},
    };
    for (const Case& c : cases) {
        kvtest::WriteSetup setup;
        setup.version = KV_VERSION_T32;
        setup.flags = c.flags;
        setup.append = c.flags == KV_APPEND ? 0x0203 : 0;
        const kvtest::RoundTrip trip = kvtest::WriteAndRead(Bytes(c.message), setup);
        ASSERT_EQ(trip.status, KV_OK) << c.message;
        ASSERT_EQ(trip.read.status, rd::ReadStatus::kOk) << c.message;
        const rd::DecodedMessage& d = trip.read.message;
        EXPECT_EQ(d.append, (c.flags & KV_APPEND) != 0);
        if (c.flags & KV_APPEND) {
            EXPECT_EQ(d.appendPosition, 3);
            EXPECT_EQ(d.appendTotal, 2);
        }
        EXPECT_EQ(d.program, (c.flags & KV_PROGRAM) != 0);
        EXPECT_EQ(d.gs1, (c.flags & KV_GS1) != 0);
        EXPECT_EQ(d.eci, (c.flags & KV_ECI) != 0);
        if (!(c.flags & KV_ECI)) {
            EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()), c.message);
        }
    }
}

// What S and T refuse, and that the version numbers around them keep their
// meaning; every refusal paints nothing.
TEST(SmallVersions, Refusals) {
    struct Case {
        int32_t version;
        uint32_t flags;
        std::string message;
        int32_t status;
    };
    const Case cases[] = {
        {KV_VERSION_S10, 0, "1234567", KV_ERR_S_DATA},   // 7 digits in S-10
        {KV_VERSION_S10, 0, "123456", KV_OK},
        {KV_VERSION_S20, 0, "1234567890123", KV_ERR_S_DATA},
        {KV_VERSION_S20, 0, "1", KV_OK},
        {KV_VERSION_S30, 0, "1234567890123456789", KV_ERR_S_DATA},
        {KV_VERSION_S30, 0, "123456789012345678", KV_OK},
        {KV_VERSION_S10, 0, "12a", KV_ERR_S_DATA},
        {KV_VERSION_S10, 0, "-1", KV_ERR_S_DATA},
        {KV_VERSION_S10, 0, " 1", KV_ERR_S_DATA},
        {KV_VERSION_S10, 0, "01", KV_ERR_S_DATA},         // a leading zero is lost
        {KV_VERSION_S10, 0, "00", KV_ERR_S_DATA},
        {KV_VERSION_S10, 0, "0", KV_OK},
        {KV_VERSION_S10, 0, "", KV_ERR_S_DATA},
        {KV_VERSION_S10, KV_APPEND, "12", KV_ERR_S_DATA},
        {KV_VERSION_S10, KV_PROGRAM, "12", KV_ERR_S_DATA},
        {KV_VERSION_S10, KV_GS1, "12", KV_ERR_S_DATA},
        {KV_VERSION_S10, KV_ECI, "12", KV_ERR_S_DATA},
        {KV_VERSION_S10, KV_BYTES_ONLY, "12", KV_ERR_S_DATA},
        {KV_VERSION_T16, 0, std::string(11, '!'), KV_ERR_TOOLONG},
        {KV_VERSION_T16, 0, std::string(10, '!'), KV_OK},
        {KV_VERSION_T16, 0, std::string(23, '7'), KV_ERR_TOOLONG},
        {KV_VERSION_T16, 0, std::string(22, '7'), KV_OK},
        {KV_VERSION_T32, 0, std::string(35, 'A'), KV_ERR_TOOLONG},
        {KV_VERSION_T32, 0, std::string(34, 'A'), KV_OK},
        {KV_VERSION_T48, 0, std::string(37, '\xC0'), KV_ERR_TOOLONG},
        {KV_VERSION_T48, 0, std::string(36, '\xC0'), KV_OK},
        {KV_VERSION_T48, KV_BYTES_ONLY, std::string(35, 'a'), KV_OK},  // 35 + latch + length
        {KV_VERSION_T48, KV_BYTES_ONLY, std::string(36, 'a'), KV_OK},  // length 0: to the end
        {KV_VERSION_T48, KV_BYTES_ONLY, std::string(37, 'a'), KV_ERR_TOOLONG},
        {1, 0, "1", KV_ERR_VERSION},
        {2, 0, "1", KV_ERR_VERSION},
        {17, 0, "1", KV_ERR_VERSION},
        {-1, 0, "1", KV_ERR_VERSION},
    };
    for (const Case& c : cases) {
        kvtest::WriteSetup setup;
        setup.version = c.version;
        setup.flags = c.flags;
        setup.append = c.flags == KV_APPEND ? 0x0201 : 0;
        const kvtest::RoundTrip trip = kvtest::WriteAndRead(Bytes(c.message), setup);
        EXPECT_EQ(trip.status, c.status) << c.version << " \"" << c.message << "\"";
        if (c.status != KV_OK) {
            EXPECT_TRUE(trip.untouched);
        } else {
            EXPECT_EQ(trip.read.status, rd::ReadStatus::kOk) << c.version << " \"" << c.message << "\"";
        }
    }
}

// Automatic choice stays among A to H: the shortest message still takes A.
TEST(SmallVersions, AutomaticChoiceNeverTakesThem) {
    kvtest::WriteSetup setup;
    for (const char* m : {"1", "123456", "ABC"}) {
        const kvtest::RoundTrip trip = kvtest::WriteAndRead(Bytes(m), setup);
        ASSERT_EQ(trip.status, KV_OK);
        EXPECT_EQ(trip.read.placement.version, 3) << m;
    }
}

// The size query answers S and T as A to H: their modules and the quiet zone.
TEST(SmallVersions, SizeQuery) {
    struct Case {
        int32_t version;
        const char* message;
        int32_t width, height;  // modules, quiet zone included
    };
    const Case cases[] = {{KV_VERSION_S10, "1", 15, 12}, {KV_VERSION_S20, "1", 25, 12}, {KV_VERSION_S30, "1", 35, 12},
                          {KV_VERSION_T16, "a", 21, 20}, {KV_VERSION_T32, "a", 37, 20}, {KV_VERSION_T48, "a", 53, 20}};
    for (const Case& c : cases) {
        KvCodeOneTarget target{};
        target.dpiX = 1000;
        KvCodeOneOptions options;
        KvCodeOneWriteInit(&options, sizeof options);
        options.data = reinterpret_cast<const BYTE*>(c.message);
        options.version = c.version;
        options.moduleSize = 7;  // 7 pixels at 1000 dpi
        ASSERT_EQ(KvCodeOneWriteGetSize(&target, &options), KV_OK);
        EXPECT_EQ(options.width, 7 * c.width);
        EXPECT_EQ(options.height, 7 * c.height);
        options.data = reinterpret_cast<const BYTE*>("x");
        if (c.version <= KV_VERSION_S30) {
            EXPECT_EQ(KvCodeOneWriteGetSize(&target, &options), KV_ERR_S_DATA);
        }
    }
}

}  // namespace
