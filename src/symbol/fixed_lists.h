// Each version's fixed modules as lists, made at compile time from its fixed
// modules: every fixed module with its shade, and every edge between two of
// them (or between one and the light quiet zone around the symbol) where
// the shade changes. The reader ranks and fits its maps against these;
// nothing here is built at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "src/symbol/fixed_modules.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {

// A module of a version's fixed patterns, and its shade.
struct FixedModule {
    int32_t column, row;
    bool dark;
};

// A boundary between two fixed modules (or a fixed module and the quiet
// zone) of different shades: at module coordinate (x, y), crossed along x
// when acrossX, else along y; dark before it (in the direction of growing
// coordinates) when darkFirst. Across the bars, only every third module's
// edge is listed: that many fix the bars' long edges.
struct FixedEdge {
    double x, y;
    bool acrossX;
    bool darkFirst;
    bool centre;  // between rows of the centre pattern, where no data module lies near
};

// A list of a version's, read only.
template <typename T>
struct FixedList {
    const T* items = nullptr;
    size_t count = 0;

    constexpr const T* begin() const { return items; }
    constexpr const T* end() const { return items + count; }
    constexpr size_t size() const { return count; }
    constexpr const T& operator[](size_t i) const { return items[i]; }
};

namespace fixed_detail {

// Calls visit(module) for each fixed module, row by row.
template <int32_t version, typename Visit>
constexpr void VisitFixedModules(Visit visit) {
    const FixedModulesView m = ViewOf<version>();
    for (int32_t r = 0; r < m.rows; ++r)
        for (int32_t c = 0; c < m.columns; ++c)
            if (m.IsFixed(c, r)) visit(FixedModule{c, r, m.IsDark(c, r)});
}

// Calls visit(edge) for each edge, row by row from the quiet zone's ring
// above the symbol to the one below it.
template <int32_t version, typename Visit>
constexpr void VisitFixedEdges(Visit visit) {
    const FixedModulesView m = ViewOf<version>();
    // 0 light (the quiet zone too), 1 dark, -1 a codeword module.
    auto shade = [&](int32_t c, int32_t r) {
        if (c < 0 || r < 0 || c >= m.columns || r >= m.rows) return 0;
        return m.IsFixed(c, r) ? (m.IsDark(c, r) ? 1 : 0) : -1;
    };
    const VersionInfo& info = VersionTable[version];
    for (int32_t r = -1; r <= m.rows; ++r)
        for (int32_t c = -1; c <= m.columns; ++c) {
            const int32_t here = shade(c, r), right = shade(c + 1, r), below = shade(c, r + 1);
            const bool centre = r >= info.halfRows && r < info.rows - info.halfRows;
            if (here >= 0 && right >= 0 && here != right && r >= 0 && r < m.rows)
                visit(FixedEdge{c + 1.0, r + 0.5, true, here == 1, centre});
            if (here >= 0 && below >= 0 && here != below && c >= 0 && c < m.columns && c % 3 == 1)
                visit(FixedEdge{c + 0.5, r + 1.0, false, here == 1, centre});
        }
}

template <int32_t version>
constexpr size_t CountFixedModules() {
    size_t n = 0;
    VisitFixedModules<version>([&](const FixedModule&) { ++n; });
    return n;
}

template <int32_t version>
constexpr size_t CountFixedEdges() {
    size_t n = 0;
    VisitFixedEdges<version>([&](const FixedEdge&) { ++n; });
    return n;
}

template <int32_t version>
struct FixedLists {
    std::array<FixedModule, CountFixedModules<version>()> modules{};
    std::array<FixedEdge, CountFixedEdges<version>()> edges{};
};

template <int32_t version>
constexpr FixedLists<version> MakeFixedLists() {
    FixedLists<version> lists;
    size_t m = 0, e = 0;
    VisitFixedModules<version>([&](const FixedModule& f) { lists.modules[m++] = f; });
    VisitFixedEdges<version>([&](const FixedEdge& f) { lists.edges[e++] = f; });
    return lists;
}

template <int32_t version>
inline constexpr FixedLists<version> kFixedLists = MakeFixedLists<version>();

template <int32_t version>
constexpr FixedList<FixedModule> ModulesOf() {
    return {kFixedLists<version>.modules.data(), kFixedLists<version>.modules.size()};
}

template <int32_t version>
constexpr FixedList<FixedEdge> EdgesOf() {
    return {kFixedLists<version>.edges.data(), kFixedLists<version>.edges.size()};
}

}  // namespace fixed_detail

// The fixed modules of version 3 (A) to 16 (T-48), row by row; empty for
// any other value.
inline FixedList<FixedModule> FixedModuleListOf(int32_t version) {
    using namespace fixed_detail;
    switch (version) {
        case 3: return ModulesOf<3>();
        case 4: return ModulesOf<4>();
        case 5: return ModulesOf<5>();
        case 6: return ModulesOf<6>();
        case 7: return ModulesOf<7>();
        case 8: return ModulesOf<8>();
        case 9: return ModulesOf<9>();
        case 10: return ModulesOf<10>();
        case 11: return ModulesOf<11>();
        case 12: return ModulesOf<12>();
        case 13: return ModulesOf<13>();
        case 14: return ModulesOf<14>();
        case 15: return ModulesOf<15>();
        case 16: return ModulesOf<16>();
        default: return {};
    }
}

// The edges of version 3 (A) to 16 (T-48); empty for any other value.
inline FixedList<FixedEdge> FixedEdgeListOf(int32_t version) {
    using namespace fixed_detail;
    switch (version) {
        case 3: return EdgesOf<3>();
        case 4: return EdgesOf<4>();
        case 5: return EdgesOf<5>();
        case 6: return EdgesOf<6>();
        case 7: return EdgesOf<7>();
        case 8: return EdgesOf<8>();
        case 9: return EdgesOf<9>();
        case 10: return EdgesOf<10>();
        case 11: return EdgesOf<11>();
        case 12: return EdgesOf<12>();
        case 13: return EdgesOf<13>();
        case 14: return EdgesOf<14>();
        case 15: return EdgesOf<15>();
        case 16: return EdgesOf<16>();
        default: return {};
    }
}

}  // namespace kvcodeone
