// The encoder's frame: header codewords, the refusal of messages that cannot
// fit, and the byte-only encoding.
#include "src/encode/encoder.h"

#include <cstring>

#include "kvcodeone.h"
#include "src/encode/char_classes.h"
#include "src/encode/codeword_values.h"
#include "src/encode/s_number.h"
#include "src/encode/shortest.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {
namespace {

constexpr int32_t ClampCapacity(int32_t capacity) {
    return capacity < 0 ? 0 : capacity > kAutoCapacity ? kAutoCapacity : capacity;
}

static_assert(kMaxFittingLength == 12 * kAutoCapacity / 5);

// A GS1 or ECI message behind the h header codewords: the GS1 loop, or the
// flag (129) and the plain loop over the flag's backslash and the message.
// Apart from the plain path, whose frame it would otherwise widen.
[[gnu::noinline]] int32_t EncodeFlagged(const ModeLoops& loops, bool bounded, uint8_t* buffer, const uint8_t* data,
                                        int32_t capacity, int32_t length, uint32_t flags, int32_t h) {
    if (flags & KV_GS1) {
        if (bounded && MessageCannotFit(length, static_cast<int64_t>(capacity) - h)) return -1;
        return loops.gs1(buffer, data, capacity, length, h);
    }
    buffer[h++] = kPad;  // the flag: 129 first and followed by data
    const int64_t text = int64_t{length} + 1;
    if (text > kMaxFittingLength + 1 || (bounded && MessageCannotFit(text, static_cast<int64_t>(capacity) - h)))
        return -1;
    uint8_t withFlag[kMaxFittingLength + 1];
    withFlag[0] = kEscape;
    std::memcpy(withFlag + 1, data, static_cast<size_t>(length));
    return loops.plain(buffer, withFlag, capacity, length + 1, h);
}

// The header, then the message through the loop its flags call for.
// bounded: refuse first what no encoding could fit.
KVCODEONE_ENCODE_INLINE int32_t EncodeBehindHeader(const ModeLoops& loops, bool bounded, uint8_t* buffer,
                                                   const uint8_t* data, int32_t capacity, int32_t length,
                                                   uint32_t flags, uint32_t append) {
    if (length < 0) return -1;
    capacity = ClampCapacity(capacity);
    const int32_t h = WriteHeaderCodewords(buffer, flags, append);
    if (flags & (KV_GS1 | KV_ECI)) return EncodeFlagged(loops, bounded, buffer, data, capacity, length, flags, h);
    // A message that no choice of modes could fit fails whatever the loop
    // does; refusing it here keeps every look-ahead scan below 12/5 of the
    // capacity (3552 bytes) and never reads a byte of a huge message.
    if (bounded && MessageCannotFit(length, static_cast<int64_t>(capacity) - h)) return -1;
    return loops.plain(buffer, data, capacity, length, h);
}

}  // namespace

int32_t CheckMessageForm(const uint8_t* data, int32_t length, uint32_t flags) {
    if (flags & KV_GS1) {
        if ((flags & (KV_BYTES_ONLY | KV_ECI)) || length <= 0) return KV_ERR_GS1;
        if (MessageCannotFit(length, kAutoCapacity)) return KV_OK;
        if (data[0] == kGroupSeparator || data[length - 1] == kGroupSeparator) return KV_ERR_GS1;
        for (int32_t i = 1; i < length; ++i)
            if (data[i] == kGroupSeparator && data[i - 1] == kGroupSeparator) return KV_ERR_GS1;
        return KV_OK;
    }
    if (flags & KV_ECI) {
        if (length < 0 || MessageCannotFit(int64_t{length} + 1, kAutoCapacity)) return KV_OK;
        for (int32_t i = 0; i < length; ++i) {
            if (data[i] != kEscape) continue;
            if (i + 1 < length && data[i + 1] == kEscape) {
                ++i;
            } else if (CountDigits(data + i + 1, length - i - 1, 6) == 6) {
                i += 6;
            } else {
                return KV_ERR_ECI;
            }
        }
    }
    return KV_OK;
}

int32_t CountDigits(const uint8_t* data, int32_t length, int32_t limit) {
    const int32_t n = length < limit ? length : limit;
    int32_t d = 0;
    while (d < n && IsDigit(data[d])) ++d;
    return d;
}

int32_t WriteHeaderCodewords(uint8_t* buffer, uint32_t flags, uint32_t append) {
    int32_t n = 0;
    if (flags & KV_APPEND) {
        if (append != 0) {
            const uint32_t position = append & 0xFFu;
            const uint32_t total = (append >> 8) & 0xFFu;
            const uint32_t combined = (15u * (position - 1u) + (total - 1u)) & 0xFFu;
            // The combined form only where it is unambiguous: below 230 (from
            // 230 on a reader takes the codeword for a latch and the header for
            // message data) and for totals up to 15 (total - 1 = 15 would give
            // position p of 16 the value of position p + 1 of 1).
            if (total <= 15 && combined < kLatchC40) {
                buffer[n++] = static_cast<uint8_t>(combined);
            } else {
                buffer[n++] = static_cast<uint8_t>(position);
                buffer[n++] = static_cast<uint8_t>(total);
            }
        }
        buffer[n++] = kAppendMarker;
    }
    if (flags & KV_PROGRAM) buffer[n++] = kProgramMarker;
    return n;
}

// Bytes per codeword, mode by mode, counting every codeword a run of the
// mode writes (latches, unlatches and lengths only add to the codewords):
//   ASCII     at most 2 (a digit pair);
//   Decimal   3t digits, or 3t + 1 with one in the closing 4-bit field, take
//             at least 4 + 10t or 8 + 10t bits: at most 12 digits in 5;
//   C40, Text, EDI  at least one value per byte, 3 values in 2 codewords, and
//             one or two values left at the end still cost a codeword: 3 in 2;
//   Byte      1.
// So an encoding that fits has 5 * length <= 12 * room; past that no choice
// of modes fits, and the loop would only fail later.
bool MessageCannotFit(int64_t length, int64_t room) { return 5 * length > 12 * room; }

// The shortest encoding in a buffer of its own, taken when it has fewer
// codewords than the count already in buffer (-1: none fitted).
[[gnu::noinline]] int32_t EncodeShorterIfAny(bool bounded, uint8_t* buffer, const uint8_t* data, int32_t capacity,
                                             int32_t length, uint32_t flags, uint32_t append, int32_t count) {
    uint8_t shortest[kCodewordBufferSize];
    const int32_t fewest = EncodeBehindHeader(kShortestLoops, bounded, shortest, data, capacity, length, flags, append);
    if (fewest < 0 || (count >= 0 && fewest >= count)) return count;
    std::memcpy(buffer, shortest, static_cast<size_t>(ClampCapacity(capacity)));
    return fewest;
}

// The look-ahead's codewords, replaced by the shortest encoding's only where
// those are fewer: where both take as many, a symbol keeps the codewords the
// established writers mostly agree with.
KVCODEONE_ENCODE_INLINE int32_t EncodeWithLibraryLoops(bool bounded, uint8_t* buffer, const uint8_t* data,
                                                       int32_t capacity, int32_t length, uint32_t flags,
                                                       uint32_t append) {
    const int32_t count = EncodeBehindHeader(kLookAheadLoops, bounded, buffer, data, capacity, length, flags, append);
    if ((flags & (KV_GS1 | KV_ECI | KV_SMALLEST)) == 0) return count;
    return EncodeShorterIfAny(bounded, buffer, data, capacity, length, flags, append, count);
}

int32_t EncodeCodewordsUnbounded(uint8_t* buffer, const uint8_t* data, int32_t capacity,
                                 int32_t length, uint32_t flags, uint32_t append) {
    return EncodeWithLibraryLoops(false, buffer, data, capacity, length, flags, append);
}

int32_t EncodeCodewordsWith(const ModeLoops& loops, uint8_t* buffer, const uint8_t* data, int32_t capacity,
                            int32_t length, uint32_t flags, uint32_t append) {
    return EncodeBehindHeader(loops, true, buffer, data, capacity, length, flags, append);
}

int32_t EncodeCodewords(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length,
                        uint32_t flags, uint32_t append) {
    return EncodeWithLibraryLoops(true, buffer, data, capacity, length, flags, append);
}

int32_t EncodeBytesOnly(uint8_t* buffer, const uint8_t* data, int32_t version, int32_t length,
                        uint32_t flags, uint32_t append) {
    if (length < 0 || !(version == kVersionAuto || IsVersionAH(version) || IsVersionT(version))) return -1;
    int32_t h = WriteHeaderCodewords(buffer, flags, append);
    // With ECI the flag comes first and its backslash opens the field.
    const bool eci = (flags & KV_ECI) != 0;
    if (eci) buffer[h++] = kPad;
    const int64_t field = int64_t{length} + (eci ? 1 : 0);
    // An empty message has no Byte field: a length of 0 would mean a field
    // up to the end of the data codewords, and read back as pad bytes.
    const int64_t need = field == 0 ? h : static_cast<int64_t>(h) + 2 + field;
    if (need > kAutoCapacity) return -1;
    if (version == kVersionAuto) version = ChooseVersion(static_cast<int32_t>(need));
    if (version == 0) return -1;
    const int32_t capacity = VersionTable[version].dataCapacity;
    if (capacity < need) return -1;

    int32_t out = h;
    if (field > 0) {
        const int32_t n = static_cast<int32_t>(field);
        buffer[out++] = kLatchByte;
        if (capacity == need) {
            buffer[out++] = 0;  // the field runs to the end of the data codewords
        } else if (n < 250) {
            buffer[out++] = static_cast<uint8_t>(n);
        } else {
            // Only when capacity > need, so the second length codeword fits.
            buffer[out++] = static_cast<uint8_t>(249 + n / 250);
            buffer[out++] = static_cast<uint8_t>(n % 250);
        }
        if (eci) buffer[out++] = kEscape;
        std::memcpy(buffer + out, data, static_cast<size_t>(length));
        out += length;
    }
    std::memset(buffer + out, kPad, static_cast<size_t>(capacity - out));
    return capacity;
}

int32_t EncodeMessage(uint8_t* buffer, const uint8_t* data, int32_t version, int32_t length,
                      uint32_t flags, uint32_t append, int32_t& count) {
    if (flags & KV_BYTES_ONLY) {
        count = EncodeBytesOnly(buffer, data, version, length, flags, append);
    } else if (IsVersionS(version)) {
        // The form was checked with the options; the number fills the data.
        if (CheckNumberS(data, length, version, flags) != KV_OK) return KV_ERR_TOOLONG;
        EncodeNumberS(buffer, data, length, version);
        count = VersionTable[version].dataCapacity;
    } else if (version == kVersionAuto || IsVersionAH(version) || IsVersionT(version)) {
        // T's few codewords take the shortest encoding where it is shorter
        // (no stored T symbol depends on the look-ahead's): every message
        // another writer fits in a T, ours fits too.
        const uint32_t modes = IsVersionT(version) ? flags | KV_SMALLEST : flags;
        count = EncodeCodewords(buffer, data, VersionTable[version].dataCapacity, length, modes, append);
        // The look-ahead's modes may take more codewords than one Byte field
        // would: an automatic encoding that no version holds is never
        // refused while the byte-only encoding fits some version (which a
        // GS1 message, needing its FNC1s, has not).
        if (count < 0 && version == kVersionAuto && (flags & KV_GS1) == 0)
            count = EncodeBytesOnly(buffer, data, version, length, flags, append);
    } else {
        count = -1;
    }
    return count < 0 ? KV_ERR_TOOLONG : KV_OK;
}

}  // namespace kvcodeone
