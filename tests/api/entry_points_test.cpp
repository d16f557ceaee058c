// The exported operations: version, defaults, entry checks, handle locking
// and the rule that a failed call paints nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "kvcodeone.h"
#include "support/api_fixture.h"
#ifndef _WIN32
#include "src/platform/test_hooks.h"
#endif

namespace {

using kvtest::Canvas;
using kvtest::LockCount;

TEST(GetVersion, IsTwoPointTwentyFour) {
    // The number holds 2 in its high word and 24 in its low word: 2 * 65536 + 24 = 131096, which
    // is 0x00020018. Both lines pin the same value, once in decimal and once in hex.
    EXPECT_EQ(KvCodeOneWriteGetVersion(), 131096u);
    EXPECT_EQ(KvCodeOneWriteGetVersion(), 0x00020018u);
}

TEST(Init, NullRecordIsRefused) { EXPECT_EQ(KvCodeOneWriteInit(nullptr, 64), KV_ERR_NOOPTIONS); }

TEST(Init, WritesExactlyTheRequestedBytes) {
    constexpr size_t kWhole = sizeof(KvCodeOneOptions);
    struct Case {
        DWORD length;
        size_t written;
    };
    // The bytes written are the smaller of the requested length and the record's size, so 56 stays
    // 56 while 1000 is cut to kWhole. Lengths 0 and 2 end before the four-byte size field is
    // complete.
    const Case cases[] = {{0, 0}, {2, 2}, {4, 4}, {16, 16}, {56, 56}, {kWhole, kWhole}, {1000, kWhole}};
    for (const Case& c : cases) {
        // Sixteen spare bytes follow the record, so in the 1000 case a write just past its end
        // lands in this buffer and shows as a changed 0xCD.
        unsigned char raw[kWhole + 16];
        std::memset(raw, 0xCD, sizeof raw);
        auto* o = reinterpret_cast<KvCodeOneOptions*>(raw);
        ASSERT_EQ(KvCodeOneWriteInit(o, c.length), KV_OK);
        // The check starts at the first byte that was not asked for. For length 2 that is the
        // middle of the size field, whose upper two bytes must keep 0xCD.
        for (size_t i = c.written; i < sizeof raw; ++i) ASSERT_EQ(raw[i], 0xCD) << "length " << c.length;
        if (c.written >= 4) {
            // The size field reports what was written, not what was requested: a length of 1000
            // leaves kWhole here.
            EXPECT_EQ(o->size, c.written);
        }
        if (c.written >= 16) {
            EXPECT_EQ(o->units, 0);
            EXPECT_EQ(o->left, 0);
            EXPECT_EQ(o->top, 0);
        }
    }
}

TEST(Init, DefaultRecord) {
    KvCodeOneOptions o;
    // A nonzero fill makes a field that Init skips show up in the comparison below, which zeroed
    // memory would hide.
    std::memset(&o, 0x77, sizeof o);
    ASSERT_EQ(KvCodeOneWriteInit(&o, sizeof o), KV_OK);
    EXPECT_EQ(o.size, sizeof o);
    EXPECT_EQ(o.backColor, 0xFFFFFFFFu);
    KvCodeOneOptions expected;
    // The record is cleared as raw memory because memcmp compares padding as well as fields. Init
    // therefore has to clear the padding too, or the last check fails.
    std::memset(&expected, 0, sizeof expected);
    expected.size = sizeof o;
    expected.backColor = 0xFFFFFFFFu;
    EXPECT_EQ(std::memcmp(&o, &expected, sizeof o), 0);
}

TEST(EntryChecks, TargetIsTestedFirst) {
    KvCodeOneOptions o = kvtest::Options("A");
    EXPECT_EQ(KvCodeOneWrite(nullptr, nullptr), KV_ERR_NOTARGET);
    EXPECT_EQ(KvCodeOneWrite(nullptr, &o), KV_ERR_NOTARGET);
    EXPECT_EQ(KvCodeOneWriteGetSize(nullptr, nullptr), KV_ERR_NOTARGET);
    EXPECT_EQ(KvCodeOneWriteBitmap(nullptr, nullptr, nullptr), KV_ERR_NOTARGET);
    EXPECT_EQ(KvCodeOneWriteDIB(nullptr, nullptr, nullptr), KV_ERR_NOTARGET);

    // With a valid target, the status comes from whichever later argument is null.
    Canvas canvas(200, 200, 8);
    KvCodeOneTarget t = canvas.Target();
    EXPECT_EQ(KvCodeOneWrite(&t, nullptr), KV_ERR_NOOPTIONS);
    EXPECT_EQ(KvCodeOneWriteGetSize(&t, nullptr), KV_ERR_NOOPTIONS);
    EXPECT_EQ(KvCodeOneWriteBitmap(&t, &o, nullptr), KV_ERR_BITMAP);
    EXPECT_EQ(KvCodeOneWriteDIB(&t, &o, nullptr), KV_ERR_BITMAP);
}

TEST(EntryChecks, HostTargetIsNeverWritten) {
    Canvas canvas(200, 200, 24);
    KvCodeOneTarget t = canvas.Target();
    t.bitOrder = 7;
    // The copy is taken after bitOrder gets its odd value and is compared byte for byte, so a call
    // that adjusted a field or stored a derived value in the host's structure would fail the test.
    const KvCodeOneTarget before = t;
    KvCodeOneOptions o = kvtest::Options("HELLO");
    ASSERT_EQ(KvCodeOneWrite(&t, &o), KV_OK);
    EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
}

// Every status of validation, in the order of its checks: each row breaks
// something on top of a valid call, and the first failing check decides.
struct StatusCase {
    const char* name;
    // Runs on a target and options that are already valid, so a row states just its differences
    // and may alter both records at once.
    std::function<void(KvCodeOneTarget&, KvCodeOneOptions&)> change;
    LONG expected;
};

class StatusOrder : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusOrder, FirstFailureDecidesAndNothingIsPainted) {
    // The fill of 0x5A is what Untouched looks for after a failure. The 200 by 150 size matters to
    // the table: left = 200 and top = 150 are the first positions outside the surface.
    Canvas canvas(200, 150, 8, 0x5A);
    KvCodeOneTarget t = canvas.Target();
    KvCodeOneOptions o = kvtest::Options("HELLO");
    GetParam().change(t, o);
    EXPECT_EQ(KvCodeOneWrite(&t, &o), GetParam().expected);
    if (GetParam().expected != KV_OK) {
        EXPECT_TRUE(canvas.Untouched(0x5A));
    }
}

// Many rows also break something that a later check would catch, and so pin the order of two
// checks. Stride sets a zero stride and 2 bits per pixel and expects the stride status; Format
// keeps the 2 bits, adds zero planes and expects the format status. Swapping two checks in the
// code under test makes such a row fail. A new check needs a row that also breaks the one after
// it.
const StatusCase kStatusCases[] = {
    {"Valid", [](auto&, auto&) {}, KV_OK},
    {"NoPixels", [](auto& t, auto&) { t.bmBits = nullptr; }, KV_ERR_MEMORY},
    {"NoPixelsBeforeWidth", [](auto& t, auto&) { t.bmBits = nullptr; t.bmWidth = 0; }, KV_ERR_MEMORY},
    {"Width", [](auto& t, auto&) { t.bmWidth = 0; t.bmHeight = 0; }, KV_ERR_WIDTH},
    {"Height", [](auto& t, auto&) { t.bmHeight = 0; t.bmWidthBytes = 0; }, KV_ERR_HEIGHT},
    {"HeightFromRowCount", [](auto& t, auto&) { t.bmHeight = 0; t.rowCount = 150; }, KV_OK},
    {"Stride", [](auto& t, auto&) { t.bmWidthBytes = 0; t.bmBitsPixel = 2; }, KV_ERR_STRIDE},
    {"Format", [](auto& t, auto&) { t.bmBitsPixel = 2; t.bmPlanes = 0; }, KV_ERR_FORMAT},
    {"Planes", [](auto& t, auto& o) { t.bmPlanes = 2; o.data = nullptr; }, KV_ERR_PLANES},
    {"NoData", [](auto&, auto& o) { o.data = nullptr; o.version = 2; }, KV_ERR_NODATA},
    {"NegativeLength", [](auto&, auto& o) { o.dataLength = -1; o.version = 2; }, KV_ERR_NODATA},
    {"Version2", [](auto&, auto& o) { o.version = 2; o.flags = KV_APPEND; o.append = 0x0011; }, KV_ERR_VERSION},
    {"Version1", [](auto&, auto& o) { o.version = 1; }, KV_ERR_VERSION},
    {"Version17", [](auto&, auto& o) { o.version = 17; }, KV_ERR_VERSION},
    {"VersionMinus1", [](auto&, auto& o) { o.version = -1; }, KV_ERR_VERSION},
    {"Append", [](auto& t, auto& o) { o.flags = KV_APPEND; o.append = 0x1100; o.units = 1; t.dpiX = 0; }, KV_ERR_APPEND},
    {"AppendBeforeGs1", [](auto&, auto& o) { o.flags = KV_APPEND | KV_GS1 | KV_ECI; o.append = 0x1100; }, KV_ERR_APPEND},
    {"Gs1", [](auto& t, auto& o) { o.flags = KV_GS1 | KV_BYTES_ONLY; o.units = 1; t.dpiX = 0; }, KV_ERR_GS1},
    {"Eci", [](auto& t, auto& o) { o.flags = KV_ECI; o.data = reinterpret_cast<const BYTE*>("\\x"); o.units = 1; t.dpiX = 0; }, KV_ERR_ECI},
    {"Resolution", [](auto& t, auto& o) { o.units = 1; t.dpiX = 0; o.left = -1; }, KV_ERR_RESOLUTION},
    {"ResolutionMm", [](auto& t, auto& o) { o.units = 2; t.dpiX = 0; t.dpiY = 300; }, KV_ERR_RESOLUTION},
    {"PixelsNeedNoResolution", [](auto& t, auto&) { t.dpiX = 0; }, KV_OK},
    {"LeftNegative", [](auto&, auto& o) { o.left = -1; o.top = 1000; }, KV_ERR_FITX},
    {"LeftAtEdge", [](auto&, auto& o) { o.left = 200; }, KV_ERR_FITX},
    {"TopAtEdge", [](auto&, auto& o) { o.top = 150; }, KV_ERR_FITY},
    {"TooWide", [](auto&, auto& o) { o.version = 3; o.width = 109; o.height = 99; }, KV_ERR_FITX},
    {"TooTall", [](auto&, auto& o) { o.version = 3; o.height = 99; }, KV_ERR_FITY},
    {"TooLongForFixed", [](auto&, auto& o) { o.version = 3; o.data = reinterpret_cast<const BYTE*>("ABCDEFGHIJKLMNOPQRSTUVWXYZ"); }, KV_ERR_TOOLONG},
    {"AutoTooTall", [](auto&, auto& o) { o.top = 60; }, KV_ERR_FITY},
};

// Row names become part of the test names, so googletest needs them to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Write, StatusOrder, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Handles, MessageHandleIsLockedAndUnlockedOnceOnEveryPath) {
    const char message[] = "HELLO";
    HGLOBAL h = kvtest::Block(message, sizeof message);
    ASSERT_NE(h, nullptr);
    // Held once by the host, so that a missing or a double unlock both show.
    ASSERT_NE(GlobalLock(h), nullptr);

    // Versions 0 and 3 succeed, 2 fails in validation, and 10 is a valid version too large for the
    // 200 by 150 canvas, so the lock is checked on success and on an early and a late failure.
    const LONG versions[] = {0, 3, 2, 10};
    const LONG expected[] = {KV_OK, KV_OK, KV_ERR_VERSION, KV_ERR_FITX};
    for (int i = 0; i < 4; ++i) {
        Canvas canvas(200, 150, 32);
        KvCodeOneTarget t = canvas.Target();
        KvCodeOneOptions o = kvtest::Options(nullptr);
        o.dataHandle = h;
        o.version = versions[i];
        EXPECT_EQ(KvCodeOneWrite(&t, &o), expected[i]);
        // One is the host's own lock. A count of 2 would mean a missing unlock, and 0 an unlock
        // too many.
        EXPECT_EQ(LockCount(h), 1u) << "version " << versions[i];
        // The size query does not test the fit on the surface, so version 10, refused above with
        // KV_ERR_FITX, succeeds here.
        EXPECT_EQ(KvCodeOneWriteGetSize(&t, &o), versions[i] == 2 ? KV_ERR_VERSION : KV_OK);
        EXPECT_EQ(LockCount(h), 1u);
    }
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(Handles, PixelHandleIsPaintedAndReleased) {
    Canvas canvas(200, 150, 8, 0x33);
    HGLOBAL pixels = kvtest::Block(canvas.pixels.data(), canvas.pixels.size());
    ASSERT_NE(pixels, nullptr);
    ASSERT_NE(GlobalLock(pixels), nullptr);
    KvCodeOneTarget t = canvas.Target();
    // The canvas supplies the geometry alone; with no direct pointer, the pixels come from the
    // handle's block, which began as a copy of the canvas.
    t.bmBits = nullptr;
    t.bitsHandle = pixels;

    KvCodeOneOptions o = kvtest::Options("HELLO");
    o.version = 2;
    EXPECT_EQ(KvCodeOneWrite(&t, &o), KV_ERR_VERSION);
    EXPECT_EQ(LockCount(pixels), 1u);

    o.version = 0;
    EXPECT_EQ(KvCodeOneWrite(&t, &o), KV_OK);
    EXPECT_EQ(LockCount(pixels), 1u);
    // This second lock serves to get the address for reading and is undone below, so the host's
    // first lock still stands for the next counts.
    const auto* p = static_cast<const uint8_t*>(GlobalLock(pixels));
    EXPECT_EQ(p[0], 255);  // the quiet zone, white, at the top left
    GlobalUnlock(pixels);

    // Both handles at once, and an early failure after both are locked.
    const char message[] = "HELLO";
    HGLOBAL data = kvtest::Block(message, sizeof message);
    o.data = nullptr;
    o.dataHandle = data;
    o.left = 5000;
    EXPECT_EQ(KvCodeOneWrite(&t, &o), KV_ERR_FITX);
    EXPECT_EQ(LockCount(pixels), 1u);
    // The host never locked the message block, so its balanced count is 0, while the pixel block
    // keeps the host's 1.
    EXPECT_EQ(LockCount(data), 0u);
    GlobalUnlock(pixels);
    GlobalFree(pixels);
    GlobalFree(data);
}

TEST(Handles, MessageScanStopsAtTheEndOfItsBlock) {
    // No zero byte in the block: the message is the whole block, not more.
    const char letters[7] = {'A', 'B', 'C', 'D', 'E', 'F', 'G'};
    HGLOBAL h = kvtest::Block(letters, sizeof letters);
    ASSERT_NE(h, nullptr);
    // GlobalAlloc may round a block up, so the limits below derive from the real size and not from
    // the seven letters.
    const SIZE_T blockSize = GlobalSize(h);
    KvCodeOneTarget t{};
    t.dpiX = 300;
    KvCodeOneOptions o = kvtest::Options(nullptr);
    o.dataHandle = h;
    EXPECT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_OK);

    // A length beyond the block is refused.
    o.dataLength = static_cast<LONG>(blockSize + 1);
    EXPECT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_ERR_NODATA);
    o.dataLength = static_cast<LONG>(blockSize);
    EXPECT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_OK);
    EXPECT_EQ(LockCount(h), 0u);
    GlobalFree(h);
}

TEST(Handles, AnEmptyMessageBlockCannotBeLocked) {
    // A movable block of zero bytes has a valid handle but no memory, so GlobalLock returns null
    // and the call reports missing data.
    HGLOBAL empty = GlobalAlloc(GHND, 0);
    ASSERT_NE(empty, nullptr);
    Canvas canvas(200, 150, 32);
    KvCodeOneTarget t = canvas.Target();
    KvCodeOneOptions o = kvtest::Options(nullptr);
    o.dataHandle = empty;
    EXPECT_EQ(KvCodeOneWrite(&t, &o), KV_ERR_NODATA);
    GlobalFree(empty);
}

#ifndef _WIN32
TEST(Handles, LocksThatFailAreNotUndone) {
    const char message[] = "HELLO";
    HGLOBAL data = kvtest::Block(message, sizeof message);
    Canvas canvas(200, 150, 8);
    KvCodeOneTarget t = canvas.Target();
    KvCodeOneOptions o = kvtest::Options(nullptr);
    o.dataHandle = data;
    ASSERT_NE(GlobalLock(data), nullptr);

    // The failure is armed after the test's own lock, which would otherwise use it up.
    kvcodeone::platform::FailNextLock();
    EXPECT_EQ(KvCodeOneWrite(&t, &o), KV_ERR_NODATA);
    // The host's lock survives: an unlock to match the failed lock would have taken the count to
    // 0.
    EXPECT_EQ(LockCount(data), 1u);

    HGLOBAL pixels = kvtest::Block(canvas.pixels.data(), canvas.pixels.size());
    ASSERT_NE(GlobalLock(pixels), nullptr);
    t.bmBits = nullptr;
    t.bitsHandle = pixels;
    kvcodeone::platform::FailNextLock();
    // Both handles are set, yet the status is the pixels' and not KV_ERR_NODATA, so the pixel
    // handle is the first to be locked. The message's count has to stay at 1 as well.
    EXPECT_EQ(KvCodeOneWrite(&t, &o), KV_ERR_MEMORY);
    EXPECT_EQ(LockCount(pixels), 1u);
    EXPECT_EQ(LockCount(data), 1u);
    // Leaves no armed failure behind for later tests in the same process.
    kvcodeone::platform::ClearFailures();

    GlobalUnlock(pixels);
    GlobalUnlock(data);
    GlobalFree(pixels);
    GlobalFree(data);
}

TEST(Handles, FreedHandlesAreRefused) {
    HGLOBAL gone = GlobalAlloc(GHND, 16);
    GlobalFree(gone);
    Canvas canvas(200, 150, 8);
    KvCodeOneTarget t = canvas.Target();
    KvCodeOneOptions o = kvtest::Options(nullptr);
    o.dataHandle = gone;
    EXPECT_EQ(KvCodeOneWrite(&t, &o), KV_ERR_NODATA);
    // The message handle is still the freed one, so this also shows that unusable pixels are
    // reported ahead of an unusable message.
    t.bmBits = nullptr;
    t.bitsHandle = gone;
    EXPECT_EQ(KvCodeOneWrite(&t, &o), KV_ERR_MEMORY);
}
#endif

}  // namespace
