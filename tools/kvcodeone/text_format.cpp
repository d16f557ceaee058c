// The module matrix as text: a row a line, '1' for a dark module and '0' for
// a light one, the symbol proper without its quiet zone.
#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {

std::string EncodeText(const Modules& m) {
    constexpr int32_t kQuiet = 2;
    std::string text;
    for (int32_t r = kQuiet; r < m.rows - kQuiet; ++r) {
        for (int32_t c = kQuiet; c < m.columns - kQuiet; ++c) text += m.IsDark(c, r) ? '1' : '0';
        text += '\n';
    }
    return text;
}

}  // namespace kvcodeone::cli
