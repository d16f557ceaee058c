// SVG: the modules as one path in module units, scaled to their physical
// size, over a rectangle of the light colour that covers the quiet zone.
// Adjacent dark modules of a row are one rectangle.
#include <cstdio>

#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {
namespace {

std::string Millimetres(double mm) { return ShortNumber(mm) + "mm"; }

}  // namespace

std::string EncodeSvg(const Modules& m, double moduleMm, double moduleMmDown, uint32_t fore, uint32_t back,
                      bool transparent) {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Millimetres(m.columns * moduleMm) +
           "\" height=\"" + Millimetres(m.rows * moduleMmDown) + "\" viewBox=\"0 0 " + std::to_string(m.columns) + " " +
           std::to_string(m.rows) + "\"" + (moduleMmDown != moduleMm ? " preserveAspectRatio=\"none\"" : "") +
           " shape-rendering=\"crispEdges\">\n";
    if (!transparent)
        svg += "<rect width=\"" + std::to_string(m.columns) + "\" height=\"" + std::to_string(m.rows) +
               "\" fill=\"#" + HexColour(back) + "\"/>\n";
    svg += "<path fill=\"#" + HexColour(fore) + "\" d=\"";
    for (int32_t r = 0; r < m.rows; ++r) {
        for (int32_t c = 0; c < m.columns;) {
            if (!m.IsDark(c, r)) {
                ++c;
                continue;
            }
            int32_t end = c;
            while (end < m.columns && m.IsDark(end, r)) ++end;
            const std::string run = std::to_string(end - c);
            svg += 'M';
            svg += std::to_string(c);
            svg += ' ';
            svg += std::to_string(r);
            svg += 'h';
            svg += run;
            svg += "v1h-";
            svg += run;
            svg += 'z';
            c = end;
        }
    }
    svg += "\"/>\n</svg>\n";
    return svg;
}

}  // namespace kvcodeone::cli
