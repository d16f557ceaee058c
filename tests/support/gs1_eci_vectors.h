// The worked GS1 and ECI examples of tests/fixtures/gs1_eci_vectors.jsonl:
// messages with the codewords the established writers give them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

struct EciPart {
    int32_t eci = -1;  // -1: none designated
    std::string bytes;
    bool operator==(const EciPart&) const = default;
};

struct Gs1EciVector {
    std::string kind;
    std::string data;         // GS1: the element string (GS at separators); ECI: the message bytes
    bool gs1 = false;
    int32_t eci = -1;         // the first segment's ECI, -1 for none
    std::vector<EciPart> segments;  // the message by segment (one segment when the file gives none)
    std::string ai;           // the human form of a GS1 message
    int32_t version = 0;      // 3 (A) to 10 (H)
    std::vector<uint8_t> codewords;  // every data codeword, pads included
};

// Every vector of the file; empty (with a test failure) when it cannot be read.
const std::vector<Gs1EciVector>& Gs1EciVectors();

// The message in the ECI protocol form: each segment's ECI as \dddddd, each
// backslash of its bytes doubled.
std::string EciProtocolForm(const std::vector<EciPart>& segments);

}  // namespace kvtest
