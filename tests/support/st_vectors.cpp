#include "support/st_vectors.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kvtest {
namespace {

// The file's lines are flat objects of strings, numbers and arrays of them:
// a field is found by its quoted name and read up to its end.
size_t ValueAt(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? at : line.find_first_not_of(' ', at + key.size() + 3);
}

std::string StringField(const std::string& line, const std::string& key) {
    const size_t at = ValueAt(line, key);
    if (at == std::string::npos || line[at] != '"') return {};
    return line.substr(at + 1, line.find('"', at + 1) - at - 1);
}

std::string ArrayField(const std::string& line, const std::string& key) {
    const size_t at = ValueAt(line, key);
    if (at == std::string::npos || line[at] != '[') return {};
    return line.substr(at + 1, line.find(']', at) - at - 1);
}

std::vector<uint8_t> Numbers(const std::string& list) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < list.size();) {
        size_t used = 0;
        out.push_back(static_cast<uint8_t>(std::stoi(list.substr(at), &used)));
        at = list.find_first_not_of(", ", at + used);
    }
    return out;
}

std::vector<std::string> Strings(const std::string& list) {
    std::vector<std::string> out;
    for (size_t at = list.find('"'); at != std::string::npos; at = list.find('"', list.find('"', at + 1) + 1))
        out.push_back(list.substr(at + 1, list.find('"', at + 1) - at - 1));
    return out;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<SmallVector> Load() {
    std::vector<SmallVector> all;
    std::ifstream in(std::string(KVCODEONE_TEST_FIXTURES) + "/st_vectors.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        SmallVector v;
        v.name = StringField(line, "version");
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

int32_t SmallVersionNumber(const std::string& name) {
    static const char* const kNames[] = {"S-10", "S-20", "S-30", "T-16", "T-32", "T-48"};
    for (int32_t i = 0; i < 6; ++i)
        if (name == kNames[i]) return 11 + i;
    return 0;
}

const std::vector<SmallVector>& SmallVectors() {
    static const std::vector<SmallVector> vectors = Load();
    if (vectors.empty()) ADD_FAILURE() << "tests/fixtures/st_vectors.jsonl holds no vectors";
    return vectors;
}

}  // namespace kvtest
