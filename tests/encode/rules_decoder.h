// A decoder of the tests' own, apart from the library's reader, after the
// rules the established writers' worked examples follow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/gs1_eci_vectors.h"

namespace kvcodeone::testing {

// The rules the worked examples follow, as a decoder of their own apart
// from the library's reader: data codewords (no header) to characters in
// every mode, then FNC1 first dropped and each later one a GS, or the ECI
// flag's backslash dropped and the escapes resolved into segments.
struct ByTheRules {
    bool ok = false;
    bool gs1 = false;
    std::vector<kvtest::EciPart> parts;  // one part without ECI for a GS1 or plain message
    std::string text;                    // the parts' bytes together
};

inline ByTheRules DecodeByTheRules(const std::vector<uint8_t>& cw) {
    ByTheRules r;
    std::string chars;
    const size_t n = cw.size();
    size_t i = 0;
    bool eci = false;
    if (n > 1 && cw[0] == 129 && cw[1] != 129) eci = true, i = 1;
    if (n > 0 && (cw[0] == 232 || cw[0] == 236)) r.gs1 = true;
    bool first = true;  // the next FNC1 is the one in first position
    auto fnc1 = [&] {
        if (!first) chars += '\x1d';
        first = false;
    };
    auto decimal = [&](bool prefixed) {  // from codeword i; false on a bad stream
        const size_t end = n * 8;
        size_t bit = i * 8;
        auto read = [&](int count) {
            int v = 0;
            for (int k = 0; k < count; ++k, ++bit) v = v << 1 | (cw[bit / 8] >> (7 - bit % 8) & 1);
            return v;
        };
        // The last codeword completed: a 4-bit digit field (1111 for none), 01, or both.
        auto complete = [&] {
            if (bit % 8 == 2 || bit % 8 == 4) {
                const int field = read(4);
                if (field >= 1 && field <= 10) chars += static_cast<char>('0' + field - 1);
            }
            if (bit % 8 == 6) read(2);
        };
        if (prefixed && read(4) != 15) return false;
        while (bit < end) {
            const size_t at = bit;
            if (end - bit >= 6 && read(6) == 63) {  // the unlatch bits
                complete();
                break;
            }
            bit = at;
            if (bit / 8 == n - 1) {  // one codeword of room was left: no unlatch bits
                if (bit % 8 != 0) complete();
                break;
            }
            const int group = read(10);
            if (group < 1 || group > 1000) return false;
            chars += std::to_string(1000 + group - 1).substr(1);
        }
        i = bit / 8;
        return true;
    };
    auto values = [&](int mode) {  // C40 1, Text 2, EDI 3, from codeword i up to the unlatch
        int set = 0;
        bool upper = false;
        auto put = [&](int c) {
            chars += static_cast<char>(upper ? c + 128 : c);
            upper = false;
        };
        while (i + 1 < n && cw[i] != 255) {
            const int packed = cw[i] * 256 + cw[i + 1] - 1;
            i += 2;
            for (int v : {packed / 1600, packed / 40 % 40, packed % 40}) {
                if (mode == 3) {
                    put(v == 0 ? '\r' : v == 1 ? '*' : v == 2 ? '>' : v == 3 ? ' ' : v <= 13 ? '0' + v - 4 : 'A' + v - 14);
                } else if (set == 0) {
                    if (v <= 2) set = v + 1;
                    else put(v == 3 ? ' ' : v <= 13 ? '0' + v - 4 : (mode == 1 ? 'A' : 'a') + v - 14);
                } else if (set == 1) {
                    put(v), set = 0;
                } else if (set == 2) {
                    if (v == 27) fnc1();
                    else if (v == 30) upper = true;
                    else put(v <= 14 ? 33 + v : v <= 21 ? 43 + v : 69 + v);
                    set = 0;
                } else {
                    put(mode == 1 || v == 0 || v >= 27 ? 96 + v : 64 + v), set = 0;
                }
            }
        }
        if (i < n && cw[i] == 255) ++i;
    };
    while (i < n) {
        const int c = cw[i++];
        if (c >= 1 && c <= 128) {
            chars += static_cast<char>(c - 1);
        } else if (c == 129) {
            break;
        } else if (c <= 229) {
            chars += std::to_string(c - 30).substr(1);  // 130 + NN: "NN"
        } else if (c == 230 || c == 239 || c == 238) {
            values(c == 230 ? 1 : c == 239 ? 2 : 3);
        } else if (c == 231) {
            size_t length = cw[i++];
            if (length == 0) length = n - i;
            else if (length >= 250) length = (length - 249) * 250 + cw[i++];
            if (i + length > n) return r;
            chars.append(cw.begin() + static_cast<std::ptrdiff_t>(i), cw.begin() + static_cast<std::ptrdiff_t>(i + length));
            i += length;
        } else if (c == 232) {
            fnc1();
        } else if (c == 235) {
            chars += static_cast<char>(cw[i++] + 127);
        } else if (c == 236) {
            fnc1();
            if (!decimal(false)) return r;
        } else if (c >= 240) {
            --i;
            if (!decimal(true)) return r;
        } else {
            return r;
        }
    }
    if (eci) {
        if (chars.empty() || chars[0] != '\\') return r;
        kvtest::EciPart part;
        for (size_t k = 1; k < chars.size(); ++k) {
            if (chars[k] != '\\') {
                part.bytes += chars[k];
            } else if (k + 1 < chars.size() && chars[k + 1] == '\\') {
                part.bytes += '\\', ++k;
            } else {
                if (k + 7 > chars.size()) return r;
                if (!part.bytes.empty() || !r.parts.empty() || part.eci >= 0) r.parts.push_back(part);
                part = {std::stoi(chars.substr(k + 1, 6)), ""};
                k += 6;
            }
        }
        r.parts.push_back(part);
        for (const auto& p : r.parts) r.text += p.bytes;
    } else {
        r.parts.push_back({-1, chars});
        r.text = chars;
    }
    r.ok = true;
    return r;
}

}  // namespace kvcodeone::testing
