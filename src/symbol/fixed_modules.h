// Each version's fixed modules as a module matrix, made at compile time from
// its fixed marks and its codeword walk: the shade every fixed module has,
// and which modules are fixed at all (all but the codeword modules). The
// reader compares what it samples with these; nothing here is built at run
// time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "src/symbol/codeword_grid.h"
#include "src/symbol/fixed_marks.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {

// A version's fixed modules, row by row: pattern 1 where the module is dark,
// mask 1 where it is fixed. Empty (no cells) for a value that is no version.
struct FixedModulesView {
    int32_t columns = 0;
    int32_t rows = 0;
    const uint8_t* pattern = nullptr;
    const uint8_t* mask = nullptr;

    constexpr bool IsFixed(int32_t column, int32_t row) const { return mask[Index(column, row)] != 0; }
    constexpr bool IsDark(int32_t column, int32_t row) const { return pattern[Index(column, row)] != 0; }

private:
    constexpr size_t Index(int32_t column, int32_t row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
    }
};

namespace fixed_detail {

template <int32_t version>
struct FixedModuleSet {
    static constexpr int32_t kColumns = VersionTable[version].columns;
    static constexpr int32_t kRows = VersionTable[version].rows;
    std::array<uint8_t, static_cast<size_t>(kColumns) * kRows> pattern{};
    std::array<uint8_t, static_cast<size_t>(kColumns) * kRows> mask{};
    // Whether the marks and the walk agree: no codeword bit on a marked
    // module, none on a module twice.
    bool consistent = true;
};

template <int32_t version>
constexpr FixedModuleSet<version> MakeFixedModuleSet() {
    FixedModuleSet<version> set;
    constexpr int32_t columns = FixedModuleSet<version>::kColumns;
    for (uint8_t& m : set.mask) m = 1;
    std::array<uint8_t, static_cast<size_t>(columns) * FixedModuleSet<version>::kRows> marked{};
    VisitFixedMarks(version, false, [&](int32_t c0, int32_t r0, int32_t c1, int32_t r1, bool dark) {
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) {
                set.pattern[static_cast<size_t>(r * columns + c)] = dark ? 1 : 0;
                marked[static_cast<size_t>(r * columns + c)] = 1;
            }
    });
    PlaceCodewords(version, [&](int32_t, int32_t, int32_t column, int32_t row) {
        const size_t i = static_cast<size_t>(row * columns + column);
        if (set.mask[i] == 0 || marked[i] != 0) set.consistent = false;
        set.mask[i] = 0;
    });
    return set;
}

template <int32_t version>
inline constexpr FixedModuleSet<version> kFixedModules = MakeFixedModuleSet<version>();

template <int32_t version>
constexpr FixedModulesView ViewOf() {
    static_assert(kFixedModules<version>.consistent, "codeword modules and fixed marks are apart");
    return {FixedModuleSet<version>::kColumns, FixedModuleSet<version>::kRows, kFixedModules<version>.pattern.data(),
            kFixedModules<version>.mask.data()};
}

}  // namespace fixed_detail

// The fixed modules of version 3 (A) to 16 (T-48); empty for any other value.
inline FixedModulesView FixedModulesOf(int32_t version) {
    using namespace fixed_detail;
    switch (version) {
        case 3: return ViewOf<3>();
        case 4: return ViewOf<4>();
        case 5: return ViewOf<5>();
        case 6: return ViewOf<6>();
        case 7: return ViewOf<7>();
        case 8: return ViewOf<8>();
        case 9: return ViewOf<9>();
        case 10: return ViewOf<10>();
        case 11: return ViewOf<11>();
        case 12: return ViewOf<12>();
        case 13: return ViewOf<13>();
        case 14: return ViewOf<14>();
        case 15: return ViewOf<15>();
        case 16: return ViewOf<16>();
        default: return {};
    }
}

}  // namespace kvcodeone
