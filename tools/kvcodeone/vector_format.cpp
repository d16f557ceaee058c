// EPS and PDF: the modules as filled rectangles in points, for print. Each
// run of dark modules in a row is one rectangle; the page (EPS bounding
// box, PDF media box) is the symbol with its quiet zone, so a module is
// exactly moduleMm millimetres wide.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {
namespace {

// Turns a module matrix into a one-page EPS or PDF document, built up as a string. Both encoders
// convert the module size to points and scale the page's coordinates by it, so one module is one
// unit and DarkRuns can hand out whole-number rectangles. EPS paints each rectangle as it comes,
// while PDF gathers them into one path filled at the end. The PDF content is finished before its
// objects are put together, because its length is written ahead of it.
std::string Colour(uint32_t rgb) {
    return ShortNumber(((rgb >> 16) & 0xFF) / 255.0) + " " + ShortNumber(((rgb >> 8) & 0xFF) / 255.0) + " " +
           ShortNumber((rgb & 0xFF) / 255.0);
}

// Calls run(column, row from the bottom, length) for each run of dark
// modules: PostScript and PDF count y upwards.
template <typename Run>
void DarkRuns(const Modules& m, Run run) {
    for (int32_t r = 0; r < m.rows; ++r)
        for (int32_t c = 0; c < m.columns;) {
            if (!m.IsDark(c, r)) {
                ++c;
                continue;
            }
            int32_t end = c;
            while (end < m.columns && m.IsDark(end, r)) ++end;
            // The top row gets the highest y: of 21 rows, row 0 becomes 20 and row 20 becomes 0.
            run(c, m.rows - 1 - r, end - c);
            c = end;
        }
}

}  // namespace

std::string EncodeEps(const Modules& m, double moduleMm, double moduleMmDown, uint32_t fore, uint32_t back,
                      bool transparent) {
    // An inch is 25.4 mm or 72 points, so 0.5 mm is about 1.417 points.
    const double module = moduleMm / 25.4 * 72, moduleDown = moduleMmDown / 25.4 * 72;  // points
    const double width = m.columns * module, height = m.rows * moduleDown;
    std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n";
    eps += "%%Creator: kvcodeone\n";
    // This box takes whole numbers, so the size is rounded up: 41.1 gives 42, while an exact 42
    // stays 42.
    eps += "%%BoundingBox: 0 0 " + std::to_string(static_cast<long>(width + 0.9999)) + " " +
           std::to_string(static_cast<long>(height + 0.9999)) + "\n";
    eps += "%%HiResBoundingBox: 0 0 " + ShortNumber(width) + " " + ShortNumber(height) + "\n";
    eps += "%%Pages: 1\n%%EndComments\n";
    eps += "gsave\n" + ShortNumber(module) + " " + ShortNumber(moduleDown) + " scale\n";
    if (!transparent)
        eps += Colour(back) + " setrgbcolor\n0 0 " + std::to_string(m.columns) + " " + std::to_string(m.rows) +
               " rectfill\n";
    eps += Colour(fore) + " setrgbcolor\n";
    DarkRuns(m, [&](int32_t c, int32_t r, int32_t length) {
        eps += std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(length) + " 1 rectfill\n";
    });
    eps += "grestore\nshowpage\n%%EOF\n";
    return eps;
}

std::string EncodePdf(const Modules& m, double moduleMm, double moduleMmDown, uint32_t fore, uint32_t back,
                      bool transparent) {
    const double module = moduleMm / 25.4 * 72, moduleDown = moduleMmDown / 25.4 * 72;
    const double width = m.columns * module, height = m.rows * moduleDown;
    std::string content = "q\n" + ShortNumber(module) + " 0 0 " + ShortNumber(moduleDown) + " 0 0 cm\n";
    if (!transparent)
        content += Colour(back) + " rg\n0 0 " + std::to_string(m.columns) + " " + std::to_string(m.rows) + " re f\n";
    // Set before the first rectangle, as PDF allows no colour change between building a path and
    // filling it.
    content += Colour(fore) + " rg\n";
    DarkRuns(m, [&](int32_t c, int32_t r, int32_t length) {
        content += std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(length) + " 1 re\n";
    });
    content += "f\nQ\n";
    // Position plus one is the object number. The references here and in the trailer are written
    // out by hand, so adding or moving an entry means renumbering them.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + ShortNumber(width) + " " + ShortNumber(height) +
            "] /Contents 4 0 R /Resources << >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Producer (kvcodeone) >>",
    };
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at its number, as the xref table
        // requires.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        // An xref entry must be exactly 20 bytes, the space before the newline included, because
        // readers find entries by multiplying.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace kvcodeone::cli
