// The shortest encoding: its count against every choice of modes over short
// messages, its codewords read back over random messages of every kind,
// never more codewords than the look-ahead, and codeword for codeword the
// search as first written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "encode_support.h"
#include "kvcodeone.h"
#include "rules_decoder.h"
#include "src/encode/char_classes.h"
#include "src/encode/codeword_values.h"
#include "src/encode/encoder.h"
#include "src/encode/encoder_state.h"
#include "src/encode/shortest.h"
#include "src/read/decode.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"
#include "support/gs1_eci_vectors.h"
#include "tests/encode/reference/shortest_reference.h"

namespace kvcodeone::testing {
namespace {

// The message a reader gives back: the bytes, or for ECI the bytes with the
// escapes resolved.
std::string Expected(const std::string& m, uint32_t flags) {
    // Only an ECI message differs from its own bytes when read back; for every other flag the
    // reader must return exactly what went in.
    if ((flags & KV_ECI) == 0) return m;
    std::string bytes;
    for (size_t i = 0; i < m.size();) {
        // Works only on well-formed ECI text, since a backslash is taken to be followed by either
        // a second one or six more characters. "\\000007A1", an escape of seven characters and two
        // letters, gives "A1"; a doubled backslash gives one.
        if (m[i] != '\\') bytes += m[i++];
        else if (m[i + 1] == '\\') bytes += '\\', i += 2;
        else i += 7;
    }
    return bytes;
}

// Whether capacity data codewords read back as the message.
bool ReadsBack(const uint8_t* codewords, int32_t capacity, const std::string& m, uint32_t flags) {
    reader::DecodedMessage read;
    if (reader::DecodeCodewords(codewords, capacity, read) != reader::ReadStatus::kOk) return false;
    // The flags are compared as well as the bytes, so an encoding that gives the right text but
    // loses its GS1 or ECI mark counts as a failure.
    if (read.gs1 != ((flags & KV_GS1) != 0) || read.eci != ((flags & KV_ECI) != 0)) return false;
    return std::string(read.bytes.begin(), read.bytes.end()) == Expected(m, flags);
}

// Every sequence of mode choices, one step at a time from the EncoderState
// writers, for one capacity: latches, shifts, pairs, Decimal groups and its
// end with or without a digit, Byte fields, separators, and the ends the
// room allows. Keeps the fewest codewords of any encoding that reads back.
class BruteForce {
public:
    // For ECI the searched text has one more backslash in front, which the search writes like any
    // other byte after the opening pad. expected_ keeps the message without it, because that is
    // what ReadsBack compares with.
    BruteForce(const std::string& message, uint32_t flags, int32_t capacity)
        : flags_(flags), capacity_(capacity), expected_(message) {
        gs1_ = (flags & KV_GS1) != 0;
        text_ = (flags & KV_ECI) ? "\\" + message : message;
    }

    // Returns 1 << 20, the start value of best_, when nothing fits the capacity;
    // CompareWithBruteForce turns that into the encoder's -1.
    int32_t Fewest() {
        Node start;
        int32_t h = 0;
        // The opening pad takes one codeword of the capacity, so out starts at 1 and room at
        // capacity_ - 1.
        if (flags_ & KV_ECI) start.buffer[h++] = kPad;
        start.s = EncoderState{start.buffer.data(), Data(), Length(), 0, h, capacity_ - h};
        start.s.messageLength = Length();
        if (gs1_) start.s.PutFnc1();
        Explore(start, 0);
        return best_;
    }

private:
    // The bytes a copied Node carries over. The comparison stops at 24 codewords and Branch drops
    // a node as soon as it overruns its room, so the part in use stays well inside 64. Raise this
    // before trying larger capacities.
    static constexpr int32_t kRoom = 64;
    // One point in the search: the codewords so far and the encoder state that wrote them. Each
    // branch owns its copy, so trying one choice can't disturb its siblings.
    struct Node {
        // The whole buffer for the writers; a copy takes the part in use.
        std::array<uint8_t, kCodewordBufferSize> buffer;
        EncoderState s;
        Node() { buffer.fill(0); }
        // The copied state still points into the other node's buffer, so the pointer is set to
        // this node's own; without that a branch would write over its parent. Bytes from kRoom on
        // are left unset.
        Node(const Node& o) : s(o.s) {
            std::memcpy(buffer.data(), o.buffer.data(), kRoom);
            s.buffer = buffer.data();
        }
        // A generated assignment would copy the state's buffer pointer and leave two nodes writing
        // into one buffer.
        Node& operator=(const Node&) = delete;
    };

    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(text_.data()); }
    int32_t Length() const { return static_cast<int32_t>(text_.size()); }
    // The byte is a separator only under KV_GS1; in plain and ECI messages the same value is
    // ordinary data.
    bool Separator(const EncoderState& s) const { return gs1_ && s.read < Length() && Data()[s.read] == kGroupSeparator; }
    // The length is tested first, so near the end of the message the answer is no rather than a
    // count over fewer than n bytes.
    bool DigitsAhead(const EncoderState& s, int32_t n) const {
        return s.Left() >= n && CountDigits(s.Next(), s.Left(), n) == n;
    }
    // The rest of the message is one ASCII codeword.
    bool OneCodewordLeft(const EncoderState& s) const {
        // Two digits such as "42" share one codeword and so qualify, while "4A" does not. A single
        // byte must be below 128 and must not be a separator.
        if (s.Left() == 2) return DigitsAhead(s, 2);
        return s.Left() == 1 && !Separator(s) && s.Next()[0] < 128;
    }

    // Takes a finished encoding as the new best if it is shorter, fits, and reads back. The reader
    // decides here, so End may propose endings without proving them valid.
    void Offer(Node& n) {
        EncoderState& s = n.s;
        if (s.room < 0 || s.out >= best_) return;
        // The reader is given the whole capacity, so the unused rest must hold pads before either
        // check below looks at it.
        std::memset(n.buffer.data() + s.out, kPad, static_cast<size_t>(s.room));
        if (s.EndsInPadLikeRun(capacity_)) return;
        if (!ReadsBack(n.buffer.data(), capacity_, expected_, flags_)) return;
        best_ = s.out;
    }

    // Completes a group of three values without adding a character: two pending values get one 0,
    // one pending value gets the two values of an upper shift with nothing after it. With none
    // pending it does nothing, which lets EDI share the callers.
    static void Pad(EncoderState& s) {
        if (s.pendingCount == 2) s.AddValues(0, 1);
        else if (s.pendingCount == 1) s.AddValues(kUpperShiftSet | kUpperShiftValue << 8, 2);
    }

    // The ends the room allows, as the look-ahead ends its modes.
    void End(Node n) {
        // The node came in by value, so closing the mode here leaves the caller's node as it was.
        EncoderState& s = n.s;
        switch (s.mode) {
            case kModeC40:
            case kModeText:
            case kModeEdi:
                // EDI gets no filler values, so an incomplete group can't end the message. Another
                // branch has to leave EDI at a group boundary before the last bytes.
                if (s.mode == kModeEdi && s.pendingCount != 0) return;
                Pad(s);
                // Without room left the unlatch is omitted and the mode runs to the end of the
                // symbol. If Pad has already overrun the room, Offer refuses the node.
                if (s.room > 0) s.Put(kUnlatch);
                break;
            case kModeDecimal:
                // The end is written if bits are still waiting or there is room for it. Only a
                // Decimal run that stops exactly at the full capacity is left open, and the state
                // is marked so.
                if (s.bitCount > 0 || s.room > 0) s.EndDecimal();
                else s.decimalUnterminated = true;
                break;
            case kModeByte: s.CloseByteField(); break;
            default: break;
        }
        Offer(n);
    }

    // Copies the node, applies one step and explores the result. A step returns false to withdraw
    // itself. The copy is dropped if it overruns the room or is already as long as the best.
    template <typename Step>
    void Branch(const Node& from, int32_t switches, Step&& step) {
        Node n(from);
        const int32_t read = n.s.read;
        if (!step(n.s)) return;
        if (n.s.room < 0 || n.s.out >= best_) return;
        // Counts the mode changes since the last byte was read and starts again at 0 once a step
        // reads something. C40 to ASCII to Text is two changes, after which the search must read
        // on; without this limit it would go round the modes until the room ran out.
        Explore(n, n.s.read == read ? switches + 1 : 0);
    }

    // Tries each step open to the current mode, depth first. best_ shrinks as encodings are found,
    // which cuts off more of the later branches.
    void Explore(const Node& node, int32_t switches) {
        const EncoderState& s = node.s;
        if (s.room < 0 || s.out >= best_) return;
        // This must come before the next byte is fetched, as there is none at the end of the
        // message.
        if (s.read == Length()) {
            End(node);
            return;
        }
        const uint8_t b = s.Next()[0];
        const bool separator = Separator(s);
        const bool canSwitch = switches < 2;
        switch (s.mode) {
            case kModeAscii:
                // In ASCII a separator can only be written as FNC1, and no latch is tried in front
                // of it. A mode that is to carry the separator itself must have been entered
                // earlier.
                if (separator) {
                    Branch(node, switches, [](EncoderState& t) { t.Consume(1); t.PutFnc1(); return true; });
                    break;
                }
                Branch(node, switches, [](EncoderState& t) { t.PutAsciiByte(t.Next()[0]); t.Consume(1); return true; });
                if (DigitsAhead(s, 2)) Branch(node, switches, [](EncoderState& t) { t.PutDigitPair(); return true; });
                if (!canSwitch) break;
                // Right after an FNC1 there is a second way into Decimal, tried beside the
                // ordinary one further down because the two may differ in cost.
                if (gs1_ && s.AfterFnc1())
                    Branch(node, switches, [](EncoderState& t) { t.EnterDecimalAfterFnc1(); return true; });
                for (Mode m : {kModeC40, kModeText, kModeEdi})
                    Branch(node, switches, [m](EncoderState& t) { t.LatchFromAscii(m); return true; });
                // Entered without looking for digits ahead. A pointless entry finds no triple to
                // write and loses to a shorter branch, so no condition is needed that could hide a
                // valid choice.
                Branch(node, switches, [](EncoderState& t) { t.EnterDecimal(); return true; });
                // The latch and the first byte are one step, so a Byte field is never closed while
                // empty.
                Branch(node, switches, [](EncoderState& t) {
                    t.LatchFromAscii(kModeByte);
                    t.AddToByteField(t.Next()[0]);
                    return true;
                });
                break;
            case kModeC40:
            case kModeText:
                // A byte becomes one or more values, and groups of three are formed across bytes,
                // so pendingCount carries over from one step to the next.
                Branch(node, switches, [separator](EncoderState& t) {
                    const uint8_t c = t.Next()[0];
                    t.Consume(1);
                    if (separator) {
                        // C40 and Text can hold a separator without leaving the mode, as an upper
                        // shift followed by the FNC1 value.
                        t.AddValues(kUpperShiftSet | kFnc1Value << 8, 2);
                        return true;
                    }
                    uint8_t v[4];
                    const int32_t k = ThreeValuesOf(t.mode == kModeText ? TextValues : C40Values, c, v);
                    uint32_t packed = 0;
                    // AddValues takes its values packed with the first in the lowest byte: the
                    // values 1 and 5 become 1 | 5 << 8, which is 1281.
                    for (int32_t i = 0; i < k; ++i) packed |= static_cast<uint32_t>(v[i]) << (8 * i);
                    t.AddValues(packed, k);
                    return true;
                });
                // C40 and Text share their ways out with EDI, so the code below tests s.mode
                // wherever EDI differs.
                [[fallthrough]];
            case kModeEdi:
                // EDI has no shifts: a byte outside its own set, or a separator, has no branch
                // here and can only be reached by leaving the mode.
                if (s.mode == kModeEdi && !separator && EdiNative[b])
                    Branch(node, switches, [](EncoderState& t) {
                        t.AddValues(EdiValues[t.Next()[0]], 1);
                        t.Consume(1);
                        return true;
                    });
                // EDI may be left only between complete groups, since it has no filler values. C40
                // and Text go on and let Pad complete theirs.
                if (s.mode == kModeEdi && s.pendingCount != 0) break;
                if (canSwitch)
                    Branch(node, switches, [](EncoderState& t) {
                        // The group must be complete before the unlatch codeword is put behind it.
                        Pad(t);
                        t.Put(kUnlatch);
                        t.SwitchTo(kModeAscii);
                        return true;
                    });
                // The last codeword in ASCII, read as such without the unlatch.
                if (OneCodewordLeft(s))
                    Branch(node, switches, [](EncoderState& t) {
                        Pad(t);
                        // Tested after Pad, which may itself use up codewords. Exactly one must
                        // remain: with more, the reader would still be in the old mode, and with
                        // none the last character would have no place. canSwitch does not apply,
                        // as this step leads straight to the end.
                        if (t.room != 1) return false;
                        t.SwitchTo(kModeAscii);
                        return true;
                    });
                break;
            case kModeDecimal:
                // Decimal takes digits three at a time; one or two left over must go through its
                // end or through ASCII.
                if (DigitsAhead(s, 3)) Branch(node, switches, [](EncoderState& t) { t.PutDecimalTriple(); return true; });
                if (canSwitch) {
                    // The end, its last 4-bit field with the next digit or without.
                    Branch(node, switches, [](EncoderState& t) {
                        const int32_t length = t.length;
                        // The message is cut off at the reading position for the moment, so
                        // EndDecimal sees no digit to take into its last field. The real length is
                        // put back at once, or the rest of the message would be lost.
                        t.length = t.read;
                        t.EndDecimal();
                        t.length = length;
                        return true;
                    });
                    // The same end with the true length, so the next digit can go into the last
                    // field. Both are tried because either may give the shorter whole.
                    if (IsDigit(b)) Branch(node, switches, [](EncoderState& t) { t.EndDecimal(); return true; });
                }
                break;
            case kModeByte:
                // A separator can't be put in a Byte field, so at one the only branch is to close
                // the field and write FNC1 in ASCII.
                if (!separator) Branch(node, switches, [](EncoderState& t) { t.AddToByteField(t.Next()[0]); return true; });
                if (canSwitch)
                    Branch(node, switches, [](EncoderState& t) {
                        t.CloseByteField();
                        t.SwitchTo(kModeAscii);
                        return true;
                    });
                break;
        }
    }

    uint32_t flags_;
    int32_t capacity_;
    bool gs1_ = false;
    std::string expected_;
    // EncoderState holds a pointer into this string, so it must not change once Fewest has begun.
    std::string text_;
    // Larger than any count the small capacities allow, so the first encoding that reads back
    // replaces it.
    int32_t best_ = 1 << 20;
};

// The search as first written gives the same count and the same codewords
// (the whole capacity, pads included) as the library's.
void ExpectAsReference(const std::string& m, uint32_t flags, int32_t capacity, uint32_t append, int32_t count,
                       const std::vector<uint8_t>& codewords, const std::string& where) {
    std::vector<uint8_t> reference(kCodewordBufferSize, 0);
    const int32_t expected =
        EncodeCodewordsWith(kShortestReferenceLoops, reference.data(), reinterpret_cast<const uint8_t*>(m.data()),
                            capacity, static_cast<int32_t>(m.size()), flags, append);
    // The counts are compared first: if both searches find no fit there are no codewords worth
    // comparing. A failed ASSERT leaves only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(count, expected) << where;
    if (count < 0) return;
    // Limits the comparison to kAutoCapacity when the given capacity is larger.
    const auto used = static_cast<std::ptrdiff_t>(capacity < kAutoCapacity ? capacity : kAutoCapacity);
    ASSERT_TRUE(std::equal(codewords.begin(), codewords.begin() + used, reference.begin())) << where;
}

// Runs the shortest search alone, with no structured append value. The codewords come back as the
// full buffer, not cut to the count, so that the pads can be compared too.
int32_t ShortestCount(const std::string& m, uint32_t flags, int32_t capacity, std::vector<uint8_t>* codewords = nullptr) {
    std::vector<uint8_t> buffer(kCodewordBufferSize, 0);
    const int32_t count = EncodeCodewordsWith(kShortestLoops, buffer.data(), reinterpret_cast<const uint8_t*>(m.data()),
                                              capacity, static_cast<int32_t>(m.size()), flags, 0);
    if (codewords) *codewords = buffer;
    return count;
}

// Every message of up to `longest` bytes over an alphabet (the separator only
// between other bytes for GS1), for each capacity up to 24.
void CompareWithBruteForce(const std::string& alphabet, int32_t longest, uint32_t flags, const std::string& prefix = "") {
    // One index into the alphabet for each position of the message, counted up like an odometer.
    std::vector<size_t> digits;
    int32_t compared = 0, fitted = 0;
    for (int32_t length = 1; length <= longest; ++length) {
        digits.assign(static_cast<size_t>(length), 0);
        for (;;) {
            std::string m = prefix;
            for (size_t d : digits) m += alphabet[d];
            // Some combinations are not valid messages, for instance a badly placed separator or a
            // lone backslash; they are passed over and not counted.
            if (CheckMessageForm(reinterpret_cast<const uint8_t*>(m.data()), static_cast<int32_t>(m.size()), flags) ==
                KV_OK) {
                for (int32_t capacity = 1; capacity <= 24; ++capacity) {
                    BruteForce brute(m, flags, capacity);
                    const int32_t fewest = brute.Fewest();
                    std::vector<uint8_t> codewords;
                    const int32_t count = ShortestCount(m, flags, capacity, &codewords);
                    ASSERT_NO_FATAL_FAILURE(ExpectAsReference(
                        m, flags, capacity, 0, count, codewords,
                        ::testing::PrintToString(m) + " capacity " + std::to_string(capacity)));
                    // Equality tests both directions: a larger count means the search missed a
                    // choice, a smaller one means it found something the brute force does not
                    // know.
                    ASSERT_EQ(count, fewest < (1 << 20) ? fewest : -1)
                        << ::testing::PrintToString(m) << " capacity " << capacity;
                    if (count >= 0) {
                        ASSERT_TRUE(ReadsBack(codewords.data(), capacity, m, flags))
                            << ::testing::PrintToString(m) << " capacity " << capacity;
                    }
                    ++compared;
                    if (count >= 0) {
                        ++fitted;
                        std::vector<uint8_t> b(kCodewordBufferSize, 0);
                        const int32_t look = EncodeCodewordsWith(kLookAheadLoops, b.data(),
                                                                 reinterpret_cast<const uint8_t*>(m.data()), capacity,
                                                                 static_cast<int32_t>(m.size()), flags, 0);
                        // The look-ahead may fail where the shortest encoding fits, but when it
                        // succeeds it must not be shorter.
                        ASSERT_TRUE(look < 0 || look >= count) << ::testing::PrintToString(m);
                    }
                }
            }
            // Steps to the next message with the first position moving fastest. Over "09" at
            // length 2 the order is 00, 90, 09, 99; then both positions roll over, k reaches 2 and
            // the length is done.
            size_t k = 0;
            while (k < digits.size() && ++digits[k] == alphabet.size()) digits[k++] = 0;
            if (k == digits.size()) break;
        }
    }
    // Guards against an empty test: if most messages did not fit their capacities, equal failures
    // would prove little.
    EXPECT_GT(fitted, compared / 2);
}

TEST(ShortestEncoding, FewestAsEveryChoiceOfModes) {
    // The prefix stands in front of every message and does not count towards longest.
    struct Case {
        const char* name;
        std::string alphabet;
        int32_t longest;
        uint32_t flags;
        std::string prefix;
    };
    const std::string gs = "\x1d";
    // Alphabets and lengths are small because the work grows exponentially: "09" up to 8 gives 2 +
    // 4 + ... + 256 = 510 messages, each at 24 capacities, so 12240 searches. Literals are split
    // after a hex escape so that a following letter or digit isn't read as part of it.
    const Case cases[] = {
        {"digits", "09", 8, 0, ""},
        {"digits and a capital", "1A", 7, 0, ""},
        {"capitals, small, space", "Aa ", 6, 0, ""},
        {"EDI", "A*\r", 6, 0, ""},
        {"punctuation and digits", "!5", 7, 0, ""},
        {"high bytes", std::string("\x80\xE9" "a", 3), 6, 0, ""},
        {"the letters that end in pads", "GOPS", 4, 0, ""},
        {"GS1 digits and separators", "01" + gs, 7, KV_GS1, ""},
        {"GS1 capitals and separators", "A1" + gs, 6, KV_GS1, ""},
        {"GS1 high bytes", std::string("\xC4" "b", 2) + gs, 5, KV_GS1, ""},
        {"ECI after an escape", "1A\\", 5, KV_ECI, "\\000007"},
        {"ECI of a doubled backslash", "A1", 5, KV_ECI, "\\\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompareWithBruteForce(c.alphabet, c.longest, c.flags, c.prefix);
        // A failed ASSERT returns only from the helper, so the loop has to stop itself.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Random messages of one kind each: runs of a class, GS1 element strings,
// ECI messages.
enum Kind { kProse, kCapitals, kDigits, kBinary, kEdiText, kMixed, kGs1, kEci, kKinds };
// In the order of Kind, which indexes it.
const char* const kKindNames[kKinds] = {"prose", "capitals", "digits", "binary", "EDI", "mixed", "GS1", "ECI"};

// Strings together runs of 1 to longestRun characters, each run from one class, and cuts the last
// at exactly length. A class listed twice is drawn twice as often, and a length of 0 gives an
// empty string.
std::string RunsOf(std::mt19937& rng, const std::vector<std::string>& classes, int32_t length, int32_t longestRun) {
    std::string s;
    while (static_cast<int32_t>(s.size()) < length) {
        const std::string& c = classes[rng() % classes.size()];
        const int32_t run = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(longestRun));
        for (int32_t j = 0; j < run && static_cast<int32_t>(s.size()) < length; ++j) s += c[rng() % c.size()];
    }
    return s;
}

// The last class is built with its length because it ends in a NUL byte, which would otherwise be
// dropped.
const std::vector<std::string> kAllClasses = {"0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                                              "\r*> 0123456789ABCXYZ", " .,-/:!\"#$%&'()+;<=?@[]^_`{|}~",
                                              std::string("\x80\xC3\xA9\xFF\x01\x1D\x00", 7)};

// Has no separator byte, and lists the backslash twice in its class so that doubling and escapes
// come up often.
const std::vector<std::string> kEciClasses = {"0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcxyz", "\\\\ *>\r",
                                              std::string("\x80\xC3\xA9\xFF\x01\x00", 6)};

std::string RandomMessage(std::mt19937& rng, Kind kind, int32_t length) {
    switch (kind) {
        case kProse: return RunsOf(rng, {"abcdefghijklmnopqrstuvwxyz", "      ", ".,", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789"}, length, 8);
        case kCapitals: return RunsOf(rng, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789", " "}, length, 12);
        case kDigits: return RunsOf(rng, {"0123456789", "0123456789", "A", "-."}, length, 30);
        case kBinary: {
            std::string s;
            // Three draws in four are from 128 up and the fourth is any byte, so about seven bytes
            // in eight are high.
            for (int32_t i = 0; i < length; ++i) s += static_cast<char>(rng() % 4 ? 128 + rng() % 128 : rng() % 256);
            return s;
        }
        case kEdiText: return RunsOf(rng, {"\r*>", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789", " "}, length, 6);
        case kMixed: return RunsOf(rng, kAllClasses, length, rng() % 2 ? 4 : 30);
        case kGs1: {
            std::string s;
            // Adds whole elements until the length is reached, so the result can be up to 30 bytes
            // longer than asked. Separators go only between elements.
            while (static_cast<int32_t>(s.size()) < length) {
                if (!s.empty()) s += '\x1d';
                s += RunsOf(rng, {"0123456789", "0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefxyz", "-./*>!"},
                            1 + static_cast<int32_t>(rng() % 30), 10);
            }
            return s;
        }
        default: {
            // Segments of any bytes, backslashes among them, most behind an
            // escape of their own.
            std::vector<kvtest::EciPart> segments;
            // total only steers the length: it counts seven for an escape even where the part has
            // none.
            for (int32_t total = 0; total < length;) {
                kvtest::EciPart part;
                part.eci = rng() % 4 ? static_cast<int32_t>(rng() % 1000000) : -1;
                part.bytes = RunsOf(rng, kEciClasses, static_cast<int32_t>(rng() % 40), 12);
                total += 7 + static_cast<int32_t>(part.bytes.size());
                segments.push_back(part);
            }
            return kvtest::EciProtocolForm(segments);
        }
    }
}

uint32_t KindFlags(Kind kind) { return kind == kGs1 ? KV_GS1 : kind == kEci ? KV_ECI : KV_SMALLEST; }

// Every kind at every length up to what H holds, with each header: never
// more codewords than the look-ahead, never a larger version, and read back
// by the reader, and without a header by the tests' own decoder. The table
// of what it saves is printed.
TEST(ShortestEncoding, NeverLongerThanTheLookAheadAndReadsBack) {
    // A fixed seed gives the same messages on every run, so a failing trial can be repeated.
    std::mt19937 rng(20270104);
    struct Tally {
        int32_t messages = 0, fewer = 0, saved = 0, smallerVersion = 0;
    } tally[kKinds];
    const uint32_t headers[] = {0, KV_APPEND, KV_PROGRAM, KV_APPEND | KV_PROGRAM};
    for (int32_t trial = 0; trial < 4000; ++trial) {
        const Kind kind = static_cast<Kind>(trial % kKinds);
        const int32_t length = 1 + static_cast<int32_t>(rng() % (trial % 3 == 0 ? 1500 : 120));
        std::string m = RandomMessage(rng, kind, length);
        if (kind == kGs1 && m.back() == '\x1d') m.pop_back();
        // The header changes every eight trials, once all kinds have had it: trials 0 to 7 have
        // none, 8 to 15 KV_APPEND, and the cycle repeats after 32.
        const uint32_t header = headers[(trial / kKinds) % 4];
        const uint32_t flags = KindFlags(kind) | header;
        // Every third trial leaves the value at 0 although KV_APPEND is set, so that case is
        // covered too.
        const uint32_t append = (header & KV_APPEND) && trial % 3 ? 0x0703 : 0;
        const auto* data = reinterpret_cast<const uint8_t*>(m.data());
        const int32_t n = static_cast<int32_t>(m.size());
        ASSERT_EQ(CheckMessageForm(data, n, flags), KV_OK) << ::testing::PrintToString(m);
        // Each message is tried at the automatic capacity and at one random version, where many
        // will not fit.
        for (int32_t version : {kVersionAuto, kFirstVersion + static_cast<int32_t>(rng() % 8)}) {
            const int32_t capacity = VersionTable[version].dataCapacity;
            std::vector<uint8_t> ours(kCodewordBufferSize, 0), look(kCodewordBufferSize, 0);
            const int32_t a = EncodeCodewords(ours.data(), data, capacity, n, flags, append);
            const int32_t b = EncodeCodewordsWith(kLookAheadLoops, look.data(), data, capacity, n, flags, append);
            const std::string where = std::string(kKindNames[kind]) + " length " + std::to_string(n) + " flags " +
                                      std::to_string(flags) + " capacity " + std::to_string(capacity);
            // The search alone, without the look-ahead beside it.
            std::vector<uint8_t> alone(kCodewordBufferSize, 0);
            const int32_t c = EncodeCodewordsWith(kShortestLoops, alone.data(), data, capacity, n, flags, append);
            ASSERT_NO_FATAL_FAILURE(ExpectAsReference(m, flags, capacity, append, c, alone, where));
            // Whatever the look-ahead can fit, the search must fit in no more codewords, and the
            // library's own entry point must give the search's count.
            if (b >= 0) {
                ASSERT_GE(c, 0) << where;
                ASSERT_LE(c, b) << where;
                ASSERT_EQ(a, c) << where;
            }
            if (c >= 0) {
                ASSERT_TRUE(ReadsBack(alone.data(), capacity, m, flags)) << where;
            }
            if (a < 0) continue;
            ASSERT_TRUE(ReadsBack(ours.data(), capacity, m, flags)) << where;
            // The second decoder is used only without a header, and gets exactly the capacity's
            // codewords.
            if (header == 0) {
                const ByTheRules rules = DecodeByTheRules(std::vector<uint8_t>(ours.begin(), ours.begin() + capacity));
                ASSERT_TRUE(rules.ok) << where;
                EXPECT_EQ(rules.text, Expected(m, flags)) << where;
            }
            // Only the automatic size counts in the table; at a fixed version a smaller symbol
            // can't result.
            if (version != kVersionAuto || b < 0) continue;
            Tally& t = tally[kind];
            ++t.messages;
            t.fewer += a < b;
            t.saved += b - a;
            t.smallerVersion += ChooseVersion(a) < ChooseVersion(b);
        }
    }
    std::printf("%-9s %8s %6s %6s %8s\n", "kind", "messages", "fewer", "saved", "smaller");
    for (int32_t k = 0; k < kKinds; ++k)
        std::printf("%-9s %8d %6d %6d %8d\n", kKindNames[k], tally[k].messages, tally[k].fewer, tally[k].saved,
                    tally[k].smallerVersion);
    // At least one message of each of these kinds must come out shorter, or the search would be
    // adding nothing to the look-ahead.
    EXPECT_GT(tally[kGs1].fewer, 0);
    EXPECT_GT(tally[kEci].fewer, 0);
}

// Long runs of bytes from 128 up and of digits, whose insides the search
// passes over, at twice their margin and past it (and for high bytes around
// the two-codeword field length), among other classes and at the message's
// ends, for capacities that leave no room to spare: the same codewords as
// the search that keeps every state, and read back.
TEST(ShortestEncoding, LongRunsAsEveryStateKept) {
    struct RunKind {
        std::string bytes;
        std::vector<int32_t> runs;
    };
    const RunKind kinds[] = {
        {std::string("\x80\xC3\xA9\xFF\xBE\x9C", 6), {63, 64, 65, 66, 67, 70, 100, 249, 250, 251, 318, 600, 1200}},
        {"0123456789", {399, 400, 401, 402, 403, 405, 411, 450, 600, 1000, 1400, 2000}},
    };
    std::mt19937 rng(1404);
    const uint32_t flagSets[] = {KV_SMALLEST, KV_ECI, KV_GS1, KV_SMALLEST | KV_APPEND};
    int32_t compared = 0;
    for (int32_t trial = 0; trial < 600; ++trial) {
        const RunKind& kind = kinds[trial % 2];
        const std::vector<int32_t>& runs = kind.runs;
        const std::string& high = kind.bytes;
        // The flags change every two trials, so both kinds of run meet each set.
        const uint32_t flags = flagSets[trial / 2 % 4];
        std::string m;
        const int32_t pieces = 1 + static_cast<int32_t>(rng() % 3);
        for (int32_t k = 0; k < pieces; ++k) {
            // In every fifth trial the first piece has no other text, so the message opens with
            // the long run itself, apart from the GS1 prefix.
            if (!m.empty() || trial % 5) {
                std::string other = RunsOf(rng, kAllClasses, 1 + static_cast<int32_t>(rng() % 12), 6);
                for (char& c : other)
                    if (c == '\x1d' || c == '\\') c = 'A';
                m += other;
                if (flags & KV_GS1) m += '\x1d';
            }
            const int32_t run = runs[rng() % runs.size()];
            for (int32_t j = 0; j < run; ++j) m += high[rng() % high.size()];
            if (m.size() > 1500) break;
        }
        // Gives the GS1 message two digits to begin with, whatever its first piece is.
        if (flags & KV_GS1) m.insert(0, "91");
        const auto* data = reinterpret_cast<const uint8_t*>(m.data());
        const int32_t n = static_cast<int32_t>(m.size());
        if (CheckMessageForm(data, n, flags) != KV_OK) continue;
        const uint32_t append = (flags & KV_APPEND) ? 0x0502 : 0;
        std::vector<uint8_t> alone(kCodewordBufferSize, 0);
        const int32_t fewest = EncodeCodewordsWith(kShortestLoops, alone.data(), data, kAutoCapacity, n, flags, append);
        // The capacities lie around the fewest count: one too few, an exact fit, and one or two to
        // spare, where the ways of ending a mode differ.
        for (int32_t capacity : {kAutoCapacity, fewest - 1, fewest, fewest + 1, fewest + 2}) {
            if (capacity < 1 || capacity > kAutoCapacity) continue;
            // The buffer is used again for each capacity, so leftovers of the run before must be
            // cleared.
            std::fill(alone.begin(), alone.end(), 0);
            const int32_t c = EncodeCodewordsWith(kShortestLoops, alone.data(), data, capacity, n, flags, append);
            const std::string where = "trial " + std::to_string(trial) + " length " + std::to_string(n) +
                                      " capacity " + std::to_string(capacity);
            ASSERT_NO_FATAL_FAILURE(ExpectAsReference(m, flags, capacity, append, c, alone, where));
            if (c >= 0) {
                ASSERT_TRUE(ReadsBack(alone.data(), capacity, m, flags)) << where;
            }
            ++compared;
        }
    }
    // At most 600 trials of five capacities, 3000 comparisons, are possible; this fails if too
    // many were skipped.
    EXPECT_GT(compared, 1200);
}

// Messages where the look-ahead took more codewords than another writer:
// the shortest encoding takes no more than that writer.
TEST(ShortestEncoding, NoLongerThanOtherWritersOnTheirExamples) {
    struct Case {
        std::string message;
        uint32_t flags;
        // 0 in this field or in version means that comparison is not made.
        int32_t writer;  // the other writer's data codewords
        int32_t version;  // the version it took
    };
    const Case cases[] = {
        {"92LG2TJF8CZ2KA7EDCMPB3\x1d" "3202383470250WeT\x1d" "10SYEB", KV_GS1, 35, 0},
        {"22=6r.*:&X\x1d" "240VWRVFNVHLOEO\x1d" "700338112422311718102515830720", KV_GS1, 40, 0},
        {"400HAT76DQHTBI\x1d" "241ivqaw", KV_GS1, 0, 4},
        {"\\000020UMQPCXYFPRXZXTIFJXCXFCQSMTMJSIIC\\000899", KV_ECI, 34, 0},
        {std::string("\\000007\xF0\x3F\x23\xD4\xC1\xBE\x9C\x5A\x4A\x41\x4E", 18), KV_ECI, 0, 4},
    };
    for (const Case& c : cases) {
        const Encoded auto_ = EncodeVersion(Bytes(c.message), kVersionAuto, c.flags);
        ASSERT_GT(auto_.count, 0) << ::testing::PrintToString(c.message);
        if (c.writer > 0) {
            EXPECT_LE(auto_.count, c.writer) << ::testing::PrintToString(c.message);
        }
        if (c.version > 0) {
            // Here the claim is that the message fits the given version, so the encoding must
            // succeed at that size and read back from it.
            int32_t status = 0;
            const Encoded fixed = EncodeVersion(Bytes(c.message), c.version, c.flags, 0, &status);
            EXPECT_EQ(status, KV_OK) << ::testing::PrintToString(c.message);
            EXPECT_TRUE(ReadsBack(fixed.buffer.data(), VersionTable[c.version].dataCapacity, c.message, c.flags))
                << ::testing::PrintToString(c.message);
        }
    }
}

// The worked examples: KV_SMALLEST adds nothing to GS1 and ECI, and neither
// takes more codewords than the look-ahead.
TEST(ShortestEncoding, TheWorkedExamples) {
    const auto& vectors = kvtest::Gs1EciVectors();
    // The count is fixed because the printed line and the expected total at the end are for
    // exactly these vectors.
    ASSERT_EQ(vectors.size(), 86u);
    int32_t fewer = 0, saved = 0;
    for (size_t i = 0; i < vectors.size(); ++i) {
        const kvtest::Gs1EciVector& v = vectors[i];
        const std::string m = v.gs1 ? v.data : kvtest::EciProtocolForm(v.segments);
        const uint32_t flags = v.gs1 ? KV_GS1 : KV_ECI;
        const int32_t capacity = VersionTable[v.version].dataCapacity;
        const Encoded plain = EncodeFor(m, capacity, flags);
        const Encoded smallest = EncodeFor(m, capacity, flags | KV_SMALLEST);
        std::vector<uint8_t> look(kCodewordBufferSize, 0);
        const int32_t b = EncodeCodewordsWith(kLookAheadLoops, look.data(), reinterpret_cast<const uint8_t*>(m.data()),
                                              capacity, static_cast<int32_t>(m.size()), flags, 0);
        ASSERT_GT(b, 0) << "line " << i + 1;
        std::vector<uint8_t> alone(kCodewordBufferSize, 0);
        const int32_t c = EncodeCodewordsWith(kShortestLoops, alone.data(), reinterpret_cast<const uint8_t*>(m.data()),
                                              capacity, static_cast<int32_t>(m.size()), flags, 0);
        ASSERT_NO_FATAL_FAILURE(ExpectAsReference(m, flags, capacity, 0, c, alone, "line " + std::to_string(i + 1)));
        // Whole buffers are compared, so the flag may not change even the choice between encodings
        // of equal length.
        EXPECT_EQ(smallest.buffer, plain.buffer) << "line " << i + 1;
        ASSERT_LE(plain.count, b) << "line " << i + 1;
        fewer += plain.count < b;
        saved += b - plain.count;
    }
    std::printf("worked examples: %d of 86 in fewer codewords, %d saved\n", fewer, saved);
    // An exact number: a change to either search that alters how many examples are shortened shows
    // up here, even if every encoding stays valid.
    EXPECT_EQ(fewer, 3);
}

}  // namespace
}  // namespace kvcodeone::testing
