// Modules to codewords through the painter's own grid walk, and how the
// fixed patterns of a sampled matrix lie where its version puts them.
#pragma once

#include <cstdint>
#include <vector>

#include "src/read/types.h"

namespace kvcodeone::reader {

// Codewords of the matrix's version in placement order (the version's
// codewords in all), bit by bit from the modules the painter would use.
std::vector<uint8_t> ReadCodewords(const ModuleMatrix& matrix);

// Modules of the fixed patterns (bars, box, reference bars, companion and
// extra modules, the light modules among them) that differ from what the
// version paints; -1 for a matrix of no version. fixedModules, when given,
// receives how many modules the fixed patterns hold.
int32_t FixedPatternMismatches(const ModuleMatrix& matrix, int32_t* fixedModules = nullptr);

// How the fixed patterns of a sampled matrix lie where its version puts
// them: the worst row of the centre pattern (the rows made of fixed modules
// only) and the vertical reference bars, each as the share of its modules
// that differ. A placement some rows off its symbol's keeps most bars on
// bars, but puts a row of data on a row of the centre pattern; one some
// columns off puts data on the reference bars.
struct FixedPatternFit {
    double worstCentreRow = 0;
    double referenceBars = 0;
};
FixedPatternFit FitOfFixedPatterns(const ModuleMatrix& matrix);

// The fixed patterns alone, as the painter draws them with no codeword bit set;
// mask receives 1 for every module that is not a codeword module.
void FixedPatterns(int32_t version, ModuleMatrix& pattern, ModuleMatrix& mask);

}  // namespace kvcodeone::reader
