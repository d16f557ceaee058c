// write | read: random messages of every kind come back byte for byte, and
// bad input gives one line, its exit status and no output file.
#include <gtest/gtest.h>

#include "command_support.h"

namespace kvcodeone::testing {
namespace {

// Runs the command end to end: write turns a message into an image, and read must give the message
// back, with only bytes on standard output or files passing between the runs. The first test pipes
// messages through write, read and read -e without naming a file. The second prepares empty, cut
// off, foreign and symbol-free files, then runs a table of failing commands, some of them over
// those files, so the preparation has to come before the loop.
TEST(CommandRoundTrip, RandomMessagesThroughAPipe) {
    uint32_t seed = 20261223;
    int checked = 0;
    for (int kind = 0; kind <= 5; ++kind) {
        for (size_t length : {size_t{1}, size_t{2}, size_t{7}, size_t{30}, size_t{101}, size_t{400}}) {
            const std::string message = RandomMessage(seed, length, kind);
            // The count of finished rounds picks the format. With six lengths a kind it is even at
            // the start of each kind, so lengths 1, 7 and 101 go through PNG and 2, 30 and 400
            // through BMP; an odd number of lengths would swap them from kind to kind.
            const char* type = checked % 2 ? "bmp" : "png";
            const auto w = RunCommand({"write", "-t", type, "-o", "-"}, message);
            ASSERT_EQ(w.exit, 0) << w.err;
            const auto r = RunCommand({"read"}, w.out);
            ASSERT_EQ(r.exit, 0) << "kind " << kind << " length " << length << ": " << r.err;
            EXPECT_EQ(r.out, message) << "kind " << kind << " length " << length;
            // The escaped text turns back into the same bytes.
            const auto text = RunCommand({"read", "-e"}, w.out);
            // read -e ends its line with a newline that is not part of the message; left on, it
            // would be encoded as one more byte.
            std::string line = text.out.substr(0, text.out.size() - 1);
            const auto again = RunCommand({"write", "-e", "-o", "-", "-t", "txt"}, line);
            // The txt dumps let the two symbols be compared as text, with no image decoding in
            // between.
            const auto direct = RunCommand({"write", "-o", "-", "-t", "txt"}, message);
            EXPECT_EQ(again.out, direct.out) << line;
            ++checked;
        }
    }
    // The largest messages: version H full of digits, and of bytes.
    for (int kind : {0, 4}) {
        // Version H holds 1480 data codewords and 12 digits pack into 5, so 3500 digits need about
        // 1459 of them, and 1400 bytes also stay below 1480.
        const size_t length = kind == 0 ? 3500 : 1400;
        const std::string message = RandomMessage(seed, length, kind);
        const auto w = RunCommand({"write", "-o", "-"}, message);
        ASSERT_EQ(w.exit, 0) << w.err;
        EXPECT_EQ(RunCommand({"read"}, w.out).out, message);
    }
}

TEST(CommandRoundTrip, BadInputGivesOneLineItsStatusAndNoFile) {
    TempDir dir;
    WriteFileBytes(dir / "empty.png", "");
    ASSERT_EQ(RunCommand({"write", "HELLO", dir / "good.png"}).exit, 0);
    const std::string good = ReadFileBytes(dir / "good.png");
    // Half the file still begins with the PNG signature, so read must recognise the format and
    // fail in decoding, unlike text.png below.
    WriteFileBytes(dir / "truncated.png", good.substr(0, good.size() / 2));
    ASSERT_EQ(RunCommand({"write", "HELLO", dir / "good.bmp"}).exit, 0);
    // The headers survive in 500 bytes; the case works only while the whole BMP is longer than
    // that.
    WriteFileBytes(dir / "truncated.bmp", ReadFileBytes(dir / "good.bmp").substr(0, 500));
    WriteFileBytes(dir / "text.png", "not an image at all");
    // An image without a symbol: a blank canvas.
    ASSERT_EQ(RunCommand({"write", "-t", "raw", "-b", "8", "HELLO", dir / "x.raw"}).exit, 0);
    // Images without a symbol: all white, and white with a black square.
    cli::Painted blank;
    blank.width = blank.height = 120;
    // 120 pixels at 1 bit take 15 bytes, padded to a multiple of 4.
    blank.stride = 16;
    blank.bpp = 1;
    blank.dpiX = blank.dpiY = 300;
    blank.pixels.assign(16 * 120, 0xFF);
    std::vector<uint8_t> png;
    std::string problem;
    ASSERT_TRUE(cli::EncodePng(blank, png, problem)) << problem;
    WriteFileBytes(dir / "white.png", Bytes(png));
    // x counts bytes of eight pixels: bytes 5 to 9 are pixels 40 to 79, which with rows 40 to 79
    // makes a centred square of 40 by 40.
    for (int y = 40; y < 80; ++y)
        for (int x = 5; x < 10; ++x) blank.pixels[static_cast<size_t>(y) * 16 + x] = 0;
    png.clear();
    ASSERT_TRUE(cli::EncodePng(blank, png, problem)) << problem;
    WriteFileBytes(dir / "square.png", Bytes(png));
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string says;
        const char* output;  // must not exist afterwards, when given
    };
    // The 3000 bytes of 0x80 are fewer than kMaxMessageBytes (3552), a limit only digits can
    // reach, so the refusal has to come from fitting the versions. Cases sharing an output name,
    // such as o1.png, work because none of them may create it.
    const Case cases[] = {
        {{"write", "-s", "I", "x", dir / "o1.png"}, 2, "unknown symbol version 'I'", "o1.png"},
        {{"write", "-s", "AA", "x", dir / "o1.png"}, 2, "unknown symbol version", "o1.png"},
        {{"write", "--fore", "red", "x", dir / "o2.png"}, 2, "bad colour 'red'", "o2.png"},
        {{"write", "-s", "A", std::string(50, 'Q'), dir / "o3.png"}, 4, "A holds 10 (library status 47)", "o3.png"},
        {{"write", std::string(3000, '\x80'), dir / "o4.png"}, 4, "too long for any version", "o4.png"},
        {{"write", "--file", dir.path(), dir / "o5.png"}, 3, "Is a directory", "o5.png"},
        {{"write", "--file", dir / "missing", dir / "o6.png"}, 3, "missing: cannot open: No such file", "o6.png"},
        {{"write", "-e", "bad \\q", dir / "o7.png"}, 2, "unknown escape \\q", "o7.png"},
        {{"write", "-e", "bad \\x4", dir / "o7.png"}, 2, "two hex digits", "o7.png"},
        {{"write", "HELLO", dir.path()}, 2, "cannot tell the format", nullptr},
        {{"write", "HELLO", dir / "nofolder/o8.png"}, 6, "o8.png: cannot write: No such file", nullptr},
        {{"read", dir / "missing.png"}, 3, "missing.png: cannot open: No such file or directory", nullptr},
        {{"read", dir.path()}, 3, "Is a directory", nullptr},
        {{"read", dir / "empty.png"}, 3, "empty.png: empty file", nullptr},
        {{"read", dir / "truncated.png"}, 3, "truncated.png: cannot decode the PNG", nullptr},
        {{"read", dir / "truncated.bmp"}, 3, "truncated.bmp: not a readable BMP: the file is truncated", nullptr},
        {{"read", dir / "text.png"}, 3, "text.png: not a PNG, JPEG, BMP, TIFF, GIF or PNM image", nullptr},
        {{"read", dir / "x.raw"}, 3, "not a PNG, JPEG, BMP, TIFF, GIF or PNM image", nullptr},
        {{"read", dir / "white.png"}, 3, "no Code One symbol found in " + dir / "white.png", nullptr},
        {{"read", dir / "square.png"}, 3, "no Code One symbol found in", nullptr},
    };
    for (const Case& c : cases) {
        const auto r = RunCommand(c.args);
        EXPECT_EQ(r.exit, c.exit) << c.says << ": " << r.err;
        EXPECT_TRUE(IsOneErrorLine(r.err)) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        if (c.output) {
            EXPECT_FALSE(FileExists(dir / c.output)) << c.output;
        }
    }
    // Colours that give one pixel value: refused rather than painted invisible.
    const auto w = RunCommand({"write", "-b", "8", "--fore", "FFFFFF", "--back", "FEFEFE", "HELLO", dir / "i.bmp"});
    // The colours differ by one in each channel but meet at 8 bits a pixel; this counts as a bad
    // command line (2), not a library refusal (1).
    EXPECT_EQ(w.exit, 2) << w.err;
    EXPECT_NE(w.err.find("invisible"), std::string::npos) << w.err;
    EXPECT_FALSE(FileExists(dir / "i.bmp"));
}

}  // namespace
}  // namespace kvcodeone::testing
