// A message typed as an argument is text: ISO 8859-1 where that holds it,
// UTF-8 under ECI 26 otherwise, so that readers following the symbology's
// default decode it right; --binary, --file and standard input are bytes
// as given; read --text turns each ECI segment back into UTF-8.
#include <gtest/gtest.h>

#include "command_support.h"

namespace kvcodeone::testing {
namespace {

std::string Info(const std::string& file) { return RunCommand({"read", "--info", file}).out; }

TEST(CommandText, ArgumentsAreWrittenInTheCharacterSetReadersExpect) {
    TempDir dir;
    struct Case {
        std::string typed;       // UTF-8, as a terminal gives it
        std::string bytes;       // what the symbol holds, as read -e prints it
        bool eci26;
    };
    const Case cases[] = {
        {"HELLO 123", "HELLO 123", false},
        {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\\xFC\\xDFe", false},                        // Grüße
        {"\xC2\xA0\xC3\xBF\xC2\xA9 caf\xC3\xA9", "\\xA0\\xFF\\xA9 caf\\xE9", false},  // the top of ISO 8859-1
        {"Gr\xC3\xBC\xC3\x9F" "e \xE6\x9D\xB1\xE4\xBA\xAC", "Gr\\xC3\\xBC\\xC3\\x9Fe \\xE6\\x9D\\xB1\\xE4\\xBA\\xAC", true},
        {"\xE2\x82\xAC 5", "\\xE2\\x82\\xAC 5", true},                              // the euro sign
        {"\xF0\x9F\x98\x80\\", "\\xF0\\x9F\\x98\\x80\\\\", true},                   // beyond the BMP, a backslash
        {"\xFF\xFE not UTF-8", "\\xFF\\xFE not UTF-8", false},                      // no text: as given
    };
    for (const Case& c : cases) {
        const auto w = RunCommand({"write", c.typed, dir / "t.png"});
        ASSERT_EQ(w.exit, 0) << c.typed << ": " << w.err;
        if (c.eci26) {
            EXPECT_TRUE(IsOneErrorLine(w.err)) << w.err;
            EXPECT_NE(w.err.find("ECI 26"), std::string::npos) << w.err;
        } else {
            EXPECT_EQ(w.err, "") << c.typed;
        }
        const std::string info = Info(dir / "t.png");
        EXPECT_EQ(info.find("eci: 26 at 0\n") != std::string::npos, c.eci26) << c.typed << ": " << info;
        EXPECT_EQ(c.eci26, info.find("eci:") != std::string::npos) << info;
        EXPECT_EQ(RunCommand({"read", "-e", dir / "t.png"}).out, c.bytes + "\n") << c.typed;
        // --text gives the typed text back, whatever the symbol held it in.
        if (c.typed[0] != '\xFF') {
            std::string shown;
            for (char ch : c.typed) shown += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
            EXPECT_EQ(RunCommand({"read", "--text", dir / "t.png"}).out, shown + "\n") << c.typed;
        }
        // size measures what write writes.
        EXPECT_EQ(RunCommand({"size", c.typed}).exit, 0);
    }
}

TEST(CommandText, BytesAsGivenWithBinaryFilesAndStandardInput) {
    TempDir dir;
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e";
    WriteFileBytes(dir / "m.txt", utf8);
    const std::vector<std::vector<std::string>> writes = {
        {"write", "--binary", utf8, dir / "a.png"},
        {"write", "--file", dir / "m.txt", dir / "a.png"},
        {"write", dir / "a.png"},  // standard input
        {"write", "--eci", "26", utf8, dir / "a.png"},
    };
    for (const auto& args : writes) {
        const auto w = RunCommand(args, utf8);
        ASSERT_EQ(w.exit, 0) << w.err;
        EXPECT_EQ(w.err, "");
        EXPECT_EQ(RunCommand({"read", dir / "a.png"}).out, utf8) << args[1];
    }
    // Without an ECI the bytes are ISO 8859-1 to a reader: --text says so.
    ASSERT_EQ(RunCommand({"write", "--binary", utf8, dir / "b.png"}).exit, 0);
    EXPECT_EQ(RunCommand({"read", "--text", dir / "b.png"}).out, "Gr\xC3\x83\xC2\xBC\xC3\x83\xC2\x9F" "e\n");
    // Escapes are bytes too, and mix with converted text.
    ASSERT_EQ(RunCommand({"write", "-e", "\xC3\xA9\\xE9\\n", dir / "c.png"}).exit, 0);
    EXPECT_EQ(RunCommand({"read", "-e", dir / "c.png"}).out, "\\xE9\\xE9\\n\n");
    EXPECT_EQ(RunCommand({"read", "--text", dir / "c.png"}).out, "\xC3\xA9\xC3\xA9\\n\n");
}

TEST(CommandText, ReadTextConvertsEachEciSegment) {
    using namespace std::string_literals;
    TempDir dir;
    struct Case {
        std::string form;  // --eci-escapes
        std::string text;  // read --text
        int exit;
    };
    const Case cases[] = {
        {"\\000003caf\xE9", "caf\xC3\xA9", 0},
        {"plain \\000026\xE2\x82\xAC", "plain \xE2\x82\xAC", 0},
        {"\xE9\\000027ascii", "\xC3\xA9" "ascii", 0},
        {"\\000025\x00\x41\x20\xAC"s, "A\xE2\x82\xAC", 0},
        {"\\000033\x41\x00\x3D\xD8\x00\xDE"s, "A\xF0\x9F\x98\x80", 0},
        {"\\000020\x82\xA0", "", 3},          // Shift JIS: not converted here
        {"\\000026\xC3(", "", 3},             // not UTF-8
        {"\\000027\xE9", "", 3},              // not ASCII
    };
    for (const Case& c : cases) {
        const auto w = RunCommand({"write", "--eci-escapes", "--file", "-", dir / "e.png"}, c.form);
        ASSERT_EQ(w.exit, 0) << w.err;
        const auto r = RunCommand({"read", "--text", dir / "e.png"});
        EXPECT_EQ(r.exit, c.exit) << r.err;
        if (c.exit == 0) {
            EXPECT_EQ(r.out, c.text + "\n");
        } else {
            EXPECT_TRUE(IsOneErrorLine(r.err));
            EXPECT_NE(r.err.find("ECI"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(RunCommand({"read", "--text", "-e", dir / "e.png"}).exit, 2);
}

}  // namespace
}  // namespace kvcodeone::testing
