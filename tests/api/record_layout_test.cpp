// The records as hosts declare them: exact 32-bit offsets (every field of both
// tables), and with 8-byte pointers only the fields from data and from bmBits
// on move. The C view of the header must agree with the C++ one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "api/header_c_test.h"
#include "kvcodeone.h"
#include "support/api_fixture.h"

namespace {

constexpr bool kNarrowPointers = sizeof(void*) == 4;

struct Field {
    const char* name;
    size_t offset;  // as this compiler lays it out
    size_t at32;    // the documented 32-bit offset
    size_t at64;    // where it lands with 8-byte pointers
    bool moves;     // from data / bmBits on
};

#define KV_FIELD(record, field, at32, at64, moves) {#field, offsetof(record, field), at32, at64, moves}

const Field kOptionsFields[KV_C_OPTIONS_FIELDS] = {
    KV_FIELD(KvCodeOneOptions, size, 0, 0, false),
    KV_FIELD(KvCodeOneOptions, units, 4, 4, false),
    KV_FIELD(KvCodeOneOptions, left, 8, 8, false),
    KV_FIELD(KvCodeOneOptions, top, 12, 12, false),
    KV_FIELD(KvCodeOneOptions, width, 16, 16, false),
    KV_FIELD(KvCodeOneOptions, height, 20, 20, false),
    KV_FIELD(KvCodeOneOptions, flags, 24, 24, false),
    KV_FIELD(KvCodeOneOptions, data, 28, 32, true),
    KV_FIELD(KvCodeOneOptions, dataHandle, 32, 40, true),
    KV_FIELD(KvCodeOneOptions, moduleSize, 36, 48, true),
    KV_FIELD(KvCodeOneOptions, moduleHeight, 40, 52, true),
    KV_FIELD(KvCodeOneOptions, dataLength, 44, 56, true),
    KV_FIELD(KvCodeOneOptions, version, 48, 60, true),
    KV_FIELD(KvCodeOneOptions, append, 52, 64, true),
    KV_FIELD(KvCodeOneOptions, foreColor, 56, 68, true),
    KV_FIELD(KvCodeOneOptions, backColor, 60, 72, true),
};

const Field kTargetFields[KV_C_TARGET_FIELDS] = {
    KV_FIELD(KvCodeOneTarget, bmType, 0, 0, false),
    KV_FIELD(KvCodeOneTarget, bmWidth, 4, 4, false),
    KV_FIELD(KvCodeOneTarget, bmHeight, 8, 8, false),
    KV_FIELD(KvCodeOneTarget, bmWidthBytes, 12, 12, false),
    KV_FIELD(KvCodeOneTarget, bmPlanes, 16, 16, false),
    KV_FIELD(KvCodeOneTarget, bmBitsPixel, 18, 18, false),
    KV_FIELD(KvCodeOneTarget, bmBits, 20, 24, true),
    KV_FIELD(KvCodeOneTarget, rowCount, 24, 32, true),
    KV_FIELD(KvCodeOneTarget, dpiX, 28, 36, true),
    KV_FIELD(KvCodeOneTarget, dpiY, 32, 40, true),
    KV_FIELD(KvCodeOneTarget, recordSize, 36, 44, true),
    KV_FIELD(KvCodeOneTarget, bitsHandle, 40, 48, true),
    KV_FIELD(KvCodeOneTarget, bitOrder, 44, 56, true),
    KV_FIELD(KvCodeOneTarget, monoPolarity, 45, 57, true),
    KV_FIELD(KvCodeOneTarget, reserved, 46, 58, true),
};

#undef KV_FIELD

void ExpectLayout(const Field* fields, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Field& f = fields[i];
        if (kNarrowPointers) {
            EXPECT_EQ(f.offset, f.at32) << f.name;
        } else {
            if (!f.moves) {
                EXPECT_EQ(f.offset, f.at32) << f.name << " must not move with wide pointers";
            }
            EXPECT_EQ(f.offset, f.at64) << f.name;
        }
    }
}

TEST(RecordLayout, OptionsFieldsAtTheirOffsets) {
    ExpectLayout(kOptionsFields, KV_C_OPTIONS_FIELDS);
    EXPECT_EQ(sizeof(KvCodeOneOptions), kNarrowPointers ? 64u : 80u);
}

TEST(RecordLayout, TargetFieldsAtTheirOffsets) {
    ExpectLayout(kTargetFields, KV_C_TARGET_FIELDS);
    EXPECT_EQ(sizeof(KvCodeOneTarget), kNarrowPointers ? 48u : 64u);
}

// GetObject fills a BITMAP: the target's first fields must be one.
TEST(RecordLayout, TargetBeginsWithABitmap) {
    EXPECT_EQ(offsetof(KvCodeOneTarget, bmType), offsetof(BITMAP, bmType));
    EXPECT_EQ(offsetof(KvCodeOneTarget, bmWidth), offsetof(BITMAP, bmWidth));
    EXPECT_EQ(offsetof(KvCodeOneTarget, bmHeight), offsetof(BITMAP, bmHeight));
    EXPECT_EQ(offsetof(KvCodeOneTarget, bmWidthBytes), offsetof(BITMAP, bmWidthBytes));
    EXPECT_EQ(offsetof(KvCodeOneTarget, bmPlanes), offsetof(BITMAP, bmPlanes));
    EXPECT_EQ(offsetof(KvCodeOneTarget, bmBitsPixel), offsetof(BITMAP, bmBitsPixel));
    EXPECT_EQ(offsetof(KvCodeOneTarget, bmBits), offsetof(BITMAP, bmBits));
    EXPECT_EQ(offsetof(KvCodeOneTarget, rowCount), sizeof(BITMAP));
    if (kNarrowPointers) {
        EXPECT_EQ(sizeof(BITMAP), 24u);
    }
}

TEST(RecordLayout, CompiledAsCTheSame) {
    KvCLayout c{};
    KvCGetLayout(&c);
    EXPECT_EQ(c.optionsSize, sizeof(KvCodeOneOptions));
    EXPECT_EQ(c.targetSize, sizeof(KvCodeOneTarget));
    for (size_t i = 0; i < KV_C_OPTIONS_FIELDS; ++i)
        EXPECT_EQ(c.optionsOffsets[i], kOptionsFields[i].offset) << kOptionsFields[i].name;
    for (size_t i = 0; i < KV_C_TARGET_FIELDS; ++i)
        EXPECT_EQ(c.targetOffsets[i], kTargetFields[i].offset) << kTargetFields[i].name;
}

TEST(RecordLayout, CallableFromC) {
    EXPECT_EQ(KvCCountOperations(), 6);
    EXPECT_EQ(KvCGetVersion(), 0x00020018u);
    EXPECT_EQ(KvCWriteWithoutTarget(), KV_ERR_NOTARGET);

    KvCodeOneOptions options;
    std::memset(&options, 0xCD, sizeof options);
    EXPECT_EQ(KvCInit(&options, sizeof options), KV_OK);
    EXPECT_EQ(options.size, sizeof options);
    EXPECT_EQ(options.backColor, 0xFFFFFFFFu);
}

// Asked for more, KvCodeOneWriteInit fills the whole record at this pointer
// width and not one byte past it.
TEST(RecordLayout, InitFillsTheWholeRecordAndNoMore) {
    constexpr size_t kGuard = 16;
    std::vector<unsigned char> memory(sizeof(KvCodeOneOptions) + kGuard, 0xCD);
    auto* options = reinterpret_cast<KvCodeOneOptions*>(memory.data());
    ASSERT_EQ(KvCodeOneWriteInit(options, 1000), KV_OK);
    EXPECT_EQ(options->size, sizeof(KvCodeOneOptions));
    EXPECT_EQ(options->data, nullptr);
    EXPECT_EQ(options->dataHandle, nullptr);
    EXPECT_EQ(options->foreColor, 0u);
    EXPECT_EQ(options->backColor, 0xFFFFFFFFu);
    for (size_t i = sizeof(KvCodeOneOptions); i < memory.size(); ++i) EXPECT_EQ(memory[i], 0xCD) << i;
}

// The colours are read only from records that reach them: the threshold is
// where foreColor sits at this pointer width, not the 32-bit offset 56.
TEST(RecordLayout, ColoursReadOnlyWhenTheRecordHoldsThem) {
    struct Case {
        DWORD size;
        uint8_t quietZone;  // each byte of the top-left pixel at 24 bpp
    };
    const Case cases[] = {
        {static_cast<DWORD>(offsetof(KvCodeOneOptions, foreColor)), 0xFF},  // default white
        {static_cast<DWORD>(sizeof(KvCodeOneOptions)), 0x40},               // backColor
    };
    for (const Case& c : cases) {
        kvtest::Canvas canvas(160, 160, 24, 0x5A);
        KvCodeOneTarget target = canvas.Target();
        KvCodeOneOptions options = kvtest::Options("A");
        options.flags = KV_COLORS;
        options.foreColor = 0x00101010u;
        options.backColor = 0x00404040u;  // grey: the same bytes in either colour order
        options.size = c.size;
        ASSERT_EQ(KvCodeOneWrite(&target, &options), KV_OK) << c.size;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(canvas.pixels[i], c.quietZone) << "size " << c.size << " byte " << i;
    }
}

}  // namespace
