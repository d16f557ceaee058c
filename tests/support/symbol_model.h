// Expected module matrices of Code One symbols, for tests. The fixed pattern
// of each version is built from its row structure (codeword rows, full-width
// bars, box, reference columns, longer bars, companion count, extra module),
// written out here as data rather than taken from the library's tables.
// '#' is a dark module, '.' a light one.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kvtest {

struct RowStructure {
    char name;                           // 'A' .. 'H'
    int32_t version;                     // 3 .. 10
    int32_t columns;                     // symbol proper
    int32_t rows;
    int32_t upperRowsEnd;                // codeword rows 0 .. upperRowsEnd
    int32_t lowerRowsBegin;              // and lowerRowsBegin .. rows - 1
    std::vector<int32_t> fullBarRows;
    int32_t boxFirstRow;
    int32_t boxLastRow;
    std::vector<int32_t> boxBarRows;
    std::vector<int32_t> upperRefColumns;
    std::vector<int32_t> lowerRefColumns;
    std::vector<int32_t> longerBarColumns;  // upper bars that reach the last full-width bar
    int32_t longerBarRows;
    int32_t companions;                  // single modules beside each bar
    bool extraModule;
    int32_t extraColumn;
    int32_t extraRow;
    int32_t codewords;                   // in all
};

// Keeps parameterised test names readable.
inline void PrintTo(const RowStructure& s, std::ostream* os) { *os << "version " << s.name; }

// Versions A to H, indexed 0 to 7.
const std::vector<RowStructure>& RowStructures();
const RowStructure& StructureOf(int32_t version);

// The fixed pattern of the symbol proper; codeword cells are '.'.
std::vector<std::string> FixedPattern(int32_t version);

// The symbol proper with its codewords placed by the library's grid walk.
std::vector<std::string> SymbolMatrix(int32_t version, const uint8_t* codewords);

// A matrix framed by the light quiet zone of 2 modules on every side.
std::vector<std::string> WithQuietZone(const std::vector<std::string>& matrix);

}  // namespace kvtest
