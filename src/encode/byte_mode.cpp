// Byte mode: a counted field of raw bytes.
#include <cstring>

#include "src/encode/encoder_state.h"
#include "src/encode/lookahead.h"

namespace kvcodeone {

void OpenByteField(EncoderState& s) {
    s.Put(kLatchByte);
    s.fieldLengthAt = s.out;
    s.Put(0);  // filled in when the field closes
    s.fieldCount = 0;
}

void CloseByteField(EncoderState& s) {
    const int32_t c = s.fieldCount;
    if (c < 250) {
        s.buffer[s.fieldLengthAt] = static_cast<uint8_t>(c);
        return;
    }
    // A second length codeword goes in front of the field's bytes. c never
    // exceeds the capacity (1480), so the first stays within 250-254.
    uint8_t* second = s.buffer + s.fieldLengthAt + 1;
    std::memmove(second + 1, second, static_cast<size_t>(c));
    s.buffer[s.fieldLengthAt] = static_cast<uint8_t>(249 + c / 250);
    *second = static_cast<uint8_t>(c % 250);
    ++s.out;
    --s.room;
}

void ByteStep(EncoderState& s) {
    const uint8_t b = s.Next()[0];
    bool add = b >= 128;
    Mode answer = kModeByte;
    if (!add) {
        // A field never closes empty: its latch was written for this byte,
        // and a length of 0 would mean a field up to the end of the data.
        answer = s.fieldCount == 0 ? kModeByte : static_cast<Mode>(ChooseMode(s.Next(), s.Left(), kModeByte));
        add = answer == kModeByte || s.Entered(answer);
    }
    if (add) {
        s.Put(b);
        ++s.fieldCount;
        s.Consume(1);
        return;
    }
    CloseByteField(s);
    LatchFromAscii(s, answer);
}

}  // namespace kvcodeone
