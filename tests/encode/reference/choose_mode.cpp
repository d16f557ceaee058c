// The look-ahead as its rules state it: every counter kept in sixths and
// rounded up by division wherever a decision reads it, one byte at a time.
#include "src/encode/lookahead.h"
#include "tests/encode/reference/step_encoder.h"

namespace kvcodeone {
namespace {

constexpr int32_t RoundUp(int32_t x) { return (x + 5) / 6 * 6; }

constexpr Totals<int32_t> Rounded(const Counters& p) {
    return {p.a, RoundUp(p.a), p.c, RoundUp(p.c), RoundUp(p.t), p.e, RoundUp(p.e), p.b};
}

}  // namespace

int32_t ChooseModeReference(const uint8_t* data, int32_t length, int32_t mode) {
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
