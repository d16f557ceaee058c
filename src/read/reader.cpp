// The reader's stages in a row: sample, read the grid, correct, decode.
#include <algorithm>
#include <utility>

#include "src/render/codeword_grid.h"

#include "src/encode/version_table.h"
#include "src/read/reader.h"

namespace kvcodeone::reader {

ReadResult ReadMatrix(const ModuleMatrix& matrix, const std::vector<double>* sureness) {
    ReadResult result;
    if (matrix.version < kFirstVersion || matrix.version > kLastVersion) return result;
    result.placement.version = matrix.version;
    result.codewords = ReadCodewords(matrix);
    int32_t corrected = 0;
    if (sureness != nullptr && sureness->size() == matrix.dark.size()) {
        // A codeword is as sure as its least sure module.
        std::vector<double> codewordSureness(result.codewords.size(), 1e9);
        PlaceCodewords(matrix.version, [&](int32_t position, int32_t, int32_t column, int32_t row) {
            double& s = codewordSureness[static_cast<size_t>(position)];
            s = std::min(s, (*sureness)[static_cast<size_t>(row) * static_cast<size_t>(matrix.columns) +
                                        static_cast<size_t>(column)]);
        });
        corrected = CorrectCodewordsErasing(result.codewords, matrix.version, codewordSureness, result.erasures);
    } else {
        corrected = CorrectCodewords(result.codewords, matrix.version);
    }
    if (corrected < 0) {
        result.status = ReadStatus::kUncorrectable;
        return result;
    }
    result.corrected = corrected;
    result.status = DecodeCodewords(result.codewords.data(),
                                    VersionTable[matrix.version].dataCapacity, result.message);
    return result;
}

ReadResult ReadSymbol(const Surface& surface, int32_t width, const SymbolPlacement& placement,
                      const PixelRule& rule) {
    ModuleMatrix matrix;
    if (!SampleModules(surface, width, placement, rule, matrix)) return ReadResult{};
    ReadResult result = ReadMatrix(matrix);
    result.placement = placement;
    return result;
}

ReadResult FindAndReadSymbol(const Surface& surface, int32_t width) {
    SymbolSearch search(surface, width);
    SymbolPlacement placement;
    uint32_t light = 0;
    ModuleMatrix matrix;
    ReadResult first;
    bool haveFirst = false;
    // A candidate whose fixed patterns show but whose codewords fail is
    // remembered, and the search goes on: another orientation or light
    // value may still read.
    while (search.Next(placement, light, matrix)) {
        ReadResult result = ReadMatrix(matrix);
        result.placement = placement;
        if (result.status == ReadStatus::kOk) return result;
        if (!haveFirst) {
            first = std::move(result);
            haveFirst = true;
        }
    }
    return first;
}

}  // namespace kvcodeone::reader
