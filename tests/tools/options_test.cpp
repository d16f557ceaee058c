// Every option reaches the library, and the command keeps GNU conventions.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "command_support.h"

namespace kvcodeone::testing {
namespace {

// Reads four bytes, most significant first, as PNG stores its integers. The casts keep bytes above
// 0x7F from turning negative where char is signed. There is no bounds check: at + 3 must lie
// inside the string.
uint32_t Be32At(const std::string& s, size_t at) {
    return uint32_t{static_cast<uint8_t>(s[at])} << 24 | uint32_t{static_cast<uint8_t>(s[at + 1])} << 16 |
           uint32_t{static_cast<uint8_t>(s[at + 2])} << 8 | static_cast<uint8_t>(s[at + 3]);
}
// The counterpart for BMP headers, least significant byte first: the bytes 10 27 00 00 give
// 0x2710, which is 10000. The caller must again keep at + 3 inside the string.
uint32_t Le32At(const std::string& s, size_t at) {
    return uint32_t{static_cast<uint8_t>(s[at])} | uint32_t{static_cast<uint8_t>(s[at + 1])} << 8 |
           uint32_t{static_cast<uint8_t>(s[at + 2])} << 16 | uint32_t{static_cast<uint8_t>(s[at + 3])} << 24;
}

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) { return {Be32At(png, 16), Be32At(png, 20)}; }

// The bytes go into a file without an extension, so read has to tell the format from the content
// alone.
std::string Info(const std::string& file) {
    TempDir dir;
    WriteFileBytes(dir / "f", file);
    return RunCommand({"read", "--info", dir / "f"}).out;
}

// Each symbol is written with header options and then described by read --info, whose whole text
// is compared. The corners exclude the quiet zone of two 5 pixel modules, hence the 10.0 at the
// start. Version D spans 220 - 10 = 210 pixels, or 42 modules, across and 40 down.
TEST(CommandOptions, SymbolHeaderOptionsReachTheSymbol) {
    TempDir dir;
    ASSERT_EQ(RunCommand({"write", "-s", "D", "--append", "2/3", "--program", "HELLO", dir / "a.png"}).exit, 0);
    EXPECT_EQ(Info(ReadFileBytes(dir / "a.png")),
              "version: D\nappend: 2/3\nprogramming: yes\norientation: 0\n"
              "corners: 10.0,10.0 220.0,10.0 220.0,210.0 10.0,210.0\n"
              "angle: 0.0\nerasures: 0\ncorrected: 0\nmessage: HELLO\n");
    // The same options in their other spellings: a long name with "=", a lower-case version
    // letter, a value joined to its short option and the short form of --program.
    ASSERT_EQ(RunCommand({"write", "--symbol-version=b", "-a20/20", "-p", "HELLO", dir / "b.png"}).exit, 0);
    EXPECT_EQ(Info(ReadFileBytes(dir / "b.png")),
              "version: B\nappend: 20/20\nprogramming: yes\norientation: 0\n"
              "corners: 10.0,10.0 120.0,10.0 120.0,120.0 10.0,120.0\n"
              "angle: 0.0\nerasures: 0\ncorrected: 0\nmessage: HELLO\n");
    // With auto the version follows from the message, and HELLO fits in A. Without header options
    // the report must say none and no.
    ASSERT_EQ(RunCommand({"write", "-s", "auto", "HELLO", dir / "c.png"}).exit, 0);
    EXPECT_EQ(Info(ReadFileBytes(dir / "c.png")),
              "version: A\nappend: none\nprogramming: no\norientation: 0\n"
              "corners: 10.0,10.0 100.0,10.0 100.0,90.0 10.0,90.0\n"
              "angle: 0.0\nerasures: 0\ncorrected: 0\nmessage: HELLO\n");
    // Byte mode paints other modules for the same message.
    ASSERT_EQ(RunCommand({"write", "-s", "B", "12345678", dir / "n.txt"}).exit, 0);
    ASSERT_EQ(RunCommand({"write", "-s", "B", "--bytes-only", "12345678", dir / "y.txt"}).exit, 0);
    const auto plain = TextMatrix(ReadFileBytes(dir / "n.txt")), bytes = TextMatrix(ReadFileBytes(dir / "y.txt"));
    EXPECT_NE(plain.dark, bytes.dark);
    // The modules differ, yet the message is the same, so --bytes-only changes the encoding and
    // not the content.
    EXPECT_EQ(Bytes(reader::ReadMatrix(bytes).message.bytes), "12345678");
    const auto codewords = reader::ReadMatrix(bytes).codewords;
    EXPECT_EQ(codewords[0], 231) << "the Byte field's latch first";
}

TEST(CommandOptions, AppendPositionAboveTotalIsRefused) {
    // In turn: a position above the total, a position of zero, a total of zero, no total at all, a
    // total out of range, letters in place of numbers, and a third part after a valid pair.
    for (const char* bad : {"4/3", "0/3", "1/0", "3", "1/200", "a/b", "1/3/4"}) {
        const auto r = RunCommand({"size", "--append", bad, "x"});
        EXPECT_EQ(r.exit, 2) << bad;
        EXPECT_TRUE(IsOneErrorLine(r.err));
    }
    // The library's own limit: positions above 16 need a total above 16.
    const auto r = RunCommand({"size", "--append", "17/17", "x"});
    // Position and total are both above 16 here, so this pair must pass.
    EXPECT_EQ(r.exit, 0) << r.err;
}

// Without options a module is 5 pixels, which gives 110 by 100. -m counts thousandths of an inch,
// so its pixels depend on the resolution, while --scale sets the pixels directly at any
// resolution: 9 pixels make 22 * 9 = 198 across even at 72 dpi.
TEST(CommandOptions, ModuleSizeResolutionAndScale) {
    TempDir dir;
    struct Case {
        std::vector<std::string> options;
        uint32_t width, height;  // version A: 22 x 20 modules
        bool warns;
    };
    // The minimum of 5 pixels binds only -m: 10 / 1000 * 300 = 3 pixels is enlarged to 5 with a
    // warning, while --scale 3 gives exactly 3 pixels and no warning.
    const Case cases[] = {
        {{}, 110, 100, false},
        {{"-m", "20"}, 132, 120, false},                    // 20 / 1000 * 300 = 6 pixels
        {{"-m", "20", "-d", "600"}, 264, 240, false},       // 12 pixels
        {{"--module=10"}, 110, 100, true},                  // 3 pixels: enlarged to 5
        {{"--scale", "7"}, 154, 140, false},
        {{"--scale", "9", "--dpi", "72"}, 198, 180, false},
        {{"--scale", "3"}, 66, 60, false},  // exactly 3: the library's 5 pixels, one kept of each
        {{"--scale", "1"}, 22, 20, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"write"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"HELLO", dir / "m.png"});
        const auto r = RunCommand(args);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(PngSize(ReadFileBytes(dir / "m.png")), std::make_pair(c.width, c.height)) << args[1];
        // The warning goes to standard error only; the exit status has already been checked to be
        // 0 in either case.
        EXPECT_EQ(!r.err.empty(), c.warns) << r.err;
        if (c.warns) {
            EXPECT_NE(r.err.find("minimum of 5 pixels"), std::string::npos) << r.err;
            EXPECT_TRUE(IsOneErrorLine(r.err));
        }
        // The module size the reader measures must agree with the width, for example 132 / 22 = 6
        // pixels.
        EXPECT_EQ(ReadImage(ReadFileBytes(dir / "m.png")).placement.moduleSize, static_cast<int32_t>(c.width / 22));
    }
    // Both options set the module size, so giving the two together is an error, even though they
    // agree here: 20 thousandths of an inch at 300 dpi are 6 pixels.
    EXPECT_EQ(RunCommand({"write", "-m", "20", "--scale", "6", "HELLO", dir / "x.png"}).exit, 2);
}

TEST(CommandOptions, ResolutionIsRecordedInTheFile) {
    TempDir dir;
    ASSERT_EQ(RunCommand({"write", "-d", "600,300", "HELLO", dir / "r.png"}).exit, 0);
    const std::string png = ReadFileBytes(dir / "r.png");
    // The position found is that of the chunk's type name; the data starts 4 bytes later with the
    // density across, then the density down, then the unit byte.
    const size_t phys = png.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // 600 / 0.0254 = 23622.05, stored as the whole number 23622; 300 dpi down gives 11811 in the
    // same way.
    EXPECT_EQ(Be32At(png, phys + 4), 23622u);  // 600 dpi in pixels per metre
    EXPECT_EQ(Be32At(png, phys + 8), 11811u);
    EXPECT_EQ(png[phys + 12], 1);  // metres
    ASSERT_EQ(RunCommand({"write", "-d", "254", "HELLO", dir / "r.bmp"}).exit, 0);
    const std::string bmp = ReadFileBytes(dir / "r.bmp");
    // A BMP header keeps its pixels per metre across at offset 38 and down at 42. 254 dpi is
    // exactly 10000 per metre, so no rounding blurs the comparison.
    EXPECT_EQ(Le32At(bmp, 38), 10000u);
    EXPECT_EQ(Le32At(bmp, 42), 10000u);
}

TEST(CommandOptions, CanvasBoxAlignmentAndUnits) {
    TempDir dir;
    struct Case {
        std::vector<std::string> options;
        uint32_t width, height;
        int32_t left, top;  // of the symbol proper: quiet zone 10 pixels
    };
    // HELLO paints 110 by 100 pixels with its quiet zone, so right,bottom puts the symbol proper
    // at 300 - 110 + 10 = 200 and 200 - 100 + 10 = 110, and center at (300 - 110) / 2 + 10 = 105.
    // A box is left, top, width, height: right in 50,40,150,150 gives 50 + 150 - 110 + 10 = 100.
    // In in100, 100 units are 300 pixels and a left of 10 is 30 pixels; 30 mm are 354.3 pixels,
    // taken as 354.
    const Case cases[] = {
        {{"--canvas", "300x200"}, 300, 200, 10, 10},
        {{"--canvas", "300x200", "--align", "right,bottom"}, 300, 200, 200, 110},
        {{"--canvas", "300x200", "--align", "center,middle"}, 300, 200, 105, 60},
        {{"--canvas", "300x200", "--box", "50,40", "--align", "left,top"}, 300, 200, 60, 50},
        {{"--canvas", "300x200", "--box", "50,40,150,150", "--align", "right"}, 300, 200, 100, 50},
        {{"--canvas", "100x50", "-u", "in100", "--box", "10,0"}, 300, 150, 40, 10},
        {{"--canvas", "30x20", "--units=mm"}, 354, 236, 10, 10},
    };
    for (const char* type : {"png", "bmp"}) {
        for (const Case& c : cases) {
            // The output name has no extension, so -t has to state the format.
            std::vector<std::string> args = {"write", "-t", type};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.insert(args.end(), {"HELLO", dir / "c"});
            const auto r = RunCommand(args);
            ASSERT_EQ(r.exit, 0) << r.err;
            const std::string file = ReadFileBytes(dir / "c");
            const cli::DecodedImage image = DecodeImage(file);
            EXPECT_EQ(static_cast<uint32_t>(image.width), c.width);
            EXPECT_EQ(static_cast<uint32_t>(image.height), c.height);
            // The canvas around the symbol is light: the reader finds the symbol proper.
            const auto result = ReadImage(file);
            ASSERT_EQ(result.status, reader::ReadStatus::kOk) << type << " " << c.options.back();
            EXPECT_EQ(Bytes(result.message.bytes), "HELLO");
            // The reader's placement is the corner of the painting with its quiet zone; two
            // modules of 5 pixels further in lies the symbol proper, which the table lists.
            EXPECT_EQ(result.placement.left + 10, c.left) << type << " " << c.options.back();
            EXPECT_EQ(result.placement.top + 10, c.top) << type << " " << c.options.back();
            EXPECT_EQ(image.bgr[0], 0xFF) << "the canvas corner is the light colour";
        }
    }
    // The symbol does not fit: its own exit status, no file.
    const auto r = RunCommand({"write", "--canvas", "100x100", "HELLO", dir / "small.png"});
    // Status 5 sets this case apart from the usage errors, which give 2. The width of 110 exceeds
    // the canvas of 100, and the message names the size that would be needed.
    EXPECT_EQ(r.exit, 5);
    EXPECT_TRUE(IsOneErrorLine(r.err));
    EXPECT_NE(r.err.find("110 x 100 pixels"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(dir / "small.png"));
}

// At 16 bits a channel keeps its top five bits and is scaled back by 255 / 31, rounding down: 0x30
// becomes 6, then 49, which is 0x31, and 0xF0 becomes 30, then 246, which is 0xF6. The depths of
// 24 and 32 bits return the colours unchanged.
TEST(CommandOptions, ColoursAtEachDepth) {
    TempDir dir;
    struct Case {
        const char* type;
        const char* bpp;
        uint32_t fore, back;  // 0xRRGGBB as decoded
    };
    // 4 and 8 bits take the nearest entries of the library's palettes.
    const Case cases[] = {
        {"png", "24", 0x102030, 0xF0E0D0}, {"png", "32", 0x102030, 0xF0E0D0}, {"png", "8", 0x002040, 0xFFFFFF},
        {"png", "4", 0x000000, 0xFFFFFF},  {"bmp", "24", 0x102030, 0xF0E0D0}, {"bmp", "32", 0x102030, 0xF0E0D0},
        // Five bits a channel at 16 bits, scaled back to eight.
        {"bmp", "16", 0x102031, 0xF6E6D5}, {"bmp", "1", 0x102030, 0xF0E0D0},  {"bmp", "8", 0x002040, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        const auto r = RunCommand({"write", "-t", c.type, "-b", c.bpp, "--fore", "102030", "--back", "F0E0D0", "HELLO",
                                   dir / "c"});
        ASSERT_EQ(r.exit, 0) << r.err;
        const cli::DecodedImage image = DecodeImage(ReadFileBytes(dir / "c"));
        std::set<uint32_t> colours;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                // Rows are stride bytes apart, which may be more than width * 3, so the row offset
                // must not be computed from the width. The bytes run blue, green, red, and the
                // next line turns them round into 0xRRGGBB.
                const uint8_t* p = image.bgr.data() + static_cast<size_t>(y) * image.stride + x * 3;
                colours.insert(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
            }
        // Comparing the whole set proves that both colours occur and that no third one does, such
        // as a blend at a module's edge.
        EXPECT_EQ(colours, (std::set<uint32_t>{c.fore, c.back})) << c.type << " " << c.bpp;
    }
}

TEST(CommandOptions, TransparentPngLeavesTheLightModulesClear) {
    TempDir dir;
    ASSERT_EQ(RunCommand({"write", "--transparent", "--fore", "204060", "HELLO", dir / "t.png"}).exit, 0);
    const std::string png = ReadFileBytes(dir / "t.png");
    // Byte 25 is the colour type in the PNG header, after the width at 16, the height at 20 and
    // the bit depth at 24.
    EXPECT_EQ(static_cast<uint8_t>(png[25]), 6) << "RGBA";
    // Composited onto white by read, the symbol reads back.
    EXPECT_EQ(RunCommand({"read", dir / "t.png"}).out, "HELLO");
    // Transparency is refused with 24 bits a pixel, which leave no room for alpha, with BMP
    // output, and with a background colour, which would have nothing to paint.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--transparent", "-b", "24", "x", dir / "t.png"},
          std::vector<std::string>{"--transparent", "x", dir / "t.bmp"},
          std::vector<std::string>{"--transparent", "--back", "FFFFFF", "x", dir / "u.png"}}) {
        std::vector<std::string> args = {"write"};
        args.insert(args.end(), bad.begin(), bad.end());
        const auto r = RunCommand(args);
        EXPECT_EQ(r.exit, 2) << r.err;
        EXPECT_TRUE(IsOneErrorLine(r.err));
    }
    // The first refused command names the existing t.png as its output. The file must still hold
    // the bytes of the good run, so the refusal has to come before the output is opened for
    // writing.
    EXPECT_EQ(ReadFileBytes(dir / "t.png"), png);
}

// --dark-bit selects which bit value stands for dark. In a BMP the palette has to follow the
// choice, so that the picture looks the same either way; raw output has no palette and shows the
// bits themselves.
TEST(CommandOptions, OneBitPolarity) {
    TempDir dir;
    for (const char* bit : {"0", "1"}) {
        ASSERT_EQ(RunCommand({"write", "-b", "1", "--dark-bit", bit, "HELLO", dir / "p.bmp"}).exit, 0);
        const std::string bmp = ReadFileBytes(dir / "p.bmp");
        // The BMP file header stores at offset 10 where the pixel data begins.
        const uint32_t offBits = Le32At(bmp, 10);
        // The top-left pixel of the quiet zone (the last row stored) is light.
        const uint32_t rowSize = (110 + 31) / 32 * 4;
        // Rows are padded to 32 bits, so 110 pixels take (110 + 31) / 32 * 4 = 16 bytes. They are
        // stored from the bottom up, which makes row 99 of the 100 the top one, and the highest
        // bit of a byte is its leftmost pixel.
        const int topLeftBit = static_cast<uint8_t>(bmp[offBits + 99 * rowSize]) >> 7;
        EXPECT_EQ(topLeftBit, std::string(bit) == "1" ? 0 : 1);
        // The palette follows the 14 byte file header and the 40 byte info header, at 54, with
        // four bytes an entry, so entry 1 is at 58. The mask drops the fourth byte, which is no
        // part of the colour.
        const uint32_t darkEntry = Le32At(bmp, 54 + 4 * std::stoi(bit)) & 0xFFFFFF;
        EXPECT_EQ(darkEntry, 0u) << "the dark bit's colour is black";
        EXPECT_EQ(RunCommand({"read", dir / "p.bmp"}).out, "HELLO");

        ASSERT_EQ(RunCommand({"write", "-b", "1", "--dark-bit", bit, "HELLO", dir / "p.raw"}).exit, 0);
        // The first byte holds the first eight pixels, all within the 10 pixel quiet zone, so its
        // bits are all the light value: ones when dark is 0, zeros when dark is 1.
        EXPECT_EQ(static_cast<uint8_t>(ReadFileBytes(dir / "p.raw")[0]), std::string(bit) == "1" ? 0x00 : 0xFF);
    }
}

// --smallest: the shortest encoding fits in A what the look-ahead puts in B,
// and the symbol reads back.
TEST(CommandOptions, SmallestTakesTheFewestCodewords) {
    // Version B is 26 modules square with its quiet zone, 130 pixels at 5 a module. The same
    // twelve characters drop to A, 110 by 100, with --smallest.
    EXPECT_EQ(RunCommand({"size", "Kg Kg QTY 12"}).out, "130 130 px B\n");
    EXPECT_EQ(RunCommand({"size", "--smallest", "Kg Kg QTY 12"}).out, "110 100 px A\n");
    TempDir dir;
    ASSERT_EQ(RunCommand({"write", "--smallest", "Kg Kg QTY 12", dir / "s.txt"}).exit, 0);
    EXPECT_EQ(Bytes(reader::ReadMatrix(TextMatrix(ReadFileBytes(dir / "s.txt"))).message.bytes), "Kg Kg QTY 12");
}

TEST(CommandOptions, SizeInEachUnit) {
    EXPECT_EQ(RunCommand({"size", "A"}).out, "110 100 px A\n");
    // Units of print to two decimals: 110 x 100 pixels at 300 dpi.
    EXPECT_EQ(RunCommand({"size", "-u", "in100", "A"}).out, "36.67 33.33 in100 A\n");
    EXPECT_EQ(RunCommand({"size", "--units", "mm", "A"}).out, "9.31 8.47 mm A\n");
    EXPECT_EQ(RunCommand({"size", "-u", "in", "A"}).out, "0.37 0.33 in A\n");
    // Modules of 5 pixels at 600 dpi are 2.5 pixels at 300 dpi down: 3.
    EXPECT_EQ(RunCommand({"size", "-u", "mm", "-d", "600,300", "A"}).out, "4.66 5.08 mm A\n");
    // A version C symbol is 36 by 32 modules with its quiet zone, and 20 thousandths of an inch at
    // 300 dpi are 6 pixels, hence 216 by 192. The next line gets 180 by 160 from the same version
    // at 5 pixels.
    EXPECT_EQ(RunCommand({"size", "-s", "C", "-m", "20", "A"}).out, "216 192 px C\n");
    EXPECT_EQ(RunCommand({"size", "-a", "1/2", std::string(40, 'A')}).out, "180 160 px C\n");
    // Without a message operand the message is taken from standard input.
    EXPECT_EQ(RunCommand({"size"}, "HELLO").out, "110 100 px A\n");
    // --scale fixes the pixels, so 1000 dpi leaves the pixel size at 22 * 10 by 20 * 10.
    EXPECT_EQ(RunCommand({"size", "--scale", "10", "--dpi", "1000", "A"}).out, "220 200 px A\n");
}

TEST(CommandOptions, OptionsWithoutEffectAreErrors) {
    TempDir dir;
    // Each entry is a valid option in a place where it could change nothing, such as units without
    // a canvas, a box without a canvas, a bit order outside 1 bit raw output, or a painting option
    // given to read. The failure text prints the second and third arguments, so an entry needs at
    // least three.
    const std::vector<std::vector<std::string>> cases = {
        {"write", "--units", "mm", "x", dir / "a.png"},
        {"write", "-b", "1", "--fore", "102030", "x", dir / "a.png"},
        {"write", "--back", "102030", "x", dir / "a.txt"},
        {"write", "-b", "8", "x", dir / "a.svg"},
        {"write", "-b", "16", "x", dir / "a.png"},
        {"write", "--bit-order", "lsb", "x", dir / "a.png"},
        {"write", "--bit-order", "lsb", "-b", "8", "x", dir / "a.raw"},
        {"write", "--dark-bit", "1", "x", dir / "a.png"},
        {"write", "--box", "1,1", "x", dir / "a.png"},
        {"write", "--canvas", "200x200", "x", dir / "a.svg"},
        {"write", "-m", "20", "x", dir / "a.txt"},
        {"size", "--fore", "102030", "x"},
        {"size", "-o", "x.png", "x"},
        {"read", "-s", "A", "x.png"},
        {"read", "--dpi", "300", "x.png"},
    };
    for (const auto& args : cases) {
        const auto r = RunCommand(args);
        EXPECT_EQ(r.exit, 2) << args[1] << " " << args[2];
        EXPECT_TRUE(IsOneErrorLine(r.err));
    }
    // The refusals must come before any output file is created.
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(CommandOptions, GnuConventions) {
    for (const char* command : {"write", "size", "read"}) {
        for (const char* help : {"-h", "--help"}) {
            const auto r = RunCommand({command, help});
            EXPECT_EQ(r.exit, 0);
            // rfind with position 0 looks only at the start of the text, so this checks that the
            // help begins with the usage line of the command asked for.
            EXPECT_EQ(r.out.rfind(std::string("Usage: kvcodeone ") + command, 0), 0u) << r.out;
            EXPECT_NE(r.out.find("Exit status:"), std::string::npos);
            EXPECT_EQ(r.err, "");
        }
    }
    auto r = RunCommand({"--help"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_NE(r.out.find("write"), std::string::npos);
    r = RunCommand({"--version"});
    EXPECT_EQ(r.exit, 0);
    // The hexadecimal number packs the same version: 2 in the upper 16 bits and 0x18, which is 24,
    // in the lower.
    EXPECT_NE(r.out.find("library version 2.24 (0x00020018)"), std::string::npos) << r.out;
    // -V and --version in every command, as the manual page lists them.
    for (const char* command : {"write", "size", "read"})
        for (const char* option : {"-V", "--version"}) {
            r = RunCommand({command, option});
            EXPECT_EQ(r.exit, 0) << command << " " << option << ": " << r.err;
            EXPECT_EQ(r.out, RunCommand({"--version"}).out);
        }
    // "--" ends the options; a lone "-" is an operand.
    TempDir dir;
    // After "--" the "-s" is the message and not the version option. The output comes from -o,
    // which leaves the message as the only operand.
    r = RunCommand({"write", "-o", dir / "d.png", "--", "-s"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(RunCommand({"read", "--", dir / "d.png"}).out, "-s");
    // Short options in one cluster, a value joined to its letter.
    ASSERT_EQ(RunCommand({"write", "-pe", "-sC", "-a1/2", "H\\x49", dir / "f.png"}).exit, 0);
    // -pe sets two flags at once: the report shows programming, and \x49 has been taken as an
    // escape for the letter I, so the message is HI.
    EXPECT_EQ(Info(ReadFileBytes(dir / "f.png")),
              "version: C\nappend: 1/2\nprogramming: yes\norientation: 0\n"
              "corners: 10.0,10.0 170.0,10.0 170.0,150.0 10.0,150.0\n"
              "angle: 0.0\nerasures: 0\ncorrected: 0\nmessage: HI\n");
    // Options after the operands, and the --name=value form.
    ASSERT_EQ(RunCommand({"write", "HELLO", dir / "e.png", "--symbol-version=C"}).exit, 0);
    // The option came after both operands and must still take effect; HELLO on its own would get
    // version A.
    EXPECT_NE(Info(ReadFileBytes(dir / "e.png")).find("version: C"), std::string::npos);
    // Unknown commands and options, missing values: usage errors on one line.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{}, {"paint"}, {"write", "--frob", "x", "-"},
                                               {"write", "-Q"}, {"size", "-s"}, {"write", "x"}, {"size", "-p=1", "x"},
                                               {"size", "x", "y"}}) {
        r = RunCommand(bad);
        // back() must not be called on the empty first case, the command run without arguments.
        EXPECT_EQ(r.exit, 2) << (bad.empty() ? "" : bad.back());
        EXPECT_TRUE(IsOneErrorLine(r.err));
        // Usage errors go to standard error alone, even where "-" names standard output as the
        // destination.
        EXPECT_EQ(r.out, "");
    }
}

// The manual page keeps up with the program: every option of every help,
// every exit status, and the version.
TEST(CommandOptions, ManualPageCoversEveryOptionAndExitStatus) {
    // An empty result means the page could not be read, and the checks after it would then mean
    // nothing, so the next line ends the test.
    const std::string roff = ReadFileBytes(KVCODEONE_MAN_PAGE);
    ASSERT_FALSE(roff.empty()) << KVCODEONE_MAN_PAGE;
    std::string page;  // with roff's \- as the plain minus it prints
    for (size_t i = 0; i < roff.size(); ++i) {
        // Skips a backslash only when a minus follows, so \-\-scale becomes --scale and can be
        // found as the help spells it. Other roff escapes stay as they are.
        if (roff[i] == '\\' && i + 1 < roff.size() && roff[i + 1] == '-') ++i;
        page += roff[i];
    }
    for (const char* command : {"", "write", "size", "read"}) {
        // The empty string stands for the program's own help, which is asked for without a command
        // name.
        const auto help = *command ? RunCommand({command, "--help"}) : RunCommand({"--help"});
        ASSERT_EQ(help.exit, 0);
        // Every "--name" of the help, name being small letters and hyphens.
        const std::string& text = help.out;
        // The loop header has no step; the body moves at past each match, and end is at least two
        // characters further, so the search cannot stall.
        for (size_t at = 0; (at = text.find("--", at)) != std::string::npos;) {
            size_t end = at + 2;
            while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-')) ++end;
            const std::string option = text.substr(at, end - at);
            // Leaves out a bare "--", which only ends the options, and longer runs of hyphens, as
            // neither is an option name.
            if (option.size() > 2 && option[2] != '-') {
                EXPECT_NE(page.find(option), std::string::npos) << command << ": " << option;
            }
            at = end;
        }
    }
    // Cutting at the heading keeps bold digits earlier in the page from counting. If the heading
    // were missing, find would give npos and substr would throw, which also fails the test.
    const std::string exits = page.substr(page.find(".SH EXIT STATUS"));
    for (char status = '0'; status <= '6'; ++status)
        EXPECT_NE(exits.find(std::string(".B ") + status + "\n"), std::string::npos) << status;
    const auto version = RunCommand({"--version"}).out;
    const std::string programVersion = version.substr(0, version.find('\n'));  // "kvcodeone 2.24.0"
    EXPECT_NE(page.find(".TH KVCODEONE 1 "), std::string::npos);
    // Takes only the first line of the version output, program name and number together, so a new
    // version fails here until the page names it too.
    EXPECT_NE(page.find(programVersion), std::string::npos) << programVersion;
}

}  // namespace
}  // namespace kvcodeone::testing
