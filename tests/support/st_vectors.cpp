/*
 * Supplies test vectors from a fixture holding one JSON object a line, and decodes T codewords
 * without calling the library. SmallVectors runs Load on its first call; Load cuts a field's text
 * out of the line by its key, then converts that text to bytes or rows. DecodeTByTheRules moves
 * one index over the codewords, starting in ASCII: a latch codeword hands the index to a C40,
 * Text, EDI, Byte or Decimal run, which gives it back where ASCII resumes.
 */
#include "support/st_vectors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace kvtest {
namespace {

// The file's lines are flat objects of strings, numbers and arrays of them:
// a field is found by its quoted name and read up to its end.
size_t ValueAt(const std::string& line, const std::string& key) {
    // The colon is part of the search, so a string value that equals the key does not match. The 3
    // below counts the two quotes and the colon.
    const size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? at : line.find_first_not_of(' ', at + key.size() + 3);
}

std::string StringField(const std::string& line, const std::string& key) {
    const size_t at = ValueAt(line, key);
    // A missing key and a value that is not a string both give an empty result. The text ends at
    // the next quote, so escaped quotes are not supported.
    if (at == std::string::npos || line[at] != '"') return {};
    return line.substr(at + 1, line.find('"', at + 1) - at - 1);
}

std::string ArrayField(const std::string& line, const std::string& key) {
    const size_t at = ValueAt(line, key);
    if (at == std::string::npos || line[at] != '[') return {};
    // The first closing bracket ends the array, so arrays cannot nest.
    return line.substr(at + 1, line.find(']', at) - at - 1);
}

std::vector<uint8_t> Numbers(const std::string& list) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < list.size();) {
        size_t used = 0;
        // stoi reports how many characters it took, which moves at past the number: in "12, 7" it
        // takes 2, and the search from there stops at index 4. After the last number the search
        // gives npos, which ends the loop.
        out.push_back(static_cast<uint8_t>(std::stoi(list.substr(at), &used)));
        at = list.find_first_not_of(", ", at + used);
    }
    return out;
}

std::vector<std::string> Strings(const std::string& list) {
    std::vector<std::string> out;
    // The inner find gives the closing quote of the current string; searching from one past it
    // gives the opening quote of the next.
    for (size_t at = list.find('"'); at != std::string::npos; at = list.find('"', list.find('"', at + 1) + 1))
        out.push_back(list.substr(at + 1, list.find('"', at + 1) - at - 1));
    return out;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    // Two hex digits make one byte, "4A" giving 0x4A; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<SmallVector> Load() {
    std::vector<SmallVector> all;
    std::ifstream in(std::string(KVCODEONE_TEST_FIXTURES) + "/st_vectors.jsonl");
    std::string line;
    // A file that did not open fails the first getline, so the result is empty and SmallVectors
    // reports it.
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        SmallVector v;
        v.name = StringField(line, "version");
        // An unknown name gives version 0 and the vector is still kept.
        v.version = SmallVersionNumber(v.name);
        v.message = FromHex(StringField(line, "message_hex"));
        v.kind = StringField(line, "class");
        v.data = Numbers(ArrayField(line, "data_codewords"));
        v.check = Numbers(ArrayField(line, "check_codewords"));
        v.matrix = Strings(ArrayField(line, "matrix"));
        all.push_back(std::move(v));
    }
    return all;
}

}  // namespace

// T's data codewords decoded as the other writers' symbols are built, for
// the messages of the vectors (no header, GS1 or ECI): ASCII (values, digit
// pairs, Upper Shift), C40 and Text (shifts, Upper Shift by shift 2 value
// 30, a last single codeword in ASCII), EDI, Decimal (ending with 111111, by
// the rest of a codeword of 1111 or 111101 before pads, at an ASCII digit
// pair that is the last data, or at the end), and
// Byte (length 0: to the end). Independent of the reader's decoder; false
// for anything else.
bool DecodeTByTheRules(const std::vector<uint8_t>& d, std::string& out) {
    // Text is appended to out, which is not cleared first; on false it keeps what was decoded so
    // far.
    const size_t n = d.size();
    size_t i = 0;
    // True as well when from is n, so a message that fills the symbol counts as properly padded.
    auto allPads = [&](size_t from) {
        for (size_t k = from; k < n; ++k)
            if (d[k] != 129) return false;
        return true;
    };
    while (i < n) {
        const int c = d[i];
        if (c == 129) return allPads(i);
        if (c >= 1 && c <= 128) {
            out += static_cast<char>(c - 1);
            ++i;
        } else if (c >= 130 && c <= 229) {
            // A digit pair is stored as its value plus 130: 142 gives 12, hence '1' and '2'.
            out += static_cast<char>('0' + (c - 130) / 10);
            out += static_cast<char>('0' + (c - 130) % 10);
            ++i;
        } else if (c == 235) {
            if (i + 1 >= n) return false;
            out += static_cast<char>(d[i + 1] + 127);
            i += 2;
        } else if (c == 230 || c == 239 || c == 238) {
            const bool edi = c == 238, text = c == 239;
            ++i;
            // shift and upper live outside the loop over triples, because a shift may be the last
            // value of one pair of codewords and apply to the first value of the next.
            int shift = 0;
            bool upper = false;
            auto put = [&](int b) {
                out += static_cast<char>(upper ? b + 128 : b);
                upper = false;
            };
            for (;;) {
                if (i >= n) break;
                if (d[i] == 255) {
                    ++i;
                    break;
                }
                // Must follow the test for 255, so that a final 255 ends the run instead of being
                // read as ASCII.
                if (i == n - 1) break;  // a single codeword left: ASCII
                // Pads may follow without a 255; unpacked as values they would add false
                // characters.
                if (allPads(i)) return true;
                // Two codewords hold 1600a + 40b + c + 1. For 89, 233 that is 23017, so packed is
                // 23016 and the values are 14, 15, 16: "ABC" in C40 or EDI, "abc" in Text.
                const int packed = d[i] * 256 + d[i + 1] - 1;
                i += 2;
                const int values[3] = {packed / 1600, packed / 40 % 40, packed % 40};
                for (const int v : values) {
                    if (edi) {
                        const char* const kEdi = "\r*> ";
                        out += v < 4 ? kEdi[v] : v < 14 ? static_cast<char>('0' + v - 4) : static_cast<char>('A' + v - 14);
                        continue;
                    }
                    if (shift == 0) {
                        if (v <= 2) shift = v + 1;
                        else if (v == 3) put(' ');
                        else if (v < 14) put('0' + v - 4);
                        else put((text ? 'a' : 'A') + v - 14);
                    } else if (shift == 1) {
                        put(v);
                        shift = 0;
                    } else if (shift == 2) {
                        // upper outlasts the shift until put uses it: values 1, 30, 14 in C40 give
                        // 'A' + 128 = 193.
                        if (v == 30) upper = true;
                        else put(v <= 14 ? 33 + v : v <= 21 ? 43 + v : 69 + v);
                        shift = 0;
                    } else {
                        put(text && v >= 1 && v <= 26 ? 64 + v : 96 + v);
                        shift = 0;
                    }
                }
            }
        } else if (c == 231) {
            ++i;
            size_t length = d[i++];
            if (length == 0) length = n - i;
            else if (length >= 250) length = (length - 249) * 250 + d[i++];
            for (size_t k = 0; k < length && i < n; ++k) out += static_cast<char>(d[i++]);
        } else if (c >= 240) {
            // Decimal: 1111 first, then 10-bit groups of three digits.
            size_t bit = 8 * i + 4;
            if ((c >> 4) != 15) return false;
            // Reads the highest bit first and moves bit along. It does not check for the end, so
            // callers make sure enough bits are left.
            auto read = [&](int count) {
                int v = 0;
                for (int k = 0; k < count; ++k, ++bit) v = v << 1 | (d[bit / 8] >> (7 - bit % 8) & 1);
                return v;
            };
            // Tests whether exactly this many bits remain in the codeword, hold v and are followed
            // by nothing but pads. bit is put back, so a failed test costs nothing.
            auto restIs = [&](int v, int bits) {
                if (bit + static_cast<size_t>(bits) != 8 * (bit / 8 + 1)) return false;
                size_t save = bit;
                const bool is = read(bits) == v && allPads(bit / 8);
                bit = save;
                return is;
            };
            for (;;) {
                const size_t left = 8 * n - bit;
                if (left == 0) break;
                // Six ones cannot begin a group: the largest, 999, is stored as 1000, or
                // 1111101000. On a mismatch the six bits are given back.
                if (left >= 6 && (read(6) == 63 ? true : (bit -= 6, false))) {
                    if (bit % 8 != 0) {
                        // The rest of the codeword is 6, 4 or 2 bits here. Four of them can hold
                        // one last digit plus 1, so 0110 gives '5'; 1111 holds none. Two leftover
                        // bits are skipped.
                        const int more = bit % 8 == 2 || bit % 8 == 4 ? read(4) : 0;
                        if (more >= 1 && more <= 10) out += static_cast<char>('0' + more - 1);
                        if (bit % 8 == 6) read(2);
                    }
                    break;
                }
                if (bit % 8 == 0 && allPads(bit / 8)) break;
                // Two digits left at a codeword's start: an ASCII pair ends the run.
                if (bit % 8 == 0 && d[bit / 8] >= 130 && d[bit / 8] <= 229 && allPads(bit / 8 + 1)) break;
                // Must come before the group is read: 1111 and a following pad, 10000001, would
                // pass for 1111100000, or 992, and add "991".
                if (restIs(15, 4) || restIs(61, 6)) {
                    bit = 8 * (bit / 8 + 1);
                    break;
                }
                if (left < 10) {
                    // A closing field of one digit, or the rest of the codeword.
                    if (left >= 4) {
                        const int more = read(4);
                        if (more >= 1 && more <= 10) out += static_cast<char>('0' + more - 1);
                    }
                    bit = 8 * n;
                    break;
                }
                // A group is stored plus 1: 0001111100 is 124 and gives "123".
                const int g = read(10) - 1;
                out += static_cast<char>('0' + g / 100);
                out += static_cast<char>('0' + g / 10 % 10);
                out += static_cast<char>('0' + g % 10);
            }
            // The exits of the loop leave bit on a codeword boundary, so ASCII resumes at a whole
            // codeword.
            i = (bit + 7) / 8;
        } else {
            // Codewords 0, 232 to 234, 236 and 237 end up here.
            return false;
        }
    }
    return true;
}

// The result is 11 plus the place in kNames, so the order of the names matters: "T-16" at index 3
// gives 14.
int32_t SmallVersionNumber(const std::string& name) {
    static const char* const kNames[] = {"S-10", "S-20", "S-30", "T-16", "T-32", "T-48"};
    for (int32_t i = 0; i < 6; ++i)
        if (name == kNames[i]) return 11 + i;
    return 0;
}

const std::vector<SmallVector>& SmallVectors() {
    // Loaded once and shared by later callers; the failure below is added again on each call while
    // the list is empty.
    static const std::vector<SmallVector> vectors = Load();
    if (vectors.empty()) ADD_FAILURE() << "tests/fixtures/st_vectors.jsonl holds no vectors";
    return vectors;
}

}  // namespace kvtest
