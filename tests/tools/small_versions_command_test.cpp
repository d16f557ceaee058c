// The command with versions S and T: -s names them and picks the smallest of
// a kind, size and read --info print their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_support.h"

namespace kvcodeone::testing {
namespace {

// Runs size, write and read on the small versions and compares exact output and exit statuses. One
// test checks the name and pixel size that size prints, one sends messages through write and read,
// and one checks that requests that do not fit or name no version end in a single error line.
TEST(CommandSmallVersions, SizeNamesThem) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The figures agree with 5 pixels a module and 2 quiet modules on every side: S-10 is 11 by 8
    // modules, so (11 + 4) * 5 = 75 and (8 + 4) * 5 = 60. The bare S and T rows sit near the
    // limits: 13 letters still take T-16, 14 move on to T-32.
    const Case cases[] = {
        {{"size", "-s", "S-10", "123"}, "75 60 px S-10\n"},
        {{"size", "-s", "s30", "123"}, "175 60 px S-30\n"},
        {{"size", "-s", "S", "1234567"}, "125 60 px S-20\n"},
        {{"size", "-s", "S", "123456789012345678"}, "175 60 px S-30\n"},
        {{"size", "-s", "T-48", "x"}, "265 100 px T-48\n"},
        {{"size", "-s", "T", "ABCDEFGHIJKLM"}, "105 100 px T-16\n"},
        {{"size", "-s", "T", "ABCDEFGHIJKLMN"}, "185 100 px T-32\n"},
        {{"size", "-s", "t", std::string(56, '7')}, "185 100 px T-32\n"},
    };
    for (const Case& c : cases) {
        const auto r = RunCommand(c.args);
        EXPECT_EQ(r.exit, 0) << c.args[2] << " " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[2] << " " << c.args[3];
    }
}

TEST(CommandSmallVersions, WrittenAndReadBack) {
    for (const auto& [version, message] : std::vector<std::pair<std::string, std::string>>{
             {"S-10", "42"}, {"S-20", "1234567890"}, {"S-30", "999999999999999999"},
             {"T-16", "hello world"}, {"T-32", "Tyre 205/55 R16"}, {"T-48", "A part number: 0042-XY"}}) {
        const auto w = RunCommand({"write", "-s", version, "-o", "-", message});
        ASSERT_EQ(w.exit, 0) << version << ": " << w.err;
        EXPECT_EQ(RunCommand({"read"}, w.out).out, message) << version;
        const auto info = RunCommand({"read", "--info"}, w.out);
        // rfind with position 0 matches only at the very start, so the version must be the first
        // line printed.
        EXPECT_EQ(info.out.rfind("version: " + version + "\n", 0), 0u) << info.out;
    }
}

TEST(CommandSmallVersions, Refusals) {
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    // The same kind of misfit gives 1 from size but 4 from write, while a name that is no version
    // gives 2 before the message matters. Nineteen digits are one more than the S-30 message
    // above.
    const Case cases[] = {
        {{"size", "-s", "S-10", "1234567"}, 1},  // too many digits for S-10
        {{"size", "-s", "S-10", "0123"}, 1},     // a leading zero
        {{"size", "-s", "S", "12a"}, 1},
        {{"size", "-s", "S-10", "-p", "12"}, 1},  // no reader programming in S
        {{"size", "-s", "S", std::string(19, '1')}, 1},
        {{"write", "-s", "T-16", "-o", "-", std::string(11, '!')}, 4},
        {{"write", "-s", "T", "-o", "-", std::string(39, '!')}, 4},
        {{"size", "-s", "S-40", "1"}, 2},
        {{"size", "-s", "T-", "1"}, 2},
        {{"size", "-s", "ST", "1"}, 2},
    };
    for (const Case& c : cases) {
        const auto r = RunCommand(c.args);
        EXPECT_EQ(r.exit, c.exit) << c.args[2] << " " << c.args.back();
        EXPECT_TRUE(IsOneErrorLine(r.err)) << r.err;
        // For the write cases standard output is also the image's destination, so this rules out a
        // partial image.
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
}  // namespace kvcodeone::testing
