#include "command_support.h"

#include <cstring>
#include <regex>

#include "src/encode/version_table.h"

namespace kvcodeone::testing {
namespace {

int32_t VersionOfSize(int32_t columns, int32_t rows) {
    for (int32_t v = kFirstVersion; v <= kLastVersion; ++v)
        if (VersionTable[v].columns == columns && VersionTable[v].rows == rows) return v;
    return 0;
}

}  // namespace

cli::DecodedImage DecodeImage(const std::string& file) {
    cli::DecodedImage image;
    std::string problem;
    const auto* data = reinterpret_cast<const uint8_t*>(file.data());
    bool ok = false;
    if (cli::LooksLikePng(data, file.size())) ok = cli::DecodePng(data, file.size(), image, problem);
    else if (cli::LooksLikeBmp(data, file.size())) ok = cli::DecodeBmp(data, file.size(), image, problem);
    else problem = "neither PNG nor BMP";
    EXPECT_TRUE(ok) << problem;
    return image;
}

reader::ReadResult ReadImage(const std::string& file) {
    cli::DecodedImage image = DecodeImage(file);
    if (image.bgr.empty()) return {};
    const Surface surface{image.bgr.data(), image.stride, image.height, 24, 0};
    return reader::FindAndReadSymbol(surface, image.width);
}

reader::ModuleMatrix SvgMatrix(const std::string& svg) {
    reader::ModuleMatrix matrix;
    std::smatch box;
    if (!std::regex_search(svg, box, std::regex("viewBox=\"0 0 (\\d+) (\\d+)\""))) {
        ADD_FAILURE() << "no viewBox";
        return matrix;
    }
    const int32_t columns = std::stoi(box[1]) - 4, rows = std::stoi(box[2]) - 4;
    const int32_t version = VersionOfSize(columns, rows);
    if (!version) {
        ADD_FAILURE() << "no version of " << columns << " x " << rows << " modules";
        return matrix;
    }
    matrix.Resize(version);
    std::smatch path;
    if (!std::regex_search(svg, path, std::regex("<path fill=\"#[0-9A-F]{6}\" d=\"([^\"]*)\"/>"))) {
        ADD_FAILURE() << "no path";
        return matrix;
    }
    const std::string d = path[1];
    const std::regex run("M(\\d+) (\\d+)h(\\d+)v1h-(\\d+)z");
    size_t covered = 0;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), run); it != std::sregex_iterator(); ++it) {
        const int32_t x = std::stoi((*it)[1]) - 2, y = std::stoi((*it)[2]) - 2, n = std::stoi((*it)[3]);
        EXPECT_EQ(n, std::stoi((*it)[4]));
        covered += static_cast<size_t>(it->length());
        for (int32_t c = x; c < x + n; ++c) {
            EXPECT_TRUE(c >= 0 && c < columns && y >= 0 && y < rows) << "a dark module in the quiet zone";
            if (c >= 0 && c < columns && y >= 0 && y < rows) {
                EXPECT_FALSE(matrix.IsDark(c, y)) << "two rectangles over one module";
                matrix.Set(c, y, true);
            }
            // Runs are merged: no run ends where another dark module follows.
        }
        if (x + n < columns && x + n >= 0 && y >= 0 && y < rows) {
            const std::string next = "M" + std::to_string(x + n + 2) + " " + std::to_string(y + 2) + "h";
            EXPECT_EQ(d.find(next), std::string::npos) << "a row's run is split at " << x + n;
        }
    }
    EXPECT_EQ(covered, d.size()) << "the path holds more than row runs";
    return matrix;
}

reader::ModuleMatrix TextMatrix(const std::string& text) {
    reader::ModuleMatrix matrix;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the last line has no newline";
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty()) return matrix;
    const int32_t version = VersionOfSize(static_cast<int32_t>(lines[0].size()), static_cast<int32_t>(lines.size()));
    if (!version) {
        ADD_FAILURE() << "no version of " << lines[0].size() << " x " << lines.size() << " modules";
        return matrix;
    }
    matrix.Resize(version);
    for (int32_t r = 0; r < matrix.rows; ++r) {
        EXPECT_EQ(lines[r].size(), static_cast<size_t>(matrix.columns));
        for (int32_t c = 0; c < matrix.columns && c < static_cast<int32_t>(lines[r].size()); ++c) {
            EXPECT_TRUE(lines[r][c] == '0' || lines[r][c] == '1');
            matrix.Set(c, r, lines[r][c] == '1');
        }
    }
    return matrix;
}

::testing::AssertionResult IsOneErrorLine(const std::string& err) {
    if (err.rfind("kvcodeone: ", 0) != 0) return ::testing::AssertionFailure() << "not 'kvcodeone: ...': " << err;
    if (err.find('\n') != err.size() - 1) return ::testing::AssertionFailure() << "not one line: " << err;
    return ::testing::AssertionSuccess();
}

std::string RandomMessage(uint32_t& seed, size_t length, int kind) {
    static const char kEdi[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 *>\r";
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::string m;
    for (size_t i = 0; i < length; ++i) {
        const int k = kind == 5 ? static_cast<int>(next() % 5) : kind;
        switch (k) {
            case 0: m += static_cast<char>('0' + next() % 10); break;
            case 1: m += static_cast<char>('A' + next() % 26); break;
            case 2: m += static_cast<char>('a' + next() % 26); break;
            case 3: m += kEdi[next() % (sizeof kEdi - 1)]; break;
            default: m += static_cast<char>(next() & 0xFF); break;
        }
    }
    return m;
}

}  // namespace kvcodeone::testing
