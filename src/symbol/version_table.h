// The constants of Code One versions A to H, S and T, and the automatic
// version choice (A to H only).
#pragma once

#include <cstdint>

namespace kvcodeone {

// One row of the version table. Sizes are in modules; totalColumns and
// totalRows include the quiet zone of 2 modules on every side.
struct VersionInfo {
    int32_t totalColumns;
    int32_t totalRows;
    int32_t columns;
    int32_t rows;
    int32_t dataCapacity;
    int32_t checkCase;
    int32_t blocks;
    int32_t dataPerBlock;
    int32_t checkPerBlock;
    // Layout constants.
    int32_t halfRows;
    int32_t fullBars;
    int32_t boxBars;
    int32_t firstRefColumn;
    int32_t refSpacing;
    bool extraModule;
};

// Versions S-10, S-20, S-30 (5-bit codewords, digits only) and T-16, T-32,
// T-48 (8-bit codewords), 11 to 16. They follow H in the table so that the
// A to H values keep their meaning; automatic choice never takes them.
constexpr int32_t kFirstSmallVersion = 11;  // S-10
constexpr int32_t kFirstTVersion = 14;      // T-16
constexpr int32_t kLastSmallVersion = 16;   // T-48
constexpr int32_t kVersionCount = kLastSmallVersion + 1;

constexpr bool IsVersionAH(int32_t version) { return version >= 3 && version <= 10; }
constexpr bool IsVersionS(int32_t version) { return version >= kFirstSmallVersion && version < kFirstTVersion; }
constexpr bool IsVersionT(int32_t version) { return version >= kFirstTVersion && version <= kLastSmallVersion; }
constexpr bool IsSmallVersion(int32_t version) { return IsVersionS(version) || IsVersionT(version); }
// Any version a symbol can be drawn or read in.
constexpr bool IsDrawnVersion(int32_t version) { return IsVersionAH(version) || IsSmallVersion(version); }

constexpr int32_t kVersionAuto = 0;
constexpr int32_t kFirstVersion = 3;   // A
constexpr int32_t kLastVersion = 10;   // H
constexpr int32_t kAutoCapacity = 1480;
constexpr int32_t kCodewordBufferSize = 2048;

// Indexed by the option value: 0 is the automatic setting (only its capacity
// is used), 1 and 2 are placeholders, 3 to 10 are A to H, 11 to 16 S and T.
// For S and T, checkCase is 0 (their Reed-Solomon codes are their own),
// halfRows holds the codeword rows above the bottom pattern and the bar
// and reference fields are 0.
inline constexpr VersionInfo VersionTable[kVersionCount] = {
    //  tc   tr   c    r  cap  cc  k   n    a   h   b  x  F   S   extra
    {0, 0, 0, 0, kAutoCapacity, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},  // 0 auto
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},              // 1 unused
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},              // 2 unused
    {22, 20, 18, 16, 10, 1, 1, 10, 10, 5, 1, 0, 4, 12, true},       // 3 A
    {26, 26, 22, 22, 19, 2, 1, 19, 16, 7, 1, 1, 4, 16, true},       // 4 B
    {36, 32, 32, 28, 44, 3, 1, 44, 26, 10, 2, 0, 4, 20, false},     // 5 C
    {46, 44, 42, 40, 91, 4, 1, 91, 44, 15, 1, 2, 4, 14, false},     // 6 D
    {58, 56, 54, 52, 182, 5, 1, 182, 70, 21, 2, 1, 4, 20, false},   // 7 E
    {80, 74, 76, 70, 370, 6, 2, 185, 70, 30, 3, 0, 4, 20, false},   // 8 F
    {102, 108, 98, 104, 732, 7, 4, 183, 70, 46, 2, 2, 6, 19, false}, // 9 G
    {138, 152, 134, 148, 1480, 8, 8, 185, 70, 68, 3, 1, 6, 18, false}, // 10 H
    {15, 12, 11, 8, 4, 0, 1, 4, 4, 4, 0, 0, 0, 0, false},           // 11 S-10
    {25, 12, 21, 8, 8, 0, 1, 8, 8, 4, 0, 0, 0, 0, false},           // 12 S-20
    {35, 12, 31, 8, 12, 0, 1, 12, 12, 4, 0, 0, 0, 0, false},        // 13 S-30
    {21, 20, 17, 16, 10, 0, 1, 10, 10, 10, 0, 0, 0, 0, false},      // 14 T-16
    {37, 20, 33, 16, 24, 0, 1, 24, 16, 10, 0, 0, 0, 0, false},      // 15 T-32
    {53, 20, 49, 16, 38, 0, 1, 38, 22, 10, 0, 0, 0, 0, false},      // 16 T-48
};

// Bits of one codeword: 5 in S, 8 elsewhere.
constexpr int32_t CodewordBits(int32_t version) { return IsVersionS(version) ? 5 : 8; }

// The dark size marks in the centre column of an S or T symbol: 0 to 2 for
// S-10 to S-30, 1 to 3 for T-16 to T-48.
constexpr int32_t SizeMarks(int32_t version) {
    return IsVersionS(version) ? version - kFirstSmallVersion : version - kFirstTVersion + 1;
}

// Reference bars per half: the columns firstRefColumn + k * (refSpacing + 2)
// that lie left of columns.
constexpr int32_t ReferenceBarCount(const VersionInfo& v) {
    int32_t n = 0;
    for (int32_t c = v.firstRefColumn; c < v.columns; c += v.refSpacing + 2) ++n;
    return n;
}

// Codewords held by one row pair: the codeword columns of a row, four each.
constexpr int32_t CodewordsPerRowPair(const VersionInfo& v) {
    return (v.columns - 2 * ReferenceBarCount(v)) / 4;
}

// Data and check codewords together.
constexpr int32_t TotalCodewords(const VersionInfo& v) {
    return v.dataCapacity + v.blocks * v.checkPerBlock;
}

constexpr bool VersionTableConsistent() {
    constexpr int32_t kRefBars[11] = {0, 0, 0, 1, 1, 2, 3, 3, 4, 5, 7};
    constexpr int32_t kPerPair[11] = {0, 0, 0, 4, 5, 7, 9, 12, 17, 22, 30};
    for (int32_t i = kFirstVersion; i <= kLastVersion; ++i) {
        const VersionInfo& v = VersionTable[i];
        if (v.totalColumns != v.columns + 4 || v.totalRows != v.rows + 4) return false;
        if (v.rows != 2 * v.halfRows + 2 * v.fullBars + 2 * v.boxBars + 4) return false;
        if (v.dataCapacity != v.blocks * v.dataPerBlock) return false;
        if (v.checkCase != i - 2) return false;
        if (ReferenceBarCount(v) != kRefBars[i]) return false;
        if (CodewordsPerRowPair(v) != kPerPair[i]) return false;
        if ((v.columns - 2 * ReferenceBarCount(v)) % 4 != 0) return false;
        if (CodewordsPerRowPair(v) * v.halfRows != TotalCodewords(v)) return false;
        if (TotalCodewords(v) > kCodewordBufferSize) return false;
    }
    for (int32_t i = kFirstSmallVersion; i <= kLastSmallVersion; ++i) {
        const VersionInfo& v = VersionTable[i];
        const int32_t bits = CodewordBits(i);
        const int32_t bottom = IsVersionS(i) ? 4 : 6;
        if (v.totalColumns != v.columns + 4 || v.totalRows != v.rows + 4) return false;
        if (v.columns % 2 != 1 || v.rows != v.halfRows + bottom) return false;
        // Every module of the codeword rows but the centre column carries a bit.
        if ((v.columns - 1) * v.halfRows != bits * TotalCodewords(v)) return false;
        if (v.blocks != 1 || v.dataCapacity != v.dataPerBlock) return false;
    }
    return VersionTable[kLastVersion].dataCapacity == kAutoCapacity;
}
static_assert(VersionTableConsistent(), "version table identities");

// The smallest version (3 to 10) whose data capacity holds count codewords,
// or 0 when none does. Zero and negative counts give version A.
constexpr int32_t ChooseVersion(int32_t count) {
    for (int32_t v = kFirstVersion; v <= kLastVersion; ++v)
        if (VersionTable[v].dataCapacity >= count) return v;
    return 0;
}

}  // namespace kvcodeone
