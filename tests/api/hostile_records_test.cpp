// One table of hostile records: the extremes of every field of the target
// and the options, null pointers with and without handles, freed and
// invented handles, strides narrower than a row, a surface of one pixel,
// each with the status the drawing call and the size query must give. Every
// case runs on guarded memory (the surface's rows and the message end at an
// inaccessible page, then begin at one) and must leave the surface as it was
// unless it succeeds, the handles' lock counts as they were, and the host's
// records untouched but for the size query's answer.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "kvcodeone.h"
#include "support/api_fixture.h"
#include "support/guarded_memory.h"

namespace {

using kvtest::FencedSurface;
using kvtest::GuardedBlock;
using kvtest::GuardSide;
using kvtest::LockCount;

constexpr int32_t kWidth = 200;
constexpr int32_t kRows = 150;
constexpr uint8_t kFill = 0x5A;

// What a case may change besides the records: handles it may use.
struct Handles {
    HGLOBAL pixels = nullptr;   // a block holding the whole surface, top-down
    HGLOBAL message = nullptr;  // "HELLO" and a zero byte
    HGLOBAL freed = nullptr;    // freed before the call
    HGLOBAL invented = nullptr; // never allocated
};

struct Hostile {
    const char* name;
    std::function<void(KvCodeOneTarget&, KvCodeOneOptions&, const Handles&)> change;
    int32_t draw;   // KvCodeOneWrite
    int32_t query;  // KvCodeOneWriteGetSize
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

using T = KvCodeOneTarget;
using O = KvCodeOneOptions;
using H = Handles;

// The valid base: 200 by 150 pixels at 8 bpp in rows of exactly 200 bytes,
// 300 dpi, "HELLO" by pointer with its length, automatic version at the top
// left: version A, 110 by 100 pixels.
const Hostile kHostile[] = {
    {"Valid", [](T&, O&, const H&) {}, KV_OK, KV_OK},
    // bmType is not examined.
    {"TypeMin", [](T& t, O&, const H&) { t.bmType = INT_MIN; }, KV_OK, KV_OK},
    {"TypeMax", [](T& t, O&, const H&) { t.bmType = INT_MAX; }, KV_OK, KV_OK},
    // bmWidth.
    {"WidthMin", [](T& t, O&, const H&) { t.bmWidth = INT_MIN; }, KV_ERR_WIDTH, KV_OK},
    {"WidthMinusOne", [](T& t, O&, const H&) { t.bmWidth = -1; }, KV_ERR_WIDTH, KV_OK},
    {"WidthZero", [](T& t, O&, const H&) { t.bmWidth = 0; }, KV_ERR_WIDTH, KV_OK},
    {"WidthOne", [](T& t, O&, const H&) { t.bmWidth = 1; }, KV_ERR_FITX, KV_OK},
    {"WidthMax", [](T& t, O&, const H&) { t.bmWidth = INT_MAX; }, KV_ERR_STRIDE, KV_OK},
    {"WidthOneBeyondTheRow", [](T& t, O&, const H&) { t.bmWidth = kWidth + 1; }, KV_ERR_STRIDE, KV_OK},
    // bmHeight, and rowCount when bmHeight is 0. A larger height than the
    // memory holds is the host's word; the symbol at the top left stays
    // inside the rows there are.
    {"HeightMin", [](T& t, O&, const H&) { t.bmHeight = INT_MIN; }, KV_ERR_HEIGHT, KV_OK},
    {"HeightMinusOne", [](T& t, O&, const H&) { t.bmHeight = -1; }, KV_ERR_HEIGHT, KV_OK},
    {"HeightZero", [](T& t, O&, const H&) { t.bmHeight = 0; }, KV_ERR_HEIGHT, KV_OK},
    {"HeightOne", [](T& t, O&, const H&) { t.bmHeight = 1; }, KV_ERR_FITY, KV_OK},
    {"HeightMax", [](T& t, O&, const H&) { t.bmHeight = INT_MAX; }, KV_OK, KV_OK},
    {"RowCountMin", [](T& t, O&, const H&) { t.bmHeight = 0; t.rowCount = INT_MIN; }, KV_ERR_HEIGHT, KV_OK},
    {"RowCountMinusOne", [](T& t, O&, const H&) { t.bmHeight = 0; t.rowCount = -1; }, KV_ERR_HEIGHT, KV_OK},
    {"RowCountTaken", [](T& t, O&, const H&) { t.bmHeight = 0; t.rowCount = kRows; }, KV_OK, KV_OK},
    {"RowCountIgnored", [](T& t, O&, const H&) { t.rowCount = INT_MIN; }, KV_OK, KV_OK},
    // bmWidthBytes: 0, and rows narrower than the width.
    {"StrideZero", [](T& t, O&, const H&) { t.bmWidthBytes = 0; }, KV_ERR_STRIDE, KV_OK},
    {"StrideOne", [](T& t, O&, const H&) { t.bmWidthBytes = 1; }, KV_ERR_STRIDE, KV_OK},
    {"StrideMinusOne", [](T& t, O&, const H&) { t.bmWidthBytes = -1; }, KV_ERR_STRIDE, KV_OK},
    {"StrideOneShort", [](T& t, O&, const H&) { t.bmWidthBytes = kWidth - 1; }, KV_ERR_STRIDE, KV_OK},
    // Strides of any size are safe with a block whose size is known.
    {"StrideMaxByHandle", [](T& t, O&, const H& h) { t.bmBits = nullptr; t.bitsHandle = h.pixels; t.bmWidthBytes = INT_MAX; }, KV_ERR_MEMORY, KV_OK},
    {"StrideMinByHandle", [](T& t, O&, const H& h) { t.bmBits = nullptr; t.bitsHandle = h.pixels; t.bmWidthBytes = INT_MIN; }, KV_ERR_MEMORY, KV_OK},
    {"StrideByHandle", [](T& t, O&, const H& h) { t.bmBits = nullptr; t.bitsHandle = h.pixels; }, KV_OK, KV_OK},
    {"NegativeStrideByHandle", [](T& t, O&, const H& h) { t.bmBits = nullptr; t.bitsHandle = h.pixels; t.bmWidthBytes = -kWidth; }, KV_OK, KV_OK},
    {"HeightMaxByHandle", [](T& t, O&, const H& h) { t.bmBits = nullptr; t.bitsHandle = h.pixels; t.bmHeight = INT_MAX; }, KV_ERR_MEMORY, KV_OK},
    {"WidthMaxByHandle", [](T& t, O&, const H& h) { t.bmBits = nullptr; t.bitsHandle = h.pixels; t.bmWidth = INT_MAX; t.bmWidthBytes = INT_MAX; }, KV_ERR_MEMORY, KV_OK},
    // A surface of one pixel.
    {"OnePixel", [](T& t, O&, const H&) { t.bmWidth = 1; t.bmHeight = 1; t.bmWidthBytes = 1; }, KV_ERR_FITX, KV_OK},
    {"OnePixelByHandle", [](T& t, O&, const H& h) { t.bmBits = nullptr; t.bitsHandle = h.pixels; t.bmWidth = 1; t.bmHeight = 1; t.bmWidthBytes = 1; }, KV_ERR_FITX, KV_OK},
    // bmPlanes, bmBitsPixel.
    {"PlanesZero", [](T& t, O&, const H&) { t.bmPlanes = 0; }, KV_ERR_PLANES, KV_OK},
    {"PlanesMax", [](T& t, O&, const H&) { t.bmPlanes = 0xFFFF; }, KV_ERR_PLANES, KV_OK},
    {"BitsZero", [](T& t, O&, const H&) { t.bmBitsPixel = 0; }, KV_ERR_FORMAT, KV_OK},
    {"BitsMax", [](T& t, O&, const H&) { t.bmBitsPixel = 0xFFFF; }, KV_ERR_FORMAT, KV_OK},
    {"BitsTwo", [](T& t, O&, const H&) { t.bmBitsPixel = 2; }, KV_ERR_FORMAT, KV_OK},
    {"BitsBeyondTheRow", [](T& t, O&, const H&) { t.bmBitsPixel = 16; }, KV_ERR_STRIDE, KV_OK},
    // bmBits and bitsHandle.
    {"NoPixels", [](T& t, O&, const H&) { t.bmBits = nullptr; }, KV_ERR_MEMORY, KV_OK},
    {"NoPixelsBeforeAnything", [](T& t, O& o, const H&) { t.bmBits = nullptr; t.bmWidth = 0; o.data = nullptr; }, KV_ERR_MEMORY, KV_ERR_NODATA},
    {"PixelsWinOverHandle", [](T& t, O&, const H& h) { t.bitsHandle = h.freed; }, KV_OK, KV_OK},
#ifndef _WIN32
    {"FreedPixelHandle", [](T& t, O&, const H& h) { t.bmBits = nullptr; t.bitsHandle = h.freed; }, KV_ERR_MEMORY, KV_OK},
    {"InventedPixelHandle", [](T& t, O&, const H& h) { t.bmBits = nullptr; t.bitsHandle = h.invented; }, KV_ERR_MEMORY, KV_OK},
#endif
    // Resolution.
    {"DpiMinPixels", [](T& t, O&, const H&) { t.dpiX = INT_MIN; }, KV_OK, KV_OK},
    {"DpiMinusOnePixels", [](T& t, O&, const H&) { t.dpiX = -1; }, KV_OK, KV_OK},
    {"DpiMaxPixels", [](T& t, O&, const H&) { t.dpiX = INT_MAX; }, KV_OK, KV_OK},
    {"DpiMaxWithModule", [](T& t, O& o, const H&) { t.dpiX = INT_MAX; o.moduleSize = 1; }, KV_ERR_FITX, KV_ERR_FITX},
    {"DpiMinInches", [](T& t, O& o, const H&) { t.dpiX = INT_MIN; o.units = KV_UNITS_INCH100; }, KV_ERR_RESOLUTION, KV_ERR_RESOLUTION},
    {"DpiMinusOneMm", [](T& t, O& o, const H&) { t.dpiX = -1; o.units = KV_UNITS_MM; }, KV_ERR_RESOLUTION, KV_ERR_RESOLUTION},
    {"DpiZeroInches", [](T& t, O& o, const H&) { t.dpiX = 0; o.units = KV_UNITS_INCH100; }, KV_ERR_RESOLUTION, KV_ERR_RESOLUTION},
    {"DpiMaxInches", [](T& t, O& o, const H&) { t.dpiX = INT_MAX; o.units = KV_UNITS_INCH100; }, KV_OK, KV_OK},
    {"DpiYMinMm", [](T& t, O& o, const H&) { t.dpiY = INT_MIN; o.units = KV_UNITS_MM; }, KV_ERR_RESOLUTION, KV_ERR_RESOLUTION},
    {"DpiYMaxInches", [](T& t, O& o, const H&) { t.dpiY = INT_MAX; o.units = KV_UNITS_INCH100; }, KV_OK, KV_OK},
    // recordSize, bitOrder, monoPolarity and the reserved bytes are not examined.
    {"RecordSizeMax", [](T& t, O&, const H&) { t.recordSize = 0xFFFFFFFFu; }, KV_OK, KV_OK},
    {"BitOrderMax", [](T& t, O&, const H&) { t.bitOrder = 0xFF; t.monoPolarity = 0xFF; t.reserved[0] = 0xFF; }, KV_OK, KV_OK},

    // Options: size.
    {"SizeZero", [](T&, O& o, const H&) { o.size = 0; }, KV_ERR_NODATA, KV_ERR_NODATA},
    {"SizeThree", [](T&, O& o, const H&) { o.size = 3; }, KV_ERR_NODATA, KV_ERR_NODATA},
    {"SizeMax", [](T&, O& o, const H&) { o.size = 0xFFFFFFFFu; }, KV_OK, KV_OK},
    // units, left, top, width, height.
    {"UnitsMin", [](T&, O& o, const H&) { o.units = INT_MIN; }, KV_OK, KV_OK},
    {"UnitsMax", [](T&, O& o, const H&) { o.units = INT_MAX; o.left = 5; }, KV_OK, KV_OK},
    {"LeftMin", [](T&, O& o, const H&) { o.left = INT_MIN; }, KV_ERR_FITX, KV_ERR_FITX},
    {"LeftMinusOne", [](T&, O& o, const H&) { o.left = -1; }, KV_ERR_FITX, KV_ERR_FITX},
    {"LeftMax", [](T&, O& o, const H&) { o.left = INT_MAX; }, KV_ERR_FITX, KV_ERR_FITX},
    {"LeftMaxInches", [](T&, O& o, const H&) { o.left = INT_MAX; o.units = KV_UNITS_INCH100; }, KV_ERR_FITX, KV_ERR_FITX},
    {"TopMin", [](T&, O& o, const H&) { o.top = INT_MIN; }, KV_ERR_FITY, KV_ERR_FITY},
    {"TopMinusOne", [](T&, O& o, const H&) { o.top = -1; }, KV_ERR_FITY, KV_ERR_FITY},
    {"TopMaxMm", [](T&, O& o, const H&) { o.top = INT_MAX; o.units = KV_UNITS_MM; }, KV_ERR_FITY, KV_ERR_FITY},
    {"BoxWidthMin", [](T&, O& o, const H&) { o.width = INT_MIN; }, KV_OK, KV_OK},
    {"BoxWidthMinusOne", [](T&, O& o, const H&) { o.width = -1; o.flags = KV_ALIGN_RIGHT; }, KV_OK, KV_OK},
    {"BoxWidthMax", [](T&, O& o, const H&) { o.width = INT_MAX; o.flags = KV_ALIGN_HCENTER; }, KV_OK, KV_OK},
    {"BoxWidthOne", [](T&, O& o, const H&) { o.width = 1; }, KV_ERR_FITX, KV_ERR_FITX},
    {"BoxHeightMin", [](T&, O& o, const H&) { o.height = INT_MIN; o.flags = KV_ALIGN_BOTTOM; }, KV_OK, KV_OK},
    {"BoxHeightOne", [](T&, O& o, const H&) { o.height = 1; }, KV_ERR_FITY, KV_ERR_FITY},
    {"BoxMaxInches", [](T&, O& o, const H&) { o.width = INT_MAX; o.height = INT_MAX; o.units = KV_UNITS_INCH100; }, KV_OK, KV_OK},
    // flags and append.
    // Every bit asks for GS1 together with byte-only and ECI, which is refused;
    // the bits no flag names are still ignored.
    {"FlagsMax", [](T&, O& o, const H&) { o.flags = 0xFFFFFFFFu; }, KV_ERR_GS1, KV_ERR_GS1},
    {"FlagsUnlisted", [](T&, O& o, const H&) { o.flags = ~(KV_APPEND | KV_PROGRAM | KV_ALIGN_RIGHT | KV_ALIGN_HCENTER |
                                                           KV_ALIGN_BOTTOM | KV_ALIGN_VCENTER | KV_BYTES_ONLY | KV_COLORS |
                                                           KV_TRANSPARENT | KV_GS1 | KV_ECI); }, KV_OK, KV_OK},
    {"AppendMax", [](T&, O& o, const H&) { o.flags = KV_APPEND; o.append = 0xFFFFFFFFu; }, KV_ERR_APPEND, KV_ERR_APPEND},
    {"AppendIgnored", [](T&, O& o, const H&) { o.append = 0xFFFFFFFFu; }, KV_OK, KV_OK},
    // data, dataHandle, dataLength.
    {"NoMessage", [](T&, O& o, const H&) { o.data = nullptr; }, KV_ERR_NODATA, KV_ERR_NODATA},
    {"MessageByHandle", [](T&, O& o, const H& h) { o.data = nullptr; o.dataHandle = h.message; }, KV_OK, KV_OK},
    {"MessageHandleZeroTerminated", [](T&, O& o, const H& h) { o.data = nullptr; o.dataHandle = h.message; o.dataLength = 0; }, KV_OK, KV_OK},
    {"MessageHandleLengthMax", [](T&, O& o, const H& h) { o.data = nullptr; o.dataHandle = h.message; o.dataLength = INT_MAX; }, KV_ERR_NODATA, KV_ERR_NODATA},
    {"MessageWinsOverHandle", [](T&, O& o, const H& h) { o.dataHandle = h.freed; }, KV_OK, KV_OK},
#ifndef _WIN32
    {"FreedMessageHandle", [](T&, O& o, const H& h) { o.data = nullptr; o.dataHandle = h.freed; }, KV_ERR_NODATA, KV_ERR_NODATA},
    {"InventedMessageHandle", [](T&, O& o, const H& h) { o.data = nullptr; o.dataHandle = h.invented; }, KV_ERR_NODATA, KV_ERR_NODATA},
#endif
    {"LengthMin", [](T&, O& o, const H&) { o.dataLength = INT_MIN; }, KV_ERR_NODATA, KV_ERR_NODATA},
    {"LengthMinusOne", [](T&, O& o, const H&) { o.dataLength = -1; }, KV_ERR_NODATA, KV_ERR_NODATA},
    {"LengthZeroTerminated", [](T&, O& o, const H&) { o.dataLength = 0; }, KV_OK, KV_OK},
    // moduleSize, moduleHeight.
    {"ModuleMin", [](T&, O& o, const H&) { o.moduleSize = INT_MIN; }, KV_OK, KV_OK},
    {"ModuleMinusOne", [](T&, O& o, const H&) { o.moduleSize = -1; }, KV_OK, KV_OK},
    {"ModuleMax", [](T&, O& o, const H&) { o.moduleSize = INT_MAX; }, KV_ERR_FITX, KV_ERR_FITX},
    {"ModuleHeightAny", [](T&, O& o, const H&) { o.moduleHeight = INT_MIN; }, KV_OK, KV_OK},
    // version.
    {"VersionMin", [](T&, O& o, const H&) { o.version = INT_MIN; }, KV_ERR_VERSION, KV_ERR_VERSION},
    {"VersionMinusOne", [](T&, O& o, const H&) { o.version = -1; }, KV_ERR_VERSION, KV_ERR_VERSION},
    {"VersionMax", [](T&, O& o, const H&) { o.version = INT_MAX; }, KV_ERR_VERSION, KV_ERR_VERSION},
    {"VersionH", [](T&, O& o, const H&) { o.version = 10; }, KV_ERR_FITX, KV_OK},
    // Colours.
    {"ColoursMax", [](T&, O& o, const H&) { o.flags = KV_COLORS; o.foreColor = 0xFFFFFFFFu; o.backColor = 0xFFFFFFFFu; }, KV_OK, KV_OK},
};

class HostileRecord : public ::testing::TestWithParam<std::tuple<Hostile, GuardSide>> {};

TEST_P(HostileRecord, GivesItsStatusAndTouchesNothingElse) {
    const Hostile& c = std::get<0>(GetParam());
    const GuardSide side = std::get<1>(GetParam());

    FencedSurface surface(kWidth, kRows, 8, false, side, kFill);
    ASSERT_TRUE(surface.block.ok());
    static const char kMessage[] = "HELLO";
    GuardedBlock message(sizeof kMessage, side);
    ASSERT_TRUE(message.ok());
    std::memcpy(message.data(), kMessage, sizeof kMessage);

    Handles h;
    std::vector<uint8_t> fill(static_cast<size_t>(kWidth) * kRows, kFill);
    h.pixels = kvtest::Block(fill.data(), fill.size());
    h.message = kvtest::Block(kMessage, sizeof kMessage);
    h.freed = GlobalAlloc(GHND, 16);
    GlobalFree(h.freed);
    h.invented = reinterpret_cast<HGLOBAL>(uintptr_t{0x7FFF1230});
    ASSERT_NE(h.pixels, nullptr);
    ASSERT_NE(h.message, nullptr);

    KvCodeOneTarget t = surface.Target();
    KvCodeOneOptions o = kvtest::Options(nullptr);
    o.data = message.data();
    o.dataLength = sizeof kMessage - 1;
    c.change(t, o, h);
    const KvCodeOneTarget targetBefore = t;
    const KvCodeOneOptions optionsBefore = o;

    EXPECT_EQ(KvCodeOneWrite(&t, &o), c.draw);
    EXPECT_EQ(std::memcmp(&t, &targetBefore, sizeof t), 0);
    EXPECT_EQ(std::memcmp(&o, &optionsBefore, sizeof o), 0);
    EXPECT_EQ(LockCount(h.pixels), 0u);
    EXPECT_EQ(LockCount(h.message), 0u);
    const auto* block = static_cast<const uint8_t*>(GlobalLock(h.pixels));
    const bool blockUntouched = std::memcmp(block, fill.data(), fill.size()) == 0;
    GlobalUnlock(h.pixels);
    const bool painted = !surface.block.All(kFill) || !blockUntouched;
    EXPECT_EQ(painted, c.draw == KV_OK);

    // The record's width and height are the box too: they go in as they
    // are, and come back as the answer only on success.
    KvCodeOneOptions q = o;
    const KvCodeOneOptions queryBefore = q;
    EXPECT_EQ(KvCodeOneWriteGetSize(&t, &q), c.query);
    if (c.query == KV_OK) {
        // In hundredths of an inch at 2^31 dpi a symbol is 0 wide.
        EXPECT_GE(q.width, 0);
        EXPECT_GE(q.height, 0);
        q.width = queryBefore.width;
        q.height = queryBefore.height;
    }
    EXPECT_EQ(std::memcmp(&q, &queryBefore, sizeof q), 0);
    EXPECT_EQ(LockCount(h.message), 0u);

    GlobalFree(h.pixels);
    GlobalFree(h.message);
}

INSTANTIATE_TEST_SUITE_P(
    Records, HostileRecord,
    ::testing::Combine(::testing::ValuesIn(kHostile), ::testing::Values(GuardSide::kAfter, GuardSide::kBefore)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == GuardSide::kAfter ? "_GuardAfter" : "_GuardBefore");
    });

}  // namespace
