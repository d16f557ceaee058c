// The shortest encoding: a dynamic programme over the message whose state is
// the read position, the mode and what the mode holds pending (the values of
// an unfinished C40, Text or EDI pair, Decimal's bits not yet written), with
// the open Byte field priced from where it began. Each state keeps the
// fewest codewords that reach it and the step that did; the cheapest end the
// capacity allows is then written back through the EncoderState writers.
#include "src/encode/shortest.h"

#include <array>
#include <cstring>

#include "src/encode/char_classes.h"
#include "src/encode/codeword_values.h"
#include "src/encode/encoder_state.h"

namespace kvcodeone {
namespace {

// States: ASCII; C40, Text and EDI with 0, 1 or 2 values pending; Decimal
// with 0, 2, 4 or 6 bits pending (always even: 4 or 0 to begin, 10 a group).
constexpr int32_t kAscii = 0;
constexpr int32_t kC40 = 1;
constexpr int32_t kText = 4;
constexpr int32_t kEdi = 7;
constexpr int32_t kDecimal = 10;
constexpr int32_t kStates = 14;

constexpr int32_t DecimalState(int32_t bits) { return kDecimal + bits / 2; }
constexpr int32_t ThreeValueBase(int32_t state) { return state < kText ? kC40 : state < kEdi ? kText : kEdi; }
constexpr int32_t Pending(int32_t state) { return state - ThreeValueBase(state); }

// Codewords of the end of a Decimal run with bits pending, with the 111111:
// 0 and 2 close in one codeword, 4 and 6 in two (the second with a 4-bit
// field that may take a digit when 4 or 6 bits were pending).
constexpr int32_t kDecimalEnd[4] = {1, 1, 2, 2};

// C40 and Text close a pair with one value pending by a dangling Upper Shift
// (1, 30), with two by a dangling shift (0): a reader drops either at the
// unlatch, as it does for a character written again in ASCII.
constexpr int32_t PadCodewords(int32_t pending) { return pending == 0 ? 0 : 2; }

// How a state was reached, in the high nibble of its step byte; the state it
// came from in the low one.
enum Step : uint8_t {
    kNone = 0,
    kStart,          // where the message begins (after the header, and FNC1 for GS1)
    kStart236,       // GS1 beginning in Decimal: 236 first
    kAsciiByte,      // one byte in ASCII (one codeword, or 235 and one)
    kDigitPair,      // two digits in one ASCII codeword
    kFnc1,           // a GS in ASCII: 232
    kFnc1Decimal,    // a GS in ASCII opening Decimal: 236
    kValues,         // one byte's values in C40, Text or EDI (a GS in C40 and Text)
    kDecimalTriple,  // three digits in 10 bits
    kDecimalDigit,   // Decimal closed, a digit in its last 4-bit field
    kClose,          // back to ASCII at the same position
    kByteField,      // a Byte field ending here, back in ASCII
    kLatch,          // from ASCII into the state at the same position
};

// A step byte as a type of its own: stores of it, unlike those of a char
// type, cannot alias the counts, which then stay in registers.
enum class Trace : uint8_t {};

constexpr Trace StepByte(Step step, int32_t from) { return static_cast<Trace>(step << 4 | from); }

constexpr std::array<uint8_t, 256> MakeValueCounts(const ByteTable& table) {
    std::array<uint8_t, 256> counts{};
    for (int b = 0; b < 256; ++b) {
        const int low = b & 0x7F;
        counts[b] = static_cast<uint8_t>((b >= 128 ? 2 : 0) + ((table[low] >> 6) ? 2 : 1));
    }
    return counts;
}

constexpr std::array<uint8_t, 256> kC40Counts = MakeValueCounts(C40Values);
constexpr std::array<uint8_t, 256> kTextCounts = MakeValueCounts(TextValues);

// The longest message the frame hands over: a refused length never gets here.
constexpr int32_t kMaxPositions = kMaxFittingLength + 2;
constexpr int32_t kInfinity = 0x3FFF;  // above any count that fits, and within ascii[]'s 16 bits
constexpr int32_t kLongField = 250;    // fields this long take two length codewords

// How far into a run of bytes from 128 up, from both of its ends, the
// search stops keeping states. There a path that is out of a Byte field, or
// ends one, pays at least one codeword more per byte over the margin on one
// side than a single field across (ASCII takes such a byte in two
// codewords, C40 and Text in three values), while leaving its mode for that
// field and coming back into the path's mode and pending count before the
// run ends costs at most about ten: closing (3), the field's latch and
// length (3), the latch back (1) and a few bytes in that mode to meet the
// pending count. A margin of 32 leaves room to spare.
constexpr int32_t kHeavyMargin = 32;

// The same for a run of digits, where a path out of Decimal pays at least
// 1/12 codeword more per digit (ASCII pairs, against 12 digits in 5
// codewords) and getting back into the path's mode and Decimal phase before
// the run ends costs at most about a dozen: margins of 200 digits.
constexpr int32_t kDigitMargin = 200;

// The ends, by how the last mode finishes.
enum End : int32_t {
    kEndClosed,      // the mode closes as anywhere (unlatch, 111111), pads after
    kEndFull,        // C40, Text, EDI filling the capacity: no unlatch
    kEndAsciiLast,   // C40, Text, EDI or Decimal without unlatch or 111111 before the last codeword, an ASCII one
    kEndDecimalOpen, // Decimal without 111111 where one codeword or none is left
    kEnds,
};

struct EndChoice {
    int32_t count = kInfinity + 1;
    int32_t position = 0;
    int32_t state = 0;
    End end = kEndClosed;
};

struct Search {
    const uint8_t* data;
    int32_t length;
    int32_t capacity;
    bool gs1;
    // The step that reached each state at each position.
    Trace steps[kMaxPositions][kStates];
    // The fewest codewords reaching ASCII at each position (for Byte fields).
    int16_t ascii[kMaxPositions];
    // The last four positions' counts.
    int32_t cost[4][kStates];

    bool Separator(int32_t i) const { return gs1 && data[i] == kGroupSeparator; }
    bool Digits(int32_t i, int32_t n) const {
        if (i < 0 || i + n > length) return false;
        for (int32_t k = 0; k < n; ++k)
            if (!IsDigit(data[i + k])) return false;
        return true;
    }

    // Keeps value and its step where it is fewer than the count there.
    static KVCODEONE_ENCODE_INLINE void Relax(int32_t* row, Trace* stepRow, int32_t state, int32_t value,
                                              Trace step) {
        if (value < row[state]) {
            row[state] = value;
            stepRow[state] = step;
        }
    }

    // Runs the programme; the counts of the last positions stay in cost.
    void Run(int32_t h) {
        for (auto& row : cost)
            for (int32_t& c : row) c = kInfinity;
        for (int32_t i = 0; i < 3 && i <= length; ++i) std::memset(steps[i], 0, kStates);
        if (gs1) {
            Relax(cost[0], steps[0], kAscii, h + 1, StepByte(kStart, 0));
            Relax(cost[0], steps[0], DecimalState(0), h + 1, StepByte(kStart236, 0));
        } else {
            Relax(cost[0], steps[0], kAscii, h, StepByte(kStart, 0));
        }

        // Byte fields: a window of the starts that give a field of fewer than
        // 250 bytes, ordered by ascii[s] - s; the best longer one apart.
        int32_t windowKey[256];
        int32_t windowStart[256];
        int32_t head = 0, tail = 0;  // entries head..tail-1, modulo 256
        int32_t longBest = kInfinity;
        int32_t elementStart = 0;
        // At i the start 250 back joins the long fields, and starts too far
        // back for a short one leave the window.
        auto moveWindow = [&](int32_t i) {
            const int32_t s = i - kLongField;
            if (s >= elementStart && ascii[s] < kInfinity && ascii[s] - s < longBest) longBest = ascii[s] - s;
            while (head != tail && windowStart[head] < i - (kLongField - 1)) head = (head + 1) & 255;
        };
        // Decimal's triples from i, where three digits follow.
        auto triples = [&](const int32_t* here, int32_t i) {
            int32_t* third = cost[(i + 3) & 3];
            Trace* thirdStep = steps[i + 3];
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t bits = 2 * k + 10;
                Relax(third, thirdStep, DecimalState(bits % 8), here[kDecimal + k] + bits / 8,
                      StepByte(kDecimalTriple, kDecimal + k));
            }
        };

        // The run of bytes from 128 up around i: [heavyStart, heavyEnd);
        // the run of digits: [digitStart, digitEnd).
        int32_t heavyStart = 0, heavyEnd = 0;
        int32_t digitStart = 0, digitEnd = 0;

        for (int32_t i = 0; i <= length; ++i) {
            int32_t* here = cost[i & 3];
            Trace* step = steps[i];
            if (i >= heavyEnd && i < length && data[i] >= 128) {
                heavyStart = i;
                heavyEnd = i + 1;
                while (heavyEnd < length && data[heavyEnd] >= 128) ++heavyEnd;
            }
            if (i >= digitEnd && i < length && IsDigit(data[i])) {
                digitStart = i;
                digitEnd = i + 1;
                while (digitEnd < length && IsDigit(data[digitEnd])) ++digitEnd;
            }
            // The slot that i + 3 takes over, and its steps (only those of
            // states reached are read back, but every one is kept defined).
            // Past the first positions of a run's inside (below) the slots
            // hold nothing reached already.
            const int32_t inside = i - heavyStart - kHeavyMargin;
            const bool deep = inside >= 0 && heavyEnd - i >= kHeavyMargin;
            if (i + 3 <= length) {
                if (!deep || inside < 4)
                    for (int32_t& c : cost[(i + 3) & 3]) c = kInfinity;
                std::memset(steps[i + 3], 0, kStates);
            }
            // Deep inside a run of digits only Decimal is on a fewest path
            // (see kDigitMargin): its states go on by triples, the others
            // are dropped.
            if (i - digitStart >= kDigitMargin && digitEnd - i >= kDigitMargin) {
                for (int32_t k = 0; k < kDecimal; ++k) {
                    here[k] = kInfinity;
                    step[k] = Trace{};
                }
                moveWindow(i);
                ascii[i] = kInfinity;
                triples(here, i);
                continue;
            }
            // Deep inside such a run no state is on a fewest path: a Byte
            // field through it takes each byte in one codeword, every other
            // mode in at least two, and any path that ends a field there,
            // or is out of one, gives way to one field across (see
            // kHeavyMargin). Only the fields' window moves on.
            if (deep) {
                if (inside < 3) {
                    for (int32_t k = 0; k < kStates; ++k) here[k] = kInfinity;
                    std::memset(step, 0, kStates);
                }
                moveWindow(i);
                ascii[i] = kInfinity;
                continue;
            }
            // Back to ASCII: every other mode closes here.
            for (int32_t p = 0; p < 3; ++p) {
                const int32_t close = PadCodewords(p) + 1;
                Relax(here, step, kAscii, here[kC40 + p] + close, StepByte(kClose, kC40 + p));
                Relax(here, step, kAscii, here[kText + p] + close, StepByte(kClose, kText + p));
            }
            Relax(here, step, kAscii, here[kEdi] + 1, StepByte(kClose, kEdi));
            for (int32_t k = 0; k < 4; ++k)
                Relax(here, step, kAscii, here[kDecimal + k] + kDecimalEnd[k], StepByte(kClose, kDecimal + k));
            if (i > 0) {
                moveWindow(i);
                if (head != tail) Relax(here, step, kAscii, windowKey[head] + i + 2, StepByte(kByteField, 0));
                if (longBest < kInfinity) Relax(here, step, kAscii, longBest + i + 3, StepByte(kByteField, 0));
            }
            const int32_t a = here[kAscii];
            ascii[i] = static_cast<int16_t>(a < kInfinity ? a : kInfinity);
            if (i == length) break;

            const uint8_t b = data[i];
            const bool separator = Separator(i);
            if (separator) {
                head = tail = 0;
                longBest = kInfinity;
                elementStart = i + 1;
            } else if (a < kInfinity) {
                const int32_t key = a - i;
                while (head != tail && windowKey[(tail - 1) & 255] >= key) tail = (tail - 1) & 255;
                windowKey[tail] = key;
                windowStart[tail] = i;
                tail = (tail + 1) & 255;
            }
            // From ASCII into the other modes.
            constexpr Trace kLatched = StepByte(kLatch, kAscii);
            Relax(here, step, kC40, a + 1, kLatched);
            Relax(here, step, kText, a + 1, kLatched);
            Relax(here, step, kEdi, a + 1, kLatched);
            Relax(here, step, DecimalState(4), a, kLatched);

            // The steps that read bytes.
            int32_t* next = cost[(i + 1) & 3];
            Trace* nextStep = steps[i + 1];
            if (separator) {
                Relax(next, nextStep, kAscii, a + 1, StepByte(kFnc1, kAscii));
                Relax(next, nextStep, DecimalState(0), a + 1, StepByte(kFnc1Decimal, kAscii));
            } else {
                Relax(next, nextStep, kAscii, a + (b < 128 ? 1 : 2), StepByte(kAsciiByte, kAscii));
            }
            const int32_t c40 = separator ? 2 : kC40Counts[b];
            const int32_t text = separator ? 2 : kTextCounts[b];
            for (int32_t p = 0; p < 3; ++p) {
                Relax(next, nextStep, kC40 + (p + c40) % 3, here[kC40 + p] + 2 * ((p + c40) / 3),
                      StepByte(kValues, kC40 + p));
                Relax(next, nextStep, kText + (p + text) % 3, here[kText + p] + 2 * ((p + text) / 3),
                      StepByte(kValues, kText + p));
            }
            if (!separator && EdiNative[b]) {
                Relax(next, nextStep, kEdi + 1, here[kEdi], StepByte(kValues, kEdi));
                Relax(next, nextStep, kEdi + 2, here[kEdi + 1], StepByte(kValues, kEdi + 1));
                Relax(next, nextStep, kEdi, here[kEdi + 2] + 2, StepByte(kValues, kEdi + 2));
            }
            if (IsDigit(b)) {
                Relax(next, nextStep, kAscii, here[DecimalState(4)] + 2, StepByte(kDecimalDigit, DecimalState(4)));
                Relax(next, nextStep, kAscii, here[DecimalState(6)] + 2, StepByte(kDecimalDigit, DecimalState(6)));
                if (i + 1 < length && IsDigit(data[i + 1])) {
                    Relax(cost[(i + 2) & 3], steps[i + 2], kAscii, a + 1, StepByte(kDigitPair, kAscii));
                    if (i + 2 < length && IsDigit(data[i + 2])) triples(here, i);
                }
            }
        }
    }

    int32_t CostAt(int32_t position, int32_t state) const {
        return position < 0 ? kInfinity : cost[position & 3][state];
    }

    // The last codeword in ASCII from position on to the end, or false.
    bool OneAsciiCodeword(int32_t position) const {
        if (position < 0) return false;
        if (position == length - 1) return !Separator(position) && data[position] < 128;
        return position == length - 2 && Digits(position, 2);
    }

    // The fewest codewords over the ends the capacity allows, those in
    // disabled excepted.
    EndChoice ChooseEnd(uint32_t disabled) const {
        EndChoice best;
        auto offer = [&](int32_t count, int32_t position, int32_t state, End end) {
            if (count < best.count && (disabled >> end & 1u) == 0) best = {count, position, state, end};
        };
        const int32_t n = length, cap = capacity;
        const int32_t a = CostAt(n, kAscii);
        if (a <= cap) offer(a, n, kAscii, kEndClosed);
        for (int32_t state = kC40; state < kDecimal; ++state) {
            const int32_t p = Pending(state);
            if (ThreeValueBase(state) == kEdi && p != 0) continue;
            const int32_t closed = CostAt(n, state) + PadCodewords(p);
            if (closed + 1 <= cap) offer(closed + 1, n, state, kEndClosed);
            if (closed == cap) offer(cap, n, state, kEndFull);
            for (int32_t back = 1; back <= 2; ++back)
                if (OneAsciiCodeword(n - back) && CostAt(n - back, state) + PadCodewords(p) == cap - 1)
                    offer(cap, n - back, state, kEndAsciiLast);
        }
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t state = kDecimal + k;
            const int32_t f = CostAt(n, state);
            if (f + kDecimalEnd[k] <= cap) offer(f + kDecimalEnd[k], n, state, kEndClosed);
            if (k == 0 && (f == cap || f == cap - 1)) offer(f, n, state, kEndDecimalOpen);
            if (k > 0 && f == cap - 1) offer(cap, n, state, kEndDecimalOpen);
            // A digit left for the last 4-bit field.
            if ((k == 1 || k == 2) && n >= 1 && IsDigit(data[n - 1]) && CostAt(n - 1, state) == cap - 1)
                offer(cap, n - 1, state, kEndDecimalOpen);
        }
        for (int32_t back = 1; back <= 2; ++back)
            if (OneAsciiCodeword(n - back) && CostAt(n - back, DecimalState(0)) == cap - 1)
                offer(cap, n - back, DecimalState(0), kEndAsciiLast);
        return best;
    }
};

// One step of the path, in the order it is written: its kind, and the state
// it leads to or the length of a Byte field.
struct PathStep {
    uint8_t step;
    uint8_t state;
    int16_t fieldLength;
};

// The start of a Byte field that reaches ASCII at end with the count found
// there.
int32_t FieldStart(const Search& search, int32_t end, int32_t target) {
    for (int32_t s = end - 1; s >= 0 && !search.Separator(s); --s) {
        if (search.ascii[s] >= kInfinity) continue;
        const int32_t field = end - s;
        if (search.ascii[s] + 2 + field + (field >= kLongField ? 1 : 0) == target) return s;
    }
    return -1;
}

// The steps from the start to state at position, in writing order, into
// path (room for 3 per position); returns their number or -1.
int32_t TracePath(const Search& search, int32_t position, int32_t state, PathStep* path, int32_t room) {
    int32_t n = 0;
    // A field's count is ascii[] at its end; the other steps' counts are not
    // needed on the way back.
    for (;;) {
        if (n == room) return -1;
        const auto byte = static_cast<uint8_t>(search.steps[position][state]);
        const Step step = static_cast<Step>(byte >> 4);
        const int32_t from = byte & 15;
        PathStep& p = path[n++];
        p.step = static_cast<uint8_t>(step);
        p.state = static_cast<uint8_t>(state);
        p.fieldLength = 0;
        switch (step) {
            case kStart:
            case kStart236: {
                // Reversed into writing order.
                for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
                    const PathStep t = path[i];
                    path[i] = path[j];
                    path[j] = t;
                }
                return n;
            }
            case kAsciiByte:
            case kFnc1:
            case kFnc1Decimal:
            case kValues:
            case kDecimalDigit: position -= 1; break;
            case kDigitPair: position -= 2; break;
            case kDecimalTriple: position -= 3; break;
            case kClose:
            case kLatch: break;
            case kByteField: {
                const int32_t s = FieldStart(search, position, search.ascii[position]);
                if (s < 0) return -1;
                p.fieldLength = static_cast<int16_t>(position - s);
                position = s;
                break;
            }
            default: return -1;
        }
        state = step == kByteField ? kAscii : from;
    }
}

constexpr Mode kLatchModes[kStates] = {kModeAscii, kModeC40, kModeC40, kModeC40, kModeText, kModeText, kModeText,
                                       kModeEdi,   kModeEdi, kModeEdi, kModeDecimal, kModeDecimal, kModeDecimal,
                                       kModeDecimal};

// Decimal's end without a digit in its last field.
void EndDecimalWithoutDigit(EncoderState& s, bool terminate) {
    const int32_t length = s.length;
    s.length = s.read;
    s.EndDecimal(terminate);
    s.length = length;
}

// C40 and Text complete their last pair (see PadCodewords).
void PadPair(EncoderState& s) {
    if (s.pendingCount == 2) s.AddValues(0, 1);
    else if (s.pendingCount == 1)
        s.AddValues(static_cast<uint32_t>(kUpperShiftSet) | static_cast<uint32_t>(kUpperShiftValue) << 8, 2);
}

// The mode closes as it does anywhere: Decimal with its 111111, C40 and Text
// completing their pair, then the unlatch.
void CloseToAscii(EncoderState& s) {
    if (s.mode == kModeDecimal) {
        EndDecimalWithoutDigit(s, true);
    } else if (s.mode != kModeAscii) {
        PadPair(s);
        s.Put(kUnlatch);
        s.SwitchTo(kModeAscii);
    }
}

void WriteStep(EncoderState& s, const PathStep& p, bool gs1) {
    switch (static_cast<Step>(p.step)) {
        case kStart: break;
        case kStart236: s.EnterDecimalAfterFnc1(); break;
        case kAsciiByte:
            s.PutAsciiByte(s.Next()[0]);
            s.Consume(1);
            break;
        case kDigitPair: s.PutDigitPair(); break;
        case kFnc1:
            s.Consume(1);
            s.PutFnc1();
            break;
        case kFnc1Decimal:
            s.Consume(1);
            s.PutFnc1();
            s.EnterDecimalAfterFnc1();
            break;
        case kValues: {
            const uint8_t b = s.Next()[0];
            s.Consume(1);
            if (s.mode == kModeEdi) {
                s.AddValues(EdiValues[b], 1);
            } else if (gs1 && b == kGroupSeparator) {
                s.AddValues(static_cast<uint32_t>(kUpperShiftSet) | static_cast<uint32_t>(kFnc1Value) << 8, 2);
            } else {
                const uint64_t packed = (s.mode == kModeText ? TextPacked : C40Packed)[b];
                s.AddValues(static_cast<uint32_t>(packed), static_cast<int32_t>(packed >> 32));
            }
            break;
        }
        case kDecimalTriple: s.PutDecimalTriple(); break;
        case kDecimalDigit: s.EndDecimal(true); break;
        case kClose: CloseToAscii(s); break;
        case kByteField:
            s.LatchFromAscii(kModeByte);
            s.AddBytesToField(p.fieldLength);
            s.CloseByteField();
            s.SwitchTo(kModeAscii);
            break;
        case kLatch:
            if (kLatchModes[p.state] == kModeDecimal) s.EnterDecimal();
            else s.LatchFromAscii(kLatchModes[p.state]);
            break;
        default: break;
    }
}

// The end chosen, after the path's last step.
void WriteEnd(EncoderState& s, End end) {
    switch (end) {
        case kEndClosed: CloseToAscii(s); break;
        case kEndFull: PadPair(s); break;
        case kEndAsciiLast:
            if (s.mode == kModeDecimal) {
                EndDecimalWithoutDigit(s, false);
            } else {
                PadPair(s);
                s.SwitchTo(kModeAscii);
            }
            if (s.Left() == 2) {
                s.PutDigitPair();
            } else {
                s.PutAsciiByte(s.Next()[0]);
                s.Consume(1);
            }
            break;
        case kEndDecimalOpen:
            if (s.bitCount == 0 && s.room == 0) {
                s.decimalUnterminated = true;
                s.SwitchTo(kModeAscii);
            } else {
                s.EndDecimal(false);
            }
            break;
        default: break;
    }
}

template <bool kGs1>
int32_t EncodeShortest(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h) {
    if (length < 0 || length + 2 > kMaxPositions || capacity > kAutoCapacity) return -1;
    Search search;
    search.data = data;
    search.length = length;
    search.capacity = capacity;
    search.gs1 = kGs1;
    search.Run(h);

    PathStep path[3 * kMaxPositions];
    // A full C40, Text or EDI run or an open Decimal one whose last
    // codewords a reader would take for pads is not written: the next best
    // end is taken instead.
    uint32_t disabled = 0;
    for (int32_t attempt = 0; attempt < kEnds; ++attempt) {
        const EndChoice choice = search.ChooseEnd(disabled);
        if (choice.count > capacity) return -1;
        const int32_t steps = TracePath(search, choice.position, choice.state, path, 3 * kMaxPositions);
        if (steps < 0) return -1;
        EncoderState s{buffer, data, length, 0, h, capacity - h};
        s.messageLength = length;
        if (kGs1) s.PutFnc1();
        for (int32_t k = 0; k < steps; ++k) WriteStep(s, path[k], kGs1);
        WriteEnd(s, choice.end);
        if (s.room < 0 || s.read != length) return -1;
        std::memset(buffer + s.out, kPad, static_cast<size_t>(s.room));
        if (!s.EndsInPadLikeRun(capacity)) return s.out;
        disabled |= 1u << choice.end;
    }
    return -1;
}

}  // namespace

int32_t EncodeAfterHeaderShortest(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length, int32_t h) {
    return EncodeShortest<false>(buffer, data, capacity, length, h);
}

int32_t EncodeAfterHeaderShortestGs1(uint8_t* buffer, const uint8_t* data, int32_t capacity, int32_t length,
                                     int32_t h) {
    return EncodeShortest<true>(buffer, data, capacity, length, h);
}

}  // namespace kvcodeone
