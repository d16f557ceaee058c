// The mode look-ahead: which mode the rest of the message is cheapest in.
#pragma once

#include <array>
#include <cstdint>

#include "src/encode/char_classes.h"
#include "src/encode/encoder.h"

namespace kvcodeone {

// Prices the bytes from data on (length of them) in ASCII, C40, Text, EDI
// and Byte, starting from the counters of the asking mode (0 ASCII, 1 C40,
// 3 Text, 5 Byte), and answers the mode to go on in: 0, 1, 3, 4 or 5, never
// 2 (Decimal). Reads at most length bytes and keeps no state. Scans until one
// mode leads by a codeword or the message ends: the encoder bounds length
// (see EncodeCodewords), so that is at most 3552 bytes. The counters grow by
// at most 26 a byte, so length must stay below 80 million.
int32_t ChooseMode(const uint8_t* data, int32_t length, int32_t mode);

// Whether, reading at most length bytes from data on, a CR, * or > comes
// before any byte that is not an EDI character.
bool EdiTerminatorAhead(const uint8_t* data, int32_t length);

// Prices are in sixths of a codeword: a codeword is 6, one of the three
// values that C40, Text and EDI pack into two codewords is 4, a digit in
// ASCII 3 (two share a codeword). While scanning, each counter is what the
// bytes read so far cost in its mode, latch or unlatch included, with the
// fractions of a codeword still open; rounded up, whole codewords.
struct BytePrice {
    uint8_t ascii;  // 3: added (a digit); 6 or 12: added to the rounded counter
    uint8_t c40;
    uint8_t text;
    uint8_t edi;
};

constexpr std::array<BytePrice, 256> MakeBytePrices() {
    std::array<BytePrice, 256> p{};
    for (int b = 0; b < 256; ++b) {
        const bool high = b >= 128;
        p[b].ascii = IsDigit(static_cast<uint8_t>(b)) ? 3 : high ? 12 : 6;
        p[b].c40 = C40Native[b] ? 4 : high ? 16 : 8;
        p[b].text = TextNative[b] ? 4 : high ? 16 : 8;
        p[b].edi = EdiNative[b] ? 4 : high ? 26 : 20;
    }
    return p;
}

inline constexpr std::array<BytePrice, 256> kBytePrices = MakeBytePrices();

// One counter per mode: ASCII, C40, Text, EDI, Byte (Byte has no fractions:
// 6 a byte).
struct Counters {
    int32_t a, c, t, e, b;
};

// Asked from ASCII the counters start at the latches (Byte: latch and
// length); asked from another mode one codeword higher for the unlatch,
// except the asking mode's own, which starts at 0.
constexpr Counters StartCounters(int32_t mode) {
    switch (mode) {
        case kModeC40: return {6, 0, 12, 12, 18};
        case kModeText: return {6, 12, 0, 12, 18};
        case kModeByte: return {6, 12, 12, 12, 0};
        default: return {0, 6, 6, 6, 12};
    }
}

// The counters a decision reads: r... rounded up to whole codewords, a, c
// and e as they stand, b always whole.
template <typename T>
struct Totals {
    T a, ra, c, rc, rt, e, re, b;
};

// What a scan answers after its third byte or any later one.
constexpr int32_t kNoLead = -1;
// C40 and EDI lead alike: EDI when its terminator characters are what comes
// next, from the byte just priced on (EdiTerminatorAhead), else C40.
constexpr int32_t kLeadAsksTerminator = -2;

// A lead of a whole codeword over every other mode decides.
template <typename T>
constexpr int32_t LeadOf(const Totals<T>& x) {
    if (x.b + 6 <= x.ra && x.b + 6 <= x.rc && x.b + 6 <= x.rt && x.b + 6 <= x.re) return kModeByte;
    if (x.a + 6 <= x.rc && x.a + 6 <= x.rt && x.a + 6 <= x.re && x.a + 6 <= x.b) return kModeAscii;
    if (x.rt + 6 <= x.ra && x.rt + 6 <= x.rc && x.rt + 6 <= x.re && x.rt + 6 <= x.b) return kModeText;
    if (x.rc + 6 <= x.ra && x.rc + 6 <= x.rt) {
        if (x.rc < x.re) return kModeC40;
        if (x.c == x.e) return kLeadAsksTerminator;
    }
    if (x.re + 6 <= x.ra && x.re + 6 <= x.rc && x.re + 6 <= x.rt && x.re + 6 <= x.b) return kModeEdi;
    return kNoLead;
}

// At the end of the message a draw suffices.
template <typename T>
constexpr int32_t DrawOf(const Totals<T>& x) {
    if (x.b <= x.ra && x.b <= x.rc && x.b <= x.rt && x.b <= x.re) return kModeByte;
    if (x.a <= x.rc && x.a <= x.rt && x.a <= x.re && x.a <= x.b) return kModeAscii;
    if (x.rc <= x.rt && x.rc <= x.re) return kModeC40;
    return x.rt <= x.re ? kModeText : kModeEdi;
}

}  // namespace kvcodeone
