// The size query: fixed and automatic versions, units and what it writes.
#include <gtest/gtest.h>

#include <string>

#include "kvcodeone.h"
#include "support/api_fixture.h"

namespace {

TEST(SizeQuery, OneCharacterInEachUnit) {
    struct Case {
        LONG units;
        LONG width, height;
    };
    const Case cases[] = {{0, 110, 100}, {1, 37, 33}, {2, 9, 8}, {9, 110, 100}};
    for (const Case& c : cases) {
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
    t.dpiY = 0;
    ASSERT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_OK);
    EXPECT_EQ(o.height, 33);
}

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
    for (const Case& c : cases) {
        const std::string message(c.length, 'a');
        KvCodeOneTarget t{};
        t.dpiX = 300;
        KvCodeOneOptions o = kvtest::Options(message.c_str());
        ASSERT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_OK) << c.length;
        EXPECT_EQ(o.width, c.width * 5) << c.length;
    }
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
    t.dpiX = 0;
    EXPECT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_ERR_RESOLUTION);
    EXPECT_EQ(o.width, 1234);

    // A module too large for the 65535-pixel surface of the query.
    o = kvtest::Options("A");
    o.moduleSize = 3000;
    t.dpiX = 1000;  // 3000-pixel modules
    EXPECT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_ERR_FITX);
    EXPECT_EQ(o.height, 0);
}

}  // namespace
