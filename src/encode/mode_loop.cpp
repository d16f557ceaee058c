// The library's mode loop: the steps of mode_loop.h written into one loop
// over a local state, digit runs counted once and the look-ahead answered
// from its table, so that nothing goes through memory between the steps.
// The tests hold it to their step encoder, codeword for codeword.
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

int32_t EncodeAfterHeader(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h) {
    return RunModes<ModeSteps<InLoop>>(buffer, data, capacity, length, h);
}

int32_t EncodeAfterHeaderGs1(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h) {
    return RunModesGs1<ModeSteps<InLoop, true>>(buffer, data, capacity, length, h);
}

}  // namespace kvcodeone
