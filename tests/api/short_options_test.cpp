// Options records shorter than the whole: the library reads no byte beyond
// the size the host declares, and a field that size does not wholly hold
// counts as its default. Every record here ends against an inaccessible page.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/api/options.h"
#include "support/api_fixture.h"
#include "support/guarded_memory.h"

namespace {

using kvtest::Canvas;
using kvtest::GuardedBlock;
using kvtest::GuardSide;

struct Field {
    size_t offset, length;
};
#define FIELD(name) Field{offsetof(KvCodeOneOptions, name), sizeof(KvCodeOneOptions::name)}
const Field kFields[] = {
    FIELD(units),      FIELD(left),         FIELD(top),        FIELD(width),   FIELD(height),
    FIELD(flags),      FIELD(data),         FIELD(dataHandle), FIELD(moduleSize), FIELD(moduleHeight),
    FIELD(dataLength), FIELD(version),      FIELD(append),     FIELD(foreColor), FIELD(backColor),
};
#undef FIELD

const BYTE kMessage[] = "HELLO\0WORLD";

// Field by field, padding aside.
bool SameFields(const KvCodeOneOptions& a, const KvCodeOneOptions& b) {
    if (a.size != b.size) return false;
    for (const Field& f : kFields)
        if (std::memcmp(reinterpret_cast<const char*>(&a) + f.offset, reinterpret_cast<const char*>(&b) + f.offset,
                        f.length) != 0)
            return false;
    return true;
}

// A record in which every field differs from its default and matters.
KvCodeOneOptions FullRecord() {
    KvCodeOneOptions o;
    KvCodeOneWriteInit(&o, sizeof o);
    o.units = KV_UNITS_INCH100;
    o.left = 1;
    o.top = 2;
    o.width = 90;
    o.height = 90;
    o.flags = KV_ALIGN_HCENTER | KV_ALIGN_BOTTOM | KV_APPEND | KV_COLORS | KV_TRANSPARENT;
    o.data = kMessage;
    o.moduleSize = 20;
    o.moduleHeight = 40;
    o.dataLength = 11;
    o.version = 4;
    o.append = 0x0302;
    o.foreColor = 0x00102030u;
    o.backColor = 0x00405060u;
    return o;
}

// What a record of size bytes stands for: its wholly held fields, defaults
// for the rest, in a whole record. Transparency needs the colours' offset.
KvCodeOneOptions Meaning(const KvCodeOneOptions& full, DWORD size) {
    KvCodeOneOptions m;
    KvCodeOneWriteInit(&m, sizeof m);
    for (const Field& f : kFields)
        if (size >= f.offset + f.length)
            std::memcpy(reinterpret_cast<char*>(&m) + f.offset, reinterpret_cast<const char*>(&full) + f.offset,
                        f.length);
    if (size <= offsetof(KvCodeOneOptions, foreColor)) m.flags &= ~KV_TRANSPARENT;
    return m;
}

struct Outcome {
    LONG status;
    std::vector<uint8_t> pixels;
};

Outcome Draw(const KvCodeOneOptions* options) {
    Canvas canvas(400, 400, 24, 0x5A);
    KvCodeOneTarget t = canvas.Target();
    Outcome out;
    out.status = KvCodeOneWrite(&t, options);
    out.pixels = canvas.pixels;
    return out;
}

// Every declared size from the size field alone up past the whole record,
// each in a block of that many bytes (rounded up to the record's alignment)
// ending at an inaccessible page, the slack after size filled with 0xFF.
TEST(ShortOptions, FieldsBeyondTheSizeAreTheirDefaults) {
    const KvCodeOneOptions full = FullRecord();
    const size_t align = alignof(KvCodeOneOptions);
    for (DWORD size = sizeof(DWORD); size <= sizeof(KvCodeOneOptions) + 8; ++size) {
        const size_t held = size < sizeof full ? size : sizeof full;
        GuardedBlock block((held + align - 1) / align * align, GuardSide::kAfter, 0xFF);
        ASSERT_TRUE(block.ok());
        std::memcpy(block.data(), &full, held);
        auto* record = reinterpret_cast<KvCodeOneOptions*>(block.data());
        record->size = size;
        const std::vector<uint8_t> before(block.data(), block.data() + block.size());

        const KvCodeOneOptions meaning = Meaning(full, size);
        const Outcome expected = Draw(&meaning);
        const Outcome got = Draw(record);
        EXPECT_EQ(got.status, expected.status) << "size " << size;
        EXPECT_TRUE(got.pixels == expected.pixels) << "size " << size;
        EXPECT_TRUE(std::memcmp(block.data(), before.data(), before.size()) == 0) << "size " << size;

        KvCodeOneTarget t{};
        t.dpiX = 300;
        KvCodeOneOptions meaningQuery = meaning;
        const LONG expectedSize = KvCodeOneWriteGetSize(&t, &meaningQuery);
        EXPECT_EQ(KvCodeOneWriteGetSize(&t, record), expectedSize) << "size " << size;
        std::vector<uint8_t> after(before);
        if (expectedSize == KV_OK) {
            std::memcpy(after.data() + offsetof(KvCodeOneOptions, width), &meaningQuery.width, sizeof(LONG));
            std::memcpy(after.data() + offsetof(KvCodeOneOptions, height), &meaningQuery.height, sizeof(LONG));
        }
        EXPECT_TRUE(std::memcmp(block.data(), after.data(), after.size()) == 0) << "size " << size;
    }
}

// The records a host might keep from an older layout or get wrong: the size
// field alone, up to height, 32 bytes, up to append.
TEST(ShortOptions, ShortRecordsAgainstAGuardPage) {
    struct Case {
        DWORD size;
        LONG draw, query;
    };
    // Up to height neither data nor dataHandle is held: no message. With
    // 4-byte pointers 32 bytes hold data; with 8-byte ones they do not.
    const bool narrow = offsetof(KvCodeOneOptions, dataHandle) <= 32;
    const Case cases[] = {
        {4, KV_ERR_NODATA, KV_ERR_NODATA},
        {24, KV_ERR_NODATA, KV_ERR_NODATA},
        {32, narrow ? KV_OK : KV_ERR_NODATA, narrow ? KV_OK : KV_ERR_NODATA},
        {static_cast<DWORD>(offsetof(KvCodeOneOptions, foreColor)), KV_OK, KV_OK},
    };
    const size_t align = alignof(KvCodeOneOptions);
    for (const Case& c : cases) {
        GuardedBlock block((c.size + align - 1) / align * align, GuardSide::kAfter, 0);
        ASSERT_TRUE(block.ok());
        KvCodeOneOptions o = kvtest::Options("HELLO");
        std::memcpy(block.data(), &o, c.size);
        auto* record = reinterpret_cast<KvCodeOneOptions*>(block.data());
        record->size = c.size;

        Canvas canvas(200, 150, 8, 0x5A);
        KvCodeOneTarget t = canvas.Target();
        EXPECT_EQ(KvCodeOneWrite(&t, record), c.draw) << c.size;
        EXPECT_EQ(KvCodeOneWriteGetSize(&t, record), c.query) << c.size;
        if (c.query == KV_OK) {
            EXPECT_EQ(record->width, 110) << c.size;
            EXPECT_EQ(record->height, 100) << c.size;
        }
        EXPECT_EQ(KvCodeOneWriteBitmap(&t, record, nullptr), KV_ERR_BITMAP);
    }
}

// The validator's defaults are the ones KvCodeOneWriteInit hands out.
TEST(ShortOptions, DefaultsAreInitsRecord) {
    KvCodeOneOptions init;
    std::memset(&init, 0x77, sizeof init);
    KvCodeOneWriteInit(&init, sizeof init);
    const KvCodeOneOptions defaults = kvcodeone::DefaultOptionsRecord();
    EXPECT_TRUE(SameFields(init, defaults));

    KvCodeOneOptions empty;
    std::memset(&empty, 0x77, sizeof empty);
    empty.size = 0;
    KvCodeOneOptions covered = kvcodeone::CoveredOptions(empty);
    EXPECT_EQ(covered.size, 0u);
    covered.size = defaults.size;
    EXPECT_TRUE(SameFields(covered, defaults));
}

}  // namespace
