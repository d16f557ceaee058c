#include "src/api/options.h"

#include <cstring>

namespace kvcodeone {
namespace {

struct Field {
    size_t offset;
    size_t length;
};

#define KV_FIELD(name) Field{offsetof(KvCodeOneOptions, name), sizeof(KvCodeOneOptions::name)}
// Every field but size, in record order. With 8-byte pointers the fields
// from data on move and padding may sit between them; padding is never read.
constexpr Field kFields[] = {
    KV_FIELD(units),      KV_FIELD(left),       KV_FIELD(top),          KV_FIELD(width),
    KV_FIELD(height),     KV_FIELD(flags),      KV_FIELD(data),         KV_FIELD(dataHandle),
    KV_FIELD(moduleSize), KV_FIELD(moduleHeight), KV_FIELD(dataLength), KV_FIELD(version),
    KV_FIELD(append),     KV_FIELD(foreColor),  KV_FIELD(backColor),
};
#undef KV_FIELD

}  // namespace

KvCodeOneOptions CoveredOptions(const KvCodeOneOptions& host) {
    // A whole record, as hosts built against this header pass it, in one
    // copy rather than field by field.
    if (host.size >= sizeof(KvCodeOneOptions)) {
        KvCodeOneOptions copy;
        std::memcpy(&copy, &host, sizeof copy);
        return copy;
    }
    KvCodeOneOptions copy = DefaultOptionsRecord();
    copy.size = host.size;
    const auto* from = reinterpret_cast<const unsigned char*>(&host);
    auto* to = reinterpret_cast<unsigned char*>(&copy);
    for (const Field& f : kFields)
        if (OptionsCover(copy.size, f.offset, f.length)) std::memcpy(to + f.offset, from + f.offset, f.length);
    return copy;
}

}  // namespace kvcodeone
