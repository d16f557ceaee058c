// The step of each mode and the loop that runs them over one EncoderState.
// How a step counts the digits ahead, asks the look-ahead and finds a byte's
// C40 or Text values comes from its Method, so that the library's loop
// (mode_loop.cpp) and the tests' step encoder make the same decisions, each
// in its own way.
#pragma once

#include <cstdint>

#include "src/encode/encoder_state.h"

namespace kvcodeone {

// Method has, all static:
//   int32_t Digits(EncoderState& s, int32_t limit): CountDigits(s.Next(),
//       s.Left(), limit), for limit up to 21;
//   int32_t Choose(const uint8_t* data, int32_t length, int32_t mode): the
//       answer of ChooseMode;
//   uint64_t Values(Mode mode, uint8_t b): the values of b in mode (C40 or
//       Text) as ThreeValuesOf gives them, value i in byte i, their count in
//       bits 32 and up.
// Each step consumes message bytes or switches the mode. kGs1: the message
// is a GS1 element string, where ASCII right after an FNC1 enters Decimal by
// the FNC1 itself (the plain loop is built without that test).
template <typename Method, bool kGs1 = false>
struct ModeSteps {
    static void Ascii(EncoderState& s) {
        const uint8_t* next = s.Next();
        const int32_t left = s.Left();
        const int32_t digits = Method::Digits(s, 21);
        if constexpr (kGs1) {
            if (s.AfterFnc1()) {
                if (DecimalAheadAfterFnc1(digits, left, s.length == s.messageLength)) {
                    s.EnterDecimalAfterFnc1();
                    return;
                }
            } else if (DecimalAhead(digits, left)) {
                s.EnterDecimal();
                return;
            }
        } else if (DecimalAhead(digits, left)) {
            s.EnterDecimal();
            return;
        }
        if (digits >= 2) {
            s.PutDigitPair();
            return;
        }
        const Mode answer = static_cast<Mode>(Method::Choose(next, left, kModeAscii));
        // The byte stays in ASCII when the answer cannot be followed: EDI that
        // would hand back at once, or a mode this position has already left
        // again, which would only repeat the same latches.
        const bool stay = answer == kModeAscii || (answer == kModeEdi && EdiRefuses(s)) || s.Entered(answer);
        if (stay) {
            s.PutAsciiByte(next[0]);
            s.Consume(1);
            return;
        }
        s.LatchFromAscii(answer);
    }

    // C40 and Text differ only in their values.
    static void C40Text(EncoderState& s) {
        const uint8_t* next = s.Next();
        if (s.pendingCount == 0) {
            const int32_t left = s.Left();
            const int32_t digits = Method::Digits(s, 12);
            if (DigitPairsAhead(digits, left)) {
                s.Put(kUnlatch);
                s.SwitchTo(kModeAscii);
                return;
            }
            // Every move to another mode goes through ASCII. A mode already
            // left at this position is not entered again: the byte stays here.
            const Mode answer = static_cast<Mode>(Method::Choose(next, left, s.mode));
            if (answer != s.mode && !s.Entered(answer)) {
                s.Put(kUnlatch);
                s.LatchFromAscii(answer);
                return;
            }
        }
        const uint64_t values = Method::Values(s.mode, next[0]);
        s.Consume(1);
        s.AddValues(static_cast<uint32_t>(values), static_cast<int32_t>(values >> 32));
    }

    // EDI never asks the look-ahead; it only begins a triple that it can
    // finish.
    static void Edi(EncoderState& s) {
        if (s.pendingCount == 0 && EdiRefuses(s)) {
            s.Put(kUnlatch);
            s.SwitchTo(kModeAscii);
            return;
        }
        const uint8_t value = EdiValues[s.Next()[0]];
        s.Consume(1);
        s.AddValues(value, 1);
    }

    static void Decimal(EncoderState& s) {
        if (Method::Digits(s, 3) < 3) {
            s.EndDecimal();
            return;
        }
        s.PutDecimalTriple();
    }

    static void Byte(EncoderState& s) {
        const uint8_t b = s.Next()[0];
        bool add = b >= 128;
        Mode answer = kModeByte;
        if (!add) {
            // A field never closes empty: its latch was written for this byte,
            // and a length of 0 would mean a field up to the end of the data.
            answer = s.fieldCount == 0 ? kModeByte : static_cast<Mode>(Method::Choose(s.Next(), s.Left(), kModeByte));
            add = answer == kModeByte || s.Entered(answer);
        }
        if (add) {
            s.AddToByteField(b);
            return;
        }
        s.CloseByteField();
        s.LatchFromAscii(answer);
    }

    static bool EdiRefuses(EncoderState& s) {
        return EdiRefusesAt(s.Next(), s.Left(), Method::Digits(s, 12));
    }
};

// The steps of Steps (Ascii, C40Text, Decimal, Edi and Byte as in
// ModeSteps) until s.read reaches s.length; false when room ran out. Every
// step consumes bytes or switches to a mode that then consumes them, and a
// step runs only while room is left, so the loop ends after at most a few
// steps per codeword of capacity.
template <typename Steps>
KVCODEONE_ENCODE_INLINE bool RunSteps(EncoderState& s) {
    while (s.read < s.length) {
        if (s.room <= 0) return false;
        switch (s.mode) {
            case kModeAscii: Steps::Ascii(s); break;
            case kModeC40:
            case kModeText: Steps::C40Text(s); break;
            case kModeDecimal: Steps::Decimal(s); break;
            case kModeEdi: Steps::Edi(s); break;
            case kModeByte: Steps::Byte(s); break;
        }
    }
    return true;
}

// The loop over the message after the h header codewords, a step at a
// time, then the end rules and pads: EncodeAfterHeader with those steps.
template <typename Steps>
KVCODEONE_ENCODE_INLINE int32_t RunModes(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length,
                                         int32_t h) {
    EncoderState s{buffer, data, length, 0, h, capacity - h};
    s.messageLength = length;
    if (!RunSteps<Steps>(s)) return -1;
    return s.Finish(capacity);
}

// Where the element that begins at from ends: its GS, or the message's end.
inline int32_t ElementEnd(const uint8_t* data, int32_t from, int32_t length) {
    while (from < length && data[from] != kGroupSeparator) ++from;
    return from;
}

// RunModes for a GS1 element string: FNC1 first, then element by element,
// each GS written as the mode at it writes a separator. The steps see only
// the element they are in (its end is their length), so no decision reads
// a GS as data.
template <typename Steps>
int32_t RunModesGs1(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h) {
    EncoderState s{buffer, data, ElementEnd(data, 0, length), 0, h, capacity - h};
    s.messageLength = length;
    s.PutFnc1();
    for (;;) {
        if (!RunSteps<Steps>(s)) return -1;
        if (s.length == length) break;
        if (s.room <= 0) return -1;
        s.PutSeparator();
        s.length = ElementEnd(data, s.read, length);
    }
    return s.Finish(capacity);
}

}  // namespace kvcodeone
