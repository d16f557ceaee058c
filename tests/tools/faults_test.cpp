// The faults a new user met in the command, one test each.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "command_support.h"
#include "tests/support/sanitizers.h"

namespace kvcodeone::testing {
namespace {

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

std::string Be32(uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

std::string Chunk(const std::string& type, const std::string& data) {
    return Be32(static_cast<uint32_t>(data.size())) + type + data + Be32(Crc32(type + data));
}

// A few dozen bytes whose header claims width x height RGB pixels.
std::string PngClaiming(uint32_t width, uint32_t height) {
    const std::string ihdr = Be32(width) + Be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", std::string("\x78\x9c", 2)) +
           Chunk("IEND", "");
}

TEST(CommandFaults, HugeImageHeaderIsRefusedBeforeAllocating) {
    TempDir dir;
    for (auto [w, h] : {std::pair{1000000u, 1000000u}, std::pair{20000u, 10u}, std::pair{10000u, 10000u}}) {
        WriteFileBytes(dir / "huge.png", PngClaiming(w, h));
        const auto r = RunCommand({"read", dir / "huge.png"});
        EXPECT_EQ(r.exit, 3) << w << " x " << h;
        EXPECT_TRUE(IsOneErrorLine(r.err));
        EXPECT_NE(r.err.find("larger than the limit"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(dir / "huge.png"), std::string::npos) << r.err;
    }
    // A BMP header that claims as much, with no pixels behind it.
    std::string bmp(54, '\0');
    const uint32_t fields[][2] = {{2, 54}, {10, 54}, {14, 40}, {18, 100000}, {22, 100000}};
    for (const auto& f : fields)
        for (int i = 0; i < 4; ++i) bmp[f[0] + i] = static_cast<char>(f[1] >> (8 * i));
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[26] = 1;
    bmp[28] = 24;
    WriteFileBytes(dir / "huge.bmp", bmp);
    const auto r = RunCommand({"read", dir / "huge.bmp"});
    EXPECT_EQ(r.exit, 3);
    EXPECT_TRUE(IsOneErrorLine(r.err));
    EXPECT_NE(r.err.find("larger than the limit"), std::string::npos) << r.err;
}

TEST(CommandFaults, MessageFileThatIsADirectoryOrEndlessIsRefused) {
    TempDir dir;
    for (const char* command : {"write", "size"}) {
        std::vector<std::string> args = {command, "--file", dir.path()};
        if (std::string(command) == "write") args.push_back(dir / "out.png");
        auto r = RunCommand(args);
        EXPECT_EQ(r.exit, 3) << command;
        EXPECT_TRUE(IsOneErrorLine(r.err));
        EXPECT_NE(r.err.find("Is a directory"), std::string::npos) << r.err;

        args[2] = "/dev/zero";
        r = RunCommand(args);
        EXPECT_EQ(r.exit, 4) << command;
        EXPECT_TRUE(IsOneErrorLine(r.err));
        EXPECT_NE(r.err.find("more than 3552 bytes"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(CommandFaults, ReadWritesTheMessageBytesExactly) {
    TempDir dir;
    for (const std::string& message : {std::string("abc"), std::string("abc\n"), std::string("\n"),
                                      std::string("a\0b", 3), std::string("")}) {
        auto w = RunCommand({"write", "--file", "-", dir / "m.png"}, message);
        ASSERT_EQ(w.exit, 0) << w.err;
        auto r = RunCommand({"read", dir / "m.png"});
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out, message);
        EXPECT_EQ(r.err, "");
        r = RunCommand({"read", "--text", dir / "m.png"});
        EXPECT_EQ(r.out.back(), '\n');
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    }
    auto r = RunCommand({"write", "-e", "a\\x00b\\n\\\\", dir / "e.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(RunCommand({"read", "-e", dir / "e.png"}).out, "a\\0b\\n\\\\\n");
    EXPECT_EQ(RunCommand({"read", dir / "e.png"}).out, std::string("a\0b\n\\", 5));
}

TEST(CommandFaults, FailedWriteLeavesNoFileBehind) {
    TempDir dir;
    const std::string message(1000, 'x');
    // A file-size limit smaller than the image: the write fails part-way.
    for (const char* name : {"big.png", "big.bmp", "big.svg"}) {
        const auto r = RunCommand({"write", "-s", "H", message, dir / name}, "", {.fileSizeLimit = 512});
        EXPECT_EQ(r.exit, 6) << name << ": " << r.err;
        EXPECT_TRUE(IsOneErrorLine(r.err));
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(dir.Entries().empty()) << dir.Entries().front();

    // An existing file is kept as it was.
    WriteFileBytes(dir / "keep.png", "old");
    EXPECT_EQ(RunCommand({"write", "-s", "H", message, dir / "keep.png"}, "", {.fileSizeLimit = 512}).exit, 6);
    EXPECT_EQ(ReadFileBytes(dir / "keep.png"), "old");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.png"});
    // A write that succeeds replaces it, keeping its mode.
    ::chmod((dir / "keep.png").c_str(), 0640);
    EXPECT_EQ(RunCommand({"write", "HELLO", dir / "keep.png"}).exit, 0);
    EXPECT_EQ(RunCommand({"read", dir / "keep.png"}).out, "HELLO");
    struct stat st;
    ASSERT_EQ(::stat((dir / "keep.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.png"});
}

TEST(CommandFaults, ColoursAreExactlySixHexDigits) {
    TempDir dir;
    for (const char* bad : {"-00001", " 12345", "0x1234", "12345", "1234567", "GG0000", "+12345", "#12345",
                            "##123456", "", "12 345"}) {
        for (const char* option : {"--fore", "--back"}) {
            const auto r = RunCommand({"write", option, bad, "x", dir / "c.png"});
            EXPECT_EQ(r.exit, 2) << option << " '" << bad << "'";
            EXPECT_TRUE(IsOneErrorLine(r.err));
            EXPECT_NE(r.err.find("bad colour"), std::string::npos) << r.err;
        }
    }
    EXPECT_TRUE(dir.Entries().empty());
    for (const char* good : {"102030", "#a0B0c0", "ffffff"}) {
        const auto r = RunCommand({"write", "--fore", good, "--back", "000000", "x", dir / "c.png"});
        EXPECT_EQ(r.exit, 0) << good << ": " << r.err;
    }
}

TEST(CommandFaults, SizeRefusesWhatWriteRefuses) {
    TempDir dir;
    const std::string message(100, 'x');
    const auto size = RunCommand({"size", "--symbol-version", "A", message});
    const auto write = RunCommand({"write", "--symbol-version", "A", message, dir / "a.png"});
    EXPECT_EQ(size.exit, 4);
    EXPECT_EQ(write.exit, 4);
    EXPECT_EQ(size.out, "");
    EXPECT_TRUE(IsOneErrorLine(size.err));
    EXPECT_NE(size.err.find("message too long for version A"), std::string::npos) << size.err;
    EXPECT_NE(size.err.find("A holds 10"), std::string::npos) << size.err;
    EXPECT_NE(size.err.find("status 47"), std::string::npos) << size.err;
    EXPECT_EQ(size.err.substr(size.err.find(':', 11)), write.err.substr(write.err.find(':', 11)));
    // Accepted alike too.
    EXPECT_EQ(RunCommand({"size", "-s", "E", message}).out, "290 280 px E\n");
}

// Images above the limits that read applies are refused before anything is
// allocated, by write and by size alike, with exit 5 and the size and limit
// named; a file-size limit keeps any old behaviour from filling the disk.
TEST(CommandFaults, ImagesAboveTheLimitsAreRefusedBeforeAllocating) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        const char* size;
    };
    const Case cases[] = {
        {{"size", "--scale", "400", "-s", "H", "HELLO"}, "55200 x 60800"},
        {{"write", "--scale", "300", "-s", "H", "HELLO", dir / "big.png"}, "41400 x 45600"},
        {{"write", "--scale", "300", "-s", "H", "HELLO", dir / "big.bmp"}, "41400 x 45600"},
        {{"write", "--canvas", "20000x100", "HELLO", dir / "wide.png"}, "20000 x 100"},
    };
    for (const Case& c : cases) {
        const auto r = RunCommand(c.args, "", {.fileSizeLimit = 1 << 20});
        EXPECT_EQ(r.exit, 5) << c.size << ": " << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(IsOneErrorLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.size), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("16384 pixels a side"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(dir.Entries().empty());
    // Just within them, as before.
    EXPECT_EQ(RunCommand({"size", "--scale", "20", "-s", "H", "HELLO"}).out, "2760 3040 px H\n");
    // A canvas no record can hold names the limit of the option.
    const auto huge = RunCommand({"write", "--canvas", "2147483647x1", "HELLO", dir / "c.png"});
    EXPECT_EQ(huge.exit, 2);
    EXPECT_NE(huge.err.find("each from 1 to 1000000"), std::string::npos) << huge.err;
}

// An image within the limits that the machine cannot hold anyway (here a
// 6900 x 7600 symbol under a 150 MB address space) is one line and exit 1,
// never an abort, and leaves no file. Not under AddressSanitizer, which
// cannot start in so small an address space.
TEST(CommandFaults, ImageTheMemoryCannotHoldIsAnErrorNotAnAbort) {
#if KVCODEONE_TEST_ASAN
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
#endif
    TempDir dir;
    for (const char* name : {"big.bmp", "big.png"}) {
        const auto r = RunCommand({"write", "--scale", "50", "-s", "H", "HELLO", dir / name}, "",
                                  {.addressSpaceLimit = 150u << 20});
        EXPECT_EQ(r.exit, 1) << name << ": " << r.err;
        EXPECT_EQ(r.err, "kvcodeone: out of memory\n");
    }
    EXPECT_TRUE(dir.Entries().empty());
    // The same symbol is within the limits: without the cap it is only a size.
    EXPECT_EQ(RunCommand({"size", "--scale", "50", "-s", "H", "HELLO"}).out, "6900 7600 px H\n");
}

// Messages that say what is wrong: the module size where no box or canvas
// was given, the box or the canvas by its own name and size, and a second
// output as a usage error rather than silently the last.
TEST(CommandFaults, RefusalsNameWhatDoesNotFit) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* says;
        const char* notSays;
    };
    const Case cases[] = {
        {{"write", "-m", "100000", "HELLO", dir / "m.png"}, 5,
         "module size of 30000 pixels makes the symbol too large: version A would need a canvas of 660000 x 600000",
         "box"},
        {{"write", "--canvas", "300x300", "--box", "10,10,50,50", "HELLO", dir / "b.png"}, 5,
         "across its box: version A is 110 x 100 pixels, the box 50 x 50 pixels", "canvas"},
        {{"write", "--canvas", "100x100", "HELLO", dir / "c.png"}, 5,
         "across the canvas: version A is 110 x 100 pixels, the canvas 100 x 100 pixels", "box"},
        {{"write", "-o", dir / "a.png", "-o", dir / "b.png", "HELLO"}, 2, "-o given more than once", nullptr},
    };
    for (const Case& c : cases) {
        const auto r = RunCommand(c.args);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        EXPECT_TRUE(IsOneErrorLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.notSays) {
            EXPECT_EQ(r.err.find(c.notSays), std::string::npos) << r.err;
        }
    }
    EXPECT_TRUE(dir.Entries().empty());
}

// A write to standard output that fails, as on a full device, is an error
// with its reason, for every command that prints: its size, its help and
// version, a symbol written to "-", a message read back.
TEST(CommandFaults, FailedWritesToStandardOutputAreErrors) {
    struct stat full;
    if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    const auto written = RunCommand({"write", "HELLO", dir / "hello.png"});
    ASSERT_EQ(written.exit, 0) << written.err;
    const std::vector<std::vector<std::string>> commands = {
        {"size", "HELLO"}, {"--help"}, {"--version"}, {"write", "HELLO", "-"}, {"read", dir / "hello.png"},
    };
    for (const auto& args : commands) {
        const auto r = RunCommand(args, "", {.standardOutput = "/dev/full"});
        EXPECT_EQ(r.exit, 6) << args[0] << ": " << r.err;
        EXPECT_TRUE(IsOneErrorLine(r.err)) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << args[0] << ": " << r.err;
    }
    // The same commands into a plain file succeed.
    for (const auto& args : commands) EXPECT_EQ(RunCommand(args).exit, 0) << args[0];
}

// The faults found under attack and by new users, each with the file or
// the command line that shows it.

TEST(CommandFaults, PngChunkDeclaringTwoGibibytesIsRefusedWithoutHoldingThem) {
    TempDir dir;
    const std::string ihdr = Be32(16) + Be32(16) + std::string("\x08\x02\x00\x00\x00", 5);
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT"}) {
        // 61 bytes: the signature, IHDR, and a chunk that claims 0x7FFFFFFF bytes.
        const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Be32(0x7FFFFFFF) + type +
                                std::string("k\0", 2) + std::string(18, 'x');
        ASSERT_EQ(png.size(), 61u);
        WriteFileBytes(dir / "chunk.png", png);
        const auto r = RunCommand({"read", dir / "chunk.png"});
        EXPECT_EQ(r.exit, 3) << type;
        EXPECT_TRUE(IsOneErrorLine(r.err));
        EXPECT_NE(r.err.find(type), std::string::npos) << r.err;
        EXPECT_LT(r.maxResidentKb, 256 * 1024) << type;  // not the 2 GiB the chunk claims
    }
    // A large text chunk the file does hold is skipped, unheld, and the image read.
    ASSERT_EQ(RunCommand({"write", "HELLO", dir / "s.png"}).exit, 0);
    const std::string plain = ReadFileBytes(dir / "s.png");
    const std::string text = Chunk("tEXt", std::string("k\0", 2) + std::string(size_t{40} << 20, 't'));
    WriteFileBytes(dir / "text.png", plain.substr(0, 33) + text + plain.substr(33));
    const auto r = RunCommand({"read", dir / "text.png"});
    EXPECT_EQ(r.out, "HELLO") << r.err;
    EXPECT_LT(r.maxResidentKb, 80 * 1024 + (KVCODEONE_TEST_ASAN ? 200 * 1024 : 0));  // the file, not a copy of its text
}

TEST(CommandFaults, FileAboveTheInputLimitIsRefusedUnread) {
    TempDir dir;
    // Sparse: 300 MiB that take no disk.
    const std::string path = dir / "huge.png";
    WriteFileBytes(path, std::string("\x89PNG\r\n\x1a\n", 8));
    ASSERT_EQ(::truncate(path.c_str(), off_t{300} << 20), 0);
    const auto r = RunCommand({"read", path});
    EXPECT_EQ(r.exit, 3);
    EXPECT_TRUE(IsOneErrorLine(r.err));
    EXPECT_NE(r.err.find("larger than the limit of 268435456 bytes"), std::string::npos) << r.err;
    EXPECT_LT(r.maxResidentKb, 128 * 1024 + (KVCODEONE_TEST_ASAN ? 200 * 1024 : 0));
    // A message file likewise.
    const auto w = RunCommand({"write", "--file", path, dir / "m.png"});
    EXPECT_EQ(w.exit, 4);
    EXPECT_LT(w.maxResidentKb, 128 * 1024 + (KVCODEONE_TEST_ASAN ? 200 * 1024 : 0));
}

#ifdef KVCODEONE_HAVE_JPEG
TEST(CommandFaults, JpegScanCutShortButEndingInEoiIsAnError) {
    const std::string photo = ReadFileBytes(std::string(KVCODEONE_EXAMPLES) + "/photo.jpg");
    const size_t scan = photo.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    TempDir dir;
    // Cut a third of the way into the scan, and end the file as if whole.
    const size_t cut = scan + (photo.size() - scan) / 3;
    WriteFileBytes(dir / "cut.jpg", photo.substr(0, cut) + "\xFF\xD9");
    const auto r = RunCommand({"read", dir / "cut.jpg"});
    EXPECT_EQ(r.exit, 3);
    EXPECT_TRUE(IsOneErrorLine(r.err));
    EXPECT_NE(r.err.find("JPEG"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}
#endif

TEST(CommandFaults, Gs1TakesWhatTheLibraryTakes) {
    TempDir dir;
    // 40 elements of 90 characters: an element string of 3679 bytes, too long
    // for any symbol; 35 of them (3219 bytes) fit version H.
    std::string human;
    for (int i = 0; i < 40; ++i) human += "[91]" + std::string(90, static_cast<char>('0' + i % 10));
    auto r = RunCommand({"write", "--gs1", human, dir / "g.png"});
    EXPECT_EQ(r.exit, 4) << r.err;
    EXPECT_TRUE(IsOneErrorLine(r.err));
    std::string fits;
    for (int i = 0; i < 35; ++i) fits += "[91]" + std::string(90, static_cast<char>('0' + i % 10));
    r = RunCommand({"write", "--gs1", fits, dir / "g.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::string parenthesized = fits;
    for (char& c : parenthesized) c = c == '[' ? '(' : c == ']' ? ')' : c;
    EXPECT_EQ(RunCommand({"read", "--gs1", dir / "g.png"}).out, parenthesized + "\n");
    // Parentheses are data in the square-bracket form, and read --gs1's line
    // is taken back by write --gs1.
    for (const std::string& form : {std::string("[10]A(B)"), std::string("[01]09501101530003[21](x)[10]Y")}) {
        r = RunCommand({"write", "--gs1", form, dir / "p.png"});
        ASSERT_EQ(r.exit, 0) << form << ": " << r.err;
        const auto back = RunCommand({"read", "--gs1", dir / "p.png"});
        EXPECT_EQ(back.out, form + "\n");
        ASSERT_EQ(RunCommand({"write", "--gs1", form, dir / "q.png"}).exit, 0);
        EXPECT_EQ(RunCommand({"read", dir / "q.png"}).out, RunCommand({"read", dir / "p.png"}).out);
    }
}

TEST(CommandFaults, MessagesSayWhatIsWrong) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string says;
    };
    ::symlink((dir / "no/such/folder/x.png").c_str(), (dir / "link.png").c_str());
    const Case cases[] = {
        {{"write", "--canvas", "200x200", "--box", "150,150", "HELLO", dir / "c.png"}, 5,
         "the box 50 x 50 pixels"},
        {{"read", ""}, 3, "kvcodeone: '': cannot open"},
        {{"write", "-e", "bad\\q", dir / "e.png"}, 2, "kvcodeone: write: unknown escape \\q"},
        {{"size", "-e", "bad\\q"}, 2, "kvcodeone: size: unknown escape \\q"},
        {{"write", "HELLO", dir / "link.png"}, 6, "kvcodeone: " + dir / "link.png" + ": cannot write"},
        {{"write", "--scale", "2", "--scale", "3", "HELLO", dir / "r.png"}, 2, "--scale given more than once"},
        {{"write", "-p", "-p", "HELLO", dir / "r.png"}, 2, "-p given more than once"},
        {{"read", "-a", "--all", dir / "r.png"}, 2, "--all given more than once"},
        {{"write", "--batch", "-", "--batch-nul", "-", dir / "r%d.png"}, 2, "cannot go together"},
        {{"write", "--canvas", "100x100", "-u", "in", "HELLO", dir / "r.png"}, 2, "--units in is for size"},
    };
    for (const Case& c : cases) {
        const auto r = RunCommand(c.args);
        EXPECT_EQ(r.exit, c.exit) << c.args[1] << ": " << r.err;
        EXPECT_TRUE(IsOneErrorLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"link.png"});
    // Types in any case, as extensions are.
    for (const char* type : {"PNG", "Bmp", "SVG", "TXT", "EPS", "pdf"}) {
        const auto r = RunCommand({"write", "-t", type, "HELLO", "-"});
        EXPECT_EQ(r.exit, 0) << type << ": " << r.err;
        EXPECT_FALSE(r.out.empty());
    }
}

}  // namespace
}  // namespace kvcodeone::testing
