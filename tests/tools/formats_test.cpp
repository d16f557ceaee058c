// Every output format read back and compared with the message: PNG and BMP
// at each depth with the command's own read, SVG and the text dump through
// their module matrices, raw pixels through the reader, and standard output.
#include <gtest/gtest.h>

#include <cstring>

#include "command_support.h"

namespace kvcodeone::testing {
namespace {

// The last two bytes are a control character and a value above 0x7F, so a round trip fails
// wherever a format or the console path treats the message as plain text. There is no NUL, because
// building the string from a literal would stop there.
const std::string kMessage = "Code One 0123456789 abc\x01\xff";

// Decodes the file twice, once through the command and once in process. The name "image" has no
// extension, so nothing in the file name tells the command which format it gets. The checks are
// EXPECT, so a failure is reported under the label in what and the caller's loop goes on.
void ExpectReadsBack(const std::string& file, const std::string& message, const std::string& what) {
    TempDir dir;
    WriteFileBytes(dir / "image", file);
    const auto r = RunCommand({"read", dir / "image"});
    EXPECT_EQ(r.exit, 0) << what << ": " << r.err;
    EXPECT_EQ(r.out, message) << what;
    // This second decode checks only the status; the bytes are compared through the command's
    // output above.
    const auto direct = ReadImage(file);
    EXPECT_EQ(direct.status, reader::ReadStatus::kOk) << what;
}

TEST(CommandFormats, PngAtEachDepthReadsBack) {
    TempDir dir;
    for (const char* bpp : {"1", "4", "8", "24", "32"}) {
        const auto w = RunCommand({"write", "-b", bpp, kMessage, dir / "s.png"});
        ASSERT_EQ(w.exit, 0) << bpp << ": " << w.err;
        EXPECT_EQ(w.err, "");
        const std::string file = ReadFileBytes(dir / "s.png");
        ExpectReadsBack(file, kMessage, std::string("PNG at ") + bpp);
        // The PNG's own pixel format follows the depth: colour type byte 25
        // of the header (0 grey, 2 RGB, 3 palette, 6 RGBA), bit depth byte 24.
        const int type = static_cast<uint8_t>(file[25]), depth = static_cast<uint8_t>(file[24]);
        // Depths 4 and 8 both fall through to 3, the palette type.
        const int expectedType = std::string(bpp) == "1" ? 0 : std::string(bpp) == "24" ? 2
                                                           : std::string(bpp) == "32" ? 6 : 3;
        EXPECT_EQ(type, expectedType) << bpp;
        // PNG counts bits per channel here, so 24 and 32 bits per pixel both give 8, while 1 and 4
        // stand as they are.
        EXPECT_EQ(depth, std::string(bpp) == "4" ? 4 : std::string(bpp) == "1" ? 1 : 8) << bpp;
    }
}

TEST(CommandFormats, BmpAtEachDepthReadsBack) {
    TempDir dir;
    for (const char* bpp : {"1", "4", "8", "16", "24", "32"}) {
        const auto w = RunCommand({"write", "-b", bpp, kMessage, dir / "s.bmp"});
        ASSERT_EQ(w.exit, 0) << bpp << ": " << w.err;
        const std::string file = ReadFileBytes(dir / "s.bmp");
        // 54 bytes are the 14-byte file header plus the 40-byte info header. The check must stop
        // the test, since the byte at 28 is read below.
        ASSERT_GT(file.size(), 54u);
        EXPECT_EQ(file.substr(0, 2), "BM");
        // Offset 28 is the low byte of the header's bits-per-pixel field; the largest depth, 32,
        // fits in that one byte.
        EXPECT_EQ(static_cast<uint8_t>(file[28]), std::stoi(bpp));
        ExpectReadsBack(file, kMessage, std::string("BMP at ") + bpp);
    }
}

TEST(CommandFormats, SvgRectanglesAreTheSymbolsModules) {
    TempDir dir;
    // One character, mixed bytes and 300 digits give messages of very different length and content
    // to compare.
    for (const std::string& message : {std::string("A"), kMessage, std::string(300, '7')}) {
        ASSERT_EQ(RunCommand({"write", message, dir / "s.svg"}).exit, 0);
        ASSERT_EQ(RunCommand({"write", message, dir / "s.txt"}).exit, 0);
        const std::string svg = ReadFileBytes(dir / "s.svg");
        const reader::ModuleMatrix fromSvg = SvgMatrix(svg);
        const auto result = reader::ReadMatrix(fromSvg);
        ASSERT_EQ(result.status, reader::ReadStatus::kOk);
        EXPECT_EQ(Bytes(result.message.bytes), message);
        // The text dump shows the same modules.
        const reader::ModuleMatrix fromText = TextMatrix(ReadFileBytes(dir / "s.txt"));
        // Comparing the matrices directly catches a differing module that error correction would
        // hide from the message comparison below.
        EXPECT_EQ(fromText.dark, fromSvg.dark);
        EXPECT_EQ(Bytes(reader::ReadMatrix(fromText).message.bytes), message);
        // One path, over one background rectangle.
        EXPECT_EQ(std::count(svg.begin(), svg.end(), '<') - 3, 2) << svg.substr(0, 300);
    }
}

TEST(CommandFormats, SvgHasThePhysicalSizeColoursAndQuietZone) {
    TempDir dir;
    // 20 thousandths at 300 dpi are 6 pixels: 6 / 300 inch = 0.508 mm a module.
    ASSERT_EQ(RunCommand({"write", "-m", "20", "--fore", "#102030", "--back", "F0E0D0", "HELLO", dir / "s.svg"}).exit, 0);
    const std::string svg = ReadFileBytes(dir / "s.svg");
    // The viewBox counts modules, so the size is 22 x 0.508 = 11.176 mm by 20 x 0.508 = 10.16 mm.
    EXPECT_NE(svg.find("width=\"11.176mm\" height=\"10.16mm\" viewBox=\"0 0 22 20\""), std::string::npos) << svg;
    // The background was given without a '#', yet the file must have one.
    EXPECT_NE(svg.find("<rect width=\"22\" height=\"20\" fill=\"#F0E0D0\"/>"), std::string::npos);
    EXPECT_NE(svg.find("<path fill=\"#102030\""), std::string::npos);
    // Transparent: no background rectangle.
    ASSERT_EQ(RunCommand({"write", "--transparent", "HELLO", dir / "t.svg"}).exit, 0);
    EXPECT_EQ(ReadFileBytes(dir / "t.svg").find("<rect"), std::string::npos);
    // This file was written without -m and the colours, so equal matrices show that neither
    // changes the modules.
    EXPECT_EQ(SvgMatrix(ReadFileBytes(dir / "t.svg")).dark, SvgMatrix(svg).dark);
}

TEST(CommandFormats, RawPixelsAreThePaintedSurface) {
    TempDir dir;
    struct Case {
        const char* bpp;
        const char* order;
        uint8_t bitOrder;
    };
    // A null order leaves --bit-order off the command line; bitOrder must match order, 0 for msb
    // and 1 for lsb, as the surface below is read with it.
    for (const Case c : {Case{"1", "msb", 0}, Case{"1", "lsb", 1}, Case{"4", "msb", 0}, Case{"4", "lsb", 1},
                         Case{"8", nullptr, 0}, Case{"16", nullptr, 0}, Case{"24", nullptr, 0}, Case{"32", nullptr, 0}}) {
        std::vector<std::string> args = {"write", "-b", c.bpp, kMessage, dir / "s.raw"};
        // Inserting right after "write" keeps the option ahead of the message and the file name.
        if (c.order) args.insert(args.begin() + 1, {"--bit-order", c.order});
        const auto w = RunCommand(args);
        ASSERT_EQ(w.exit, 0) << c.bpp << ": " << w.err;
        std::string raw = ReadFileBytes(dir / "s.raw");
        // Raw output carries no dimensions, so they come from the size command for the same
        // message.
        const auto size = RunCommand({"size", kMessage});
        int width = 0, height = 0;
        ASSERT_EQ(std::sscanf(size.out.c_str(), "%d %d", &width, &height), 2);
        const int bpp = std::stoi(c.bpp);
        // Rows are rounded up to whole bytes only: 110 pixels at 1 bit take (110 + 7) / 8 = 14
        // bytes.
        const int rowBytes = (width * bpp + 7) / 8;
        ASSERT_EQ(raw.size(), static_cast<size_t>(rowBytes) * height) << c.bpp;
        const Surface surface{reinterpret_cast<uint8_t*>(raw.data()), rowBytes, height, static_cast<uint16_t>(bpp),
                              c.bitOrder};
        // The width is passed separately because a row can have room for more pixels than the
        // image has: 14 bytes hold 112 one-bit pixels for a width of 110.
        const auto result = reader::FindAndReadSymbol(surface, width);
        ASSERT_EQ(result.status, reader::ReadStatus::kOk) << c.bpp << " " << (c.order ? c.order : "");
        EXPECT_EQ(Bytes(result.message.bytes), kMessage);
    }
    // The bit order moves the pixels within each byte.
    ASSERT_EQ(RunCommand({"write", "-b", "1", "--bit-order", "msb", "A", dir / "m.raw"}).exit, 0);
    ASSERT_EQ(RunCommand({"write", "-b", "1", "--bit-order", "lsb", "A", dir / "l.raw"}).exit, 0);
    const std::string m = ReadFileBytes(dir / "m.raw"), l = ReadFileBytes(dir / "l.raw");
    ASSERT_EQ(m.size(), l.size());
    for (size_t i = 0; i < m.size(); ++i) {
        uint8_t reversed = 0;
        // Bit b moves to bit 7 - b, so 0x01 becomes 0x80.
        for (int b = 0; b < 8; ++b) reversed |= ((static_cast<uint8_t>(m[i]) >> b) & 1) << (7 - b);
        // Whole bytes mirror; the last byte of a row holds padding bits too.
        if ((i + 1) % ((110 + 7) / 8) != 0) {
            // With 110 pixels a row, bytes 13, 27 and so on are skipped: they hold 6 pixels and 2
            // padding bits.
            EXPECT_EQ(reversed, static_cast<uint8_t>(l[i])) << i;
        }
    }
}

TEST(CommandFormats, StandardOutputInTheNamedFormat) {
    for (const char* type : {"png", "bmp", "svg", "txt", "raw"}) {
        const auto w = RunCommand({"write", "-t", type, "-o", "-", kMessage});
        ASSERT_EQ(w.exit, 0) << type << ": " << w.err;
        // For raw this and the exit code are the whole check, as it has no branch below.
        ASSERT_FALSE(w.out.empty());
        const std::string t = type;
        if (t == "png" || t == "bmp") {
            const auto r = RunCommand({"read"}, w.out);
            EXPECT_EQ(r.out, kMessage) << type << r.err;
        } else if (t == "svg") {
            EXPECT_EQ(Bytes(reader::ReadMatrix(SvgMatrix(w.out)).message.bytes), kMessage);
        } else if (t == "txt") {
            EXPECT_EQ(Bytes(reader::ReadMatrix(TextMatrix(w.out)).message.bytes), kMessage);
        }
    }
    // Without a type, standard output gets PNG; "-" as the output operand too.
    const auto png = RunCommand({"write", kMessage, "-"});
    // A PNG begins with the byte 0x89, so the letters start at index 1.
    EXPECT_EQ(png.out.substr(1, 3), "PNG");
    EXPECT_EQ(RunCommand({"read", "-"}, png.out).out, kMessage);
}

TEST(CommandFormats, ExtensionChoosesTheFormat) {
    TempDir dir;
    // Where file names ignore case, the first two names are one file, and both checks below then
    // read the second write.
    for (const char* name : {"a.png", "a.PNG", "a.bmp", "a.svg", "a.txt", "a.raw"}) {
        ASSERT_EQ(RunCommand({"write", "HI", dir / name}).exit, 0) << name;
    }
    EXPECT_EQ(ReadFileBytes(dir / "a.png").substr(1, 3), "PNG");
    EXPECT_EQ(ReadFileBytes(dir / "a.PNG").substr(1, 3), "PNG");
    EXPECT_EQ(ReadFileBytes(dir / "a.bmp").substr(0, 2), "BM");
    EXPECT_EQ(ReadFileBytes(dir / "a.svg").substr(0, 5), "<?xml");
    EXPECT_EQ(ReadFileBytes(dir / "a.txt").find_first_not_of("01\n"), std::string::npos);
    // Unknown extension, or a type that contradicts it: usage errors, no file.
    auto r = RunCommand({"write", "HI", dir / "a.jpg"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_TRUE(IsOneErrorLine(r.err));
    r = RunCommand({"write", "-t", "bmp", "HI", dir / "b.png"});
    EXPECT_EQ(r.exit, 2);
    // Neither name was used before in this directory, so a file here could only come from a
    // refused command.
    EXPECT_FALSE(FileExists(dir / "a.jpg"));
    EXPECT_FALSE(FileExists(dir / "b.png"));
    // -t names the format of a file without an extension.
    ASSERT_EQ(RunCommand({"write", "-t", "bmp", "HI", dir / "symbol"}).exit, 0);
    EXPECT_EQ(ReadFileBytes(dir / "symbol").substr(0, 2), "BM");
}

}  // namespace
}  // namespace kvcodeone::testing
