// Requests the library cannot paint as described: negative surface sizes, a
// stride too narrow for the width, module sizes beyond 32 bits, negative
// resolutions. Each is refused with its status and paints nothing, where
// accepting it would report success for a symbol clipped or not there.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/read/placement.h"
#include "src/read/reader.h"
#include "support/api_fixture.h"

namespace {

namespace rd = kvcodeone::reader;
using kvtest::Canvas;

struct Refusal {
    const char* name;
    std::function<void(KvCodeOneTarget&, KvCodeOneOptions&)> change;
    int32_t status;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithItsStatusAndNothingPainted) {
    // 8 bpp, 200 pixels a row: the rows hold 200 pixels at 8 bpp only.
    Canvas canvas(200, 150, 8, 0x5A);
    KvCodeOneTarget t = canvas.Target();
    KvCodeOneOptions o = kvtest::Options("HELLO");
    GetParam().change(t, o);
    EXPECT_EQ(KvCodeOneWrite(&t, &o), GetParam().status);
    EXPECT_EQ(canvas.Untouched(0x5A), GetParam().status != KV_OK);
}

const Refusal kRefusals[] = {
    // No surface has a negative size.
    {"NegativeHeight", [](auto& t, auto&) { t.bmHeight = -150; }, KV_ERR_HEIGHT},
    {"HeightMinusOne", [](auto& t, auto&) { t.bmHeight = -1; }, KV_ERR_HEIGHT},
    {"HeightMin", [](auto& t, auto&) { t.bmHeight = INT_MIN; }, KV_ERR_HEIGHT},
    {"NegativeRowCount", [](auto& t, auto&) { t.bmHeight = 0; t.rowCount = -150; }, KV_ERR_HEIGHT},
    {"RowCountUnusedWithHeight", [](auto& t, auto&) { t.rowCount = -150; }, KV_OK},
    {"NegativeWidth", [](auto& t, auto&) { t.bmWidth = -200; }, KV_ERR_WIDTH},
    {"WidthMin", [](auto& t, auto&) { t.bmWidth = INT_MIN; t.bmHeight = -1; }, KV_ERR_WIDTH},
    // The stride must hold bmWidth pixels.
    {"WidthBeyondStrideRight", [](auto& t, auto& o) { t.bmWidth = 1000; o.flags = KV_ALIGN_RIGHT; }, KV_ERR_STRIDE},
    {"WidthBeyondStride", [](auto& t, auto&) { t.bmWidthBytes = 60; }, KV_ERR_STRIDE},
    {"NegativeStrideTooNarrow", [](auto& t, auto&) { t.bmWidthBytes = -199; }, KV_ERR_STRIDE},
    {"StrideMin", [](auto& t, auto&) { t.bmWidthBytes = INT_MIN; t.bmBits = nullptr; t.bitsHandle = nullptr; }, KV_ERR_MEMORY},
    {"OneBitStrideHoldsEight", [](auto& t, auto&) { t.bmBitsPixel = 1; t.bmWidthBytes = 25; }, KV_OK},
    {"OneBitStrideOneShort", [](auto& t, auto&) { t.bmBitsPixel = 1; t.bmWidth = 201; t.bmWidthBytes = 25; }, KV_ERR_STRIDE},
    {"ThirtyTwoBitNeedsFour", [](auto& t, auto&) { t.bmBitsPixel = 32; t.bmWidth = 50; }, KV_ERR_FITX},
    {"ThirtyTwoBitTooNarrow", [](auto& t, auto&) { t.bmBitsPixel = 32; t.bmWidth = 51; }, KV_ERR_STRIDE},
    {"FormatBeforeNarrowStride", [](auto& t, auto&) { t.bmBitsPixel = 2; t.bmWidth = 1000; }, KV_ERR_FORMAT},
    // A module too large to compute cannot fit any surface.
    {"ModuleOverflows", [](auto& t, auto& o) { t.dpiX = 1000000; o.moduleSize = 3000000; }, KV_ERR_FITX},
    {"ModuleOverflowsFixed", [](auto& t, auto& o) { t.dpiX = 1000000; o.moduleSize = 3000000; o.version = 3; }, KV_ERR_FITX},
    {"ModuleMax", [](auto& t, auto& o) { t.dpiX = INT_MAX; o.moduleSize = INT_MAX; }, KV_ERR_FITX},
    {"ModuleMaxFromNegatives", [](auto& t, auto& o) { t.dpiX = INT_MIN; o.moduleSize = INT_MIN; }, KV_ERR_FITX},
    {"ModuleTooLarge", [](auto& t, auto& o) { t.dpiX = 1000000; o.moduleSize = 3000; }, KV_ERR_FITX},
    {"ModuleNegativeIsTheMinimum", [](auto& t, auto& o) { t.dpiX = 1000000; o.moduleSize = -3000000; }, KV_OK},
    // It fails where a symbol too wide fails, after the units and the box.
    {"UnitsBeforeHugeModule", [](auto& t, auto& o) { t.dpiX = INT_MAX; t.dpiY = -1; o.moduleSize = INT_MAX; o.units = KV_UNITS_INCH100; }, KV_ERR_RESOLUTION},
    {"BoxBeforeHugeModule", [](auto& t, auto& o) { t.dpiX = INT_MAX; o.moduleSize = INT_MAX; o.version = 3; o.top = 150; }, KV_ERR_FITY},
    // A negative resolution is no resolution.
    {"NegativeDpiInches", [](auto& t, auto& o) { t.dpiX = -300; o.units = KV_UNITS_INCH100; }, KV_ERR_RESOLUTION},
    {"NegativeDpiMillimetres", [](auto& t, auto& o) { t.dpiX = -300; o.units = KV_UNITS_MM; }, KV_ERR_RESOLUTION},
    {"NegativeDpiY", [](auto& t, auto& o) { t.dpiY = -1; o.units = KV_UNITS_INCH100; }, KV_ERR_RESOLUTION},
    {"DpiYMin", [](auto& t, auto& o) { t.dpiY = INT_MIN; o.units = KV_UNITS_MM; }, KV_ERR_RESOLUTION},
    {"NegativeDpiPixels", [](auto& t, auto&) { t.dpiX = -300; t.dpiY = -300; }, KV_OK},
};

INSTANTIATE_TEST_SUITE_P(Write, Refused, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The width the stride holds decides the refusal at every depth: a row of
// exactly ceil(width * bpp / 8) bytes is enough, one pixel more is not.
TEST(Stride, HoldsTheWidthAtEveryDepth) {
    const uint16_t depths[] = {1, 4, 8, 16, 24, 32};
    for (uint16_t bpp : depths) {
        for (int32_t width : {110, 111, 113, 120}) {
            const int32_t rowBytes = (width * bpp + 7) / 8;
            for (int32_t stride : {rowBytes, -rowBytes}) {
                Canvas canvas(width, 100, bpp, 0x5A);
                KvCodeOneTarget t = canvas.Target();
                t.bmWidthBytes = stride;
                if (stride < 0) t.bmBits = canvas.pixels.data() + static_cast<size_t>(canvas.stride) * 99;
                KvCodeOneOptions o = kvtest::Options("A");
                EXPECT_EQ(KvCodeOneWrite(&t, &o), KV_OK) << bpp << " bpp, " << width << " wide, stride " << stride;
                t.bmWidth = width + 1;
                if (static_cast<int64_t>(rowBytes) * 8 < int64_t{width + 1} * bpp) {
                    EXPECT_EQ(KvCodeOneWrite(&t, &o), KV_ERR_STRIDE) << bpp << " bpp, " << width + 1 << " wide";
                }
            }
        }
    }
}

// A symbol that fits the width the stride holds reads back whole: the case
// that was painted a third of the way and reported success now fits or is
// refused, never clipped.
TEST(Stride, APaintedSymbolIsAlwaysWhole) {
    for (int32_t stride : {60, 110, 200}) {
        Canvas canvas(200, 100, 8, 0x5A);
        KvCodeOneTarget t = canvas.Target();
        t.bmWidth = stride < 200 ? stride : 200;
        t.bmWidthBytes = stride;
        KvCodeOneOptions o = kvtest::Options("A");
        const LONG status = KvCodeOneWrite(&t, &o);
        if (status != KV_OK) {
            EXPECT_EQ(status, KV_ERR_FITX) << stride;
            EXPECT_TRUE(canvas.Untouched(0x5A));
            continue;
        }
        kvcodeone::Surface s{canvas.pixels.data(), stride, 100, 8, 0};
        rd::SymbolPlacement placement;
        ASSERT_TRUE(rd::PlacementFromRect(0, 0, 110, 100, 5, placement));
        const rd::ReadResult read = rd::ReadSymbol(s, t.bmWidth, placement);
        ASSERT_EQ(read.status, rd::ReadStatus::kOk) << stride;
        EXPECT_EQ(read.message.bytes, std::vector<uint8_t>{'A'});
    }
}

// The size query answers with the same statuses, and never with a negative size.
TEST(SizeQuery, RefusesWhatCannotBeMeasured) {
    struct Case {
        int32_t dpiX, dpiY, units, moduleSize;
        int32_t status;
    };
    const Case cases[] = {
        {-300, 0, KV_UNITS_INCH100, 0, KV_ERR_RESOLUTION},
        {-300, 0, KV_UNITS_MM, 0, KV_ERR_RESOLUTION},
        {300, -300, KV_UNITS_INCH100, 0, KV_ERR_RESOLUTION},
        {-300, 0, KV_UNITS_PIXELS, 0, KV_OK},
        {1000000, 0, KV_UNITS_PIXELS, 3000000, KV_ERR_FITX},
        {1000000, 0, KV_UNITS_PIXELS, 3000, KV_ERR_FITX},
        {1000000, 0, KV_UNITS_PIXELS, 2, KV_OK},
    };
    for (const Case& c : cases) {
        KvCodeOneTarget t{};
        t.dpiX = c.dpiX;
        t.dpiY = c.dpiY;
        KvCodeOneOptions o = kvtest::Options("A");
        o.units = c.units;
        o.moduleSize = c.moduleSize;
        o.width = -7;
        o.height = -7;
        const LONG status = KvCodeOneWriteGetSize(&t, &o);
        EXPECT_EQ(status, c.status) << c.dpiX << " dpi, module " << c.moduleSize;
        if (status == KV_OK) {
            EXPECT_GT(o.width, 0);
            EXPECT_GT(o.height, 0);
        } else {
            EXPECT_EQ(o.width, -7);
            EXPECT_EQ(o.height, -7);
        }
    }
}

}  // namespace
