// The fixed modules and edges as lists, made at compile time: each version's
// fixed modules once each in row order with their shades, and its edges
// exactly where two fixed modules, or a fixed module and the light quiet
// zone, differ in shade.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <tuple>

#include "src/symbol/fixed_lists.h"
#include "src/symbol/fixed_modules.h"
#include "src/symbol/version_table.h"

namespace {

using namespace kvcodeone;

TEST(FixedLists, ModulesAreTheFixedModulesInRowOrder) {
    for (int32_t version = 3; version <= 16; ++version) {
        const FixedModulesView m = FixedModulesOf(version);
        const FixedList<FixedModule> list = FixedModuleListOf(version);
        size_t at = 0;
        for (int32_t r = 0; r < m.rows; ++r)
            for (int32_t c = 0; c < m.columns; ++c) {
                if (!m.IsFixed(c, r)) continue;
                ASSERT_LT(at, list.size()) << version;
                EXPECT_EQ(list[at].column, c) << version;
                EXPECT_EQ(list[at].row, r) << version;
                EXPECT_EQ(list[at].dark, m.IsDark(c, r)) << version;
                ++at;
            }
        EXPECT_EQ(at, list.size()) << version;
    }
    EXPECT_EQ(FixedModuleListOf(2).size(), 0u);
    EXPECT_EQ(FixedEdgeListOf(17).size(), 0u);
}

TEST(FixedLists, EdgesLieWhereTheShadeChanges) {
    for (int32_t version = 3; version <= 16; ++version) {
        const FixedModulesView m = FixedModulesOf(version);
        // 1 dark, 0 light (the quiet zone too), -1 a codeword module.
        auto shade = [&](int32_t c, int32_t r) {
            if (c < 0 || r < 0 || c >= m.columns || r >= m.rows) return 0;
            return m.IsFixed(c, r) ? (m.IsDark(c, r) ? 1 : 0) : -1;
        };
        std::set<std::tuple<int32_t, int32_t, bool>> listed;
        for (const FixedEdge& e : FixedEdgeListOf(version)) {
            // The modules before and after the edge, in the direction it is crossed.
            const int32_t c0 = e.acrossX ? static_cast<int32_t>(e.x) - 1 : static_cast<int32_t>(e.x);
            const int32_t r0 = e.acrossX ? static_cast<int32_t>(e.y) : static_cast<int32_t>(e.y) - 1;
            const int32_t c1 = e.acrossX ? c0 + 1 : c0, r1 = e.acrossX ? r0 : r0 + 1;
            const int32_t before = shade(c0, r0), after = shade(c1, r1);
            ASSERT_GE(before, 0) << version;
            ASSERT_GE(after, 0) << version;
            EXPECT_NE(before, after) << version << " at " << e.x << ", " << e.y;
            EXPECT_EQ(e.darkFirst, before == 1) << version;
            EXPECT_TRUE(listed.insert({c0, r0, e.acrossX}).second) << version << ": listed twice";
        }
        // Every change across a row is listed.
        for (int32_t r = 0; r < m.rows; ++r)
            for (int32_t c = -1; c < m.columns; ++c) {
                const int32_t here = shade(c, r), right = shade(c + 1, r);
                if (here >= 0 && right >= 0 && here != right) {
                    EXPECT_EQ(listed.count({c, r, true}), 1u) << version;
                }
            }
    }
}

}  // namespace
