// Helpers for the encoder tests: run the encoder on a byte string and take
// the codewords it reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/encode/encoder.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::testing {

using Codewords = std::vector<int>;

struct Encoded {
    int32_t count = 0;
    std::vector<uint8_t> buffer;  // all kCodewordBufferSize bytes
    // The first count codewords (nothing on failure).
    Codewords Used() const {
        Codewords c;
        for (int32_t i = 0; i < count; ++i) c.push_back(buffer[i]);
        return c;
    }
};

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

inline Encoded EncodeFor(const std::vector<uint8_t>& message, int32_t capacity, uint32_t flags = 0,
                         uint32_t append = 0) {
    Encoded e;
    e.buffer.assign(kCodewordBufferSize, 0);
    e.count = EncodeCodewords(e.buffer.data(), message.data(), capacity,
                              static_cast<int32_t>(message.size()), flags, append);
    return e;
}

inline Encoded EncodeFor(const std::string& message, int32_t capacity, uint32_t flags = 0,
                         uint32_t append = 0) {
    return EncodeFor(Bytes(message), capacity, flags, append);
}

// The message through EncodeMessage for an option version value.
inline Encoded EncodeVersion(const std::vector<uint8_t>& message, int32_t version, uint32_t flags = 0,
                             uint32_t append = 0, int32_t* status = nullptr) {
    Encoded e;
    e.buffer.assign(kCodewordBufferSize, 0);
    const int32_t s = EncodeMessage(e.buffer.data(), message.data(), version,
                                    static_cast<int32_t>(message.size()), flags, append, e.count);
    if (status) *status = s;
    return e;
}

inline std::vector<uint8_t> Repeat(uint8_t b, int32_t n) { return std::vector<uint8_t>(n, b); }

inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    // Byte by byte: GCC 12 at -O3 warns falsely about a range insert here.
    for (uint8_t c : b) a.push_back(c);
    return a;
}

}  // namespace kvcodeone::testing
