#include "src/encode/lookahead.h"

#include "src/encode/char_classes.h"

namespace kvcodeone {
namespace {

constexpr int32_t RoundUp(int32_t x) { return (x + 5) / 6 * 6; }

constexpr Totals<int32_t> Rounded(const Counters& p) {
    return {p.a, RoundUp(p.a), p.c, RoundUp(p.c), RoundUp(p.t), p.e, RoundUp(p.e), p.b};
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
        const BytePrice& price = kBytePrices[data[k - 1]];
        p.a = price.ascii == 3 ? p.a + 3 : RoundUp(p.a) + price.ascii;
        p.c += price.c40;
        p.t += price.text;
        p.e += price.edi;
        p.b += 6;
        if (k < 3) continue;
        const int32_t lead = LeadOf(Rounded(p));
        if (lead == kLeadAsksTerminator)
            return EdiTerminatorAhead(data + (k - 1), length - (k - 1)) ? kModeEdi : kModeC40;
        if (lead != kNoLead) return lead;
    }
    return DrawOf(Rounded(p));
}

}  // namespace kvcodeone
