// The module matrix as text: a row a line, '1' for a dark module and '0' for
// a light one; and for terminals, in half blocks or in ANSI colours.
#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {

std::string EncodeText(const Modules& m) {
    std::string text;
    for (int32_t r = 0; r < m.rows; ++r) {
        for (int32_t c = 0; c < m.columns; ++c) text += m.IsDark(c, r) ? '1' : '0';
        text += '\n';
    }
    return text;
}

std::string EncodeUtf8Blocks(const Modules& m) {
    // Two module rows a line: upper half block, lower half block, full block.
    static const char* const kCells[4] = {" ", "\xE2\x96\x80", "\xE2\x96\x84", "\xE2\x96\x88"};
    std::string text;
    for (int32_t r = 0; r < m.rows; r += 2) {
        for (int32_t c = 0; c < m.columns; ++c) {
            const int upper = m.IsDark(c, r) ? 1 : 0;
            const int lower = r + 1 < m.rows && m.IsDark(c, r + 1) ? 2 : 0;
            text += kCells[upper | lower];
        }
        text += '\n';
    }
    return text;
}

std::string EncodeAnsi(const Modules& m) {
    // Each module two cells wide, near square; black on bright white whatever
    // the terminal's own colours, reset at the end of each line.
    std::string text;
    for (int32_t r = 0; r < m.rows; ++r) {
        bool dark = false, first = true;
        for (int32_t c = 0; c < m.columns; ++c) {
            const bool d = m.IsDark(c, r);
            if (first || d != dark) text += d ? "\x1b[40m" : "\x1b[107m";
            first = false;
            dark = d;
            text += "  ";
        }
        text += "\x1b[0m\n";
    }
    return text;
}

}  // namespace kvcodeone::cli
