// KvCodeOneWrite end to end: where the symbol lands in its box, that nothing
// outside it changes, and the pixel values each depth receives.
#include <gtest/gtest.h>

#include <string>

#include "kvcodeone.h"
#include "src/read/reader.h"
#include "src/read/sample.h"
#include "support/api_fixture.h"

namespace {

using kvtest::Canvas;

kvcodeone::Surface SurfaceOf(Canvas& c) {
    return kvcodeone::Surface{c.pixels.data(), c.stride, c.height, c.bitsPerPixel, 0};
}

// Bytes of the canvas outside [x0, x1) x [y0, y1) that differ from fill.
int ChangedOutside(const Canvas& c, int x0, int y0, int x1, int y1, uint8_t fill) {
    const int bytesPerPixel = c.bitsPerPixel / 8;
    int changed = 0;
    for (int y = 0; y < c.height; ++y)
        for (int i = 0; i < c.stride; ++i) {
            const int x = i / bytesPerPixel;
            const bool inside = y >= y0 && y < y1 && x >= x0 && x < x1;
            if (!inside && c.pixels[static_cast<size_t>(y) * c.stride + i] != fill) ++changed;
        }
    return changed;
}

TEST(Write, AlignsTheSymbolInItsBoxAndTouchesNothingElse) {
    struct Case {
        DWORD flags;
        int left, top;  // of version A (110 by 100 pixels) in the box (20, 30, 200, 180)
    };
    const Case cases[] = {
        {0, 20, 30},
        {KV_ALIGN_HCENTER, 65, 30},
        {KV_ALIGN_RIGHT, 110, 30},
        {KV_ALIGN_VCENTER, 20, 70},
        {KV_ALIGN_BOTTOM, 20, 110},
        {KV_ALIGN_HCENTER | KV_ALIGN_VCENTER, 65, 70},
        {KV_ALIGN_RIGHT | KV_ALIGN_BOTTOM, 110, 110},
        {KV_ALIGN_RIGHT | KV_ALIGN_HCENTER | KV_ALIGN_BOTTOM | KV_ALIGN_VCENTER, 110, 110},
    };
    for (const Case& c : cases) {
        Canvas canvas(300, 250, 24, 0x5A);
        KvCodeOneTarget t = canvas.Target();
        KvCodeOneOptions o = kvtest::Options("HELLO");
        o.left = 20;
        o.top = 30;
        o.width = 200;
        o.height = 180;
        o.flags = c.flags;
        ASSERT_EQ(KvCodeOneWrite(&t, &o), KV_OK);
        EXPECT_EQ(ChangedOutside(canvas, c.left, c.top, c.left + 110, c.top + 100, 0x5A), 0) << c.flags;

        const kvcodeone::reader::SymbolPlacement at{c.left, c.top, 5, 3};
        const auto result = kvcodeone::reader::ReadSymbol(SurfaceOf(canvas), canvas.width, at);
        ASSERT_EQ(result.status, kvcodeone::reader::ReadStatus::kOk) << c.flags;
        EXPECT_EQ(std::string(result.message.bytes.begin(), result.message.bytes.end()), "HELLO");
        EXPECT_EQ(result.corrected, 0);
    }
}

TEST(Write, BoxInHundredthsOfAnInch) {
    // 300 dpi: the box (10, 10) hundredths is (30, 30) pixels; 20 thousandths are 6 pixels.
    Canvas canvas(400, 400, 8, 0x11);
    KvCodeOneTarget t = canvas.Target(300);
    KvCodeOneOptions o = kvtest::Options("HELLO");
    o.units = KV_UNITS_INCH100;
    o.left = 10;
    o.top = 10;
    o.moduleSize = 20;
    ASSERT_EQ(KvCodeOneWrite(&t, &o), KV_OK);
    EXPECT_EQ(ChangedOutside(canvas, 30, 30, 30 + 132, 30 + 120, 0x11), 0);
    const auto result = kvcodeone::reader::ReadSymbol(SurfaceOf(canvas), canvas.width, {30, 30, 6, 3});
    ASSERT_EQ(result.status, kvcodeone::reader::ReadStatus::kOk);
}

// The pixel values of the quiet zone (light) and of the first full-width
// bar (dark) of version A at the top left of the surface.
struct Pixels {
    uint32_t light, dark;
};

Pixels ReadBack(Canvas& canvas) {
    const kvcodeone::Surface s = SurfaceOf(canvas);
    // Row 6 of the symbol proper is its full-width bar: pixel row (2 + 6) * 5.
    return Pixels{kvcodeone::reader::ReadPixel(s, canvas.width, 0, 0),
                  kvcodeone::reader::ReadPixel(s, canvas.width, 12, 42)};
}

TEST(Write, PixelValuesAtEveryDepth) {
    struct Case {
        uint16_t bpp;
        uint8_t monoPolarity;
        DWORD flags;
        DWORD fore, back;
        uint32_t dark, light;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 1, 0},
        {1, 1, 0, 0, 0, 0, 1},
        {1, 2, 0, 0, 0, 0, 1},
        {1, 255, KV_COLORS, 0x00FFFFFF, 0x00000000, 0, 1},  // colours play no part
        {4, 0, 0, 0, 0, 0, 15},
        {4, 0, KV_COLORS, 0x000000FF, 0x00FF0000, 9, 12},   // red and blue
        {8, 0, 0, 0, 0, 0, 255},
        {8, 0, KV_COLORS, 0x000000FF, 0x0000FF00, 224, 28},
        {16, 0, 0, 0, 0, 0, 0xFFFF},
        {16, 0, KV_COLORS, 0x00112233, 0x00445566, 0x2233, 0x5566},
        {24, 0, 0, 0, 0, 0, 0xFFFFFF},
        {24, 0, KV_COLORS, 0x00112233, 0x00445566, 0x00332211, 0x00665544},
        {32, 0, 0, 0, 0, 0, 0xFFFFFFFF},
        {32, 0, KV_COLORS, 0x00112233, 0x00445566, 0x00112233, 0x00445566},
    };
    for (const Case& c : cases) {
        Canvas canvas(110, 100, c.bpp, 0x00);
        KvCodeOneTarget t = canvas.Target();
        t.monoPolarity = c.monoPolarity;
        KvCodeOneOptions o = kvtest::Options("HELLO");
        o.flags = c.flags;
        o.foreColor = c.fore;
        o.backColor = c.back;
        ASSERT_EQ(KvCodeOneWrite(&t, &o), KV_OK);
        const Pixels p = ReadBack(canvas);
        EXPECT_EQ(p.dark, c.dark) << c.bpp << " bpp, flags " << c.flags;
        EXPECT_EQ(p.light, c.light) << c.bpp << " bpp, flags " << c.flags;
    }
}

TEST(Write, TransparentLeavesLightAreasAlone) {
    Canvas canvas(110, 100, 32, 0x5A);
    KvCodeOneTarget t = canvas.Target();
    KvCodeOneOptions o = kvtest::Options("HELLO");
    o.flags = KV_TRANSPARENT;
    ASSERT_EQ(KvCodeOneWrite(&t, &o), KV_OK);
    const Pixels p = ReadBack(canvas);
    EXPECT_EQ(p.light, 0x5A5A5A5Au);
    EXPECT_EQ(p.dark, 0u);

    // Records too short for the flag paint the background as usual.
    Canvas opaque(110, 100, 32, 0x5A);
    KvCodeOneTarget t2 = opaque.Target();
    o.size = 56;
    ASSERT_EQ(KvCodeOneWrite(&t2, &o), KV_OK);
    EXPECT_EQ(ReadBack(opaque).light, 0xFFFFFFFFu);
}

}  // namespace
