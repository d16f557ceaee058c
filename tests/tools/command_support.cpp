/*
 * Turns what the command wrote into forms that tests can compare: decoded pixels, module matrices,
 * or rows of '0' and '1'. SVG and text carry no version, so both find it from their dimensions
 * through VersionOfSize before filling a matrix. Problems are recorded as non-fatal test failures,
 * and the function still returns an empty or partial value, so callers go on running and must cope
 * with one. The remaining helpers split, turn, check and generate plain strings.
 */
#include "command_support.h"

#include <cstring>
#include <cstdio>

#include "src/symbol/version_table.h"

namespace kvcodeone::testing {
namespace {

int32_t VersionOfSize(int32_t columns, int32_t rows) {
    for (int32_t v = kFirstVersion; v <= kLastVersion; ++v)
        if (VersionTable[v].columns == columns && VersionTable[v].rows == rows) return v;
    // 0 means that no version has this size; both callers test for it before they resize a matrix.
    return 0;
}

}  // namespace

cli::DecodedImage DecodeImage(const std::string& file) {
    cli::DecodedImage image;
    std::string problem;
    const auto* data = reinterpret_cast<const uint8_t*>(file.data());
    bool ok = false;
    // The format is chosen from the leading content, not from a file name, and the first match
    // decides: if its decoder fails, no other is tried.
    if (cli::LooksLikePng(data, file.size())) ok = cli::DecodePng(data, file.size(), image, problem);
    else if (cli::LooksLikeBmp(data, file.size())) ok = cli::DecodeBmp(data, file.size(), image, problem);
    else if (cli::LooksLikeTiff(data, file.size())) ok = cli::DecodeTiff(data, file.size(), image, problem);
    else if (cli::LooksLikeGif(data, file.size())) ok = cli::DecodeGif(data, file.size(), image, problem);
    else if (cli::LooksLikePnm(data, file.size())) ok = cli::DecodePnm(data, file.size(), image, problem);
    else problem = "not an image the command reads";
    EXPECT_TRUE(ok) << problem;
    return image;
}

reader::ReadResult ReadImage(const std::string& file) {
    cli::DecodedImage image = DecodeImage(file);
    // DecodeImage has already recorded the failure, so an empty result is enough. Below, surface
    // only points into image, which must outlive the search.
    if (image.bgr.empty()) return {};
    const Surface surface{image.bgr.data(), image.stride, image.height, 24, 0};
    return reader::FindAndReadSymbol(surface, image.width);
}

reader::ModuleMatrix SvgMatrix(const std::string& svg) {
    reader::ModuleMatrix matrix;
    int columns = 0, rows = 0;
    const size_t box = svg.find("viewBox=\"0 0 ");
    if (box == std::string::npos || std::sscanf(svg.c_str() + box, "viewBox=\"0 0 %d %d\"", &columns, &rows) != 2) {
        ADD_FAILURE() << "no viewBox";
        return matrix;
    }
    // The viewBox includes a quiet zone of two modules on each side: 22 x 20 leaves a symbol of 18
    // x 16.
    columns -= 4;
    rows -= 4;
    const int32_t version = VersionOfSize(columns, rows);
    if (!version) {
        ADD_FAILURE() << "no version of " << columns << " x " << rows << " modules";
        return matrix;
    }
    matrix.Resize(version);
    const size_t path = svg.find("<path fill=\"#");
    // npos is passed along from one search to the next, so the single test below catches a miss at
    // any of the three. The 4 skips the characters of ' d="', and the closing quote must be
    // followed by "/>", which makes d the last attribute.
    const size_t from = path == std::string::npos ? path : svg.find(" d=\"", path);
    const size_t to = from == std::string::npos ? from : svg.find('"', from + 4);
    if (to == std::string::npos || svg.compare(to, 3, "\"/>") != 0) {
        ADD_FAILURE() << "no path";
        return matrix;
    }
    // Every command of the path is one run "MX Yh N v1h-N z" of one row.
    const std::string d = svg.substr(from + 4, to - from - 4);
    size_t at = 0;
    int previousEnd = -1, previousRow = -1;
    while (at < d.size()) {
        int x = 0, y = 0, n = 0, back = 0, used = 0;
        // %n is not counted in the result, so 4 alone does not prove that the final z matched;
        // used stays 0 when it did not. "M2 3h4v1h-4z" gives x 2, y 3, n 4 and used 12, and
        // becomes columns 0 to 3 of row 1.
        if (std::sscanf(d.c_str() + at, "M%d %dh%dv1h-%dz%n", &x, &y, &n, &back, &used) != 4 || used == 0) {
            ADD_FAILURE() << "the path holds more than row runs at " << d.substr(at, 30);
            break;
        }
        at += static_cast<size_t>(used);
        EXPECT_EQ(n, back);
        EXPECT_GT(n, 0);
        // previousEnd is one past the last module, so a run that merely touches the one before
        // fails too: after a run from 2 of length 4, the next in that row starts at 7 or later.
        EXPECT_FALSE(y == previousRow && x <= previousEnd) << "runs of a row merged and in order, at " << x;
        previousEnd = x + n;
        previousRow = y;
        // From viewBox to symbol coordinates. This comes after previousEnd and previousRow are
        // stored, which stay in viewBox units like the next x and y.
        x -= 2;
        y -= 2;
        for (int c = x; c < x + n; ++c) {
            const bool inside = c >= 0 && c < columns && y >= 0 && y < rows;
            EXPECT_TRUE(inside) << "a dark module in the quiet zone";
            // An expectation does not stop the loop, so this test keeps Set within the matrix.
            if (inside) matrix.Set(c, y, true);
        }
    }
    return matrix;
}

reader::ModuleMatrix TextMatrix(const std::string& text) {
    reader::ModuleMatrix matrix;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // The unfinished line is left out, and the size below is judged from the complete ones.
        if (end == std::string::npos) {
            ADD_FAILURE() << "the last line has no newline";
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Empty text gives an empty matrix without recording a failure here.
    if (lines.empty()) return matrix;
    const int32_t version = VersionOfSize(static_cast<int32_t>(lines[0].size()), static_cast<int32_t>(lines.size()));
    if (!version) {
        ADD_FAILURE() << "no version of " << lines[0].size() << " x " << lines.size() << " modules";
        return matrix;
    }
    matrix.Resize(version);
    // The version was found from the number of lines, so lines[r] exists for each row. Only the
    // first line's width was used, so the others are checked here and a short one is read no
    // further than its end.
    for (int32_t r = 0; r < matrix.rows; ++r) {
        EXPECT_EQ(lines[r].size(), static_cast<size_t>(matrix.columns));
        for (int32_t c = 0; c < matrix.columns && c < static_cast<int32_t>(lines[r].size()); ++c) {
            EXPECT_TRUE(lines[r][c] == '0' || lines[r][c] == '1');
            matrix.Set(c, r, lines[r][c] == '1');
        }
    }
    return matrix;
}

std::vector<std::string> ImageModules(const cli::DecodedImage& image, int mw, int mh) {
    std::vector<std::string> rows;
    // The sign tests come first, as a module size of 0 would divide by zero in the remainders.
    if (mw <= 0 || mh <= 0 || image.width % mw || image.height % mh) {
        ADD_FAILURE() << image.width << " x " << image.height << " is no whole number of " << mw << " x " << mh
                      << " modules";
        return rows;
    }
    auto dark = [&](int x, int y) {
        // Rows are stride bytes apart, which may be more than three per pixel times the width.
        const uint8_t* p = image.bgr.data() + static_cast<size_t>(y) * image.stride + static_cast<size_t>(x) * 3;
        // The mean is rounded down, so a channel sum of 383 gives 127 and is dark, while 384 gives
        // 128 and is light.
        return (p[0] + p[1] + p[2]) / 3 < 128;
    };
    int mixed = 0;
    for (int r = 0; r < image.height / mh; ++r) {
        std::string row;
        for (int c = 0; c < image.width / mw; ++c) {
            // With modules 5 pixels wide, column 2 covers pixels 10 to 14 and is sampled at 12.
            const bool d = dark(c * mw + mw / 2, r * mh + mh / 2);
            for (int y = r * mh; y < (r + 1) * mh; ++y)
                for (int x = c * mw; x < (c + 1) * mw; ++x) mixed += dark(x, y) != d;
            row += d ? '1' : '0';
        }
        rows.push_back(row);
    }
    // Counted over the whole image and checked once, so a badly drawn image gives one failure
    // rather than one per pixel.
    EXPECT_EQ(mixed, 0) << "pixels that differ from their module";
    return rows;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // An unfinished last line still counts, while a final newline adds no empty line: "a\n\nb"
        // gives "a", "" and "b", and so does "a\n\nb\n".
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> Turned(const std::vector<std::string>& rows, int degrees) {
    std::vector<std::string> out = rows;
    // One quarter turn per pass, so 270 takes three; a remainder below 90 is dropped. The width
    // comes from the first row, and the others must be as long.
    for (int k = 0; k < degrees / 90 && !out.empty(); ++k) {
        const size_t h = out.size(), w = out[0].size();
        std::vector<std::string> next(w, std::string(h, '0'));
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) next[x][h - 1 - y] = out[y][x];  // clockwise
        out = next;
    }
    return out;
}

::testing::AssertionResult IsOneErrorLine(const std::string& err) {
    if (err.rfind("kvcodeone: ", 0) != 0) return ::testing::AssertionFailure() << "not 'kvcodeone: ...': " << err;
    // The first newline must be the last character, which rejects both a missing newline and a
    // second line. The prefix test above has ruled out empty text, for which npos would equal
    // size() - 1.
    if (err.find('\n') != err.size() - 1) return ::testing::AssertionFailure() << "not one line: " << err;
    return ::testing::AssertionSuccess();
}

std::string RandomMessage(uint32_t& seed, size_t length, int kind) {
    static const char kEdi[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 *>\r";
    auto next = [&seed] {
        // The caller's seed moves on with each draw, so successive calls differ while a whole run
        // can be repeated. The shift drops the low bits, which repeat soonest in such a generator.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::string m;
    for (size_t i = 0; i < length; ++i) {
        // A mix draws twice per byte: first a kind from 0 to 4, then the character itself.
        const int k = kind == 5 ? static_cast<int>(next() % 5) : kind;
        switch (k) {
            case 0: m += static_cast<char>('0' + next() % 10); break;
            case 1: m += static_cast<char>('A' + next() % 26); break;
            case 2: m += static_cast<char>('a' + next() % 26); break;
            // The - 1 keeps the array's closing NUL out of the choice.
            case 3: m += kEdi[next() % (sizeof kEdi - 1)]; break;
            default: m += static_cast<char>(next() & 0xFF); break;
        }
    }
    return m;
}

}  // namespace kvcodeone::testing
