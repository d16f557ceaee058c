// The GS1 library's public operations: the command's own parser
// (src/gs1/element_string.h) behind a C interface, its results copied into
// the host's buffers. Nothing throws out of them: the strings the parser
// builds can raise only bad_alloc.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "kvcodeone_gs1.h"
#include "src/gs1/element_string.h"

static_assert(KV_GS1_MAX_ELEMENT_STRING == kvcodeone::gs1::kMaxGs1ElementStringBytes);

namespace kvcodeone::gs1api {
namespace {

constexpr DWORD kVersion = 0x00020018u;  // 2.24, the writer's

// The bytes into out when they fit; their count in *length either way.
LONG Deliver(const std::string& bytes, char* out, LONG capacity, LONG* length) {
    // Results are held to a few thousand bytes by the parser's limit.
    *length = static_cast<LONG>(bytes.size());
    if (bytes.size() > static_cast<size_t>(capacity)) return KV_GS1_ERR_SPACE;
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    return KV_GS1_OK;
}

// A NUL-terminated copy of text, cut to fit.
void CopyText(const std::string& text, char* out, LONG capacity) {
    if (out == nullptr || capacity <= 0) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

bool BadBuffer(const void* buffer, LONG capacity) { return capacity < 0 || (buffer == nullptr && capacity > 0); }

}  // namespace
}  // namespace kvcodeone::gs1api

extern "C" {

KV_GS1_EXPORT DWORD KV_API KvGs1GetVersion(void) {
    return kvcodeone::gs1api::kVersion;
}

KV_GS1_EXPORT LONG KV_API KvGs1Parse(const char* text, LONG textLength, char* elementString, LONG capacity,
                                     LONG* length, char* error, LONG errorCapacity) {
    using namespace kvcodeone::gs1api;
    if (text == nullptr || textLength < 0 || length == nullptr || BadBuffer(elementString, capacity) ||
        BadBuffer(error, errorCapacity))
        return KV_GS1_ERR_ARGUMENT;
    try {
        std::string parsed, problem;
        const bool ok = kvcodeone::gs1::ParseGs1(std::string_view(text, static_cast<size_t>(textLength)), parsed,
                                                 problem);
        CopyText(problem, error, errorCapacity);
        if (!ok) return KV_GS1_ERR_INVALID;
        return Deliver(parsed, elementString, capacity, length);
    } catch (...) {
        return KV_GS1_ERR_MEMORY;
    }
}

KV_GS1_EXPORT LONG KV_API KvGs1HumanForm(const char* elementString, LONG length, char* text, LONG capacity,
                                         LONG* textLength) {
    using namespace kvcodeone::gs1api;
    if (elementString == nullptr || length < 0 || textLength == nullptr || BadBuffer(text, capacity))
        return KV_GS1_ERR_ARGUMENT;
    try {
        std::string human;
        if (!kvcodeone::gs1::Gs1HumanForm(std::string_view(elementString, static_cast<size_t>(length)), human))
            return KV_GS1_ERR_INVALID;
        return Deliver(human, text, capacity, textLength);
    } catch (...) {
        return KV_GS1_ERR_MEMORY;
    }
}

}  // extern "C"
