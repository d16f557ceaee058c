// Pads straight after a C40, Text, EDI or Decimal run, with no unlatch or
// end bits before them, as some writers leave them: the message is what
// came before the pads. And the other side of that rule: our own writer's
// runs that end at the end of the data codewords in values that look like
// pads still read back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/encode/codeword_values.h"
#include "src/encode/encoder.h"
#include "src/read/decode.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader {
namespace {

using Bytes = std::vector<uint8_t>;

std::string Show(const Bytes& b) { return std::string(b.begin(), b.end()); }

std::string ShowCodewords(const uint8_t* c, int32_t count) {
    std::string s;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) s += ',';
        s += std::to_string(c[i]);
    }
    return s;
}

// Values of a character in the basic sets, as a writer packs them.
int32_t C40Value(char c) { return c == ' ' ? 3 : c <= '9' ? c - '0' + 4 : c - 'A' + 14; }
int32_t TextValue(char c) { return c == ' ' ? 3 : c <= '9' ? c - '0' + 4 : c - 'a' + 14; }
int32_t EdiValue(char c) {
    return c == '\r' ? 0 : c == '*' ? 1 : c == '>' ? 2 : c == ' ' ? 3 : c <= '9' ? c - '0' + 4 : c - 'A' + 14;
}

struct PairRun {
    const char* name;
    uint8_t latch;
    const char* alphabet;  // characters drawn for the run
    int32_t (*value)(char);
};

constexpr PairRun kRuns[] = {
    {"c40", kLatchC40, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ", C40Value},
    {"text", kLatchText, "abcdefghijklmnopqrstuvwxyz0123456789 ", TextValue},
    {"edi", kLatchEdi, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 *>\r", EdiValue},
};

// A run of whole triples, then pads with no unlatch (or a last character in
// ASCII, its unlatch and pads), in every version, at several lengths and
// after ASCII heads of both parities: the ASCII head moves the pads to
// either phase of the pairs. "GOS" (the pad pair's values
// 20, 28, 32) stands among the data.
TEST(TrailingPads, PairRunsEndWherePadsBegin) {
    std::mt19937 rng(29);
    for (const PairRun& run : kRuns) {
        const std::string alphabet = run.alphabet;
        for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
            const int32_t capacity = VersionTable[version].dataCapacity;
            for (int32_t form = 0; form < 4; ++form) {
                const int32_t head = form % 2, single = form / 2;
                // Room after the head and the latch for triples, the single
                // character and its unlatch, and at least one pad.
                const int32_t maxTriples = (capacity - head - 2 - 2 * single) / 2;
                for (int32_t triples : {1, 2, maxTriples / 2, maxTriples - 1, maxTriples}) {
                    if (triples < 1) continue;
                    Bytes data, message;
                    for (int32_t i = 0; i < head; ++i) {
                        data.push_back('K' + 1);
                        message.push_back('K');
                    }
                    data.push_back(run.latch);
                    for (int32_t t = 0; t < triples; ++t) {
                        std::string three;
                        int32_t packed = 0;
                        do {
                            three.clear();
                            int32_t v[3];
                            for (int32_t k = 0; k < 3; ++k) {
                                // The pad pair's own values as data now and
                                // then, not last: there they would be pads.
                                const char c = (t == 0 && triples >= 2 && (triples % 2) == 0)
                                                   ? "GOS"[k]
                                                   : alphabet[rng() % alphabet.size()];
                                const char shown =
                                    run.latch == kLatchText && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
                                v[k] = run.value(shown);
                                three += shown;
                            }
                            packed = 1600 * v[0] + 40 * v[1] + v[2] + 1;
                            // A last pair of an ASCII character and 255 before
                            // pads is that character and its unlatch.
                        } while (t == triples - 1 && !single && (packed & 0xFF) == kUnlatch && (packed >> 8) <= 128);
                        message.insert(message.end(), three.begin(), three.end());
                        data.push_back(static_cast<uint8_t>(packed >> 8));
                        data.push_back(static_cast<uint8_t>(packed & 0xFF));
                    }
                    if (single) {
                        // A last character alone, in ASCII, and the unlatch after it.
                        const char c = alphabet[rng() % alphabet.size()];
                        const char shown = run.latch == kLatchText && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
                        data.push_back(static_cast<uint8_t>(shown + 1));
                        data.push_back(kUnlatch);
                        message.push_back(static_cast<uint8_t>(shown));
                    }
                    const int32_t used = static_cast<int32_t>(data.size());
                    data.resize(static_cast<size_t>(capacity), kPad);
                    DecodedMessage decoded;
                    const std::string what = std::string(run.name) + " version " + std::to_string(version) +
                                             " head " + std::to_string(head) + " triples " +
                                             std::to_string(triples) + " single " + std::to_string(single) +
                                             " pads " + std::to_string(capacity - used);
                    ASSERT_EQ(DecodeCodewords(data.data(), capacity, decoded), ReadStatus::kOk) << what;
                    EXPECT_EQ(Show(decoded.bytes), Show(message)) << what;
                }
            }
        }
    }
}

// Bits, most significant first, appended to codewords.
struct BitWriter {
    Bytes bytes;
    int32_t bits = 0;
    void Put(int32_t value, int32_t count) {
        for (int32_t i = count - 1; i >= 0; --i) {
            if (bits % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (bits % 8));
            ++bits;
        }
    }
};

// Decimal groups, then only what completes the codeword (a 4-bit field of
// one digit or of none, the 01; at a codeword's start, the last digits as
// an ASCII codeword or nothing), then pads: every phase of the groups
// against the codewords, in every version. The digits drawn include those
// the pads' bits would give.
TEST(TrailingPads, DecimalEndsWherePadsBegin) {
    std::mt19937 rng(1);
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        const int32_t capacity = VersionTable[version].dataCapacity;
        const int32_t maxGroups = (capacity * 8 - 8 - 8 - 8) / 10;
        for (int32_t groups = 1; groups <= 9; ++groups) {
            for (int32_t lastDigit = 0; lastDigit <= 1; ++lastDigit) {
                for (const int32_t count : {groups, maxGroups - groups}) {
                    if (count < 1) continue;
                    BitWriter w;
                    std::string message;
                    w.Put(15, 4);
                    for (int32_t g = 0; g < count; ++g) {
                        // 517 and 023 are digits the pads' own bits give.
                        const int32_t pick = rng() % 5;
                        const int32_t digits = pick == 0 ? 517 : pick == 1 ? 23 : static_cast<int32_t>(rng() % 1000);
                        w.Put(digits + 1, 10);
                        const std::string three = std::to_string(1000 + digits).substr(1);
                        message += three;
                    }
                    const int32_t pending = w.bits % 8;
                    if (pending == 0 && lastDigit) {
                        // At a codeword's start the last digit, or two, go in ASCII.
                        const int32_t d = static_cast<int32_t>(rng() % 100);
                        if (d < 50) {
                            w.Put('0' + d % 10 + 1, 8);
                            message += static_cast<char>('0' + d % 10);
                        } else {
                            w.Put(kDigitPairBase + d, 8);
                            message += std::to_string(d);
                        }
                    } else if (pending == 2 || pending == 4) {
                        if (lastDigit) {
                            const int32_t d = static_cast<int32_t>(rng() % 10);
                            w.Put(d + 1, 4);
                            message += static_cast<char>('0' + d);
                        } else {
                            w.Put(15, 4);
                        }
                    } else if (lastDigit) {
                        continue;  // no room for a single digit at this phase
                    }
                    if (w.bits % 8 == 6) w.Put(1, 2);
                    Bytes data = w.bytes;
                    if (static_cast<int32_t>(data.size()) >= capacity) continue;
                    const int32_t used = static_cast<int32_t>(data.size());
                    data.resize(static_cast<size_t>(capacity), kPad);
                    DecodedMessage decoded;
                    const std::string what = "version " + std::to_string(version) + " groups " +
                                             std::to_string(count) + " last digit " + std::to_string(lastDigit) +
                                             " codewords " + ShowCodewords(data.data(), std::min(used + 2, 24));
                    ASSERT_EQ(DecodeCodewords(data.data(), capacity, decoded), ReadStatus::kOk) << what;
                    EXPECT_EQ(Show(decoded.bytes), message) << what;
                }
            }
        }
    }
}

// Our writer's side: messages whose last characters encode as pad-like
// codewords ("GOS" in C40 and EDI, "gos" in Text, the pads' Decimal
// groups) or as an ASCII character and 255 ("4LI", "4li"), at every length from a little under to exactly what each
// version holds, behind heads that move the run's phase. Each must read
// back as itself: where our writer ends a run at the end of the data, the
// values there are data.
TEST(TrailingPads, OwnRunsEndingInPadLikeCodewordsReadBack) {
    struct Tail {
        const char* name;
        std::string repeat;
    };
    const Tail tails[] = {
        {"c40", "GOS"},
        {"text", "gos"},
        {"c40 ascii and unlatch", "4LI"},
        {"text ascii and unlatch", "4li"},
        {"edi", "G*SGOS"},
        {"decimal 0", "517023095384"},
        {"decimal 2", "023095384517"},
        {"decimal 4", "095384517023"},
        {"decimal 6", "384517023095"},
    };
    const char* heads[] = {"", "A", "AB", "ABC", "1", "a", "*", "\xE9"};
    for (const Tail& tail : tails) {
        for (const char* headText : heads) {
            const std::string head = headText;
            for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
                const int32_t capacity = VersionTable[version].dataCapacity;
                auto message = [&](int32_t n) {
                    std::string m = head;
                    for (int32_t i = 0; i < n; ++i) m += tail.repeat[static_cast<size_t>(i) % tail.repeat.size()];
                    return m;
                };
                // The codewords for version v (0: the automatic choice) and
                // the version they take; 0 when the message does not fit.
                auto encode = [&](int32_t n, Bytes& codewords, int32_t v) {
                    const std::string m = message(n);
                    codewords.assign(kCodewordBufferSize, 0);
                    int32_t count = 0;
                    if (EncodeMessage(codewords.data(), reinterpret_cast<const uint8_t*>(m.data()), v,
                                      static_cast<int32_t>(m.size()), 0, 0, count) != KV_OK)
                        return 0;
                    return v == 0 ? ChooseVersion(count) : v;
                };
                Bytes codewords;
                // The longest tail that fits, by bisection.
                int32_t fits = 0, fails = 3 * capacity + 8;
                while (fails - fits > 1) {
                    const int32_t mid = (fits + fails) / 2;
                    (encode(mid, codewords, version) != 0 ? fits : fails) = mid;
                }
                for (int32_t n = std::max(0, fits - 12); n <= fits; ++n) {
                    for (const int32_t asked : {version, 0}) {
                        const int32_t v = encode(n, codewords, asked);
                        if (v != version) continue;
                        DecodedMessage decoded;
                        const int32_t data = VersionTable[v].dataCapacity;
                        const std::string what = std::string(tail.name) + " head '" + head + "' version " +
                                                 std::to_string(version) + (asked == 0 ? " automatic" : "") +
                                                 " length " + std::to_string(n) + "\n  codewords " +
                                                 ShowCodewords(codewords.data() + std::max(0, data - 16),
                                                               std::min(data, 16));
                        ASSERT_EQ(DecodeCodewords(codewords.data(), data, decoded), ReadStatus::kOk) << what;
                        EXPECT_EQ(Show(decoded.bytes), message(n)) << what;
                    }
                }
            }
        }
    }
}

// Where our writer would end a run at the end of the data in codewords a
// reader takes for pads, it closes the run instead: Decimal with its 111111
// where that fits; C40, Text and EDI need the room for the unlatch, so the
// version no longer holds the message.
TEST(TrailingPads, PadLikeEndingsAreClosed) {
    const struct {
        const char* message;
        int32_t version;
        bool fits;
        int32_t last;  // the last data codeword, where it fits
    } cases[] = {
        {"aGOSGOSGOSGOS", kFirstVersion, false, 0},      // C40 to the end of version A
        {"aGOSGOSGOSGOS", kFirstVersion + 1, true, kPad},  // with room for its unlatch
        {"aGOSGOSGOSGOX", kFirstVersion, true, 0},       // no pair of pads: A holds it
        // Decimal: the pads' bits after a 4-bit digit, closed by 111111 and 01.
        {"A095384517023095384", kFirstVersion, true, 0xFD},
    };
    for (const auto& c : cases) {
        const std::string m = c.message;
        uint8_t buffer[kCodewordBufferSize] = {};
        int32_t count = 0;
        const bool fits = EncodeMessage(buffer, reinterpret_cast<const uint8_t*>(m.data()), c.version,
                                        static_cast<int32_t>(m.size()), 0, 0, count) == KV_OK;
        EXPECT_EQ(fits, c.fits) << m;
        if (!fits) continue;
        const int32_t capacity = VersionTable[c.version].dataCapacity;
        if (c.last != 0) {
            EXPECT_EQ(buffer[capacity - 1], c.last) << m;
        }
        DecodedMessage decoded;
        ASSERT_EQ(DecodeCodewords(buffer, capacity, decoded), ReadStatus::kOk) << m;
        EXPECT_EQ(Show(decoded.bytes), m);
    }
}

}  // namespace
}  // namespace kvcodeone::reader
