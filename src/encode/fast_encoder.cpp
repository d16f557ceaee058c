// The mode loop over local state: the steps of mode_loop.h written into one
// loop, digit runs counted once and the look-ahead answered from its table,
// so that nothing goes through memory between the steps. The tests hold it
// to the step encoder, codeword for codeword.
#include "src/encode/fast_encoder.h"

#include <array>

#include "src/encode/char_classes.h"
#include "src/encode/encoder.h"
#include "src/encode/encoder_state.h"
#include "src/encode/lookahead.h"
#include "src/encode/mode_loop.h"

namespace kvcodeone {
namespace {

// The values of a byte in C40 or Text, as ThreeValuesOf writes them: value
// i in byte i, their count in bits 32 and up.
constexpr std::array<uint64_t, 256> MakePacked(const ByteTable& table) {
    std::array<uint64_t, 256> packed{};
    for (int b = 0; b < 256; ++b) {
        uint32_t values[4] = {};
        int n = 0;
        int low = b;
        if (b >= 128) {
            values[n++] = kUpperShiftSet;
            values[n++] = kUpperShiftValue;
            low = b - 128;
        }
        const uint8_t entry = table[low];
        if (entry >> 6) values[n++] = static_cast<uint32_t>((entry >> 6) - 1);
        values[n++] = entry & 0x3Fu;
        uint64_t p = static_cast<uint64_t>(n) << 32;
        for (int i = 0; i < n; ++i) p |= static_cast<uint64_t>(values[i]) << (8 * i);
        packed[b] = p;
    }
    return packed;
}

constexpr std::array<uint64_t, 256> kC40Packed = MakePacked(C40Values);
constexpr std::array<uint64_t, 256> kTextPacked = MakePacked(TextValues);

// ChooseModeFast with its table lookup written into the steps.
KVCODEONE_ENCODE_INLINE int32_t LookAhead(const uint8_t* data, int32_t length, int32_t mode);

struct InLoop {
    // The run is extended from where the last count stopped, so each byte is
    // looked at about once however often the steps ask.
    static int32_t Digits(EncoderState& s, int32_t limit) {
        if (s.digitEnd < s.read) s.digitEnd = s.read;
        while (s.digitEnd < s.length && s.digitEnd - s.read < 24 && IsDigit(s.data[s.digitEnd])) ++s.digitEnd;
        const int32_t run = s.digitEnd - s.read;
        return run < limit ? run : limit;
    }

    static int32_t Choose(const uint8_t* data, int32_t length, int32_t mode) { return LookAhead(data, length, mode); }

    static uint64_t Values(Mode mode, uint8_t b) { return (mode == kModeText ? kTextPacked : kC40Packed)[b]; }
};

}  // namespace

int32_t EncodeModesFast(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h) {
    return RunModes<ModeSteps<InLoop>>(buffer, data, capacity, length, h);
}

namespace {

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

constexpr std::array<uint32_t, 256> kLookPrices = MakeLookPrices();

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

constexpr PriceClasses kClasses = MakePriceClasses();
static_assert(kClasses.count == kPriceClasses);

// The scan's answer within its first four bytes (a lead decides at the
// third at the earliest), for each asking mode and each four classes;
// kNoLead where it goes on, kTerminatorAt... where the bytes ahead
// decide between C40 and EDI.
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

constexpr std::array<int8_t, kAskingModes * kQuads> kFirstLeads = MakeFirstLeads();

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

constexpr QuadTerms kQuadTerms = MakeQuadTerms();

// The scan from the fifth byte on, where the first four left it undecided.
int32_t ScanOn(const uint8_t* data, int32_t length, int32_t mode) {
    Scan scan(mode);
    int32_t k = 1;
    for (; k <= 4; ++k) scan.Add(kLookPrices[data[k - 1]]);
    for (; k <= length; ++k) {
        scan.Add(kLookPrices[data[k - 1]]);
        const int32_t lead = scan.Lead();
        if (lead == kNoLead) continue;
        if (lead == kLeadAsksTerminator)
            return EdiTerminatorAhead(data + (k - 1), length - (k - 1)) ? kModeEdi : kModeC40;
        return lead;
    }
    return scan.Draw();
}

// The whole scan, for messages of fewer than four bytes.
int32_t ScanShort(const uint8_t* data, int32_t length, int32_t mode) {
    Scan scan(mode);
    for (int32_t k = 1; k <= length; ++k) {
        scan.Add(kLookPrices[data[k - 1]]);
        if (k < 3) continue;
        const int32_t lead = scan.Lead();
        if (lead == kNoLead) continue;
        if (lead == kLeadAsksTerminator)
            return EdiTerminatorAhead(data + (k - 1), length - (k - 1)) ? kModeEdi : kModeC40;
        return lead;
    }
    return scan.Draw();
}

// Most scans decide by their fourth byte, from one entry of kFirstLeads;
// the others go on from the fifth as ChooseMode does.
KVCODEONE_ENCODE_INLINE int32_t LookAhead(const uint8_t* data, int32_t length, int32_t mode) {
    if (length < 4) return ScanShort(data, length, mode);
    const int32_t quad = kQuadTerms.of[0][data[0]] + kQuadTerms.of[1][data[1]] + kQuadTerms.of[2][data[2]] +
                         kQuadTerms.of[3][data[3]];
    const int32_t lead = kFirstLeads[AskingIndex(mode) * kQuads + quad];
    if (lead >= 0) return lead;
    if (lead == kTerminatorAtThird) return EdiTerminatorAhead(data + 2, length - 2) ? kModeEdi : kModeC40;
    if (lead == kTerminatorAtFourth) return EdiTerminatorAhead(data + 3, length - 3) ? kModeEdi : kModeC40;
    return ScanOn(data, length, mode);
}

}  // namespace

int32_t ChooseModeFast(const uint8_t* data, int32_t length, int32_t mode) { return LookAhead(data, length, mode); }

}  // namespace kvcodeone
