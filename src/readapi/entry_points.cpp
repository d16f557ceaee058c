// The reader's public operations: check the description, read, and keep
// what was found behind the handle. Nothing throws out of them: the only
// exception the reader's allocations raise is bad_alloc.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "kvcodeone_read.h"
#include "src/read/reader.h"
#include "src/readapi/image_desc.h"
#include "src/readapi/results.h"

// The records are laid out alike by every compiler of a platform: no
// padding anywhere, the doubles on 8-byte offsets.
static_assert(sizeof(void*) != 4 || (sizeof(KvReadImageDesc) == 28 && sizeof(KvReadSymbol) == 112));
static_assert(sizeof(void*) != 8 || (sizeof(KvReadImageDesc) == 32 && sizeof(KvReadSymbol) == 120));
static_assert(offsetof(KvReadSymbol, angle) == 32 && offsetof(KvReadSymbol, corners) == 40 &&
              offsetof(KvReadSymbol, data) == 104);

namespace kvcodeone::readapi {
namespace {

constexpr DWORD kVersion = 0x00020018u;  // 2.24, the writer's

void Keep(const reader::ReadResult& result, KvReadResults::Found& found) {
    const reader::DecodedMessage& message = result.message;
    found.message.assign(message.bytes.begin(), message.bytes.end());
    if (message.eci) {
        for (const reader::EciSegment& segment : message.eciSegments) {
            found.eci.push_back(KvReadEciSegment{segment.eci, static_cast<LONG>(segment.begin)});
        }
    }
    KvReadSymbol& record = found.record;
    record.size = sizeof(KvReadSymbol);
    record.version = result.placement.version;
    record.flags = (message.append ? KV_READ_APPEND : 0u) | (message.program ? KV_READ_PROGRAM : 0u) |
                   (message.gs1 ? KV_READ_GS1 : 0u) | (message.eci ? KV_READ_ECI : 0u) |
                   (result.placement.mirrored ? KV_READ_MIRRORED : 0u);
    if (message.append) {
        record.append = (static_cast<DWORD>(message.appendPosition) & 0xFFu) |
                        ((static_cast<DWORD>(message.appendTotal) & 0xFFu) << 8);
    }
    // A message is at most a few thousand bytes: its length and offsets fit.
    record.dataLength = static_cast<LONG>(found.message.size());
    record.corrected = result.corrected;
    record.erasures = result.erasures;
    record.eciCount = static_cast<LONG>(found.eci.size());
    record.angle = result.angle;
    for (int i = 0; i < 8; ++i) record.corners[i] = result.corners[i];
}

LONG Read(const KvReadImageDesc& image, KvReadResults*& out) {
    const std::size_t most =
        image.maxSymbols == 0 ? KV_READ_DEFAULT_SYMBOLS : static_cast<std::size_t>(image.maxSymbols);
    const std::vector<reader::ReadResult> found = reader::ReadImage(ViewOf(image), most);
    auto results = std::make_unique<KvReadResults>();
    for (const reader::ReadResult& result : found) {
        if (result.status != reader::ReadStatus::kOk) continue;
        results->symbols.emplace_back();
        Keep(result, results->symbols.back());
    }
    // Pointers into the vectors only now that the symbols stay where they are.
    for (KvReadResults::Found& symbol : results->symbols) {
        symbol.record.data = symbol.message.empty() ? nullptr : symbol.message.data();
        symbol.record.eciSegments = symbol.eci.empty() ? nullptr : symbol.eci.data();
    }
    out = results.release();
    return KV_READ_OK;
}

// How many bytes of the record to copy: up to the end of the last field
// that size wholly holds.
std::size_t HeldBytes(DWORD size) {
    constexpr std::size_t kEnds[] = {
        offsetof(KvReadSymbol, version) + sizeof(LONG),
        offsetof(KvReadSymbol, flags) + sizeof(DWORD),
        offsetof(KvReadSymbol, append) + sizeof(DWORD),
        offsetof(KvReadSymbol, dataLength) + sizeof(LONG),
        offsetof(KvReadSymbol, corrected) + sizeof(LONG),
        offsetof(KvReadSymbol, erasures) + sizeof(LONG),
        offsetof(KvReadSymbol, eciCount) + sizeof(LONG),
        offsetof(KvReadSymbol, angle) + sizeof(double),
        offsetof(KvReadSymbol, corners) + sizeof(double[8]),
        offsetof(KvReadSymbol, data) + sizeof(const BYTE*),
        offsetof(KvReadSymbol, eciSegments) + sizeof(const KvReadEciSegment*),
    };
    std::size_t held = sizeof(DWORD);
    for (std::size_t end : kEnds) {
        if (end <= size) held = end;
    }
    return held;
}

}  // namespace
}  // namespace kvcodeone::readapi

extern "C" {

KV_READ_EXPORT DWORD KV_API KvReadGetVersion(void) {
    return kvcodeone::readapi::kVersion;
}

// The host's records may lie at any address (the header asks for none), so
// they are read as bytes: the description into a copy of our own, the symbol
// record's size field alone.

KV_READ_EXPORT LONG KV_API KvReadImage(const KvReadImageDesc* image, KvReadResults** results) {
    if (results == nullptr) return KV_READ_ERR_NORESULTS;
    *results = nullptr;
    if (image == nullptr) return KV_READ_ERR_NOIMAGE;
    DWORD size = 0;
    std::memcpy(&size, image, sizeof size);
    if (size < sizeof(KvReadImageDesc)) return KV_READ_ERR_RECORD;
    KvReadImageDesc desc;
    std::memcpy(&desc, image, sizeof desc);
    const LONG status = kvcodeone::readapi::CheckImage(&desc);
    if (status != KV_READ_OK) return status;
    try {
        return kvcodeone::readapi::Read(desc, *results);
    } catch (const std::bad_alloc&) {
        return KV_READ_ERR_MEMORY;
    } catch (...) {
        // Only a container's length_error is left, which an image within the
        // limits cannot raise; it too is memory the call could not have.
        return KV_READ_ERR_MEMORY;
    }
}

KV_READ_EXPORT LONG KV_API KvReadCount(const KvReadResults* results) {
    // The count is at most maxSymbols, a LONG.
    return results == nullptr ? 0 : static_cast<LONG>(results->symbols.size());
}

KV_READ_EXPORT LONG KV_API KvReadSymbolAt(const KvReadResults* results, LONG index, KvReadSymbol* symbol) {
    if (results == nullptr) return KV_READ_ERR_NORESULTS;
    if (symbol == nullptr) return KV_READ_ERR_RECORD;
    DWORD size = 0;
    std::memcpy(&size, symbol, sizeof size);
    if (size < 8) return KV_READ_ERR_RECORD;
    if (index < 0 || static_cast<std::size_t>(index) >= results->symbols.size()) return KV_READ_ERR_INDEX;
    const std::size_t held = kvcodeone::readapi::HeldBytes(size);
    const auto* from = reinterpret_cast<const unsigned char*>(&results->symbols[static_cast<std::size_t>(index)].record);
    // The size field stays the host's.
    std::memcpy(reinterpret_cast<unsigned char*>(symbol) + sizeof(DWORD), from + sizeof(DWORD), held - sizeof(DWORD));
    return KV_READ_OK;
}

KV_READ_EXPORT void KV_API KvReadFree(KvReadResults* results) {
    delete results;
}

}  // extern "C"
