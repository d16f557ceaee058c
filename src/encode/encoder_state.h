// The state of one mode encoding and what the modes write through it:
// codewords, latches, Byte fields, the three-value packing, Decimal's bits,
// the end rules and the pads. The loop keeps the state as a local object and
// takes every helper here inline, so the fields stay in registers.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/encode/char_classes.h"
#include "src/encode/codeword_values.h"
#include "src/encode/encoder.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {

// No step writes more than 4 codewords and the end rules no more than 4, and
// a step only runs while out < capacity <= kAutoCapacity: out stays inside
// the buffer.
static_assert(kAutoCapacity + 8 <= kCodewordBufferSize);

// Whether ASCII goes into Decimal, digits being the digit run ahead counted
// up to 21 and left the bytes left: 21 digits, or 13 or more that end the
// message.
constexpr bool DecimalAhead(int32_t digits, int32_t left) {
    return digits == 21 || (digits >= 13 && digits == left);
}

// Right after an FNC1 in ASCII, Decimal costs no latch (236 stands for both),
// and the encoder goes there as the established writers do: for a run of 15
// digits or more, or of 7 or more that ends the message.
constexpr bool DecimalAheadAfterFnc1(int32_t digits, int32_t left, bool lastElement) {
    return digits >= 15 || (digits >= 7 && digits == left && lastElement);
}

// Whether C40, Text and EDI go back to ASCII for digit pairs at a triple
// boundary, digits counted up to 12: 12 digits, or 8 or more that end the
// message.
constexpr bool DigitPairsAhead(int32_t digits, int32_t left) {
    return digits == 12 || (digits >= 8 && digits == left);
}

// Whether EDI at a triple boundary would send the encoder back to ASCII at
// once, digits being the digit run from next on counted up to 12: a digit
// run, fewer than three bytes left, or a byte that is not an EDI character
// among the next three.
inline bool EdiRefusesAt(const uint8_t* next, int32_t left, int32_t digits) {
    if (DigitPairsAhead(digits, left)) return true;
    if (left < 3) return true;
    return !EdiNative[next[0]] || !EdiNative[next[1]] || !EdiNative[next[2]];
}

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

    // C40, Text, EDI: the values written since the last pair, at most two
    // between bytes, the oldest in the low byte.
    uint32_t pending = 0;
    int32_t pendingCount = 0;

    // Modes entered at read position chainAt since the last byte was
    // consumed, one bit per mode number. Every decision depends only on the
    // read position and the mode when nothing is pending, so entering one of
    // them again would repeat the same switches until room runs out.
    int32_t chainAt = -1;
    uint32_t chainModes = 0;

    // For a loop that counts digit runs once: every byte in [read, digitEnd)
    // is a digit, digitEnd being where the last count stopped.
    int32_t digitEnd = 0;

    // GS1: length is where the element being encoded ends (at its GS, or the
    // message's end), messageLength the whole message. fnc1Out and fnc1Read
    // are out and read right after the last FNC1 written in ASCII (-1: none).
    int32_t messageLength = 0;
    int32_t fnc1Out = -1;
    int32_t fnc1Read = -1;

    // The bit where the groups of the last Decimal run begin, and whether
    // that run ended without its 111111.
    int64_t decimalGroupsBit = 0;
    bool decimalUnterminated = false;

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

    // Writes byte b as ASCII mode does: b + 1, or 235 and b - 127.
    void PutAsciiByte(uint8_t b) {
        if (b < 128) {
            Put(static_cast<uint8_t>(b + 1));
        } else {
            Put(kUpperShift);
            Put(static_cast<uint8_t>(b - 127));
        }
    }

    // The two digits ahead as one ASCII codeword.
    void PutDigitPair() {
        const uint8_t* next = Next();
        Put(static_cast<uint8_t>(kDigitPairBase + 10 * (next[0] - '0') + (next[1] - '0')));
        Consume(2);
    }

    // Writes 231 and a waiting length codeword and opens an empty field.
    void OpenByteField() {
        Put(kLatchByte);
        fieldLengthAt = out;
        Put(0);  // filled in when the field closes
        fieldCount = 0;
    }

    void AddToByteField(uint8_t b) {
        Put(b);
        ++fieldCount;
        Consume(1);
    }

    // AddToByteField for the next n message bytes at once.
    void AddBytesToField(int32_t n) {
        std::memcpy(buffer + out, data + read, static_cast<size_t>(n));
        out += n;
        room -= n;
        fieldCount += n;
        read += n;
    }

    // Fills in the open field's length (inserting the second length codeword
    // for 250 bytes or more).
    void CloseByteField() {
        const int32_t c = fieldCount;
        if (c < 250) {
            buffer[fieldLengthAt] = static_cast<uint8_t>(c);
            return;
        }
        // A second length codeword goes in front of the field's bytes. c never
        // exceeds the capacity (1480), so the first stays within 250-254.
        uint8_t* second = buffer + fieldLengthAt + 1;
        std::memmove(second + 1, second, static_cast<size_t>(c));
        buffer[fieldLengthAt] = static_cast<uint8_t>(249 + c / 250);
        *second = static_cast<uint8_t>(c % 250);
        ++out;
        --room;
    }

    // Writes the latch from ASCII into mode to (C40, Text, EDI, Byte; nothing
    // for ASCII) and switches to it.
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

    // Writes values p, q, r as 1600p + 40q + r + 1 (1 to 64000), high byte
    // first; the first codeword is at most 250, leaving 255 free for the
    // unlatch.
    void PutTriple(uint32_t p, uint32_t q, uint32_t r) {
        const uint32_t v = 1600u * p + 40u * q + r + 1u;
        Put(static_cast<uint8_t>(v >> 8));
        Put(static_cast<uint8_t>(v & 0xFFu));
    }

    // Appends n values (1 to 4, the first in the low byte) to the pending
    // ones and writes a pair for every three.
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

    // What C40 and Text write when the message ends in them (EDI ends only
    // at a triple boundary).
    void EndThreeValueMode() {
        if (mode == kModeEdi || pendingCount == 0) return;
        if (pendingCount == 2) {
            PutTriple(pending & 0xFFu, pending >> 8 & 0xFFu, 0);
            pendingCount = 0;
            pending = 0;
            return;
        }
        // One value pending: it is the last value of the last byte, which goes
        // again whole in ASCII behind the unlatch.
        if (room > 1) Put(kUnlatch);
        pendingCount = 0;
        pending = 0;
        PutAsciiByte(data[length - 1]);
        SwitchTo(kModeAscii);
    }

    // Whether the last codeword is an FNC1 in ASCII with nothing read since.
    bool AfterFnc1() const { return out == fnc1Out && read == fnc1Read; }

    // Starts the Decimal stream (1111); writes nothing.
    void EnterDecimal() {
        bits = 0xFu;
        bitCount = 4;
        decimalGroupsBit = int64_t{out} * 8 + 4;
        SwitchTo(kModeDecimal);
    }

    // Right after an FNC1 the FNC1 becomes 236, which opens Decimal itself:
    // no 1111.
    void EnterDecimalAfterFnc1() {
        buffer[out - 1] = kFnc1Decimal;
        bits = 0;
        bitCount = 0;
        decimalGroupsBit = int64_t{out} * 8;
        SwitchTo(kModeDecimal);
    }

    void PutFnc1() {
        Put(kFnc1);
        fnc1Out = out;
        fnc1Read = read;
    }

    // Whether the digits after the GS at read go to Decimal behind an FNC1.
    bool DecimalAfterSeparator() const {
        const int32_t from = read + 1;
        int32_t end = from;
        while (end < messageLength && data[end] != kGroupSeparator) ++end;
        return DecimalAheadAfterFnc1(CountDigits(data + from, end - from, 21), end - from, end == messageLength);
    }

    // The GS at read, as the mode stands: in C40 and Text the values of
    // FNC1, unless a triple is complete and Decimal follows, which 236 then
    // opens at no cost after the unlatch; elsewhere the mode's run closes as
    // at its end (EDI is always at a triple boundary here, as it begins only
    // triples its element holds) and FNC1 follows in ASCII.
    KVCODEONE_ENCODE_INLINE void PutSeparator() {
        switch (mode) {
            case kModeC40:
            case kModeText:
                if (pendingCount == 0 && DecimalAfterSeparator()) {
                    Put(kUnlatch);
                    SwitchTo(kModeAscii);
                    break;
                }
                Consume(1);
                AddValues(static_cast<uint32_t>(kUpperShiftSet) | static_cast<uint32_t>(kFnc1Value) << 8, 2);
                return;
            case kModeEdi:
                Put(kUnlatch);
                SwitchTo(kModeAscii);
                break;
            case kModeDecimal: EndDecimal(); break;
            case kModeByte:
                CloseByteField();
                SwitchTo(kModeAscii);
                break;
            default: break;
        }
        Consume(1);
        PutFnc1();
    }

    void PushBits(uint32_t value, int32_t count) {
        bits = (bits << count | value) & 0xFFFFu;
        bitCount += count;
    }

    // Writes the oldest 8 pending bits while 8 or more are pending.
    void FlushBytes() {
        while (bitCount >= 8) {
            bitCount -= 8;
            Put(static_cast<uint8_t>(bits >> bitCount));
            bits &= (1u << bitCount) - 1u;
        }
    }

    // The three digits ahead in 10 bits.
    void PutDecimalTriple() {
        const uint8_t* next = Next();
        const uint32_t value = 100u * (next[0] - '0') + 10u * (next[1] - '0') + (next[2] - '0') + 1u;
        PushBits(value, 10);
        Consume(3);
        FlushBytes();
    }

    // The 4-bit field of the last codeword: a following digit's value + 1
    // (consumed), else 1111.
    uint32_t DigitField() {
        if (read < length && IsDigit(data[read])) {
            const uint32_t field = static_cast<uint32_t>(data[read] - '0') + 1u;
            Consume(1);
            return field;
        }
        return 0xFu;
    }

    // The end of Decimal: unlatch bits unless room is exactly 1, the last
    // codeword completed (taking one more digit when one follows); then ASCII.
    KVCODEONE_ENCODE_INLINE void EndDecimal() { EndDecimal(room != 1); }

    // terminate: with the 111111, which a run ending with exactly one
    // codeword of room otherwise leaves out.
    KVCODEONE_ENCODE_INLINE void EndDecimal(bool terminate) {
        decimalUnterminated = !terminate;
        if (terminate) {
            PushBits(0x3Fu, 6);
            FlushBytes();
        }
        // Pending bits are always even in number: 4 + 10 per triple, less 8s.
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

    // The end rules of the mode the message ends in.
    KVCODEONE_ENCODE_INLINE void EndMessage() {
        switch (mode) {
            case kModeDecimal:
                if (bitCount > 0 || room > 0) EndDecimal();
                else decimalUnterminated = true;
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

    // The end rules, then the unlatch and pads up to capacity. Returns the
    // codewords used, header included and trailing pads excluded, or -1 when
    // the message went over.
    KVCODEONE_ENCODE_INLINE int32_t Finish(int32_t capacity) {
        const bool inDecimal = mode == kModeDecimal;
        const int32_t outBefore = out, roomBefore = room, bitCountBefore = bitCount;
        const uint32_t bitsBefore = bits;
        EndMessage();
        if (room > 0) {
            if (mode == kModeC40 || mode == kModeText || mode == kModeEdi) Put(kUnlatch);
            std::memset(buffer + out, kPad, static_cast<size_t>(room > 0 ? room : 0));
        }
        if (room < 0) return -1;
        if (EndsInPadLikeRun(capacity)) {
            // Decimal closed with its 111111 may still fit, and is read
            // whole; C40, Text and EDI have no shorter end than the unlatch.
            if (!inDecimal) return -1;
            out = outBefore;
            room = roomBefore;
            bits = bitsBefore;
            bitCount = bitCountBefore;
            mode = kModeDecimal;
            EndDecimal(true);
            if (room < 0) return -1;
            std::memset(buffer + out, kPad, static_cast<size_t>(room));
        }
        return capacity - room;
    }

    // Whether a C40, Text, EDI or Decimal run that reaches the end of the
    // capacity data codewords without its unlatch or 111111 ends in
    // codewords a reader takes for pads: some writers pad straight after
    // such a run, and the reader ends the run where pads begin ("GOS" in
    // C40 would be lost). Finish then closes a Decimal run with its 111111
    // where that fits; otherwise the message needs the room for the run's
    // end, and this capacity does not hold it.
    bool EndsInPadLikeRun(int32_t capacity) const {
        if (capacity < 1 || buffer[capacity - 1] != kPad) return false;
        if (mode == kModeC40 || mode == kModeText || mode == kModeEdi)
            return room == 0 && out >= 2 && buffer[out - 2] == kPad;
        if (!decimalUnterminated) return false;
        // As the reader sees the run: at a group boundary, what completes
        // the codeword there (a 4-bit field of a digit or none, 01), or at a
        // codeword's start an ASCII digit codeword, then nothing but pads.
        // The last codeword is read otherwise.
        int32_t padsFrom = capacity;
        while (padsFrom > 0 && buffer[padsFrom - 1] == kPad) --padsFrom;
        for (int64_t bit = decimalGroupsBit; bit / 8 < capacity - 1; bit += 10) {
            const int32_t at = static_cast<int32_t>(bit / 8);
            const int32_t pending = static_cast<int32_t>(bit % 8);
            if (at + 1 < padsFrom) continue;
            if (pending == 0) {
                // Pads here, or ASCII digits and then pads.
                const uint8_t c = buffer[at];
                const bool digits = (c >= '0' + 1 && c <= '9' + 1) || (c >= kDigitPairBase && c <= kDigitPairBase + 99);
                if (at >= padsFrom || digits) return true;
                continue;
            }
            const uint32_t rest = buffer[at] & ((1u << (8 - pending)) - 1u);
            bool completes = true;
            if (pending == 2 || pending == 4) {
                const uint32_t field = pending == 2 ? rest >> 2 : rest;
                completes = (field >= 1 && field <= 10) || field == 15;
            }
            if (pending == 2 || pending == 6) completes = completes && (rest & 3u) == 1u;
            if (completes) return true;
        }
        return false;
    }
};

}  // namespace kvcodeone
