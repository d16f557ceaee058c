// The codeword encoder: header, message in six modes, pads.
//
// Every function here writes only into the codeword buffer it is given
// (kCodewordBufferSize bytes), reads only the message bytes it is given,
// allocates nothing and keeps no state between calls.
#pragma once

#include <cstdint>

// For what the mode loop must take inline where the compiler might call it
// instead (a helper of several steps, the look-ahead's table lookup, the
// loop template itself): a call would take the state's address, and its
// fields would leave the registers.
#if defined(__GNUC__)
#define KVCODEONE_ENCODE_INLINE __attribute__((always_inline)) inline
#else
#define KVCODEONE_ENCODE_INLINE inline
#endif

namespace kvcodeone {

// Mode numbers of the encoder and the look-ahead.
enum Mode : int32_t {
    kModeAscii = 0,
    kModeC40 = 1,
    kModeDecimal = 2,
    kModeText = 3,
    kModeEdi = 4,
    kModeByte = 5,
};

// Encodes length bytes of data into buffer (2048 bytes, cleared by the
// caller) for version (0 automatic, 3 to 10, or 11 to 16 for S and T: S's
// number, T with the modes of A to H at its capacity), honouring KV_APPEND,
// KV_PROGRAM, KV_BYTES_ONLY, KV_GS1 and KV_ECI of flags and the append
// value (a message that CheckMessageForm refuses encodes as best it can,
// and is never written). count receives
// the encoder's result: the codewords the message took (header included,
// trailing pads excluded), the byte-only capacity used, or -1. Returns
// KV_OK or KV_ERR_TOOLONG; any other version, and a negative length, count
// as a message that does not fit. A message that the automatic version's
// modes cannot fit into any version, but whose byte-only encoding fits one,
// takes the byte-only encoding in the smallest version that holds it (count
// is then that version's capacity); every message the modes fit keeps their
// codewords. Never writes outside the 2048 bytes. On failure the buffer
// holds unspecified codewords.
int32_t EncodeMessage(uint8_t* buffer, const uint8_t* data, int32_t version, int32_t length,
                      uint32_t flags, uint32_t append, int32_t& count);

// KV_OK, or why the message cannot be taken in the form its flags name:
// KV_ERR_GS1 for an empty GS1 message, a GS at its start or end or two in a
// row, or KV_GS1 with KV_BYTES_ONLY or KV_ECI; KV_ERR_ECI for a backslash
// followed by neither a backslash nor six digits. A message longer than any
// version could hold is not looked at (the encoder refuses its length).
int32_t CheckMessageForm(const uint8_t* data, int32_t length, uint32_t flags);

// The longest message any encoding could fit (see MessageCannotFit).
constexpr int32_t kMaxFittingLength = 12 * 1480 / 5;

// The mode encoding against capacity data codewords (clamped to 0..1480):
// header, message, pads up to capacity. With KV_GS1 FNC1 follows the header
// and each GS is a separator; with KV_ECI the flag (129) follows it and the
// flag's backslash comes before the message. With KV_GS1, KV_ECI or
// KV_SMALLEST the shortest encoding's codewords replace the look-ahead's
// where they are fewer (shortest.h). Returns the codewords used, header
// included and trailing pads excluded, or -1 when the message does not fit.
// A message that cannot fit whatever its modes (see MessageCannotFit) is
// refused before any byte of it is read, so the work is bounded by the
// capacity, not by length.
int32_t EncodeCodewords(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length,
                        uint32_t flags, uint32_t append);

// EncodeCodewords without the up-front refusal: reads and encodes until room
// runs out. Gives the same result for every message; kept for the tests that
// show so.
int32_t EncodeCodewordsUnbounded(uint8_t* buffer, const uint8_t* data, int32_t capacity,
                                 int32_t length, uint32_t flags, uint32_t append);

// The mode loop (mode_loop.cpp): the message after the h header codewords
// already in buffer, against capacity data codewords: message, end rules,
// pads. Returns the codewords used, header included and trailing pads
// excluded, or -1 when the message does not fit. Writes at most capacity + 8
// codewords.
int32_t EncodeAfterHeader(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h);

// EncodeAfterHeader for a GS1 element string: FNC1, then the elements with
// a separator at each GS.
int32_t EncodeAfterHeaderGs1(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h);

// A loop of EncodeAfterHeader's form, and an encoder's pair of them.
using ModeLoop = int32_t (*)(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h);
struct ModeLoops {
    ModeLoop plain;
    ModeLoop gs1;
};

// EncodeCodewords with loops in place of EncodeAfterHeader and
// EncodeAfterHeaderGs1: the same header and refusal around other loops, for
// the tests to compare loops in.
int32_t EncodeCodewordsWith(const ModeLoops& loops, uint8_t* buffer, const uint8_t* data, int32_t capacity,
                            int32_t length, uint32_t flags, uint32_t append);

// Whether length message bytes cannot fit into room codewords in any mode:
// no mode carries more than 12 bytes in 5 codewords (Decimal, 3 digits in
// 10 bits), so any encoding that fits has 5 * length <= 12 * room.
bool MessageCannotFit(int64_t length, int64_t room);

// The whole message as one Byte field behind the header (and the ECI flag,
// the field then beginning with the flag's backslash), for version (0
// automatic, 3 to 10, or T's 14 to 16). Returns the dataCapacity of the
// version used, or -1.
// An empty message is the header followed by pads (no Byte field), and
// returns the capacity likewise.
int32_t EncodeBytesOnly(uint8_t* buffer, const uint8_t* data, int32_t version, int32_t length,
                        uint32_t flags, uint32_t append);

// Structured-append and reader-programming codewords at the start of
// buffer; returns their number, 0 to 4.
int32_t WriteHeaderCodewords(uint8_t* buffer, uint32_t flags, uint32_t append);

// Digits (bytes 48-57) in a row from data on, counting at most
// min(length, limit) bytes.
int32_t CountDigits(const uint8_t* data, int32_t length, int32_t limit);

}  // namespace kvcodeone
