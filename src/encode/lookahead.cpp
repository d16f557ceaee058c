#include "src/encode/lookahead.h"

#include "src/encode/char_classes.h"
#include "src/encode/encoder.h"

namespace kvcodeone {
namespace {

// Prices are in sixths of a codeword: a codeword is 6, one of the three
// values that C40, Text and EDI pack into two codewords is 4, a digit in
// ASCII 3 (two share a codeword). Invariant while scanning: each counter is
// what the bytes read so far cost in its mode, latch or unlatch included,
// with the fractions of a codeword still open; RoundUp gives whole codewords.
constexpr int32_t RoundUp(int32_t x) { return (x + 5) / 6 * 6; }

struct BytePrice {
    uint8_t ascii;  // 3: added (a digit); 6 or 12: added to the rounded counter
    uint8_t c40;
    uint8_t text;
    uint8_t edi;
};

constexpr std::array<BytePrice, 256> MakePrices() {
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

constexpr std::array<BytePrice, 256> kPrices = MakePrices();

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

}  // namespace

bool EdiTerminatorAhead(const uint8_t* data, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t b = data[i];
        if (b == 13 || b == '*' || b == '>') return true;
        if (!EdiNative[b]) return false;
    }
    return false;
}

int32_t ChooseMode(const uint8_t* data, int32_t length, int32_t mode) {
    Counters p = StartCounters(mode);
    for (int32_t k = 1; k <= length; ++k) {
        const BytePrice& price = kPrices[data[k - 1]];
        p.a = price.ascii == 3 ? p.a + 3 : RoundUp(p.a) + price.ascii;
        p.c += price.c40;
        p.t += price.text;
        p.e += price.edi;
        p.b += 6;
        if (k < 3) continue;

        // A lead of a whole codeword over every other mode decides.
        const int32_t ra = RoundUp(p.a), rc = RoundUp(p.c), rt = RoundUp(p.t), re = RoundUp(p.e);
        if (p.b + 6 <= ra && p.b + 6 <= rc && p.b + 6 <= rt && p.b + 6 <= re) return kModeByte;
        if (p.a + 6 <= rc && p.a + 6 <= rt && p.a + 6 <= re && p.a + 6 <= p.b) return kModeAscii;
        if (rt + 6 <= ra && rt + 6 <= rc && rt + 6 <= re && rt + 6 <= p.b) return kModeText;
        if (rc + 6 <= ra && rc + 6 <= rt) {
            if (rc < re) return kModeC40;
            // C40 and EDI price the same: EDI only when its terminator
            // characters are what comes next.
            if (p.c == p.e)
                return EdiTerminatorAhead(data + (k - 1), length - (k - 1)) ? kModeEdi : kModeC40;
        }
        if (re + 6 <= ra && re + 6 <= rc && re + 6 <= rt && re + 6 <= p.b) return kModeEdi;
    }

    // At the end of the message a draw suffices.
    const int32_t ra = RoundUp(p.a), rc = RoundUp(p.c), rt = RoundUp(p.t), re = RoundUp(p.e);
    if (p.b <= ra && p.b <= rc && p.b <= rt && p.b <= re) return kModeByte;
    if (p.a <= rc && p.a <= rt && p.a <= re && p.a <= p.b) return kModeAscii;
    if (rc <= rt && rc <= re) return kModeC40;
    return rt <= re ? kModeText : kModeEdi;
}

}  // namespace kvcodeone
