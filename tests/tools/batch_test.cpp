// Batches: write --batch, one symbol a line to names from a template, and
// read of many files, each line after its file's name; the worst exit
// status, an error line naming each failing item, the progress bar on a
// terminal only; and the command on a terminal's standard input.
#include <gtest/gtest.h>

#include <cstdio>

#include "command_support.h"

namespace kvcodeone::testing {
namespace {

std::string Numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

TEST(CommandBatch, EachLineIsASymbolUnderItsNumberedName) {
    TempDir dir;
    std::string lines;
    for (int i = 1; i <= 120; ++i) lines += "LABEL-" + std::to_string(i * 7) + (i % 3 ? "\n" : "\r\n");
    WriteFileBytes(dir / "labels.txt", lines);
    const auto w = RunCommand({"write", "--batch", dir / "labels.txt", "-s", "B", "-o", dir / "l-%04d.png"});
    ASSERT_EQ(w.exit, 0) << w.err;
    EXPECT_EQ(w.err, "");  // no progress bar off a terminal
    for (int i = 1; i <= 120; ++i)
        EXPECT_EQ(RunCommand({"read", dir / Numbered("l-%04d.png", i)}).out, "LABEL-" + std::to_string(i * 7)) << i;
    EXPECT_FALSE(FileExists(dir / "l-0121.png"));
    // From standard input, into any format, the other options for every line.
    const auto s = RunCommand({"write", "--batch", "-", "--rotate", "180", dir / "s%d.svg"}, "ONE\nTWO\n");
    ASSERT_EQ(s.exit, 0) << s.err;
    EXPECT_NE(ReadFileBytes(dir / "s2.svg").find("<svg"), std::string::npos);
    EXPECT_FALSE(FileExists(dir / "s3.svg"));
    // One line may go to a name without a number; %% is a percent sign.
    ASSERT_EQ(RunCommand({"write", "--batch", "-", dir / "one%%.png"}, "SOLO").exit, 0);
    EXPECT_EQ(RunCommand({"read", dir / "one%.png"}).out, "SOLO");
}

TEST(CommandBatch, NulEndedMessagesKeepEveryByte) {
    TempDir dir;
    const std::string messages[] = {std::string("a\nb\0", 3), std::string("\r\n\xff\x01", 4), std::string("plain")};
    std::string input;
    for (const auto& m : messages) input += m + std::string(1, '\0');
    const auto w = RunCommand({"write", "--batch-nul", "-", "-o", dir / "b%d.bmp"}, input);
    ASSERT_EQ(w.exit, 0) << w.err;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RunCommand({"read", dir / Numbered("b%d.bmp", i + 1)}).out, messages[i]) << i;
}

TEST(CommandBatch, TheWorstStatusAndALineForEachFailingItem) {
    TempDir dir;
    const std::string tooLong(3000, '\xff');
    const std::string input = "GOOD\n" + tooLong + "\nbad\\q\nALSO GOOD\n";
    const auto w = RunCommand({"write", "-e", "--batch", "-", "-s", "D", "-o", dir / "x-%d.png"}, input);
    EXPECT_EQ(w.exit, 4);  // too long (4) is worse than a bad escape (2)
    const auto errors = Lines(w.err);
    ASSERT_EQ(errors.size(), 2u) << w.err;
    EXPECT_EQ(errors[0].rfind("kvcodeone: write: line 2 (" + dir / "x-2.png" + "): ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("too long"), std::string::npos);
    EXPECT_EQ(errors[1].rfind("kvcodeone: write: line 3 (" + dir / "x-3.png" + "): ", 0), 0u) << errors[1];
    EXPECT_NE(errors[1].find("\\q"), std::string::npos);
    EXPECT_TRUE(FileExists(dir / "x-1.png"));
    EXPECT_FALSE(FileExists(dir / "x-2.png"));
    EXPECT_FALSE(FileExists(dir / "x-3.png"));
    EXPECT_EQ(RunCommand({"read", dir / "x-4.png"}).out, "ALSO GOOD");
    // What a batch cannot be: usage errors before any symbol.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"write", "--batch", "-", dir / "same.png"},
          {"write", "--batch", "-", "-o", dir / "a%d%d.png"}, {"write", "--batch", "-", "-o", dir / "a%s.png"},
          {"write", "--batch", "-", "-o", "-"}, {"write", "--batch", "-", "MESSAGE", dir / "a%d.png"},
          {"write", "--batch", "-", "--file", "x", dir / "a%d.png"},
          {"write", "--batch", "-", "--batch-nul", "-", dir / "a%d.png"}}) {
        const auto r = RunCommand(bad, "A\nB\n");
        EXPECT_EQ(r.exit, 2) << bad.back();
        EXPECT_TRUE(IsOneErrorLine(r.err));
    }
    EXPECT_EQ(RunCommand({"write", "--batch", "-", dir / "e%d.png"}, "").exit, 3);  // no message at all
    const auto entries = dir.Entries();
    EXPECT_EQ(entries.size(), 2u);  // x-1.png and x-4.png
}

TEST(CommandBatch, ProgressBarOnATerminalOnly) {
    TempDir dir;
    // Long enough to run past a second: version H at 16 pixels a module.
    std::string input;
    for (int i = 0; i < 16; ++i) input += std::string(1200, static_cast<char>('a' + i)) + "\n";
    WriteFileBytes(dir / "big.txt", input);
    RunSettings terminal;
    terminal.terminalError = true;
    const auto r = RunCommand({"write", "--batch", dir / "big.txt", "-s", "H", "--scale", "16", dir / "h%02d.png"}, "",
                              terminal);
    ASSERT_EQ(r.exit, 0) << r.err;
    // Each drawing over the last, from the start of the line.
    EXPECT_NE(r.err.find("\r\x1b[Kkvcodeone: write: ["), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("] 16/16 "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_EQ(RunCommand({"read", dir / "h16.png"}).out, std::string(1200, 'p'));
    // Off a terminal, nothing.
    const auto quiet = RunCommand({"write", "--batch", "-", "-s", "H", "--scale", "16", dir / "q%02d.png"},
                                  input.substr(0, 1201 * 2));
    EXPECT_EQ(quiet.exit, 0);
    EXPECT_EQ(quiet.err, "");
}

TEST(CommandBatch, ReadOfManyFilesNamesEachLine) {
    TempDir dir;
    ASSERT_EQ(RunCommand({"write", "FIRST", dir / "a.png"}).exit, 0);
    ASSERT_EQ(RunCommand({"write", "-e", "two\\nlines", dir / "b.bmp"}).exit, 0);
    WriteFileBytes(dir / "c.png", "not an image");
    auto r = RunCommand({"read", dir / "a.png", dir / "b.bmp", dir / "c.png", dir / "missing.png"});
    EXPECT_EQ(r.exit, 3);
    EXPECT_EQ(r.out, dir / "a.png" + ": FIRST\n" + dir / "b.bmp" + ": two\\nlines\n");
    const auto errors = Lines(r.err);
    ASSERT_EQ(errors.size(), 2u) << r.err;
    EXPECT_NE(errors[0].find(dir / "c.png"), std::string::npos);
    EXPECT_NE(errors[1].find(dir / "missing.png"), std::string::npos);
    // --info and --all apply to each, every line named.
    r = RunCommand({"read", "--info", dir / "a.png", dir / "b.bmp"});
    EXPECT_EQ(r.exit, 0);
    for (const std::string& line : Lines(r.out))
        EXPECT_TRUE(line.rfind(dir / "a.png: ", 0) == 0 || line.rfind(dir / "b.bmp: ", 0) == 0) << line;
    EXPECT_NE(r.out.find(dir / "b.bmp: message: two\\nlines\n"), std::string::npos) << r.out;
    r = RunCommand({"read", "--all", "--gs1", dir / "a.png"});
    EXPECT_EQ(r.exit, 3);
}

TEST(CommandBatch, ATerminalOnStandardInputIsNeverReadSilently) {
    TempDir dir;
    RunSettings terminal;
    terminal.terminalInput = true;
    // write says that it reads, and takes what is typed.
    auto r = RunCommand({"write", dir / "t.png"}, "TYPED", terminal);
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("reading the message from standard input"), std::string::npos) << r.err;
    EXPECT_EQ(RunCommand({"read", dir / "t.png"}).out, "TYPED\n");
    // Ctrl-D at once: no empty symbol.
    for (const char* command : {"write", "size"}) {
        std::vector<std::string> args = {command};
        if (std::string(command) == "write") args.push_back(dir / "e.png");
        r = RunCommand(args, "", terminal);
        EXPECT_EQ(r.exit, 2) << command;
        EXPECT_NE(r.err.find("no message"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(FileExists(dir / "e.png"));
    // read takes no image from a terminal.
    r = RunCommand({"read"}, "", terminal);
    EXPECT_EQ(r.exit, 2);
    EXPECT_TRUE(IsOneErrorLine(r.err)) << r.err;
    // Not a terminal: as before, an empty message is a message.
    EXPECT_EQ(RunCommand({"write", dir / "n.png"}, "").exit, 0);
}

}  // namespace
}  // namespace kvcodeone::testing
