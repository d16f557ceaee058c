// Pixels to modules: reading pixel values in every format, sampling each
// module at its centre, and finding a symbol in a clean axis-aligned image.
#include <algorithm>
#include <cstddef>

#include "src/encode/version_table.h"
#include "src/read/reader.h"
#include "src/render/fill.h"

namespace kvcodeone::reader {

namespace {

constexpr int32_t kQuiet = 2;  // quiet-zone modules on every side

// Pixels a row can hold: the caller's width, cut to what the stride holds.
int64_t UsableWidth(const Surface& s, int32_t width) {
    return std::min<int64_t>(width, SurfaceWidth(s));
}

bool Inside(const Surface& s, int32_t width, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < UsableWidth(s, width) && y < s.rows;
}

// The rectangle of pixels differing from background within [x0, x1) x [y0, y1).
// False when every pixel there equals it.
bool BoundingBox(const Surface& s, int32_t width, uint32_t background, int64_t x0, int64_t y0,
                 int64_t x1, int64_t y1, int64_t box[4]) {
    auto rowDiffers = [&](int64_t y) {
        for (int64_t x = x0; x < x1; ++x)
            if (ReadPixel(s, width, x, y) != background) return true;
        return false;
    };
    auto columnDiffers = [&](int64_t x, int64_t top, int64_t bottom) {
        for (int64_t y = top; y < bottom; ++y)
            if (ReadPixel(s, width, x, y) != background) return true;
        return false;
    };
    int64_t top = y0;
    while (top < y1 && !rowDiffers(top)) ++top;
    if (top == y1) return false;
    int64_t bottom = y1;
    while (!rowDiffers(bottom - 1)) --bottom;
    int64_t left = x0;
    while (!columnDiffers(left, top, bottom)) ++left;
    int64_t right = x1;
    while (!columnDiffers(right - 1, top, bottom)) --right;
    box[0] = left;
    box[1] = top;
    box[2] = right;
    box[3] = bottom;
    return true;
}

// Takes the box as the symbol proper drawn on background: the version whose
// proportions it has, if its fixed patterns are there too.
bool TryCandidate(const Surface& s, int32_t width, const int64_t box[4], uint32_t background,
                  SymbolPlacement& placement) {
    const int64_t w = box[2] - box[0];
    const int64_t h = box[3] - box[1];
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        const VersionInfo& v = VersionTable[version];
        const int64_t m = w / v.columns;
        if (m < 1 || m * v.columns != w || m * v.rows != h || m > INT32_MAX / v.totalColumns)
            continue;
        SymbolPlacement candidate;
        candidate.left = static_cast<int32_t>(box[0] - kQuiet * m);
        candidate.top = static_cast<int32_t>(box[1] - kQuiet * m);
        candidate.moduleSize = static_cast<int32_t>(m);
        candidate.version = version;
        PixelRule rule;
        rule.hasBackPixel = true;
        rule.backPixel = background;
        ModuleMatrix matrix;
        if (!SampleModules(s, width, candidate, rule, matrix)) continue;
        // A clean image shows every fixed module; a few damaged ones are let pass.
        int32_t fixed = 0;
        const int32_t mismatches = FixedPatternMismatches(matrix, &fixed);
        if (mismatches < 0 || int64_t{mismatches} * 20 > fixed) continue;
        placement = candidate;
        return true;
    }
    return false;
}

}  // namespace

uint32_t ReadPixel(const Surface& s, int32_t width, int64_t x, int64_t y) {
    if (s.bits == nullptr || !Inside(s, width, x, y)) return 0;
    const uint8_t* row = s.bits + static_cast<ptrdiff_t>(y) * s.stride;
    switch (s.bitsPerPixel) {
        case 1: {
            const uint8_t byte = row[x / 8];
            const int32_t shift = s.bitOrder != 0 ? static_cast<int32_t>(x % 8)
                                                  : 7 - static_cast<int32_t>(x % 8);
            return (byte >> shift) & 1u;
        }
        case 4: {
            const uint8_t byte = row[x / 2];
            const bool high = (x % 2 == 0) == (s.bitOrder == 0);
            return high ? byte >> 4 : byte & 0x0Fu;
        }
        case 8: return row[x];
        case 16: return row[2 * x] | uint32_t{row[2 * x + 1]} << 8;
        case 24: return row[3 * x] | uint32_t{row[3 * x + 1]} << 8 | uint32_t{row[3 * x + 2]} << 16;
        case 32:
            return row[4 * x] | uint32_t{row[4 * x + 1]} << 8 | uint32_t{row[4 * x + 2]} << 16 |
                   uint32_t{row[4 * x + 3]} << 24;
        default: return 0;
    }
}

bool PlacementFromRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       int32_t moduleSize, SymbolPlacement& placement) {
    if (moduleSize < 1) return false;
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        const VersionInfo& v = VersionTable[version];
        if (int64_t{v.totalColumns} * moduleSize == width &&
            int64_t{v.totalRows} * moduleSize == height) {
            placement = {left, top, moduleSize, version};
            return true;
        }
    }
    return false;
}

bool SampleModules(const Surface& s, int32_t width, const SymbolPlacement& placement,
                   const PixelRule& rule, ModuleMatrix& matrix) {
    if (placement.version < kFirstVersion || placement.version > kLastVersion ||
        placement.moduleSize < 1)
        return false;
    const VersionInfo& v = VersionTable[placement.version];
    const int64_t m = placement.moduleSize;
    const int64_t x0 = placement.left + kQuiet * m;  // the symbol proper
    const int64_t y0 = placement.top + kQuiet * m;
    if (!Inside(s, width, x0, y0) || !Inside(s, width, x0 + v.columns * m - 1, y0 + v.rows * m - 1))
        return false;

    uint32_t light = rule.backPixel;
    if (!rule.hasForePixel && !rule.hasBackPixel) {
        if (!Inside(s, width, placement.left, placement.top)) return false;
        light = ReadPixel(s, width, placement.left, placement.top);
    }
    matrix.Resize(placement.version);
    for (int32_t r = 0; r < v.rows; ++r) {
        for (int32_t c = 0; c < v.columns; ++c) {
            const uint32_t p = ReadPixel(s, width, x0 + c * m + m / 2, y0 + r * m + m / 2);
            matrix.Set(c, r, rule.hasForePixel ? p == rule.forePixel : p != light);
        }
    }
    return true;
}

bool LocateSymbol(const Surface& s, int32_t width, SymbolPlacement& placement,
                  uint32_t& lightPixel) {
    const int64_t w = UsableWidth(s, width);
    if (s.bits == nullptr || w <= 0 || s.rows <= 0) return false;

    // The surface around the symbol is usually its light colour, so the
    // pixels that differ from the corner are the symbol proper.
    const uint32_t corner = ReadPixel(s, width, 0, 0);
    int64_t outer[4];
    if (!BoundingBox(s, width, corner, 0, 0, w, s.rows, outer)) return false;
    if (TryCandidate(s, width, outer, corner, placement)) {
        lightPixel = corner;
        return true;
    }
    // Otherwise the box is the painted quiet zone around the symbol, which
    // has the light colour: look again inside it.
    const uint32_t quiet = ReadPixel(s, width, outer[0], outer[1]);
    int64_t inner[4];
    if (quiet == corner ||
        !BoundingBox(s, width, quiet, outer[0], outer[1], outer[2], outer[3], inner))
        return false;
    if (!TryCandidate(s, width, inner, quiet, placement)) return false;
    lightPixel = quiet;
    return true;
}

void ModuleMatrix::Resize(int32_t versionValue) {
    version = versionValue;
    columns = VersionTable[versionValue].columns;
    rows = VersionTable[versionValue].rows;
    dark.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
}

}  // namespace kvcodeone::reader
