// The library's mode loop: the steps of mode_loop.h written into one loop
// over a local state, digit runs counted once and the look-ahead answered
// from its table, so that nothing goes through memory between the steps.
// The tests hold it to their step encoder, codeword for codeword.
#include "src/encode/char_classes.h"
#include "src/encode/encoder.h"
#include "src/encode/encoder_state.h"
#include "src/encode/lookahead.h"
#include "src/encode/mode_loop.h"

namespace kvcodeone {
namespace {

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

    static uint64_t Values(Mode mode, uint8_t b) { return (mode == kModeText ? TextPacked : C40Packed)[b]; }
};

}  // namespace

int32_t EncodeAfterHeader(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h) {
    return RunModes<ModeSteps<InLoop>>(buffer, data, capacity, length, h);
}

int32_t EncodeAfterHeaderGs1(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h) {
    return RunModesGs1<ModeSteps<InLoop, true>>(buffer, data, capacity, length, h);
}

}  // namespace kvcodeone
