// The reader behind a C function, for the bindings' tests.
#include <cstring>

#include "bindings/testing/kvcodeone_testing.h"
#include "src/read/reader.h"

namespace rd = kvcodeone::reader;

extern "C" int32_t KvTestReadSymbol(const uint8_t* bits, int32_t stride, int32_t width, int32_t rows,
                                    int32_t bitsPerPixel, int32_t bitOrder, uint8_t* message, int32_t capacity,
                                    KvTestReadInfo* info) {
    // A null message is accepted with capacity 0, which lets a caller ask for the length alone. A
    // negative stride passes, only 0 is refused. On a bad argument info is left untouched.
    if (bits == nullptr || info == nullptr || width <= 0 || rows <= 0 || stride == 0 || capacity < 0 ||
        (message == nullptr && capacity > 0) || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return KVTEST_READ_BAD_ARGUMENT;
    // Clearing first means that the failure returns below leave the length, append and program
    // fields at 0.
    std::memset(info, 0, sizeof *info);

    kvcodeone::Surface surface;
    // The reader only reads; the surface type serves the painter as well.
    surface.bits = const_cast<uint8_t*>(bits);
    surface.stride = stride;
    surface.rows = rows;
    surface.bitsPerPixel = static_cast<uint16_t>(bitsPerPixel);
    surface.bitOrder = static_cast<uint8_t>(bitOrder != 0);

    const rd::ReadResult result = rd::FindAndReadSymbol(surface, width);
    // The placement and the correction count are copied before the status is examined, so a caller
    // gets what the reader reported even when the read failed.
    info->version = result.placement.version;
    info->left = result.placement.left;
    info->top = result.placement.top;
    info->moduleSize = result.placement.moduleSize;
    info->corrected = result.corrected;
    switch (result.status) {
    case rd::ReadStatus::kOk: break;
    case rd::ReadStatus::kNotFound: return KVTEST_READ_NOT_FOUND;
    case rd::ReadStatus::kUncorrectable: return KVTEST_READ_UNCORRECTABLE;
    case rd::ReadStatus::kBadData: return KVTEST_READ_BAD_DATA;
    }
    const rd::DecodedMessage& decoded = result.message;
    info->length = static_cast<int32_t>(decoded.bytes.size());
    info->append = decoded.append ? 1 : 0;
    info->appendPosition = decoded.appendPosition;
    info->appendTotal = decoded.appendTotal;
    info->program = decoded.program ? 1 : 0;
    // The length is already stored here: a 20-byte message with capacity 16 returns
    // KVTEST_READ_SMALL_BUFFER with length 20 and copies nothing.
    if (info->length > capacity) return KVTEST_READ_SMALL_BUFFER;
    // An empty message skips the copy, since message may be null when capacity is 0.
    if (info->length > 0) std::memcpy(message, decoded.bytes.data(), decoded.bytes.size());
    return KVTEST_READ_OK;
}
