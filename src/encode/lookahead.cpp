// The look-ahead's scan past its first four bytes, and ChooseMode itself.
#include "src/encode/lookahead.h"

#include "src/encode/char_classes.h"

namespace kvcodeone {

bool EdiTerminatorAhead(const uint8_t* data, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t b = data[i];
        if (b == 13 || b == '*' || b == '>') return true;
        if (!EdiNative[b]) return false;
    }
    return false;
}

namespace lookahead_detail {
namespace {

// The scan on from its k-th byte, those before it in scan already: a lead
// decides from the third byte on, a draw at the end.
KVCODEONE_ENCODE_INLINE int32_t ScanFrom(Scan scan, const uint8_t* data, int32_t length, int32_t k) {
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

}  // namespace

int32_t ScanOn(const uint8_t* data, int32_t length, int32_t mode) {
    Scan scan(mode);
    for (int32_t k = 1; k <= 4; ++k) scan.Add(kLookPrices[data[k - 1]]);
    return ScanFrom(scan, data, length, 5);
}

int32_t ScanShort(const uint8_t* data, int32_t length, int32_t mode) {
    Scan scan(mode);
    int32_t k = 1;
    for (; k < 3 && k <= length; ++k) scan.Add(kLookPrices[data[k - 1]]);
    return ScanFrom(scan, data, length, k);
}

}  // namespace lookahead_detail

int32_t ChooseMode(const uint8_t* data, int32_t length, int32_t mode) { return LookAhead(data, length, mode); }

}  // namespace kvcodeone
