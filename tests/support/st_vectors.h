// The S and T symbols of tests/fixtures/st_vectors.jsonl, on which two other
// writers agree module for module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

struct SmallVector {
    std::string name;      // "S-10" ... "T-48"
    int32_t version = 0;   // 11 ... 16
    std::string message;   // the bytes written (for S the digits as given)
    std::string kind;      // the file's class
    std::vector<uint8_t> data;
    std::vector<uint8_t> check;
    std::vector<std::string> matrix;  // rows top to bottom, '1' dark
};

// Every vector of the file; empty (with a test failure) when it cannot be read.
const std::vector<SmallVector>& SmallVectors();

// T's data codewords as the other writers build them, decoded by the rules
// of their symbols, apart from the reader (st_vectors.cpp says which);
// false where they follow none.
bool DecodeTByTheRules(const std::vector<uint8_t>& data, std::string& message);

// 11 ... 16 for "S-10" ... "T-48", 0 for anything else.
int32_t SmallVersionNumber(const std::string& name);

}  // namespace kvtest
