// The state of one mode encoding, shared by the frame and the mode steps.
#pragma once

#include <cstdint>

#include "src/encode/codeword_values.h"
#include "src/encode/encoder.h"
#include "src/encode/version_table.h"

namespace kvcodeone {

// No step writes more than 4 codewords and the end rules no more than 4, and
// a step only runs while out < capacity <= kAutoCapacity: out stays inside
// the buffer.
static_assert(kAutoCapacity + 8 <= kCodewordBufferSize);

struct EncoderState {
    uint8_t* buffer = nullptr;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t read = 0;  // next message byte
    int32_t out = 0;   // next codeword
    int32_t room = 0;  // codewords left below the capacity; negative once over
    Mode mode = kModeAscii;

    // Decimal: the low bitCount bits of bits are the stream not yet written,
    // oldest bit highest (0 to 7 between steps).
    uint32_t bits = 0;
    int32_t bitCount = 0;

    // Byte: position of the open field's length codeword, bytes in it.
    int32_t fieldLengthAt = 0;
    int32_t fieldCount = 0;

    // C40, Text, EDI: values written since the last pair (up to 6 for a
    // moment: two pending and the four of an Upper Shift character).
    uint8_t pending[6] = {};
    int32_t pendingCount = 0;

    // Modes entered at read position chainAt since the last byte was
    // consumed, one bit per mode number. Every decision depends only on the
    // read position and the mode when nothing is pending, so entering one of
    // them again would repeat the same switches until room runs out.
    int32_t chainAt = -1;
    uint32_t chainModes = 0;

    int32_t Left() const { return length - read; }
    const uint8_t* Next() const { return data + read; }

    void Put(uint8_t codeword) {
        buffer[out++] = codeword;
        --room;
    }
    void Consume(int32_t n) { read += n; }

    // Whether mode to was entered at this read position already. A guard:
    // asked again from the mode it chose, the look-ahead gives the same
    // answer, so only an answer that the mode itself refuses at once could
    // lead back here, and none does; it keeps any such case from looping.
    bool Entered(Mode to) const { return chainAt == read && (chainModes >> to & 1u) != 0; }

    void SwitchTo(Mode to) {
        if (chainAt != read) {
            chainAt = read;
            chainModes = 1u << mode;
        }
        chainModes |= 1u << to;
        mode = to;
    }
};

// One step of a mode: consumes message bytes or switches the mode.
void AsciiStep(EncoderState& s);
void DecimalStep(EncoderState& s);
void ByteStep(EncoderState& s);
void C40TextStep(EncoderState& s);
void EdiStep(EncoderState& s);

// Starts the Decimal stream (1111); writes nothing.
void EnterDecimal(EncoderState& s);
// The end of Decimal: unlatch bits unless room is exactly 1, the last
// codeword completed (taking one more digit when one follows); then ASCII.
void EndDecimal(EncoderState& s);

// Writes 231 and a waiting length codeword and opens an empty field.
void OpenByteField(EncoderState& s);
// Fills in the open field's length (inserting the second length codeword
// for 250 bytes or more).
void CloseByteField(EncoderState& s);

// Writes byte b as ASCII mode does: b + 1, or 235 and b - 127.
void PutAsciiByte(EncoderState& s, uint8_t b);

// Writes the latch from ASCII into mode (C40, Text, EDI, Byte; nothing for
// ASCII) and switches to it.
void LatchFromAscii(EncoderState& s, Mode mode);

// What C40, Text and EDI write when the message ends in them.
void EndThreeValueMode(EncoderState& s);

// Whether EDI at a triple boundary would send the encoder back to ASCII at
// once: a digit run, fewer than three bytes left, or a byte that is not an
// EDI character among the next three.
bool EdiRefuses(const uint8_t* data, int32_t left);

}  // namespace kvcodeone
