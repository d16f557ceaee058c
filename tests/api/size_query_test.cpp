// The size query: fixed and automatic versions, units and what it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvcodeone.h"
#include "support/api_fixture.h"
#include "support/read_back.h"

namespace {

TEST(SizeQuery, OneCharacterInEachUnit) {
    struct Case {
        LONG units;
        LONG width, height;
    };
    // At 300 dpi the symbol is 110 by 100 pixels, and the other units round to the nearest whole:
    // 110 * 100 / 300 = 36.7 gives 37 hundredths of an inch, and 110 * 25.4 / 300 = 9.3 gives 9
    // mm. The unknown unit 9 is answered in pixels, like 0.
    const Case cases[] = {{0, 110, 100}, {1, 37, 33}, {2, 9, 8}, {9, 110, 100}};
    for (const Case& c : cases) {
        // A zeroed target with only a resolution is enough, as the query needs no bitmap.
        KvCodeOneTarget t{};
        t.dpiX = 300;
        KvCodeOneOptions o = kvtest::Options("A");
        o.units = c.units;
        ASSERT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_OK);
        EXPECT_EQ(o.width, c.width) << c.units;
        EXPECT_EQ(o.height, c.height) << c.units;
    }
}

TEST(SizeQuery, VerticalResolutionDefaultsToHorizontal) {
    KvCodeOneTarget t{};
    t.dpiX = 300;
    t.dpiY = 150;
    KvCodeOneOptions o = kvtest::Options("A");
    o.units = KV_UNITS_INCH100;
    ASSERT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_OK);
    EXPECT_EQ(o.width, 37);
    EXPECT_EQ(o.height, 67);  // 100 pixels at 150 dpi
    // With dpiY zero the height is converted at dpiX: 100 * 100 / 300 rounds to 33.
    t.dpiY = 0;
    ASSERT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_OK);
    EXPECT_EQ(o.height, 33);
}

// A fixed version from 3 to 10 is measured without checking that the message fits, so KV_OK here
// does not promise that it can be drawn.
TEST(SizeQuery, FixedVersionsGiveTheirSizeWhateverTheMessage) {
    const LONG columns[] = {22, 26, 36, 46, 58, 80, 102, 138};
    const LONG rows[] = {20, 26, 32, 44, 56, 74, 108, 152};
    const std::string tooLong(3000, 'x');
    for (LONG v = 3; v <= 10; ++v) {
        KvCodeOneTarget t{};
        t.dpiX = 600;
        KvCodeOneOptions o = kvtest::Options(tooLong.c_str());
        o.version = v;
        o.moduleSize = 10;  // 6 pixels at 600 dpi
        ASSERT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_OK) << v;
        EXPECT_EQ(o.width, columns[v - 3] * 6);
        EXPECT_EQ(o.height, rows[v - 3] * 6);
    }
}

TEST(SizeQuery, AutomaticChoiceFollowsTheMessage) {
    struct Case {
        size_t length;
        LONG width;
    };
    // Lower-case letters pack in Text: about two codewords for three letters.
    const Case cases[] = {{1, 22}, {15, 26}, {60, 36}, {100, 46}, {200, 58}, {450, 80}, {900, 102}, {2000, 138}};
    // Each length lands in a different version, and no two versions share a width, so the width
    // alone identifies the choice: 15 letters give 26 columns of 5 pixels, 130 in all.
    for (const Case& c : cases) {
        const std::string message(c.length, 'a');
        KvCodeOneTarget t{};
        t.dpiX = 300;
        KvCodeOneOptions o = kvtest::Options(message.c_str());
        ASSERT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_OK) << c.length;
        EXPECT_EQ(o.width, c.width * 5) << c.length;
    }
}

// Every combination of the flags that choose the codewords: the size query
// gives the size and status of the symbol the drawing call paints, and that
// symbol reads back. Messages near the versions' capacities, where the
// shortest encoding goes a version smaller.
TEST(SizeQuery, AgreesWithTheDrawingForEveryFlagCombination) {
    const uint32_t kFlags[] = {KV_APPEND, KV_PROGRAM, KV_BYTES_ONLY, KV_GS1, KV_ECI, KV_SMALLEST};
    // The literal is split after \x1d because a hex escape would otherwise swallow the digits 241
    // that follow.
    std::vector<std::string> messages = {"10ABC", "400HAT76DQHTBI\x1d" "241ivqaw", "\\000020UMQPCXYFPRXZXTIFJXCXFCQSMTMJSIIC",
                                         std::string("\\000007\xF0\x3F\x23\xD4\xC1\xBE\x9C\x5A\x4A\x41\x4E", 18)};
    std::string prose;
    for (int32_t i = 0; prose.size() < 120; ++i) prose += "Lot " + std::to_string(i * 37) + ", ab-CD; ";
    messages.push_back(prose);
    int32_t painted = 0;
    for (const std::string& m : messages) {
        // Bit k of mask selects kFlags[k], so 0 to 63 covers every subset; mask 5 is KV_APPEND
        // with KV_BYTES_ONLY.
        for (uint32_t mask = 0; mask < 64; ++mask) {
            uint32_t flags = 0;
            for (int32_t k = 0; k < 6; ++k)
                if (mask >> k & 1u) flags |= kFlags[k];
            const std::string where = ::testing::PrintToString(m) + " flags " + std::to_string(flags);
            KvCodeOneTarget query{};
            query.dpiX = 300;
            KvCodeOneOptions o = kvtest::Options(m.c_str());
            o.dataLength = static_cast<LONG>(m.size());
            o.flags = flags;
            // The low byte is the position and the high byte the total, so this is symbol 2 of 3.
            // Both calls must get the same value, or their codewords could differ.
            o.append = 0x0302;
            const LONG status = KvCodeOneWriteGetSize(&query, &o);
            kvtest::WriteSetup setup;
            setup.flags = flags;
            setup.append = 0x0302;
            const kvtest::RoundTrip t = kvtest::WriteAndRead(std::vector<uint8_t>(m.begin(), m.end()), setup);
            // Compared before refusals are skipped, so a combination that one call refuses must be
            // refused by the other with the same status.
            ASSERT_EQ(t.status, status) << where;
            if (status != KV_OK) continue;
            ASSERT_EQ(t.read.status, kvcodeone::reader::ReadStatus::kOk) << where;
            ++painted;
            const int32_t pixels = kvtest::ModulePixels(setup);
            const LONG columns[] = {22, 26, 36, 46, 58, 80, 102, 138};
            const LONG rows[] = {20, 26, 32, 44, 56, 74, 108, 152};
            // The expected size comes from the version the reader found in the painted symbol, not
            // from the query; versions start at 3, hence the index v - 3.
            const int32_t v = t.read.placement.version;
            EXPECT_EQ(o.width, columns[v - 3] * pixels) << where;
            EXPECT_EQ(o.height, rows[v - 3] * pixels) << where;
        }
    }
    // Of the 320 combinations over 100 must paint, or the test could pass on matching refusals
    // alone.
    EXPECT_GT(painted, 100);
}

TEST(SizeQuery, FailuresLeaveWidthAndHeightAlone) {
    const std::string tooLong(4000, 'x');
    KvCodeOneTarget t{};
    t.dpiX = 300;
    KvCodeOneOptions o = kvtest::Options(tooLong.c_str());
    o.width = 1234;
    o.height = 5678;
    EXPECT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_ERR_TOOLONG);
    EXPECT_EQ(o.width, 1234);
    EXPECT_EQ(o.height, 5678);

    o = kvtest::Options("A");
    o.width = 1234;
    o.height = 5678;
    o.units = KV_UNITS_MM;
    // Without a resolution pixels cannot be converted to millimetres.
    t.dpiX = 0;
    EXPECT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_ERR_RESOLUTION);
    EXPECT_EQ(o.width, 1234);

    // A module too large for the 65535-pixel surface of the query.
    o = kvtest::Options("A");
    // The width is what fails: 22 columns * 3000 = 66000 pixels, while 20 rows * 3000 = 60000
    // would still fit.
    o.moduleSize = 3000;
    t.dpiX = 1000;  // 3000-pixel modules
    EXPECT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_ERR_FITX);
    // Zero is the fresh record's own height, left as it was.
    EXPECT_EQ(o.height, 0);
}

}  // namespace
