/*
 * Turns the fixture file into the vectors that tests iterate over. Load reads one JSON object per
 * line, Parser builds a Json tree from it by recursive descent, and the fields are then copied
 * into a Gs1EciVector with their hex text decoded to raw bytes. A line that does not parse becomes
 * a test failure and is skipped, while the remaining lines still load. EciProtocolForm is separate
 * from the loading and works on any list of segments.
 */
#include "support/gs1_eci_vectors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

namespace kvtest {
namespace {

// Just enough JSON for the file: objects, arrays, strings without escapes
// beyond \", numbers, true, false, null.
struct Json {
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
    bool boolean = false;
    int64_t number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    // A missing key gives a shared null value instead of inserting one, so Load can read optional
    // fields directly: the text is empty, the number 0 and the list has no items.
    const Json& operator[](const std::string& key) const {
        static const Json none;
        const auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
};

class Parser {
  public:
    explicit Parser(const std::string& s) : s_(s) {}
    // The text must hold one value and nothing after it but blanks.
    bool Parse(Json& out) { return Value(out) && (Skip(), at_ == s_.size()); }

  private:
    void Skip() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r' || s_[at_] == '\n')) ++at_;
    }
    bool Word(const char* w) {
        const std::string word(w);
        if (s_.compare(at_, word.size(), word) != 0) return false;
        at_ += word.size();
        return true;
    }
    bool String(std::string& out) {
        if (at_ >= s_.size() || s_[at_] != '"') return false;
        for (++at_; at_ < s_.size() && s_[at_] != '"'; ++at_) {
            if (s_[at_] == '\\') {
                if (++at_ >= s_.size()) return false;
                const char c = s_[at_];
                if (c != '"' && c != '\\' && c != '/') return false;
            }
            out += s_[at_];
        }
        if (at_ >= s_.size()) return false;
        ++at_;
        return true;
    }
    // On success at_ stands just past the value, which the object and array loops rely on when
    // they look for a comma or a closing bracket. On failure out may be partly filled.
    bool Value(Json& out) {
        Skip();
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '{') {
            out.kind = Json::kObject;
            ++at_;
            Skip();
            if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
            for (;;) {
                Skip();
                std::string key;
                if (!String(key)) return false;
                Skip();
                if (at_ >= s_.size() || s_[at_++] != ':') return false;
                if (!Value(out.fields[key])) return false;
                Skip();
                // After a comma the loop demands another key, so a trailing comma before the brace
                // is refused.
                if (at_ < s_.size() && s_[at_] == ',') { ++at_; continue; }
                return at_ < s_.size() && s_[at_++] == '}';
            }
        }
        if (c == '[') {
            out.kind = Json::kArray;
            ++at_;
            Skip();
            if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
            for (;;) {
                // The element is added first and parsed in place; nested values grow only their
                // own lists, so the reference stays valid.
                out.items.emplace_back();
                if (!Value(out.items.back())) return false;
                Skip();
                if (at_ < s_.size() && s_[at_] == ',') { ++at_; continue; }
                return at_ < s_.size() && s_[at_++] == ']';
            }
        }
        if (c == '"') return out.kind = Json::kString, String(out.text);
        if (Word("true")) return out.kind = Json::kBool, out.boolean = true, true;
        if (Word("false")) return out.kind = Json::kBool, true;
        if (Word("null")) return true;
        // Whatever is left must be an integer, and without a digit the parse fails. A fraction
        // such as 1.5 stops at the point, where the caller finds neither comma nor bracket.
        out.kind = Json::kNumber;
        bool negative = false, any = false;
        if (s_[at_] == '-') negative = true, ++at_;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') out.number = out.number * 10 + (s_[at_++] - '0'), any = true;
        if (negative) out.number = -out.number;
        return any;
    }

    // Held by reference, so the text must outlive the parser.
    const std::string& s_;
    size_t at_ = 0;
};

// Two digits make one byte: "1D41" gives the bytes 0x1D and 0x41. An odd last digit is ignored.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<Gs1EciVector> Load() {
    std::vector<Gs1EciVector> vectors;
    std::ifstream in(KVCODEONE_TEST_FIXTURES "/gs1_eci_vectors.jsonl");
    if (!in) {
        ADD_FAILURE() << "cannot open " KVCODEONE_TEST_FIXTURES "/gs1_eci_vectors.jsonl";
        return vectors;
    }
    std::string line;
    // The count goes up for empty and rejected lines too, so the failure message names the true
    // line of the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        Json j;
        if (!Parser(line).Parse(j) || j.kind != Json::kObject) {
            ADD_FAILURE() << "line " << number << " of the vectors is not an object";
            continue;
        }
        Gs1EciVector v;
        v.kind = j["kind"].text;
        v.data = FromHex(j["data_hex"].text);
        v.gs1 = j["gs1"].boolean;
        // A null or absent ECI becomes -1, which keeps it apart from a designated ECI 0.
        v.eci = j["eci"].kind == Json::kNumber ? static_cast<int32_t>(j["eci"].number) : -1;
        v.ai = j["ai"].text;
        // One letter maps to the version number: "A" gives 3 and "H" gives 10. Text of any other
        // length gives 0.
        v.version = j["version"].text.size() == 1 ? 3 + (j["version"].text[0] - 'A') : 0;
        for (const Json& c : j["codewords"].items) v.codewords.push_back(static_cast<uint8_t>(c.number));
        for (const Json& part : j["segments"].items) {
            if (part.items.size() != 2) continue;
            v.segments.push_back({part.items[0].kind == Json::kNumber ? static_cast<int32_t>(part.items[0].number) : -1,
                                  FromHex(part.items[1].text)});
        }
        // Lets callers rely on segments alone, even for a message the file does not split.
        if (v.segments.empty()) v.segments.push_back({v.eci, v.data});
        vectors.push_back(std::move(v));
    }
    return vectors;
}

}  // namespace

const std::vector<Gs1EciVector>& Gs1EciVectors() {
    // Loaded on the first call and kept, so a failure to read the file is reported in the test
    // that asks first.
    static const std::vector<Gs1EciVector> vectors = Load();
    return vectors;
}

std::string EciProtocolForm(const std::vector<EciPart>& segments) {
    std::string out;
    for (const EciPart& part : segments) {
        if (part.eci >= 0) {
            char escape[16];
            // ECI 26 is written as \000026. The remainder keeps the number to six digits, so the
            // escape fits its buffer.
            std::snprintf(escape, sizeof escape, "\\%06d", static_cast<int>(part.eci % 1000000));
            out += escape;
        }
        for (char c : part.bytes) {
            out += c;
            if (c == '\\') out += '\\';
        }
    }
    return out;
}

}  // namespace kvtest
