// The formats for print and for terminals, and the images read beside PNG,
// JPEG and BMP: EPS and PDF rendered by Ghostscript and read back with the
// module size checked, TIFF and GIF through read, the terminal's text back
// into modules, PNM of every kind, and read --annotate.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#ifdef KVCODEONE_HAVE_TIFF
#include <tiffio.h>
#endif

#include "command_support.h"

namespace kvcodeone::testing {
namespace {

// The command's own txt output is the reference here: Matrix takes it as rows of '0' and '1', and
// the page and terminal tests bring their output back to that form and compare it whole. Pages get
// there through Render and the image decoder, terminal text through FromBlocks or FromAnsi. TIFF,
// GIF and PNM are judged by the text that read gives back, and the annotate test by single pixels
// at the corners that --info prints. The tests share no state but this message, and those that
// write files do so in a TempDir of their own, so their order is free. What is checked depends on
// the build's libtiff and giflib macros and on gs being there to run.
const std::string kMessage = "Print 0123456789 abc";

// The module matrix, with the quiet zone of the other formats unless the
// options give one.
std::vector<std::string> Matrix(const std::string& message, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"write", "-t", "txt"};
    // The default goes in only when no argument is exactly --quiet, so the command never gets the
    // option twice.
    if (std::find(options.begin(), options.end(), "--quiet") == options.end()) args.insert(args.end(), {"--quiet", "2"});
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {message, "-"});
    const auto r = RunCommand(args);
    // Not an ASSERT: those return without a value, which a function returning rows cannot do. A
    // failed command therefore goes on to the line put in below, and callers may take expected[0].
    EXPECT_EQ(r.exit, 0) << r.err;
    auto lines = Lines(r.out);
    if (lines.empty()) lines.push_back("");  // never indexed out of range
    return lines;
}

// The shell's status is 0 only if gs was found and ran, so a machine without it skips the test
// instead of failing it.
bool HaveGhostscript() { return std::system("gs --version >/dev/null 2>&1") == 0; }

// The page rendered at dpi into a grey PNG.
bool Render(const std::string& input, const std::string& png, int dpi, bool eps) {
    // The paths stand in single quotes for the shell: spaces are fine, a single quote within one
    // would end it. An EPS file has only a bounding box, and without -dEPSCrop it would be drawn
    // on a full default page, so that the size checks could not hold.
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r" + std::to_string(dpi) +
                                (eps ? " -dEPSCrop" : "") + " -sOutputFile='" + png + "' '" + input + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(CommandPrintFormats, EpsAndPdfRenderToTheirModulesAtTheirSize) {
    if (!HaveGhostscript()) GTEST_SKIP() << "no Ghostscript (gs) here";
    TempDir dir;
    struct Case {
        std::vector<std::string> options;
        int dpi;
        // The module's size in inches times dpi, and it must come out whole: 0.020 x 300 = 6,
        // 0.020 x 600 = 12, 0.010 x 600 = 6. With a fraction the module edges would fall inside
        // pixels and the exact width and height could not match.
        int modulePixels;  // at the rendering's resolution
    };
    const Case cases[] = {
        {{"-m", "20"}, 300, 6},                                     // 0.020 inch
        {{"-m", "20"}, 600, 12},
        {{"--scale", "2", "-d", "100"}, 300, 6},                    // 2 pixels at 100 dpi: 0.02 inch
        {{"--fore", "203040", "--back", "FFFFE0", "-m", "10", "-d", "600"}, 600, 6},
        {{"-m", "20", "--transparent"}, 300, 6},
        {{"-m", "20", "--rotate", "270", "--quiet", "4"}, 300, 6},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const auto& o : c.options) what += o + " ";
        std::vector<std::string> layout;
        // Only rotation and quiet zone change the matrix; the other options change size or colour
        // and are kept from it. Each is copied with its value, the argument after it, so the loop
        // stops one short of the end.
        for (size_t i = 0; i + 1 < c.options.size(); ++i)
            if (c.options[i] == "--rotate" || c.options[i] == "--quiet") layout.insert(layout.end(), {c.options[i], c.options[i + 1]});
        const auto expected = Matrix(kMessage, layout);
        for (const char* type : {"eps", "pdf"}) {
            std::vector<std::string> args = {"write", "-t", type};
            args.insert(args.end(), c.options.begin(), c.options.end());
            // The name has no extension, so -t alone chooses the format.
            args.insert(args.end(), {kMessage, dir / "page"});
            const auto w = RunCommand(args);
            ASSERT_EQ(w.exit, 0) << type << " " << what << w.err;
            ASSERT_TRUE(Render(dir / "page", dir / "page.png", c.dpi, type[0] == 'e')) << type << " " << what;
            const cli::DecodedImage image = DecodeImage(ReadFileBytes(dir / "page.png"));
            // The whole page is the symbol with its quiet zone and nothing more: 30 modules across
            // at 6 pixels must give exactly 180.
            EXPECT_EQ(image.width, static_cast<int32_t>(expected[0].size()) * c.modulePixels) << type << " " << what;
            EXPECT_EQ(image.height, static_cast<int32_t>(expected.size()) * c.modulePixels) << type << " " << what;
            EXPECT_EQ(ImageModules(image, c.modulePixels, c.modulePixels), expected) << type << " " << what;
            const auto r = RunCommand({"read", dir / "page.png"});
            EXPECT_EQ(r.out, kMessage) << type << " " << what << r.err;
            // The module size as the reader finds it from the symbol, apart from the page size
            // checked above.
            EXPECT_EQ(ReadImage(ReadFileBytes(dir / "page.png")).placement.moduleSize, c.modulePixels)
                << type << " " << what;
        }
    }
}

TEST(CommandPrintFormats, TiffAndGifReadBack) {
    TempDir dir;
#ifdef KVCODEONE_HAVE_TIFF
    for (const char* bpp : {"1", "4", "8", "24", "32"}) {
        auto w = RunCommand({"write", "-b", bpp, "-d", "600", kMessage, dir / "s.tif"});
        ASSERT_EQ(w.exit, 0) << bpp << ": " << w.err;
        const auto r = RunCommand({"read", dir / "s.tif"});
        EXPECT_EQ(r.out, kMessage) << bpp << ": " << r.err;
        // Pixels taller than wide: modules as tall on paper as wide.
        w = RunCommand({"write", "-b", bpp, "-d", "600,300", kMessage, dir / "s.tif"});
        ASSERT_EQ(w.exit, 0) << bpp << ": " << w.err;
        // The resolution tag, for print.
        TIFF* tiff = TIFFOpen((dir / "s.tif").c_str(), "r");
        // Fatal, since the calls below need an open file.
        ASSERT_NE(tiff, nullptr);
        // TIFFGetField stores through untyped pointers, so these types must be the library's own
        // for the tags: float for the resolutions, 16 bits for the unit.
        float x = 0, y = 0;
        uint16_t unit = 0;
        EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x));
        EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y));
        EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit));
        TIFFClose(tiff);
        // Equality is fair for these floats, as whole numbers this small are held exactly.
        EXPECT_EQ(x, 600.0f);
        EXPECT_EQ(y, 300.0f);
        EXPECT_EQ(unit, RESUNIT_INCH);
    }
    // No -t is given, so the extension must choose TIFF in capitals too.
    ASSERT_EQ(RunCommand({"write", "--transparent", "--fore", "2040A0", kMessage, dir / "t.TIFF"}).exit, 0);
    EXPECT_EQ(RunCommand({"read", dir / "t.TIFF"}).out, kMessage);
#else
    // Built without the library, the command must refuse the format as a usage error that names
    // what is lacking, and its help must still name the format.
    const auto r = RunCommand({"write", kMessage, dir / "s.tif"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("without libtiff"), std::string::npos) << r.err;
    EXPECT_NE(RunCommand({"write", "--help"}).out.find("TIFF (libtiff)"), std::string::npos);
#endif
#ifdef KVCODEONE_HAVE_GIF
    // The first, empty set is spelled with its type so that the bare braces after it are taken as
    // the same type.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--fore", "800000", "--back", "E0FFE0"}, {"--transparent"}, {"--scale", "2"}}) {
        std::vector<std::string> args = {"write"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {kMessage, dir / "s.gif"});
        const auto w = RunCommand(args);
        ASSERT_EQ(w.exit, 0) << w.err;
        // The 89a signature matters for --transparent: the older 87a has no transparent colour.
        EXPECT_EQ(ReadFileBytes(dir / "s.gif").substr(0, 6), "GIF89a");
        const auto r = RunCommand({"read", dir / "s.gif"});
        EXPECT_EQ(r.out, kMessage) << (options.empty() ? "" : options[0]) << ": " << r.err;
    }
    EXPECT_EQ(RunCommand({"write", "-b", "8", kMessage, dir / "b.gif"}).exit, 2);  // GIF takes its colours
#else
    const auto r = RunCommand({"write", kMessage, dir / "s.gif"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("without giflib"), std::string::npos) << r.err;
#endif
}

// Half blocks: two module rows to a line, the dark ones drawn.
std::vector<std::string> FromBlocks(const std::string& text) {
    // Each line gives two rows. An upper half block, a space and a full block become "101" above
    // and "001" below.
    std::vector<std::string> rows;
    for (const std::string& line : Lines(text)) {
        std::string upper, lower;
        for (size_t i = 0; i < line.size();) {
            if (line[i] == ' ') {
                upper += '0', lower += '0', ++i;
                continue;
            }
            // The block characters take three bytes each in UTF-8, the space above only one, hence
            // the two steps of i. Any other three bytes count as light in both rows.
            const std::string cell = line.substr(i, 3);
            upper += cell == "\xE2\x96\x80" || cell == "\xE2\x96\x88" ? '1' : '0';
            lower += cell == "\xE2\x96\x84" || cell == "\xE2\x96\x88" ? '1' : '0';
            i += 3;
        }
        rows.push_back(upper);
        rows.push_back(lower);
    }
    return rows;
}

// ANSI colours: black (40) and bright white (107) backgrounds, two cells a module.
std::vector<std::string> FromAnsi(const std::string& text) {
    std::vector<std::string> rows;
    for (const std::string& line : Lines(text)) {
        std::string row;
        // Starts light on each line, so a line must set its own background before its first dark
        // module. The reset sequence leaves this as it is.
        bool dark = false;
        for (size_t i = 0; i < line.size();) {
            // ESC[40m, four spaces, ESC[107m and two spaces give "110". Spaces are taken in pairs,
            // so a colour change between the two cells of a module ends in the failure below.
            if (line.compare(i, 5, "\x1b[40m") == 0) dark = true, i += 5;
            else if (line.compare(i, 6, "\x1b[107m") == 0) dark = false, i += 6;
            else if (line.compare(i, 4, "\x1b[0m") == 0) i += 4;
            else if (line.compare(i, 2, "  ") == 0) row += dark ? '1' : '0', i += 2;
            else {
                // Leaving the loop is needed too: i has not moved, and it would meet the same byte
                // forever.
                ADD_FAILURE() << "unexpected byte in ANSI output at " << i;
                break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(CommandPrintFormats, TerminalTextIsTheModules) {
    for (const std::string& message : {kMessage, std::string("A"), std::string(200, '7')}) {
        const auto expected = Matrix(message);  // an even number of rows: the quiet zone adds 4
        const auto utf8 = RunCommand({"write", "-t", "utf8", message, "-"});
        ASSERT_EQ(utf8.exit, 0) << utf8.err;
        EXPECT_EQ(FromBlocks(utf8.out), expected);
        // The type is given in capitals on purpose: its name must be accepted so.
        const auto ansi = RunCommand({"write", "-t", "ANSI", message, "-"});
        ASSERT_EQ(ansi.exit, 0) << ansi.err;
        EXPECT_EQ(FromAnsi(ansi.out), expected);
    }
    // An odd number of rows: the last line's lower halves are light.
    const auto odd = Matrix(kMessage, {"--quiet", "1"});
    // The command does the turning here, while the expected rows are turned by the test from an
    // unturned matrix, so the two ways check each other.
    auto blocks = FromBlocks(RunCommand({"write", "-t", "utf8", "--quiet", "1", "--rotate", "90", kMessage, "-"}).out);
    const auto turned = Turned(odd, 90);
    // FromBlocks can only return an even number of rows: 21 rows take 11 lines and come back as
    // 22. The extra one must hold no dark module and is dropped before comparing.
    if (turned.size() % 2) {
        ASSERT_EQ(blocks.size(), turned.size() + 1);
        EXPECT_EQ(blocks.back().find('1'), std::string::npos);
        blocks.pop_back();
    }
    EXPECT_EQ(blocks, turned);
    // Terminal text has no physical size, colours or file extension.
    EXPECT_EQ(RunCommand({"write", "-t", "utf8", "-m", "20", "A", "-"}).exit, 2);
    EXPECT_EQ(RunCommand({"write", "-t", "ansi", "--fore", "FF0000", "A", "-"}).exit, 2);
}

TEST(CommandPrintFormats, PnmOfEveryKindReadsBack) {
    TempDir dir;
    ASSERT_EQ(RunCommand({"write", "--scale", "2", "-b", "24", kMessage, dir / "s.png"}).exit, 0);
    const cli::DecodedImage image = DecodeImage(ReadFileBytes(dir / "s.png"));
    // Channel c counts red, green, blue, while the decoded bytes lie blue first, hence 2 - c.
    auto at = [&](int x, int y, int c) {
        return uint8_t(image.bgr[static_cast<size_t>(y) * image.stride + static_cast<size_t>(x) * 3 + (2 - c)]);
    };
    const std::string header = std::to_string(image.width) + " " + std::to_string(image.height) + "\n";
    for (int kind = 1; kind <= 6; ++kind) {
        for (bool wide : {false, true}) {
            // P1 and P4 are bitmaps with no maxval, so they have no 16-bit form.
            if (wide && (kind == 1 || kind == 4)) continue;
            const int maxval = wide ? 65535 : 255;
            std::string pnm(1, 'P');
            pnm += static_cast<char>('0' + kind);
            pnm += "\n# a comment\n";
            pnm += header;
            if (kind != 1 && kind != 4) pnm += std::to_string(maxval) + "\n";
            for (int y = 0; y < image.height; ++y) {
                uint8_t bits = 0;
                for (int x = 0; x < image.width; ++x) {
                    const bool dark = at(x, y, 0) < 128;
                    if (kind == 1) pnm += dark ? "1 " : "0 ";
                    if (kind == 4) {
                        // In a P4 row the leftmost pixel is the high bit and 1 is black. Each row
                        // ends on a whole byte: at a width of 10, the second byte holds two pixels
                        // and six zero bits.
                        bits = static_cast<uint8_t>(bits | (dark ? 0x80 >> (x % 8) : 0));
                        if (x % 8 == 7 || x == image.width - 1) pnm += static_cast<char>(bits), bits = 0;
                    }
                    // Three samples for the colour kinds, one for the grey ones (red serves, the
                    // symbol being black on white), none for the bitmaps done above.
                    for (int c = 0; c < (kind == 3 || kind == 6 ? 3 : kind == 2 || kind == 5 ? 1 : 0); ++c) {
                        // 257 stretches 8 bits exactly over 16: 255 becomes 65535 and 128 becomes
                        // 32896. The raw kinds then store the high byte first.
                        const unsigned v = wide ? at(x, y, c) * 257u : at(x, y, c);
                        if (kind <= 3) pnm += std::to_string(v) + " ";
                        else if (wide) pnm += static_cast<char>(v >> 8), pnm += static_cast<char>(v & 0xFF);
                        else pnm += static_cast<char>(v);
                    }
                }
                // Only the plain kinds may have line ends; in raw data the byte would count as a
                // pixel.
                if (kind <= 3) pnm += "\n";
            }
            WriteFileBytes(dir / "s.pnm", pnm);
            const auto r = RunCommand({"read", dir / "s.pnm"});
            EXPECT_EQ(r.out, kMessage) << "P" << kind << (wide ? " 16-bit" : "") << ": " << r.err;
        }
    }
    // Cut short, or a header that lies: one line, exit 3.
    for (const std::string& bad : {std::string("P5\n10 10\n255\nabc"), std::string("P6\n0 10\n255\n"),
                                   std::string("P2\n2 2\n70000\n1 2 3 4\n"), std::string("P1\n3 1\n1 0 x\n")}) {
        // In turn: 3 bytes where 10 x 10 needs 100, a width of zero, a maxval above 65535, and a
        // bitmap digit that is neither 0 nor 1.
        WriteFileBytes(dir / "bad.pnm", bad);
        const auto r = RunCommand({"read", dir / "bad.pnm"});
        EXPECT_EQ(r.exit, 3) << bad;
        EXPECT_TRUE(IsOneErrorLine(r.err));
    }
}

TEST(CommandPrintFormats, AnnotateOutlinesEachSymbolAndMarksItsFirstCorner) {
    TempDir dir;
    ASSERT_EQ(RunCommand({"write", "--scale", "6", "--rotate", "90", kMessage, dir / "s.png"}).exit, 0);
    const auto r = RunCommand({"read", "--annotate", dir / "marked.png", dir / "s.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, kMessage);
    const cli::DecodedImage in = DecodeImage(ReadFileBytes(dir / "s.png"));
    const cli::DecodedImage out = DecodeImage(ReadFileBytes(dir / "marked.png"));
    ASSERT_EQ(out.width, in.width);
    ASSERT_EQ(out.height, in.height);
    auto pixel = [&](int x, int y) {
        // Rows are found by the stride, which may exceed width x 3. The result is packed as
        // 0xRRGGBB, so 0x0000FF is blue.
        const uint8_t* p = out.bgr.data() + static_cast<size_t>(y) * out.stride + static_cast<size_t>(x) * 3;
        return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    };
    // The corners that --info gives: the first one blue, the others red.
    const std::string info = RunCommand({"read", "--info", dir / "s.png"}).out;
    double c[8];
    // Corner k lands in c[2k] and c[2k + 1]. All eight numbers must be converted, or the rest of c
    // would be used unset.
    ASSERT_EQ(std::sscanf(info.c_str() + info.find("corners: "), "corners: %lf,%lf %lf,%lf %lf,%lf %lf,%lf", &c[0],
                          &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]),
              8);
    EXPECT_EQ(pixel(static_cast<int>(c[0]), static_cast<int>(c[1])), 0x0000FFu);
    for (int k = 1; k < 4; ++k) {
        // A corner is a point on the edges between pixels and may equal the width or height: 180
        // in an image 180 wide is drawn at 179.
        const int x = std::min(static_cast<int>(c[2 * k]), out.width - 1), y = std::min(static_cast<int>(c[2 * k + 1]), out.height - 1);
        EXPECT_EQ(pixel(x, y), 0xFF0000u) << "corner " << k;
    }
    // A midpoint of an edge is red too; the middle of the image is as it was.
    EXPECT_EQ(pixel(static_cast<int>((c[2] + c[4]) / 2), std::min(static_cast<int>((c[3] + c[5]) / 2), out.height - 1)),
              0xFF0000u);
    const size_t middle = static_cast<size_t>(out.height / 2) * out.stride + static_cast<size_t>(out.width / 2) * 3;
    EXPECT_EQ(out.bgr[middle], in.bgr[middle]);
    // One image at a time.
    EXPECT_EQ(RunCommand({"read", "--annotate", dir / "m.png", dir / "s.png", dir / "s.png"}).exit, 2);
    // The refusal must come before any output is made.
    EXPECT_FALSE(FileExists(dir / "m.png"));
}

}  // namespace
}  // namespace kvcodeone::testing
