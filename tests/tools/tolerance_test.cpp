// read takes what other writers produce by default: no quiet zone,
// transparent light modules, a symbol turned or mirrored, and modules that
// are not a whole number of pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "command_support.h"

namespace kvcodeone::testing {
namespace {

const std::string kMessage = "Tolerant reader 42";

// The symbol proper of the message, from the command's text dump.
reader::ModuleMatrix Symbol() {
    const auto w = RunCommand({"write", "-t", "txt", "-o", "-", kMessage});
    EXPECT_EQ(w.exit, 0) << w.err;
    return TextMatrix(w.out);
}

struct Drawing {
    double pitch = 5;      // pixels a module
    int quiet = 0;         // light modules around the symbol
    int rotation = 0;      // clockwise, degrees
    bool mirrored = false; // left to right, before turning
    bool alpha = false;    // light modules transparent (RGBA), else white
};

// Paints the modules the way another writer might, as a PNG.
std::string DrawPng(const reader::ModuleMatrix& m, const Drawing& d) {
    const int columns = m.columns + 2 * d.quiet, rows = m.rows + 2 * d.quiet;
    const int w0 = static_cast<int>(std::lround(columns * d.pitch)), h0 = static_cast<int>(std::lround(rows * d.pitch));
    const bool turned = d.rotation == 90 || d.rotation == 270;
    cli::Painted p;
    p.width = turned ? h0 : w0;
    p.height = turned ? w0 : h0;
    p.bpp = d.alpha ? 32 : 24;
    p.stride = (p.width * p.bpp / 8 + 3) / 4 * 4;
    p.dpiX = p.dpiY = 72;
    p.pixels.assign(static_cast<size_t>(p.stride) * p.height, 0);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Back from the output pixel to the upright drawing.
            int ux = x, uy = y;
            if (d.rotation == 90) ux = y, uy = h0 - 1 - x;
            else if (d.rotation == 180) ux = w0 - 1 - x, uy = h0 - 1 - y;
            else if (d.rotation == 270) ux = w0 - 1 - y, uy = x;
            if (d.mirrored) ux = w0 - 1 - ux;
            const int c = static_cast<int>(ux / d.pitch) - d.quiet, r = static_cast<int>(uy / d.pitch) - d.quiet;
            const bool dark = c >= 0 && r >= 0 && c < m.columns && r < m.rows && m.IsDark(c, r);
            uint8_t* px = p.pixels.data() + static_cast<size_t>(y) * p.stride + x * (p.bpp / 8);
            if (d.alpha) {
                px[3] = dark ? 0xFF : 0x00;  // RGBA: dark modules opaque black
            } else {
                px[0] = px[1] = px[2] = dark ? 0x00 : 0xFF;
            }
        }
    }
    std::vector<uint8_t> png;
    std::string problem;
    EXPECT_TRUE(cli::EncodePng(p, png, problem)) << problem;
    return Bytes(png);
}

TEST(CommandTolerance, ReadsWhatOtherWritersProduce) {
    const reader::ModuleMatrix symbol = Symbol();
    ASSERT_GT(symbol.version, 0);
    struct Case {
        const char* what;
        Drawing drawing;
        const char* orientation;
    };
    const Case cases[] = {
        {"no quiet zone", {5, 0, 0, false, false}, "0"},
        {"one pixel a module, no quiet zone", {1, 0, 0, false, false}, "0"},
        {"quiet zone", {4, 2, 0, false, false}, "0"},
        {"transparent, no quiet zone", {3, 0, 0, false, true}, "0"},
        {"turned 90", {5, 2, 90, false, false}, "90"},
        {"turned 180", {5, 0, 180, false, false}, "180"},
        {"turned 270", {5, 1, 270, false, false}, "270"},
        {"mirrored", {5, 2, 0, true, false}, "0 mirrored"},
        {"mirrored and turned 90", {4, 0, 90, true, false}, "90 mirrored"},
        // 5-pixel modules scaled by 1.3 and 1.5, and 2-pixel ones by 1.3.
        {"6.5 pixels a module", {6.5, 2, 0, false, false}, "0"},
        {"7.5 pixels a module, no quiet zone", {7.5, 0, 0, false, false}, "0"},
        {"6.5 pixels a module, no quiet zone, mirrored, turned 90", {6.5, 0, 90, true, false}, "90 mirrored"},
        {"2.6 pixels a module, turned 270", {2.6, 2, 270, false, false}, "270"},
        {"1.5 pixels a module, no quiet zone", {1.5, 0, 0, false, false}, "0"},
        // 1-pixel modules scaled by 1.3: modules of one and two pixels.
        {"1.3 pixels a module", {1.3, 2, 0, false, false}, "0"},
        {"1.3 pixels a module, no quiet zone, mirrored, turned 180", {1.3, 0, 180, true, false}, "180 mirrored"},
        {"1.3 pixels a module, transparent, turned 90", {1.3, 1, 90, false, true}, "90"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteFileBytes(dir / "other.png", DrawPng(symbol, c.drawing));
        const auto r = RunCommand({"read", dir / "other.png"});
        EXPECT_EQ(r.exit, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, kMessage) << c.what;
        const auto info = RunCommand({"read", "--info", dir / "other.png"});
        EXPECT_NE(info.out.find(std::string("orientation: ") + c.orientation + "\n"), std::string::npos)
            << c.what << ": " << info.out;
    }
}

}  // namespace
}  // namespace kvcodeone::testing
