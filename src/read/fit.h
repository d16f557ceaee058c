// Fitting the map from a symbol's modules to an image's pixels: the versions
// and orientations a traced centre pattern leaves open, each with the affine
// map its bars give, then that map fitted to the edges of the fixed patterns
// the image shows, to the outer edges, or refined module by module.
#pragma once

#include <cstdint>
#include <vector>

#include "src/read/candidates.h"
#include "src/read/geometry.h"
#include "src/read/sample.h"
#include "src/read/view.h"
#include "src/symbol/fixed_lists.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader::locate {

using FixedModule = kvcodeone::FixedModule;
using EdgeMark = kvcodeone::FixedEdge;
using FixedModules = FixedList<FixedModule>;
using EdgeMarks = FixedList<EdgeMark>;

// A version and orientation the bars leave open, with the map their ends
// give and the share of the version's fixed modules it finds.
struct Hypothesis {
    int32_t version;
    Transform transform;
    double score;
};

// Modules as the bars show them: square (the pitch along the bars within a
// fifth of the pitch across, as perspective leaves it), or stretched (0.58
// to 1.75 times it, as a camera tilted up to 50 degrees sees them).
enum class ModuleShape { kSquare, kStretched };

// The hypotheses of one module shape a traced stack of bars gives, the best
// fit first: every version whose count of bars the stack fits and whose
// width its bars' length gives at a pitch along them of that shape, in each
// orientation and at each row the bars may start at, that finds more than
// 0.6 of the fixed modules. A tilted camera is the rarer case, and a version
// that fits only with stretched modules is more often a wrong one: the
// reader asks for square ones first.
void Hypotheses(const View& view, const Stack& stack, ModuleShape shape,
                std::vector<Hypothesis>& out);

// The share of the version's fixed modules the transform finds as painted.
// Read at the modules' centres, and at most about 500 of them spread over
// the list: enough to rank transforms.
double FixedScore(const View& view, const Transform& t, FixedModules fixed);

// How a hypothesis's map is fitted to the image, in the order of their cost.
enum class FitMethod {
    kMarks,       // to the edges of the fixed patterns, out from the centre pattern
    kBars,        // the bars' own map
    kOuterEdges,  // to the four outer edges the image shows
    kRefined,     // the better of the last two, refined module by module
};

Transform FitTransform(const View& view, const Hypothesis& hypothesis, FitMethod method);

// A label on a curved surface: the map from the fitted transform's module
// coordinates on, column by column. The symbol's sides (the ends of the
// full bars) and the right edges of the vertical reference bars are looked
// for near where the transform puts them; each module column is then moved
// along the rows by the shift that a smooth curve through the shifts found
// there (a natural cubic spline) gives at its middle, changing from row to
// row as the bars' own shifts do. False when fewer than three knots show or
// every shift is under a fifth of a module (the transform alone fits).
bool FitColumnShifts(const View& view, const Transform& t, int32_t version, ColumnShifts& shifts);

}  // namespace kvcodeone::reader::locate
