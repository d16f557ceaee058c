// Validation and geometry: module size, units, placement box, fit and
// alignment, structured-append ranges and the colour and transparency rules.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "src/api/call_context.h"
#include "src/api/scaling.h"
#include "src/api/validate.h"
#include "support/api_fixture.h"

namespace {

using kvcodeone::CallContext;
using kvcodeone::ValidateTarget;

// A target that is never painted: validation only looks at its numbers.
struct Call {
    // The target's bmBits points at this member, so a copied Call would still point into the
    // object it was copied from; the tests build each Call in place.
    uint8_t pixel = 0;
    KvCodeOneTarget target{};
    KvCodeOneOptions options = kvtest::Options("A");

    // The default surface is exactly as tall as version A at 5-pixel modules (110 by 100 pixels),
    // so one row less would already fail the vertical fit.
    Call(int32_t width = 200, int32_t height = 100, int32_t dpi = 300) {
        target.bmWidth = width;
        target.bmHeight = height;
        // Rows hold the width at any depth up to 32 bits per pixel.
        target.bmWidthBytes = width <= 0x7FFFFFFF / 4 ? width * 4 : width;
        target.bmPlanes = 1;
        target.bmBitsPixel = 8;
        target.bmBits = &pixel;
        // dpiY stays 0 from the value initialisation, and vertical measures then follow dpiX: at
        // 300 dpi a top of 10 hundredths of an inch is row 30. Tests that need a separate vertical
        // resolution set it afterwards.
        target.dpiX = dpi;
    }

    // ValidateTarget takes the target from the context but the options by pointer, so the target
    // is copied in first. Changes to either must be made before this call, and the results are
    // then read from ctx.
    int32_t Validate(CallContext& ctx) {
        ctx.workTarget = target;
        return ValidateTarget(ctx, &options);
    }
};

// The expected width is moduleSize * dpiX / 1000, rounded half up and raised to at least 5. So 25
// at 300 dpi is 7.5 and gives 8, while 10 at 300 dpi is 3 and gives 5. The 1200 dpi row still
// expects 8, because the vertical resolution plays no part.
TEST(ModuleSize, FromThousandthsOfAnInchAtLeastFive) {
    struct Case {
        int32_t moduleSize, dpiX, dpiY, expected;
    };
    const Case cases[] = {
        {10, 600, 0, 6},  {10, 300, 0, 5},  {15, 300, 0, 5},     {25, 300, 0, 8},  {0, 300, 0, 5},
        {20, 300, 0, 6},  {25, 300, 1200, 8}, {20, 0, 0, 5},     {-100, 300, 0, 5}, {0x7FFFFFFF, 3000, 0, 0x7FFFFFFF},
        {1000, 1000, 0, 1000},
    };
    // A module too large to compute is wider than any surface (the fit then
    // refuses it), not the minimum.
    for (const Case& c : cases) {
        Call s(100000, 100000, c.dpiX);
        s.target.dpiY = c.dpiY;
        s.options.moduleSize = c.moduleSize;
        // A value that no case expects: modules are square, so ctx.moduleHeight must equal the
        // computed width and not this option.
        s.options.moduleHeight = 77;
        CallContext ctx;
        ASSERT_EQ(s.Validate(ctx), KV_OK);
        EXPECT_EQ(ctx.moduleWidth, c.expected) << c.moduleSize << " at " << c.dpiX;
        EXPECT_EQ(ctx.moduleHeight, c.expected);
    }
}

// Horizontal measures use dpiX and vertical ones dpiY when it is set. In the rows with units 2, 10
// gives 10 * 300 * 10 / 254 = 118.1, so 118. Offset and size are rounded separately: top 1 and
// height 2 become 12 and 24, ending at 36, although 3 converted in one step would be 35.
TEST(Units, PlacementBoxInPixels) {
    struct Case {
        int32_t units, dpiX, dpiY, left, top, width, height;
        uint32_t rectLeft, rectTop, rectWidth, rectHeight;
    };
    const Case cases[] = {
        {0, 300, 0, 10, 20, 30, 40, 10, 20, 30, 40},
        {7, 300, 0, 10, 20, 30, 40, 10, 20, 30, 40},   // unknown units are pixels
        {1, 300, 0, 100, 10, 50, 20, 300, 30, 150, 60},
        {1, 300, 600, 100, 10, 50, 20, 300, 60, 150, 120},
        {2, 300, 0, 10, 1, 20, 2, 118, 12, 236, 24},
        {2, 300, 600, 10, 1, 20, 2, 118, 24, 236, 47},
        {1, 300, 0, 1, 0, 0, 0, 3, 0, 19997, 20000},   // zero size: the rest of the surface
    };
    for (const Case& c : cases) {
        // The surface is large enough that no case is cut by its edge; only the zero-size row
        // depends on it, with 20000 - 3 = 19997 columns left.
        Call s(20000, 20000, c.dpiX);
        s.target.dpiY = c.dpiY;
        s.options.units = c.units;
        s.options.left = c.left;
        s.options.top = c.top;
        s.options.width = c.width;
        s.options.height = c.height;
        CallContext ctx;
        ASSERT_EQ(s.Validate(ctx), KV_OK) << c.units;
        EXPECT_EQ(ctx.rectLeft, c.rectLeft) << c.units << " " << c.dpiY;
        EXPECT_EQ(ctx.rectTop, c.rectTop) << c.units << " " << c.dpiY;
        EXPECT_EQ(ctx.rectWidth, c.rectWidth) << c.units << " " << c.dpiY;
        EXPECT_EQ(ctx.rectHeight, c.rectHeight) << c.units << " " << c.dpiY;
    }
}

TEST(Units, MillimetresAtResolutionsBeyondTenTimesThirtyTwoBits) {
    // dpi * 10 does not fit 32 bits; the conversion must not wrap negative.
    Call s(20000000, 100, 300000000);
    // One millimetre at this resolution is nearly 12 million pixels, so the surface is made 20
    // million wide; on a narrower one the offset would be refused with KV_ERR_FITX.
    s.options.units = KV_UNITS_MM;
    s.options.left = 1;
    CallContext ctx;
    ASSERT_EQ(s.Validate(ctx), KV_OK);
    EXPECT_EQ(ctx.rectLeft, 11811024u);  // 3e9 / 254 rounded
    EXPECT_EQ(ctx.rectTop, 0u);

    // ScaleRounded(a, b, c) is a * b / c rounded to nearest, symmetrically about zero. It gives -1
    // when the result does not fit 32 bits or c is 0, so a caller cannot tell that from a true
    // result of -1.
    EXPECT_EQ(kvcodeone::ScaleRounded(1, 3000000000LL, 254), 11811024);
    EXPECT_EQ(kvcodeone::ScaleRounded(-1, 3000000000LL, 254), -11811024);
    EXPECT_EQ(kvcodeone::ScaleRounded(1000, 3000000000LL, 254), -1);  // does not fit
    EXPECT_EQ(kvcodeone::ScaleRounded(110, 254, 3000000000LL), 0);
    // The product is about 4.6e19, beyond even an unsigned 64-bit integer, while the quotient
    // still fits 32 bits. An implementation that multiplies in 64 bits fails here.
    EXPECT_EQ(kvcodeone::ScaleRounded(0x7FFFFFFF, 21474836470LL, 21474836470LL), 0x7FFFFFFF);
    EXPECT_EQ(kvcodeone::ScaleRounded(5, 5, 0), -1);
}

TEST(Units, ScaleRoundedAgreesWithMulDiv) {
    uint32_t state = 12345;
    auto next = [&state] {
        // A fixed seed makes every run test the same triples. The low bits of such a generator
        // repeat quickly, so the high half is mixed into them before the remainders below are
        // taken.
        state = state * 1103515245u + 12345u;
        return static_cast<int32_t>(state ^ (state >> 16) * 2654435761u);
    };
    for (int i = 0; i < 20000; ++i) {
        // The remainder keeps the sign of its dividend, so the small operands run from -4999 to
        // 4999 and from -2999 to 2999, and a zero divisor is possible. Mixing them with full-range
        // values gives both quotients that fit and ones that overflow. The declarators are
        // evaluated in order, which keeps the sequence reproducible.
        const int32_t a = next(), b = i % 3 ? next() % 5000 : next(), c = i % 2 ? next() % 3000 : next();
        EXPECT_EQ(kvcodeone::ScaleRounded(a, b, c), MulDiv(a, b, c)) << a << " " << b << " " << c;
    }
}

// On the 200 by 100 surface a box that starts inside is shortened to the edge: left 50 with width
// 500 leaves 150. A start that is negative or at the edge itself is refused, not moved. A negative
// size means the same as zero, the rest of the surface.
TEST(Box, CutToTheSurfaceOrRefused) {
    struct Case {
        int32_t left, top, width, height;
        int32_t status;
        uint32_t rectWidth, rectHeight;
    };
    const Case cases[] = {
        {50, 0, 0, 0, KV_OK, 150, 100},     {50, 0, 500, 0, KV_OK, 150, 100},
        {50, 10, 20, 30, KV_OK, 20, 30},    {-1, 0, 0, 0, KV_ERR_FITX, 0, 0},
        {0, 100, 0, 0, KV_ERR_FITY, 0, 0},  {200, 0, 0, 0, KV_ERR_FITX, 0, 0},
        {0, -5, 0, 0, KV_ERR_FITY, 0, 0},   {0, 0, -5, -5, KV_OK, 200, 100},
    };
    for (const Case& c : cases) {
        Call s;
        s.options.left = c.left;
        s.options.top = c.top;
        s.options.width = c.width;
        s.options.height = c.height;
        CallContext ctx;
        ASSERT_EQ(s.Validate(ctx), c.status) << c.left << "," << c.top;
        // The zeros in the refused rows are only fillers, so the rectangle is not compared for
        // them.
        if (c.status != KV_OK) continue;
        EXPECT_EQ(ctx.rectWidth, c.rectWidth);
        EXPECT_EQ(ctx.rectHeight, c.rectHeight);
    }
}

// Centring halves the spare space and rounds down: (200 - 110) / 2 = 45, and 61 spare rows give
// 30. Right wins over horizontal centring and bottom over vertical centring. When neither
// direction fits, as on 100 by 99, the horizontal error is the one reported.
TEST(Fit, AlignmentInTheBox) {
    struct Case {
        int32_t surfaceWidth, surfaceHeight;
        uint32_t flags;
        int32_t status;
        uint32_t left, top;
    };
    // Version A at 5-pixel modules is 110 by 100 pixels.
    const Case cases[] = {
        {200, 100, 0, KV_OK, 0, 0},
        {200, 100, KV_ALIGN_HCENTER, KV_OK, 45, 0},
        {200, 100, KV_ALIGN_RIGHT, KV_OK, 90, 0},
        {200, 100, KV_ALIGN_RIGHT | KV_ALIGN_HCENTER, KV_OK, 90, 0},
        {111, 100, KV_ALIGN_HCENTER, KV_OK, 0, 0},
        {200, 161, KV_ALIGN_VCENTER, KV_OK, 0, 30},
        {200, 161, KV_ALIGN_BOTTOM, KV_OK, 0, 61},
        {200, 161, KV_ALIGN_BOTTOM | KV_ALIGN_VCENTER | KV_ALIGN_HCENTER, KV_OK, 45, 61},
        {100, 100, 0, KV_ERR_FITX, 0, 0},
        {200, 99, 0, KV_ERR_FITY, 0, 0},
        {100, 99, 0, KV_ERR_FITX, 0, 0},
    };
    for (const Case& c : cases) {
        Call s(c.surfaceWidth, c.surfaceHeight);
        s.options.flags = c.flags;
        // With the version fixed, validation knows the symbol's size, checks the fit and narrows
        // the rectangle to the symbol. The Box cases leave it alone, and there a 20 by 30 box is
        // accepted and reported unchanged.
        s.options.version = 3;
        CallContext ctx;
        ASSERT_EQ(s.Validate(ctx), c.status) << c.surfaceWidth << "x" << c.surfaceHeight << " " << c.flags;
        if (c.status != KV_OK) continue;
        EXPECT_EQ(ctx.rectLeft, c.left);
        EXPECT_EQ(ctx.rectTop, c.top);
        EXPECT_EQ(ctx.rectWidth, 110u);
        EXPECT_EQ(ctx.rectHeight, 100u);
    }
}

// Alignment is against the box, not the surface: the symbol ends at column 400 and row 600, so it
// starts at 290 and 500.
TEST(Fit, AlignmentWithinAnOffsetBox) {
    Call s(1000, 1000);
    s.options.left = 100;
    s.options.top = 200;
    s.options.width = 300;
    s.options.height = 400;
    s.options.flags = KV_ALIGN_RIGHT | KV_ALIGN_BOTTOM;
    s.options.version = 3;
    CallContext ctx;
    ASSERT_EQ(s.Validate(ctx), KV_OK);
    EXPECT_EQ(ctx.rectLeft, 100u + 300 - 110);
    EXPECT_EQ(ctx.rectTop, 200u + 400 - 100);
}

TEST(Fit, HugeModulesDoNotWrapAround) {
    // 22 * 195225787 is 2^32 + 18: in 32 bits version A would seem 18 pixels wide.
    Call s(200, 100, 1000);
    // At 1000 dpi a thousandth of an inch is one pixel, so moduleSize is the module width itself.
    s.options.moduleSize = 195225787;
    s.options.version = 3;
    CallContext ctx;
    EXPECT_EQ(s.Validate(ctx), KV_ERR_FITX);

    // Sizes near 2^31 are placed exactly on the largest surface there is.
    Call big(0x7FFFFFFF, 0x7FFFFFFF, 1000);
    // Version A is 22 by 20 modules, giving 1980000000 by 1800000000 pixels. Both are below 2^31
    // but leave little room, so adding such a size to another coordinate can exceed the signed
    // range.
    big.options.moduleSize = 90000000;
    big.options.version = 3;
    big.options.flags = KV_ALIGN_HCENTER | KV_ALIGN_BOTTOM;
    CallContext ctx2;
    ASSERT_EQ(big.Validate(ctx2), KV_OK);
    EXPECT_EQ(ctx2.rectWidth, 1980000000u);
    EXPECT_EQ(ctx2.rectHeight, 1800000000u);
    EXPECT_EQ(ctx2.rectLeft, (0x7FFFFFFFu - 1980000000u) / 2);
    EXPECT_EQ(ctx2.rectTop, 0x7FFFFFFFu - 1800000000u);
}

// The high byte is the position and the low byte the total: 0x0305 is 3 of 5. A position of 0 or
// beyond the total is refused, as is a total of 129. With a total of 17, position 16 is refused
// and 17 accepted. Bits above the low 16 do not affect the range check, yet only a wholly zero
// value passes as zero: 0 is accepted, 0x10000 is not. Without KV_APPEND nothing is checked.
TEST(Append, RangesOfPositionAndTotal) {
    struct Case {
        uint32_t flags, append;
        int32_t status;
    };
    const Case cases[] = {
        {KV_APPEND, 0x0305, KV_OK},         {KV_APPEND, 0x0011, KV_ERR_APPEND},
        {KV_APPEND, 0x1011, KV_ERR_APPEND}, {KV_APPEND, 0x1010, KV_OK},
        {KV_APPEND, 0x1111, KV_OK},         {KV_APPEND, 0x8080, KV_OK},
        {KV_APPEND, 0x1181, KV_ERR_APPEND}, {KV_APPEND, 0x8180, KV_ERR_APPEND},
        {KV_APPEND, 0x1100, KV_ERR_APPEND}, {KV_APPEND, 0x10305, KV_OK},
        {KV_APPEND, 0x10000, KV_ERR_APPEND}, {KV_APPEND, 0, KV_OK},
        {KV_APPEND, 0x0101, KV_OK},         {0, 0x8180, KV_OK},
        {0, 0x0011, KV_OK},
    };
    for (const Case& c : cases) {
        Call s;
        s.options.flags = c.flags;
        s.options.append = c.append;
        CallContext ctx;
        EXPECT_EQ(s.Validate(ctx), c.status) << std::hex << c.append;
    }
}

TEST(Options, ColoursAndTransparencyFromAWholeRecord) {
    struct Case {
        uint16_t bitsPerPixel;
        uint32_t flags;
        uint32_t foreColor, backColor;
        int32_t transparent;
    };
    const Case cases[] = {
        {24, KV_COLORS | KV_TRANSPARENT, 0x00112233u, 0x00445566u, 1},
        {24, KV_TRANSPARENT, 0x00000000u, 0xFFFFFFFFu, 1},
        {24, KV_COLORS, 0x00112233u, 0x00445566u, 0},
        {1, KV_COLORS | KV_TRANSPARENT, 0x00112233u, 0x00445566u, 0},
        {4, KV_TRANSPARENT, 0x00000000u, 0xFFFFFFFFu, 1},
    };
    for (const Case& c : cases) {
        Call s;
        s.target.bmBitsPixel = c.bitsPerPixel;
        s.options.flags = c.flags;
        // Both colours are filled in for every case, so the rows without KV_COLORS prove that the
        // defaults, black on white, replace them. At 1 bit per pixel the colours are still taken
        // over but transparency is dropped.
        s.options.foreColor = 0x00112233u;
        s.options.backColor = 0x00445566u;
        CallContext ctx;
        ASSERT_EQ(s.Validate(ctx), KV_OK);
        EXPECT_EQ(ctx.foreColor, c.foreColor) << c.flags;
        EXPECT_EQ(ctx.backColor, c.backColor) << c.flags;
        EXPECT_EQ(ctx.transparent, c.transparent) << c.flags;
    }
}

TEST(Options, ShortRecordsAreReadOnlyAsFarAsTheyGo) {
    const DWORD fore = offsetof(KvCodeOneOptions, foreColor);
    struct Case {
        DWORD size;
        uint32_t foreColor;
        int32_t transparent;
    };
    const Case cases[] = {
        {fore, 0x00000000u, 0},      // 56 in the 32-bit layout: both flags ignored
        {fore + 1, 0x00000000u, 1},  // a colour only partly given is not read
        {fore + 4, 0x00112233u, 1},  // backColor lies beyond the record
    };
    for (const Case& c : cases) {
        Call s;
        s.target.bmBitsPixel = 24;
        KvCodeOneOptions full = s.options;
        // The size must be set before the copy below, since the shortened record itself tells the
        // validator how far it may read.
        full.size = c.size;
        full.flags = KV_COLORS | KV_TRANSPARENT;
        full.foreColor = 0x00112233u;
        full.backColor = 0x00445566u;
        // A heap block of exactly size bytes: a read past it shows under the
        // address sanitizer.
        auto* raw = new unsigned char[c.size];
        std::memcpy(raw, &full, c.size);
        CallContext ctx;
        // ValidateTarget is called directly because Call::Validate would pass the complete options
        // held in s.
        ctx.workTarget = s.target;
        EXPECT_EQ(ValidateTarget(ctx, reinterpret_cast<const KvCodeOneOptions*>(raw)), KV_OK);
        EXPECT_EQ(ctx.foreColor, c.foreColor) << c.size;
        // No case reaches the end of backColor, so it keeps its default even where foreColor is
        // read.
        EXPECT_EQ(ctx.backColor, 0xFFFFFFFFu) << c.size;
        EXPECT_EQ(ctx.transparent, c.transparent) << c.size;
        // The checks above are EXPECT and not ASSERT, which would return from the test on failure
        // and leak this block.
        delete[] raw;
    }
}

TEST(Options, BitOrderAboveOneCountsAsZero) {
    const uint8_t given[] = {0, 1, 2, 255};
    // An out-of-range value falls back to 0 and is not clamped to 1, so 255 gives 0.
    const uint8_t expected[] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        Call s;
        s.target.bitOrder = given[i];
        CallContext ctx;
        ASSERT_EQ(s.Validate(ctx), KV_OK);
        EXPECT_EQ(ctx.bitOrder, expected[i]);
    }
}

TEST(Options, MessageLengthUpToTheFirstZeroByte) {
    Call s;
    static const uint8_t message[] = {'A', 'B', 0, 'C'};
    s.options.data = message;
    CallContext ctx;
    ASSERT_EQ(s.Validate(ctx), KV_OK);
    EXPECT_EQ(ctx.dataLength, 2);
    // An explicit length is taken as given, so the zero byte and the 'C' after it now count as
    // data. The first call had to count for itself and stopped at 2.
    s.options.dataLength = 4;
    CallContext ctx2;
    ASSERT_EQ(s.Validate(ctx2), KV_OK);
    EXPECT_EQ(ctx2.dataLength, 4);
}

}  // namespace
