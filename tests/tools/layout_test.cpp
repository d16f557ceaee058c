// The layout the command makes of the library's painting: any whole number
// of pixels a module, the quiet zone, rotation, and the same physical
// symbol at any resolution, in every format and in size.
#include <gtest/gtest.h>

#include <cstdio>

#include "command_support.h"

namespace kvcodeone::testing {
namespace {

// The module matrix with a quiet zone of quiet modules, from the text dump.
std::vector<std::string> Matrix(const std::vector<std::string>& options, int quiet = 2) {
    // The options go between the defaults and the final "-", which sends the dump to standard
    // output, where each line is one row of modules.
    std::vector<std::string> args = {"write", "-t", "txt", "--quiet", std::to_string(quiet)};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("-");
    const auto r = RunCommand(args);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot
    // stand in a function that returns a vector. A failed run still hands back whatever lines it
    // printed.
    EXPECT_EQ(r.exit, 0) << r.err;
    return Lines(r.out);
}

// Returns the output as printed, with its trailing newline. The exit status is not looked at, so a
// failed run shows up as a text that differs from the expected one.
std::string Size(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"size"};
    args.insert(args.end(), options.begin(), options.end());
    return RunCommand(args).out;
}

// The text dump is the reference: each image is sampled back to modules and compared with it line
// by line. The default quiet zone of Matrix counts in the sizes, so version A, 22 by 20 modules
// with it, is 66 by 60 pixels at scale 3.
TEST(CommandLayout, EveryVersionAtOneToFourPixelsAModuleIsTheModuleMatrix) {
    TempDir dir;
    for (char version = 'A'; version <= 'H'; ++version) {
        const std::vector<std::string> symbol = {"-s", std::string(1, version), "HELLO 123"};
        const auto matrix = Matrix(symbol);
        ASSERT_FALSE(matrix.empty()) << version;
        for (int scale = 1; scale <= 4; ++scale) {
            const std::string what = std::string("version ") + version + " at " + std::to_string(scale);
            for (const char* bpp : {"1", "24"}) {
                std::vector<std::string> args = {"write", "--scale", std::to_string(scale), "-b", bpp};
                args.insert(args.end(), symbol.begin(), symbol.end());
                args.push_back(dir / "s.png");
                const auto w = RunCommand(args);
                // Every pass overwrites the same s.png, so a failed write has to end the test
                // here. Otherwise the image of the previous pass would be decoded in its place.
                ASSERT_EQ(w.exit, 0) << what << ": " << w.err;
                EXPECT_EQ(w.err, "") << what;  // no warning: the modules are what was asked for
                const cli::DecodedImage image = DecodeImage(ReadFileBytes(dir / "s.png"));
                EXPECT_EQ(image.width, static_cast<int32_t>(matrix[0].size()) * scale) << what;
                EXPECT_EQ(ImageModules(image, scale, scale), matrix) << what;
            }
            std::vector<std::string> size = {"--scale", std::to_string(scale)};
            size.insert(size.end(), symbol.begin(), symbol.end());
            // The size command must predict what write has just painted, down to the version
            // letter, for example "66 60 px A" for version A at scale 3.
            EXPECT_EQ(Size(size), std::to_string(matrix[0].size() * scale) + " " +
                                      std::to_string(matrix.size() * scale) + " px " + version + "\n");
        }
        // Read back by our reader from 2 pixels a module.
        ASSERT_EQ(RunCommand({"write", "--scale", "2", "-s", std::string(1, version), "HELLO 123", dir / "r.png"}).exit,
                  0);
        // The comparison is exact, so read must add no newline of its own to the message.
        EXPECT_EQ(RunCommand({"read", dir / "r.png"}).out, "HELLO 123") << version;
    }
}

// One upright dump per quiet zone is turned by the test itself and serves as the expected matrix
// for the text, raster and SVG outputs and for the size command. At 90 and 270 degrees its width
// and height change places, which the size checks rely on.
TEST(CommandLayout, QuietZoneAndRotationInEveryFormat) {
    TempDir dir;
    const std::string message = "Layout 42";
    // The extension of the name alone selects the format, as no -t is passed; the options add only
    // the bit depth.
    struct Raster {
        const char* name;
        std::vector<std::string> options;
    };
    const Raster rasters[] = {{"s.png", {}}, {"s.png", {"-b", "1"}}, {"s.bmp", {"-b", "4"}}, {"s.bmp", {"-b", "1"}},
                              {"s.tiff", {}}, {"s.tiff", {"-b", "1"}}, {"s.gif", {}}};
    for (int quiet : {0, 1, 2, 7}) {
        const auto upright = Matrix({message}, quiet);
        for (int degrees : {0, 90, 180, 270}) {
            const auto expected = Turned(upright, degrees);
            const std::vector<std::string> layout = {"--quiet", std::to_string(quiet), "--rotate",
                                                     std::to_string(degrees)};
            const std::string what = "quiet " + std::to_string(quiet) + ", rotated " + std::to_string(degrees);
            // At 0 degrees this run would repeat the one that produced upright and compare the
            // command with itself, so it is skipped.
            if (degrees) {
                std::vector<std::string> args = {"write", "-t", "txt", "--quiet", std::to_string(quiet), "--rotate",
                                                 std::to_string(degrees), message, "-"};
                EXPECT_EQ(Lines(RunCommand(args).out), expected) << what;
            }
            for (const Raster& raster : rasters) {
                std::vector<std::string> args = {"write", "--scale", "3"};
                args.insert(args.end(), layout.begin(), layout.end());
                args.insert(args.end(), raster.options.begin(), raster.options.end());
                args.insert(args.end(), {message, dir / raster.name});
                const auto w = RunCommand(args);
                ASSERT_EQ(w.exit, 0) << what << " " << raster.name << ": " << w.err;
                const cli::DecodedImage image = DecodeImage(ReadFileBytes(dir / raster.name));
                EXPECT_EQ(ImageModules(image, 3, 3), expected) << what << " " << raster.name;
                // The painted modules are compared at every quiet zone, but reading back is asked
                // for only where at least one light module surrounds the symbol.
                if (quiet >= 1) {
                    const auto r = RunCommand({"read", dir / raster.name});
                    EXPECT_EQ(r.out, message) << what << " " << raster.name << ": " << r.err;
                }
            }
            // The module formats: SVG's viewBox, the terminal's half blocks.
            std::vector<std::string> args = {"write", "-t", "svg"};
            args.insert(args.end(), layout.begin(), layout.end());
            args.insert(args.end(), {message, "-"});
            const std::string svg = RunCommand(args).out;
            // The viewBox counts modules, not pixels, so no scale enters here: 22 columns by 20
            // rows give "0 0 22 20".
            const std::string box = "viewBox=\"0 0 " + std::to_string(expected[0].size()) + " " +
                                    std::to_string(expected.size()) + "\"";
            EXPECT_NE(svg.find(box), std::string::npos) << what << ": " << svg.substr(0, 300);
            std::vector<std::string> sizeArgs = {"--scale", "3"};
            sizeArgs.insert(sizeArgs.end(), layout.begin(), layout.end());
            sizeArgs.push_back(message);
            // Everything from " px" on is cut off, since the version letter chosen for this
            // message is not known here. If " px" were missing, rfind would give npos, the whole
            // output would be compared and the check would fail.
            EXPECT_EQ(Size(sizeArgs).substr(0, Size(sizeArgs).rfind(" px")),
                      std::to_string(expected[0].size() * 3) + " " + std::to_string(expected.size() * 3))
                << what;
        }
    }
}

// The physical size of the symbol, in millimetres, from each format.
TEST(CommandLayout, TheSameOptionsGiveTheSamePhysicalSymbolInEveryFormat) {
    TempDir dir;
    // Only the first element names its type. The list deduces its element type from that one, as a
    // bare nested brace list gives it nothing to deduce from.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-d", "600,300"}, {"-d", "300,600", "-m", "20"}, {"-d", "200"},
          {"-d", "600,300", "--rotate", "90"}, {"-d", "400,300", "--scale", "4"}}) {
        std::string what;
        for (const auto& o : options) what += o + " ";
        std::vector<std::string> args = {"size", "-u", "mm"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("HELLO");
        double sizeW = 0, sizeH = 0;
        // The size command's answer is the reference for the three formats below. It is rounded to
        // two decimals, which is why they are compared within 0.01. For "-d 600,300" the symbol is
        // 110 by 60 pixels, so 110 / 600 * 25.4 = 4.66 mm across and 60 / 300 * 25.4 = 5.08 mm
        // down.
        ASSERT_EQ(std::sscanf(RunCommand(args).out.c_str(), "%lf %lf mm", &sizeW, &sizeH), 2) << what;

        // PNG: pixels over the pixels per metre of pHYs.
        args = {"write"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"HELLO", dir / "p.png"});
        ASSERT_EQ(RunCommand(args).exit, 0) << what;
        const std::string png = ReadFileBytes(dir / "p.png");
        // PNG stores its integers with the most significant byte first. The cast to uint8_t comes
        // before widening, because char may be signed and a byte above 0x7F would turn negative.
        auto be32 = [&](size_t at) {
            return uint32_t{uint8_t(png[at])} << 24 | uint32_t{uint8_t(png[at + 1])} << 16 |
                   uint32_t{uint8_t(png[at + 2])} << 8 | uint32_t{uint8_t(png[at + 3])};
        };
        const size_t phys = png.find("pHYs");
        ASSERT_NE(phys, std::string::npos);
        // Width and height stand at 16 and 20, after the signature and the header chunk's length
        // and type. The find gives the position of the chunk's name, so its two densities follow 4
        // and 8 bytes later. The factor 1000.0 turns metres into millimetres and keeps the
        // division in floating point.
        const double pngW = be32(16) * 1000.0 / be32(phys + 4), pngH = be32(20) * 1000.0 / be32(phys + 8);
        EXPECT_NEAR(pngW, sizeW, 0.01) << what;
        EXPECT_NEAR(pngH, sizeH, 0.01) << what;
        // Modules of other pixel counts across and down read back.
        const CommandResult read = RunCommand({"read", dir / "p.png"});
        EXPECT_EQ(read.exit, 0) << what << read.err;
        EXPECT_EQ(read.out, "HELLO") << what;

        // SVG: its width and height in millimetres.
        args = {"write", "-t", "svg"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"HELLO", "-"});
        const std::string svg = RunCommand(args).out;
        double svgW = 0, svgH = 0;
        const size_t at = svg.find("width=\"");
        ASSERT_NE(at, std::string::npos);
        // The pattern needs height directly after width, both in mm; any other order or unit
        // between them yields fewer than two numbers and fails.
        ASSERT_EQ(std::sscanf(svg.c_str() + at, "width=\"%lfmm\" height=\"%lfmm\"", &svgW, &svgH), 2) << svg;
        EXPECT_NEAR(svgW, sizeW, 0.01) << what;
        EXPECT_NEAR(svgH, sizeH, 0.01) << what;

        // PDF: the media box in points.
        args[2] = "pdf";
        // args still holds the options and operands of the SVG run; only the format value at index
        // 2 has changed.
        const std::string pdf = RunCommand(args).out;
        double pdfW = 0, pdfH = 0;
        const size_t box = pdf.find("/MediaBox [0 0 ");
        ASSERT_NE(box, std::string::npos);
        ASSERT_EQ(std::sscanf(pdf.c_str() + box, "/MediaBox [0 0 %lf %lf]", &pdfW, &pdfH), 2);
        // A point is 1/72 inch: 110 pixels at 600 dpi are 13.2 points, and 13.2 * 25.4 / 72 gives
        // 4.66 mm again.
        EXPECT_NEAR(pdfW * 25.4 / 72, sizeW, 0.01) << what;
        EXPECT_NEAR(pdfH * 25.4 / 72, sizeH, 0.01) << what;
    }
}

// With --canvas, each of these layout options is a usage error with exit status 2, not an option
// silently dropped.
TEST(CommandLayout, RefusedWhereTheLibraryPlacesTheSymbol) {
    TempDir dir;
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--quiet", "0"}, {"--rotate", "90"}, {"--scale", "2"}}) {
        std::vector<std::string> args = {"write", "--canvas", "300x300"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"HELLO", dir / "c.png"});
        const auto r = RunCommand(args);
        EXPECT_EQ(r.exit, 2) << options[0];
        EXPECT_TRUE(IsOneErrorLine(r.err));
    }
    // Only the four quarter turns are accepted. 360 is not reduced to 0, nor -90 to 270.
    for (const char* bad : {"45", "-90", "360", "x"}) {
        const auto r = RunCommand({"write", "--rotate", bad, "HELLO", dir / "r.png"});
        EXPECT_EQ(r.exit, 2) << bad;
        EXPECT_TRUE(IsOneErrorLine(r.err));
    }
    // Both loops share the directory, so this check comes last: no refused command may leave even
    // an empty output file behind.
    EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace kvcodeone::testing
