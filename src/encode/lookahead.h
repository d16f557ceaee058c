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

// ChooseMode's scan as the encoder's loop takes it: its first four bytes
// answered from one table entry, written into the loop's steps.
namespace lookahead_detail {

// The prices of kBytePrices in one word per byte: C40 in bits 0-7, Text
// 8-15, EDI 16-23, and in bits 24-31 the ASCII price of a byte that is not a
// digit (6 or 12), 0 for a digit (3, a half).
constexpr std::array<uint32_t, 256> MakeLookPrices() {
    std::array<uint32_t, 256> p{};
    for (int b = 0; b < 256; ++b) {
        const BytePrice& price = kBytePrices[b];
        const uint32_t ascii = price.ascii == 3 ? 0 : price.ascii;
        p[b] = price.c40 | uint32_t{price.text} << 8 | uint32_t{price.edi} << 16 | ascii << 24;
    }
    return p;
}

inline constexpr std::array<uint32_t, 256> kLookPrices = MakeLookPrices();

constexpr uint32_t Up(uint32_t x) { return (x + 5u) / 6u * 6u; }

// The counters unsigned (they only grow from at most 18). ASCII's is kept
// whole with its open half apart: a digit adds 3, so the counter is a
// multiple of 3, and rounding up adds exactly the open half.
struct Scan {
    uint32_t a, half, c, t, e, b;

    constexpr explicit Scan(int32_t mode) : Scan(StartCounters(mode)) {}
    constexpr explicit Scan(const Counters& start)
        : a(static_cast<uint32_t>(start.a)),
          half(0),
          c(static_cast<uint32_t>(start.c)),
          t(static_cast<uint32_t>(start.t)),
          e(static_cast<uint32_t>(start.e)),
          b(static_cast<uint32_t>(start.b)) {}

    constexpr void Add(uint32_t price) {
        const uint32_t ascii = price >> 24;
        if (ascii == 0) {
            a += 3;
            half ^= 3u;
        } else {
            a += half + ascii;
            half = 0;
        }
        c += price & 0xFFu;
        t += price >> 8 & 0xFFu;
        e += price >> 16 & 0xFFu;
        b += 6;
    }

    constexpr Totals<uint32_t> Rounded() const { return {a, a + half, c, Up(c), Up(t), e, Up(e), b}; }
    constexpr int32_t Lead() const { return LeadOf(Rounded()); }
    constexpr int32_t Draw() const { return DrawOf(Rounded()); }
};

// Bytes of the same prices in every mode are alike to the look-ahead: seven
// classes (digit, capital, small letter, space, EDI terminator, other byte
// below 128, byte from 128 on).
constexpr int32_t kPriceClasses = 7;

struct PriceClasses {
    std::array<uint8_t, 256> of{};
    std::array<uint32_t, kPriceClasses> price{};
    int32_t count = 0;
};

constexpr PriceClasses MakePriceClasses() {
    PriceClasses pc;
    for (int b = 0; b < 256; ++b) {
        int32_t k = 0;
        while (k < pc.count && pc.price[k] != kLookPrices[b]) ++k;
        if (k == pc.count) {
            if (pc.count == kPriceClasses) return PriceClasses{};  // more classes than room: the assert below fails
            pc.price[pc.count++] = kLookPrices[b];
        }
        pc.of[b] = static_cast<uint8_t>(k);
    }
    return pc;
}

inline constexpr PriceClasses kClasses = MakePriceClasses();
static_assert(kClasses.count == kPriceClasses);

// The scan's answer within its first four bytes (a lead decides at the
// third at the earliest), for each asking mode and each four classes;
// kNoLead where it goes on, kTerminatorAt... where the bytes ahead decide
// between C40 and EDI.
constexpr int32_t kAskingModes = 4;  // ASCII, C40, Text, Byte
constexpr int32_t AskingIndex(int32_t mode) {
    return mode == kModeC40 ? 1 : mode == kModeText ? 2 : mode == kModeByte ? 3 : 0;
}
constexpr int32_t kQuads = kPriceClasses * kPriceClasses * kPriceClasses * kPriceClasses;
// C40 and EDI lead alike at the third or the fourth byte.
constexpr int32_t kTerminatorAtThird = -2;
constexpr int32_t kTerminatorAtFourth = -3;

constexpr std::array<int8_t, kAskingModes * kQuads> MakeFirstLeads() {
    std::array<int8_t, kAskingModes * kQuads> leads{};
    constexpr int32_t modes[kAskingModes] = {kModeAscii, kModeC40, kModeText, kModeByte};
    for (int32_t m = 0; m < kAskingModes; ++m)
        for (int32_t i = 0; i < kQuads; ++i) {
            Scan scan(modes[m]);
            int32_t lead = kNoLead;
            for (int32_t k = 1, rest = i; k <= 4 && lead == kNoLead; ++k) {
                const int32_t weight = k == 1 ? kQuads / kPriceClasses : k == 2 ? kPriceClasses * kPriceClasses
                                                                     : k == 3 ? kPriceClasses : 1;
                scan.Add(kClasses.price[rest / weight]);
                rest %= weight;
                if (k >= 3) lead = scan.Lead();
                if (lead == kLeadAsksTerminator) lead = k == 3 ? kTerminatorAtThird : kTerminatorAtFourth;
            }
            leads[m * kQuads + i] = static_cast<int8_t>(lead);
        }
    return leads;
}

inline constexpr std::array<int8_t, kAskingModes * kQuads> kFirstLeads = MakeFirstLeads();

// Each of the four bytes' part of the quad's index, its class times its
// place's power of the class count: the index is then four loads and their
// sum, with no multiplication waiting on a load.
struct QuadTerms {
    uint16_t of[4][256] = {};
};

constexpr QuadTerms MakeQuadTerms() {
    QuadTerms t;
    int32_t weight = kQuads;
    for (int32_t k = 0; k < 4; ++k) {
        weight /= kPriceClasses;
        for (int32_t b = 0; b < 256; ++b) t.of[k][b] = static_cast<uint16_t>(kClasses.of[b] * weight);
    }
    return t;
}

inline constexpr QuadTerms kQuadTerms = MakeQuadTerms();

// The scan from the fifth byte on, where the first four left it undecided.
int32_t ScanOn(const uint8_t* data, int32_t length, int32_t mode);

// The whole scan, for messages of fewer than four bytes.
int32_t ScanShort(const uint8_t* data, int32_t length, int32_t mode);

}  // namespace lookahead_detail

// ChooseMode. Most scans decide by their fourth byte, from one entry of
// kFirstLeads; the others go on from the fifth.
KVCODEONE_ENCODE_INLINE int32_t LookAhead(const uint8_t* data, int32_t length, int32_t mode) {
    using namespace lookahead_detail;
    if (length < 4) return ScanShort(data, length, mode);
    const int32_t quad = kQuadTerms.of[0][data[0]] + kQuadTerms.of[1][data[1]] + kQuadTerms.of[2][data[2]] +
                         kQuadTerms.of[3][data[3]];
    const int32_t lead = kFirstLeads[AskingIndex(mode) * kQuads + quad];
    if (lead >= 0) return lead;
    if (lead == kTerminatorAtThird) return EdiTerminatorAhead(data + 2, length - 2) ? kModeEdi : kModeC40;
    if (lead == kTerminatorAtFourth) return EdiTerminatorAhead(data + 3, length - 3) ? kModeEdi : kModeC40;
    return ScanOn(data, length, mode);
}

}  // namespace kvcodeone
