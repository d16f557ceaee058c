// The reader's header as C and C++ see it: the same records, the five
// operations, calls from C.
#include <gtest/gtest.h>

#include <cstddef>

#include "kvcodeone_read.h"
#include "readapi/read_header_c_test.h"

namespace {

// Compares the reader's records and operations as C++ sees them with what the C unit reports.
// Sizes and offsets are taken on both sides and matched index by index, so a difference in packing
// or field order shows up as the number of the field. The second test makes a real call from C and
// checks the status and the count that come back.
TEST(ReadHeader, CLaysOutTheRecordsAsCxx) {
    KvReadCLayout c{};
    KvReadCGetLayout(&c);
    EXPECT_EQ(c.descSize, sizeof(KvReadImageDesc));
    EXPECT_EQ(c.symbolSize, sizeof(KvReadSymbol));
    EXPECT_EQ(c.segmentSize, sizeof(KvReadEciSegment));
    const size_t desc[KV_C_DESC_FIELDS] = {
        offsetof(KvReadImageDesc, size),   offsetof(KvReadImageDesc, format),     offsetof(KvReadImageDesc, width),
        offsetof(KvReadImageDesc, height), offsetof(KvReadImageDesc, stride),     offsetof(KvReadImageDesc, maxSymbols),
        offsetof(KvReadImageDesc, pixels)};
    const size_t symbol[KV_C_SYMBOL_FIELDS] = {
        offsetof(KvReadSymbol, size),      offsetof(KvReadSymbol, version),    offsetof(KvReadSymbol, flags),
        offsetof(KvReadSymbol, append),    offsetof(KvReadSymbol, dataLength), offsetof(KvReadSymbol, corrected),
        offsetof(KvReadSymbol, erasures),  offsetof(KvReadSymbol, eciCount),   offsetof(KvReadSymbol, angle),
        offsetof(KvReadSymbol, corners),   offsetof(KvReadSymbol, data),       offsetof(KvReadSymbol, eciSegments)};
    for (int i = 0; i < KV_C_DESC_FIELDS; ++i) EXPECT_EQ(c.descOffsets[i], desc[i]) << i;
    for (int i = 0; i < KV_C_SYMBOL_FIELDS; ++i) EXPECT_EQ(c.symbolOffsets[i], symbol[i]) << i;
    // No padding: every field follows the one before.
    EXPECT_EQ(symbol[KV_C_SYMBOL_FIELDS - 1] + sizeof(void*), sizeof(KvReadSymbol));
    // With 8-byte pointers, for example, pixels starts at 24 and ends at 32, which must be the
    // whole record.
    EXPECT_EQ(desc[KV_C_DESC_FIELDS - 1] + sizeof(void*), sizeof(KvReadImageDesc));
}

TEST(ReadHeader, CallsFromC) {
    EXPECT_EQ(KvReadCCountOperations(), 5);
    // Starts at a value no read gives, so the 0 expected below must have been stored by the call.
    LONG count = -1;
    EXPECT_EQ(KvReadCBlank(40, 30, &count), KV_READ_OK);
    EXPECT_EQ(count, 0);
}

}  // namespace
