// The reader's stages in a row: sample, read the grid, correct, decode.
#include <algorithm>
#include <cmath>
#include <utility>

#include "src/render/codeword_grid.h"

#include "src/encode/version_table.h"
#include "src/read/reader.h"

namespace kvcodeone::reader {

namespace {

// The most of a centre pattern row, and of the reference bars, that may
// differ from the version's: damaged symbols that read stay under a third
// of a row, placements a row pair off put data on one whole row.
constexpr double kWorstCentreRow = 0.45;
constexpr double kReferenceBars = 0.35;

}  // namespace

ReadResult ReadMatrix(const ModuleMatrix& matrix, const std::vector<double>* sureness) {
    ReadResult result;
    if (matrix.version < kFirstVersion || matrix.version > kLastVersion) return result;
    result.placement.version = matrix.version;
    // A placement rows or columns off its symbol's, or of another version,
    // can still give codewords that Reed-Solomon mends into a message (most
    // of a large version is pads, which look alike wherever they land); the
    // fixed patterns refuse it. Damage that reads leaves far less amiss.
    const FixedPatternFit fit = FitOfFixedPatterns(matrix);
    if (fit.worstCentreRow > kWorstCentreRow || fit.referenceBars > kReferenceBars) return result;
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

void PlacementCorners(const SymbolPlacement& p, double corners[8]) {
    constexpr int32_t kQuiet = 2;  // quiet-zone modules on every side
    double left = p.symbolLeft, top = p.symbolTop, width = p.symbolWidth, height = p.symbolHeight;
    const bool turned = p.rotation == 90 || p.rotation == 270;
    if (!(p.symbolWidth > 0 && p.symbolHeight > 0)) {
        if (p.version < kFirstVersion || p.version > kLastVersion) {
            for (int i = 0; i < 8; ++i) corners[i] = 0;
            return;
        }
        const VersionInfo& v = VersionTable[p.version];
        const double m = p.moduleSize;
        left = p.left + kQuiet * m;
        top = p.top + kQuiet * m;
        width = (turned ? v.rows : v.columns) * m;
        height = (turned ? v.columns : v.rows) * m;
    }
    // The rectangle's corners clockwise from its top left; the upright
    // symbol's corner i lies at one of them, mirrored first, then turned a
    // quarter clockwise per 90 degrees.
    const double box[8] = {left, top, left + width, top, left + width, top + height, left, top + height};
    const int turns = ((p.rotation / 90) % 4 + 4) % 4;
    for (int i = 0; i < 4; ++i) {
        const int mirrored = p.mirrored ? (i ^ 1) : i;  // 0<->1, 2<->3: left and right swapped
        const int at = (mirrored + turns) % 4;
        corners[2 * i] = box[2 * at];
        corners[2 * i + 1] = box[2 * at + 1];
    }
}

double CornersAngle(const double corners[8]) {
    double degrees = std::atan2(corners[3] - corners[1], corners[2] - corners[0]) * 180 / 3.14159265358979323846;
    if (degrees < 0) degrees += 360;
    if (degrees >= 360) degrees -= 360;
    return degrees;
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
