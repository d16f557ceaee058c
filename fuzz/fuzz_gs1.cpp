// Fuzz target: KvGs1Parse and KvGs1HumanForm, the GS1 library hosts in other
// languages call. Byte 0 picks the capacities, the rest is the text.
//
//   byte 0   bits 0-1 the element string's room (none, short, exact, full),
//            bits 2-3 the error's room (none, 1 byte, short, full), bit 4
//            the text read as an element string for KvGs1HumanForm as well
//
// The promises, checked on every input: a status from the header; nothing
// written outside the capacities given; on KV_GS1_ERR_SPACE only the length
// written; an error text NUL-terminated within its room; an element string
// no longer than KV_GS1_MAX_ELEMENT_STRING; and a parsed element string's
// human form, where it has one, parses back to the same element string.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kvcodeone_gs1.h"

namespace {

using kvfuzz::Broken;

constexpr uint8_t kFill = 0xA5;
constexpr size_t kGuard = 16;

// Room of `capacity` bytes with guards either side, all filled.
struct Room {
    explicit Room(LONG capacity) : bytes(static_cast<size_t>(capacity) + 2 * kGuard, kFill), capacity(capacity) {}
    char* at() { return capacity == 0 ? nullptr : reinterpret_cast<char*>(bytes.data() + kGuard); }
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (bytes[i] != kFill || bytes[bytes.size() - 1 - i] != kFill) return false;
        return true;
    }
    // No byte of the room itself written.
    bool Untouched() const {
        for (uint8_t b : bytes)
            if (b != kFill) return false;
        return true;
    }
    std::vector<uint8_t> bytes;
    LONG capacity;
};

bool IsStatus(LONG s) {
    return s == KV_GS1_OK || s == KV_GS1_ERR_ARGUMENT || s == KV_GS1_ERR_SPACE || s == KV_GS1_ERR_INVALID ||
           s == KV_GS1_ERR_MEMORY;
}

// Element string of a text the library parses, with all the room it needs.
std::string ParseFully(const std::string& text) {
    std::vector<char> out(KV_GS1_MAX_ELEMENT_STRING);
    LONG length = -1;
    char error[KV_GS1_ERROR_CAPACITY];
    const LONG s = KvGs1Parse(text.data(), static_cast<LONG>(text.size()), out.data(),
                              static_cast<LONG>(out.size()), &length, error, sizeof error);
    if (s != KV_GS1_OK) Broken("the human form of a parsed element string parses", s);
    return std::string(out.data(), static_cast<size_t>(length));
}

void CheckParse(const std::string& text, uint8_t choice) {
    // How much the whole result takes, to size the rooms around it.
    std::vector<char> full(KV_GS1_MAX_ELEMENT_STRING);
    LONG needed = -1;
    const LONG first = KvGs1Parse(text.data(), static_cast<LONG>(text.size()), full.data(),
                                  static_cast<LONG>(full.size()), &needed, nullptr, 0);
    // A text of a few kilobytes needs neither more room nor more memory.
    if (first != KV_GS1_OK && first != KV_GS1_ERR_INVALID) Broken("a parse status", first);
    if (first == KV_GS1_OK && (needed < 1 || needed > KV_GS1_MAX_ELEMENT_STRING)) Broken("an element string's length", needed);

    const LONG capacities[] = {0, needed > 1 ? needed - 1 : 0, needed > 0 ? needed : 0, KV_GS1_MAX_ELEMENT_STRING};
    const LONG errorCapacities[] = {0, 1, 7, KV_GS1_ERROR_CAPACITY};
    Room out(capacities[choice & 3]);
    Room error(errorCapacities[(choice >> 2) & 3]);
    LONG length = -7;
    const LONG s = KvGs1Parse(text.data(), static_cast<LONG>(text.size()), out.at(), out.capacity, &length, error.at(),
                              error.capacity);
    if (!IsStatus(s)) Broken("a parse status", s);
    if (!out.GuardsIntact() || !error.GuardsIntact()) Broken("nothing written outside the rooms", s);
    if (first == KV_GS1_ERR_INVALID) {
        if (s != KV_GS1_ERR_INVALID || !out.Untouched()) Broken("a refusal is the same refusal, the result untouched", s);
    } else if (out.capacity < needed) {
        if (s != KV_GS1_ERR_SPACE || length != needed || !out.Untouched()) Broken("no room: the length needed alone", s);
    } else {
        if (s != KV_GS1_OK || length != needed || std::memcmp(out.at(), full.data(), static_cast<size_t>(needed)) != 0)
            Broken("the same element string in any room that holds it", s);
    }
    if (error.capacity > 0) {
        const char* e = error.at();
        if (std::memchr(e, '\0', static_cast<size_t>(error.capacity)) == nullptr) Broken("the error NUL-terminated in its room");
        if (s == KV_GS1_ERR_INVALID && error.capacity == KV_GS1_ERROR_CAPACITY && e[0] == '\0')
            Broken("a refusal says why");
    }
    if (first != KV_GS1_OK) return;

    // The human form of what was parsed parses back to it. (AIs of prefixes
    // not assigned are taken as given, and then have no human form: their
    // length is not known to split the element string by.)
    const std::string parsed(full.data(), static_cast<size_t>(needed));
    std::vector<char> human(2 * parsed.size());
    LONG humanLength = -1;
    const LONG h = KvGs1HumanForm(parsed.data(), static_cast<LONG>(parsed.size()), human.data(),
                                  static_cast<LONG>(human.size()), &humanLength);
    if (h != KV_GS1_OK && h != KV_GS1_ERR_INVALID) Broken("a human-form status", h);
    if (h == KV_GS1_OK && ParseFully(std::string(human.data(), static_cast<size_t>(humanLength))) != parsed)
        Broken("the human form parses back to the element string");
}

void CheckHumanForm(const std::string& elementString, uint8_t choice) {
    const LONG capacity = static_cast<LONG>((choice & 1) ? elementString.size() : 2 * elementString.size());
    Room out(capacity);
    LONG length = -7;
    const LONG s = KvGs1HumanForm(elementString.data(), static_cast<LONG>(elementString.size()), out.at(), capacity,
                                  &length);
    if (!IsStatus(s) || s == KV_GS1_ERR_ARGUMENT || s == KV_GS1_ERR_MEMORY) Broken("a human-form status", s);
    if (!out.GuardsIntact()) Broken("nothing written outside the room", s);
    if (s == KV_GS1_ERR_SPACE && (length <= capacity || !out.Untouched())) Broken("no room: the length needed alone", s);
    if (s == KV_GS1_OK && capacity == static_cast<LONG>(2 * elementString.size()) && length > capacity)
        Broken("twice the element string suffices", length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1 || size > 8192) return 0;
    const uint8_t choice = in[0];
    const std::string text(reinterpret_cast<const char*>(in + 1), size - 1);
    CheckParse(text, choice);
    if (choice & 0x10) CheckHumanForm(text, static_cast<uint8_t>(choice >> 5));
    return 0;
}
