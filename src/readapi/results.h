// What a results handle holds: the symbols found, each with the bytes its
// public record points to, owned here until KvReadFree.
#pragma once

#include <vector>

#include "kvcodeone_read.h"

struct KvReadResults {
    struct Found {
        KvReadSymbol record{};  // data and eciSegments point into the vectors below
        std::vector<BYTE> message;
        std::vector<KvReadEciSegment> eci;
    };
    std::vector<Found> symbols;
};
