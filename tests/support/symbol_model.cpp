/*
 * Builds expected symbol matrices as rows of characters from a table of row structures.
 * StructureOf picks a version's entry, FixedPattern draws its bars, box and reference columns, and
 * SymbolMatrix adds the dark codeword bits at the cells PlaceCodewords reports. WithQuietZone
 * frames any such matrix. The fixed part does not use the library, but the placing of codewords
 * does.
 */
#include "support/symbol_model.h"

#include <algorithm>
#include <stdexcept>

#include "src/symbol/codeword_grid.h"

namespace kvtest {

const std::vector<RowStructure>& RowStructures() {
    // Entries must stay in version order, since StructureOf indexes by version - 3. The numbers
    // depend on each other: A has rows 0 to 4 and 11 to 15, 10 rows of 18 - 2 free cells, and 160
    // bits make its 20 codewords.
    static const std::vector<RowStructure> table = {
        // name ver  W    H  upper lower  full bars    box       box bars
        //   upper refs / lower refs / longer bars (rows) / m / extra / codewords
        {'A', 3, 18, 16, 4, 11, {6}, 8, 10, {},
         {4}, {12}, {}, 0, 1, true, 12, 5, 20},
        {'B', 4, 22, 22, 6, 15, {8}, 10, 14, {12},
         {4}, {16}, {}, 0, 1, true, 16, 7, 35},
        {'C', 5, 32, 28, 9, 18, {11, 13}, 15, 17, {},
         {4, 26}, {4, 26}, {26}, 13, 1, false, 0, 0, 70},
        {'D', 6, 42, 40, 14, 25, {16}, 18, 24, {20, 22},
         {4, 20, 36}, {4, 20, 36}, {}, 0, 2, false, 0, 0, 135},
        {'E', 7, 54, 52, 20, 31, {22, 24}, 26, 30, {28},
         {4, 26, 48}, {4, 26, 48}, {26}, 24, 2, false, 0, 0, 252},
        {'F', 8, 76, 70, 29, 40, {31, 33, 35}, 37, 39, {},
         {4, 26, 48, 70}, {4, 26, 48, 70}, {26, 70}, 35, 3, false, 0, 0, 510},
        {'G', 9, 98, 104, 45, 58, {47, 49}, 51, 57, {53, 55},
         {6, 27, 48, 69, 90}, {6, 27, 48, 69, 90}, {27, 69}, 49, 4, false, 0, 0, 1012},
        {'H', 10, 134, 148, 67, 80, {69, 71, 73}, 75, 79, {77},
         {6, 26, 46, 66, 86, 106, 126}, {6, 26, 46, 66, 86, 106, 126}, {26, 66, 106}, 73, 6, false, 0, 0,
         2040},
    };
    return table;
}

const RowStructure& StructureOf(int32_t version) {
    // FixedPattern and SymbolMatrix come through here, so they throw for the S and T versions, 11
    // to 16, too.
    if (version < 3 || version > 10) throw std::out_of_range("version");
    return RowStructures()[static_cast<size_t>(version - 3)];
}

std::vector<std::string> FixedPattern(int32_t version) {
    const RowStructure& s = StructureOf(version);
    std::vector<std::string> m(static_cast<size_t>(s.rows), std::string(static_cast<size_t>(s.columns), '.'));
    // Takes column before row, both ends included; at() throws if a table entry reaches outside
    // the symbol.
    const auto dark = [&](int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) m.at(static_cast<size_t>(r)).at(static_cast<size_t>(c)) = '#';
    };
    for (int32_t r : s.fullBarRows) dark(0, r, s.columns - 1, r);
    // The box stands one module in from the sides: columns 1 to 16 in A.
    dark(1, s.boxFirstRow, s.columns - 2, s.boxFirstRow);
    dark(1, s.boxLastRow, s.columns - 2, s.boxLastRow);
    dark(1, s.boxFirstRow, 1, s.boxLastRow);
    dark(s.columns - 2, s.boxFirstRow, s.columns - 2, s.boxLastRow);
    for (int32_t r : s.boxBarRows) dark(2, r, s.columns - 3, r);

    // The count of upper rows is also the index of the gap row below them: 5 in A, just above the
    // full bar in row 6.
    const int32_t upperRows = s.upperRowsEnd + 1;
    for (int32_t c : s.upperRefColumns) {
        const bool longer = std::find(s.longerBarColumns.begin(), s.longerBarColumns.end(), c) !=
                            s.longerBarColumns.end();
        // In C the bar at column 26 covers rows 0 to 12, crossing the full bar in row 11 and
        // meeting the one in row 13.
        dark(c, 0, c, longer ? s.longerBarRows - 1 : upperRows);  // through the gap row
        for (int32_t i = 0; i < s.companions; ++i) dark(c + 1, 12 * i, c + 1, 12 * i);
    }
    for (int32_t c : s.lowerRefColumns) {
        dark(c, s.boxLastRow, c, s.rows - 1);  // from the box's bottom edge
        // Mirrors the upper companions from the bottom edge: D, with 40 rows, has them in rows 39
        // and 27 here, and in 0 and 12 above.
        for (int32_t i = 0; i < s.companions; ++i) dark(c + 1, s.rows - 1 - 12 * i, c + 1, s.rows - 1 - 12 * i);
    }
    if (s.extraModule) dark(s.extraColumn, s.extraRow, s.extraColumn, s.extraRow);
    return m;
}

std::vector<std::string> SymbolMatrix(int32_t version, const uint8_t* codewords) {
    std::vector<std::string> m = FixedPattern(version);
    kvcodeone::PlaceCodewords(version, [&](int32_t position, int32_t bit, int32_t column, int32_t row) {
        // Clear bits stay '.', like the light fixed modules. codewords must hold as many bytes as
        // the version's entry states.
        if ((codewords[position] >> bit) & 1) m.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)) = '#';
    });
    return m;
}

std::vector<std::string> WithQuietZone(const std::vector<std::string>& matrix) {
    // The first row sets the width for the frame, so rows must be equally long. An empty matrix
    // gives a 4 by 4 light square.
    const size_t width = (matrix.empty() ? 0 : matrix[0].size()) + 4;
    std::vector<std::string> out(2, std::string(width, '.'));
    for (const std::string& row : matrix) out.push_back(".." + row + "..");
    out.insert(out.end(), 2, std::string(width, '.'));
    return out;
}

}  // namespace kvtest
