// The mode loop over local state. Each case below makes the decision of the
// mode's step function (ascii_mode.cpp, c40_text_mode.cpp, edi_mode.cpp,
// decimal_mode.cpp, byte_mode.cpp) in the same order; the tests compare the
// two encodings codeword for codeword.
#include "src/encode/fast_encoder.h"

#include <array>
#include <cstring>

#include "src/encode/char_classes.h"
#include "src/encode/codeword_values.h"
#include "src/encode/encoder.h"
#include "src/encode/lookahead.h"
#include "src/encode/version_table.h"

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

// Every step is written into the loop, so that the state's address never
// leaves it and its fields stay in registers across the codeword stores.
#if defined(__GNUC__)
#define KVCODEONE_ENCODE_INLINE __attribute__((always_inline)) inline
#else
#define KVCODEONE_ENCODE_INLINE inline
#endif

// ChooseModeFast with its table lookup written into the steps.
KVCODEONE_ENCODE_INLINE int32_t LookAhead(const uint8_t* data, int32_t length, int32_t mode);

// No step writes more than 4 codewords and the end rules no more than 4, and
// a step only runs while out < capacity <= kAutoCapacity.
static_assert(kAutoCapacity + 8 <= kCodewordBufferSize);

struct Encoding {
    uint8_t* buffer;
    const uint8_t* data;
    int32_t length;
    int32_t read;
    int32_t out;
    int32_t room;
    Mode mode = kModeAscii;

    // Decimal: the bit stream not yet written (see EncoderState).
    uint32_t bits = 0;
    int32_t bitCount = 0;

    // Byte: the open field.
    int32_t fieldLengthAt = 0;
    int32_t fieldCount = 0;

    // C40, Text, EDI: the values not yet written, at most two between bytes,
    // the oldest in the low byte.
    uint32_t pending = 0;
    int32_t pendingCount = 0;

    // The switch guard of EncoderState.
    int32_t chainAt = -1;
    uint32_t chainModes = 0;

    // Every byte in [read, digitEnd) is a digit; digitEnd is where the last
    // count stopped.
    int32_t digitEnd = 0;

    void Put(uint8_t codeword) {
        buffer[out++] = codeword;
        --room;
    }

    bool Entered(Mode to) const { return chainAt == read && (chainModes >> to & 1u) != 0; }

    void SwitchTo(Mode to) {
        if (chainAt != read) {
            chainAt = read;
            chainModes = 1u << mode;
        }
        chainModes |= 1u << to;
        mode = to;
    }

    // CountDigits(data + read, length - read, limit) for limit <= 24: the
    // run is extended from where the last count stopped, so each byte is
    // looked at about once however often the steps ask.
    int32_t Digits(int32_t limit) {
        if (digitEnd < read) digitEnd = read;
        while (digitEnd < length && digitEnd - read < 24 && IsDigit(data[digitEnd])) ++digitEnd;
        const int32_t run = digitEnd - read;
        return run < limit ? run : limit;
    }

    void PutAsciiByte(uint8_t b) {
        if (b < 128) {
            Put(static_cast<uint8_t>(b + 1));
        } else {
            Put(kUpperShift);
            Put(static_cast<uint8_t>(b - 127));
        }
    }

    void OpenByteField() {
        Put(kLatchByte);
        fieldLengthAt = out;
        Put(0);
        fieldCount = 0;
    }

    void CloseByteField() {
        const int32_t c = fieldCount;
        if (c < 250) {
            buffer[fieldLengthAt] = static_cast<uint8_t>(c);
            return;
        }
        uint8_t* second = buffer + fieldLengthAt + 1;
        std::memmove(second + 1, second, static_cast<size_t>(c));
        buffer[fieldLengthAt] = static_cast<uint8_t>(249 + c / 250);
        *second = static_cast<uint8_t>(c % 250);
        ++out;
        --room;
    }

    void LatchFromAscii(Mode to) {
        switch (to) {
            case kModeC40: Put(kLatchC40); break;
            case kModeText: Put(kLatchText); break;
            case kModeEdi: Put(kLatchEdi); break;
            case kModeByte: OpenByteField(); break;
            default: break;
        }
        SwitchTo(to);
    }

    void PutTriple(uint32_t p, uint32_t q, uint32_t r) {
        const uint32_t v = 1600u * p + 40u * q + r + 1u;
        Put(static_cast<uint8_t>(v >> 8));
        Put(static_cast<uint8_t>(v & 0xFFu));
    }

    // n values (1 to 4), the first in the low byte.
    void AddValues(uint32_t values, int32_t n) {
        uint64_t all = pending | static_cast<uint64_t>(values) << (8 * pendingCount);
        int32_t count = pendingCount + n;
        while (count >= 3) {
            PutTriple(static_cast<uint32_t>(all & 0xFFu), static_cast<uint32_t>(all >> 8 & 0xFFu),
                      static_cast<uint32_t>(all >> 16 & 0xFFu));
            all >>= 24;
            count -= 3;
        }
        pending = static_cast<uint32_t>(all);
        pendingCount = count;
    }

    bool EdiRefuses() {
        const int32_t digits = Digits(12);
        const int32_t left = length - read;
        if (digits == 12 || (digits >= 8 && digits == left)) return true;
        if (left < 3) return true;
        const uint8_t* next = data + read;
        return !EdiNative[next[0]] || !EdiNative[next[1]] || !EdiNative[next[2]];
    }

    // Decimal.
    void PushBits(uint32_t value, int32_t count) {
        bits = (bits << count | value) & 0xFFFFu;
        bitCount += count;
    }
    void FlushBytes() {
        while (bitCount >= 8) {
            bitCount -= 8;
            Put(static_cast<uint8_t>(bits >> bitCount));
            bits &= (1u << bitCount) - 1u;
        }
    }
    uint32_t DigitField() {
        if (read < length && IsDigit(data[read])) {
            const uint32_t field = static_cast<uint32_t>(data[read] - '0') + 1u;
            ++read;
            return field;
        }
        return 0xFu;
    }
    KVCODEONE_ENCODE_INLINE void EndDecimal() {
        if (room != 1) {
            PushBits(0x3Fu, 6);
            FlushBytes();
        }
        switch (bitCount) {
            case 6: PushBits(0x1u, 2); break;
            case 4: PushBits(DigitField(), 4); break;
            case 2:
                PushBits(DigitField(), 4);
                PushBits(0x1u, 2);
                break;
            default: break;
        }
        FlushBytes();
        bits = 0;
        bitCount = 0;
        SwitchTo(kModeAscii);
    }

    void AsciiStep() {
        const uint8_t* next = data + read;
        const int32_t left = length - read;
        const int32_t digits = Digits(21);
        if (digits == 21 || (digits >= 13 && digits == left)) {
            bits = 0xFu;
            bitCount = 4;
            SwitchTo(kModeDecimal);
            return;
        }
        if (digits >= 2) {
            Put(static_cast<uint8_t>(kDigitPairBase + 10 * (next[0] - '0') + (next[1] - '0')));
            read += 2;
            return;
        }
        const Mode answer = static_cast<Mode>(LookAhead(next, left, kModeAscii));
        const bool stay =
            answer == kModeAscii || (answer == kModeEdi && EdiRefuses()) || Entered(answer);
        if (stay) {
            PutAsciiByte(next[0]);
            ++read;
            return;
        }
        LatchFromAscii(answer);
    }

    void C40TextStep() {
        const uint8_t* next = data + read;
        if (pendingCount == 0) {
            const int32_t left = length - read;
            const int32_t digits = Digits(12);
            if (digits == 12 || (digits >= 8 && digits == left)) {
                Put(kUnlatch);
                SwitchTo(kModeAscii);
                return;
            }
            const Mode answer = static_cast<Mode>(LookAhead(next, left, mode));
            if (answer != mode && !Entered(answer)) {
                Put(kUnlatch);
                LatchFromAscii(answer);
                return;
            }
        }
        const uint64_t packed = (mode == kModeText ? kTextPacked : kC40Packed)[next[0]];
        ++read;
        AddValues(static_cast<uint32_t>(packed), static_cast<int32_t>(packed >> 32));
    }

    void EdiStep() {
        if (pendingCount == 0 && EdiRefuses()) {
            Put(kUnlatch);
            SwitchTo(kModeAscii);
            return;
        }
        const uint8_t value = EdiValues[data[read]];
        ++read;
        AddValues(value, 1);
    }

    void DecimalStep() {
        if (Digits(3) < 3) {
            EndDecimal();
            return;
        }
        const uint8_t* next = data + read;
        const uint32_t value = 100u * (next[0] - '0') + 10u * (next[1] - '0') + (next[2] - '0') + 1u;
        PushBits(value, 10);
        read += 3;
        FlushBytes();
    }

    void ByteStep() {
        const uint8_t b = data[read];
        bool add = b >= 128;
        Mode answer = kModeByte;
        if (!add) {
            answer = fieldCount == 0 ? kModeByte
                                     : static_cast<Mode>(LookAhead(data + read, length - read, kModeByte));
            add = answer == kModeByte || Entered(answer);
        }
        if (add) {
            Put(b);
            ++fieldCount;
            ++read;
            return;
        }
        CloseByteField();
        LatchFromAscii(answer);
    }

    void EndThreeValueMode() {
        if (mode == kModeEdi || pendingCount == 0) return;
        if (pendingCount == 2) {
            PutTriple(pending & 0xFFu, pending >> 8 & 0xFFu, 0);
            pendingCount = 0;
            pending = 0;
            return;
        }
        if (room > 1) Put(kUnlatch);
        pendingCount = 0;
        pending = 0;
        PutAsciiByte(data[length - 1]);
        SwitchTo(kModeAscii);
    }

    void EndMessage() {
        switch (mode) {
            case kModeDecimal:
                if (bitCount > 0 || room > 0) EndDecimal();
                break;
            case kModeByte:
                CloseByteField();
                SwitchTo(kModeAscii);
                break;
            case kModeC40:
            case kModeText:
            case kModeEdi: EndThreeValueMode(); break;
            default: break;
        }
    }
};

}  // namespace

int32_t EncodeModesFast(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h) {
    Encoding s{buffer, data, length, 0, h, capacity - h};
    while (s.read < s.length) {
        if (s.room <= 0) return -1;
        switch (s.mode) {
            case kModeAscii: s.AsciiStep(); break;
            case kModeC40:
            case kModeText: s.C40TextStep(); break;
            case kModeDecimal: s.DecimalStep(); break;
            case kModeEdi: s.EdiStep(); break;
            case kModeByte: s.ByteStep(); break;
        }
    }
    s.EndMessage();
    if (s.room > 0) {
        if (s.mode == kModeC40 || s.mode == kModeText || s.mode == kModeEdi) s.Put(kUnlatch);
        std::memset(buffer + s.out, kPad, static_cast<size_t>(s.room > 0 ? s.room : 0));
    }
    if (s.room < 0) return -1;
    return capacity - s.room;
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
