// The message forms of the command: GS1 data written from its human form and
// read back in it, ECI segments written from one ECI or from the protocol
// form and listed by read --info, and the refusals of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "command_support.h"
#include "gs1_samples.h"
#include "tools/kvcodeone/cli.h"

namespace kvcodeone::testing {
namespace {

const std::string kGs = "\x1d";

uint32_t Be32At(const std::string& s, size_t at) {
    return uint32_t{static_cast<uint8_t>(s[at])} << 24 | uint32_t{static_cast<uint8_t>(s[at + 1])} << 16 |
           uint32_t{static_cast<uint8_t>(s[at + 2])} << 8 | static_cast<uint8_t>(s[at + 3]);
}

// "width height px V" as size prints it, from a written PNG and its --info.
std::string SizeOfWritten(const std::string& png, const std::string& info) {
    const size_t version = info.find("version: ");
    return std::to_string(Be32At(png, 16)) + " " + std::to_string(Be32At(png, 20)) + " px " +
           (version == std::string::npos ? std::string("?") : info.substr(version + 9, 1)) + "\n";
}

// The line of --info that begins with key, without its newline; "" if none.
std::string InfoLine(const std::string& info, const std::string& key) {
    for (size_t start = 0; start < info.size();) {
        const size_t end = std::min(info.find('\n', start), info.size());
        if (info.compare(start, key.size(), key) == 0) return info.substr(start, end - start);
        start = end + 1;
    }
    return "";
}

TEST(CommandGs1, RandomElementListsRoundTrip) {
    std::vector<Gs1AiKind> kinds = {
        {"00", 18, true, 0},  {"01", 14, true, 0},   {"02", 14, true, 0},    {"11", 6, false, 0},
        {"17", 6, false, 0},  {"3103", 6, false, 0}, {"410", 13, false, 0},  {"10", 0, false, 20},
        {"21", 0, false, 20}, {"240", 0, false, 30}, {"8004", 0, false, 30},
    };
    for (int ai = 90; ai <= 99; ++ai) kinds.push_back({std::to_string(ai), 0, false, ai == 99 ? 90u : 30u});
    // GS1 data characters; the parentheses are too, but the human form keeps them for the AIs.
    const std::string alphabet =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!\"%&'*+,-./:;<=>?_";
    std::mt19937 random(20261104);
    for (int trial = 0; trial < 300; ++trial) {
        const Gs1Sample sample = RandomGs1Sample(random, kinds, alphabet, 6, trial % 2 == 0);
        const std::string& human = sample.human;
        const std::string& parenthesized = sample.parenthesized;
        const std::string& elementString = sample.elementString;
        // The message as an operand and from standard input, into PNG and BMP.
        const auto w = trial % 3 == 0 ? RunCommand({"write", "--gs1", "-o", "-"}, human)
                                      : RunCommand({"write", "--gs1", "-t", trial % 3 == 1 ? "png" : "bmp", "-o",
                                                    "-", human});
        ASSERT_EQ(w.exit, 0) << human << ": " << w.err;
        const auto back = RunCommand({"read", "--gs1"}, w.out);
        ASSERT_EQ(back.exit, 0) << human << ": " << back.err;
        EXPECT_EQ(back.out, parenthesized + "\n") << human;
        const auto plain = RunCommand({"read"}, w.out);
        ASSERT_EQ(plain.exit, 0) << human << ": " << plain.err;
        EXPECT_EQ(plain.out, elementString) << human;
        if (trial % 30 == 0) {
            // size takes the form as write does (these are PNG).
            const auto info = RunCommand({"read", "--info"}, w.out);
            EXPECT_NE(info.out.find("\ngs1: yes\nmessage: "), std::string::npos) << info.out;
            EXPECT_EQ(RunCommand({"size", "--gs1", human}).out, SizeOfWritten(w.out, info.out)) << human;
        }
    }
}

TEST(CommandGs1, InfoSaysGs1BeforeTheMessage) {
    const auto w = RunCommand({"write", "--gs1", "-a", "1/2", "-p", "-o", "-", "[01]09501101530003[10]AB-123[21]X"});
    ASSERT_EQ(w.exit, 0) << w.err;
    EXPECT_EQ(RunCommand({"read", "--info"}, w.out).out,
              "version: C\nappend: 1/2\nprogramming: yes\norientation: 0\n"
              "corners: 10.0,10.0 170.0,10.0 170.0,150.0 10.0,150.0\n"
              "angle: 0.0\nerasures: 0\ncorrected: 0\ngs1: yes\n"
              "message: 010950110153000310AB-123\\x1D21X\n");
    // Escapes are read before the human form.
    const auto e = RunCommand({"write", "--gs1", "-e", "-o", "-", "[10]A\\x42C[21]\\\\"});
    ASSERT_EQ(e.exit, 0) << e.err;
    EXPECT_EQ(RunCommand({"read", "--gs1"}, e.out).out, "(10)ABC(21)\\\n");
}

// One symbol for each list of segments: the protocol form as written, the
// bytes read back, and the eci: line of --info.
struct EciCase {
    std::string form;
    std::string bytes;
    std::string segments;
};

EciCase RandomSegments(std::mt19937& random) {
    const auto pick = [&](uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random); };
    // Backslashes and digits often, so that literal bytes look like designations.
    const auto randomBytes = [&](size_t length) {
        std::string s;
        for (size_t i = 0; i < length; ++i) {
            const uint32_t k = pick(8);
            s += k < 2 ? '\\' : k < 4 ? static_cast<char>('0' + pick(10)) : static_cast<char>(pick(256));
        }
        return s;
    };
    const auto escaped = [](const std::string& bytes) {
        std::string s;
        for (char c : bytes) s += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return s;
    };
    EciCase c;
    if (pick(3) == 0) {
        c.bytes = randomBytes(1 + pick(12));
        c.form = escaped(c.bytes);
        c.segments = "none at 0";
    }
    for (uint32_t n = pick(5); n > 0; --n) {
        const uint32_t eci = pick(4) == 0 ? pick(1000000) : pick(4) == 0 ? 899 : pick(30);
        const std::string number = std::to_string(eci);
        const std::string bytes = randomBytes(pick(4) == 0 ? 0 : 1 + pick(16));
        c.form += '\\';
        c.form.append(6 - number.size(), '0').append(number).append(escaped(bytes));
        if (!c.segments.empty()) c.segments += ", ";
        c.segments.append(number).append(" at ").append(std::to_string(c.bytes.size()));
        c.bytes += bytes;
    }
    // Without any designation the whole message is one segment in no ECI.
    if (c.segments.empty()) c.segments = "none at 0";
    return c;
}

TEST(CommandEci, RandomSegmentListsRoundTrip) {
    std::mt19937 random(20261105);
    for (int trial = 0; trial < 150; ++trial) {
        const EciCase c = RandomSegments(random);
        std::vector<std::string> args = {"write", "--eci-escapes", "-o", "-"};
        if (trial % 4 == 3) args.push_back("--bytes-only");
        const auto w = RunCommand(args, c.form);
        ASSERT_EQ(w.exit, 0) << ::testing::PrintToString(c.form) << ": " << w.err;
        const auto plain = RunCommand({"read"}, w.out);
        ASSERT_EQ(plain.exit, 0) << plain.err;
        EXPECT_EQ(plain.out, c.bytes) << ::testing::PrintToString(c.form);
        const auto info = RunCommand({"read", "--info"}, w.out);
        ASSERT_EQ(info.exit, 0) << info.err;
        EXPECT_EQ(InfoLine(info.out, "eci: "), "eci: " + c.segments) << ::testing::PrintToString(c.form);
        // The eci: line comes last but for the message, and no gs1: line.
        EXPECT_NE(info.out.find("\ncorrected: 0\neci: "), std::string::npos) << info.out;
        EXPECT_EQ(InfoLine(info.out, "gs1: "), "");
        if (trial % 10 == 0) {
            args[0] = "size";
            args.erase(args.begin() + 2, args.begin() + 4);
            EXPECT_EQ(RunCommand(args, c.form).out, SizeOfWritten(w.out, info.out));
        }
    }
}

TEST(CommandEci, OneEciKeepsTheBackslashesOfTheMessage) {
    struct Case {
        std::string eci;
        std::string message;
        bool bytesOnly;
    };
    const Case cases[] = {
        {"26", "a\\b", false},
        {"3", "\\", false},
        {"0", "\\000003", false},  // literal text that reads like a designation
        {"999999", "\\\\x", false},
        {"899", std::string("\0\\\xff\\\\\\", 6), false},
        {"000007", "plain", false},
        {"26", "", false},
        {"3", "ab\\c\\\\", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"write", "--eci", c.eci, "-o", "-"};
        if (c.bytesOnly) args.push_back("--bytes-only");
        const auto w = RunCommand(args, c.message);
        ASSERT_EQ(w.exit, 0) << c.eci << ": " << w.err;
        EXPECT_EQ(RunCommand({"read"}, w.out).out, c.message) << c.eci;
        const auto info = RunCommand({"read", "--info"}, w.out);
        EXPECT_EQ(InfoLine(info.out, "eci: "), "eci: " + std::to_string(std::stoi(c.eci)) + " at 0") << info.out;
        EXPECT_EQ(InfoLine(info.out, "message: "), "message: " + cli::EscapeMessage({c.message.begin(),
                                                                                    c.message.end()}));
    }
    // --eci N is the protocol form of one segment: the same modules.
    const auto one = RunCommand({"write", "--eci", "26", "-t", "txt", "-o", "-", "a\\b"});
    const auto form = RunCommand({"write", "--eci-escapes", "-t", "txt", "-o", "-", "\\000026a\\\\b"});
    ASSERT_EQ(one.exit, 0) << one.err;
    EXPECT_EQ(one.out, form.out);
    EXPECT_NE(one.out, RunCommand({"write", "-t", "txt", "-o", "-", "a\\b"}).out) << "the ECI is in the symbol";
    // With a header and the ECI the lines keep their order.
    const auto w = RunCommand({"write", "--eci", "3", "-a", "2/3", "-p", "-o", "-", "ab"});
    EXPECT_EQ(RunCommand({"read", "--info"}, w.out).out,
              "version: B\nappend: 2/3\nprogramming: yes\norientation: 0\n"
              "corners: 10.0,10.0 120.0,10.0 120.0,120.0 10.0,120.0\n"
              "angle: 0.0\nerasures: 0\ncorrected: 0\neci: 3 at 0\nmessage: ab\n");
    // Doubled backslashes past the symbol's room: too long, as any message.
    const auto full = RunCommand({"write", "--eci", "3", "-o", "-"}, std::string(3000, '\\'));
    EXPECT_EQ(full.exit, 4) << full.err;
    EXPECT_TRUE(IsOneErrorLine(full.err));
}

struct Refusal {
    std::vector<std::string> args;
    std::string input;
    int exit;
    std::vector<std::string> says;  // each a substring of the error line
};

void ExpectRefusals(const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases) {
        const auto r = RunCommand(c.args, c.input);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.exit, c.exit) << shown << ": " << r.err;
        EXPECT_TRUE(IsOneErrorLine(r.err)) << shown;
        for (const auto& words : c.says) EXPECT_NE(r.err.find(words), std::string::npos) << shown << ": " << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
}

TEST(CommandMessageForms, BadFormsAndCombinationsAreUsageErrors) {
    TempDir dir;
    const std::string out = dir / "o.png";
    ExpectRefusals({
        {{"write", "--gs1", "[01]09501101530004", out}, "", 2, {"write: GS1 element [01]", "check digit is 4"}},
        {{"write", "--gs1", "(10)AB)C", out}, "", 2, {"write: GS1 element (10)", "bracket"}},
        {{"write", "--gs1", "[310]123456", out}, "", 2, {"[310]", "4 digits"}},
        {{"write", "--gs1", "-e", "[10]A[21]B\\x1dC", out}, "", 2, {"[21]", "GS byte"}},
        {{"write", "--gs1", "--file", "-", out}, "[10]AB[21]", 2, {"write: GS1 element [21]", "no data"}},
        {{"write", "--gs1", "01095011015300033", out}, "", 2, {"write: GS1", "start with"}},
        {{"write", "--gs1", "--file", "-", out}, "", 2, {"write: the GS1 element string is empty"}},
        {{"size", "--gs1", "[17]1407"}, "", 2, {"size: GS1 element [17]", "exactly 6 digits"}},
        {{"write", "--eci", "1000000", "x", out}, "", 2, {"--eci", "0 to 999999", "'1000000'"}},
        {{"write", "--eci=-1", "x", out}, "", 2, {"0 to 999999", "'-1'"}},
        {{"size", "--eci", "3.5", "x"}, "", 2, {"size: --eci", "0 to 999999"}},
        {{"size", "--eci", "", "x"}, "", 2, {"0 to 999999"}},
        {{"write", "--eci-escapes", "ab\\12345x", out}, "", 2, {"write: --eci-escapes", "byte 3", "six digits"}},
        {{"write", "--eci-escapes", "--file", "-", out}, "\\", 2, {"byte 1"}},
        {{"write", "--eci-escapes", "x\\000003y\\n", out}, "", 2, {"byte 10"}},
        {{"write", "--eci-escapes", "\\\\\\", out}, "", 2, {"byte 3"}},
        {{"size", "--eci-escapes", "\\00000"}, "", 2, {"size: --eci-escapes", "byte 1"}},
        // -e first: its \\ is the backslash that then escapes nothing.
        {{"write", "-e", "--eci-escapes", "ab\\\\q", out}, "", 2, {"byte 3"}},
        {{"write", "--gs1", "--bytes-only", "[10]A", out}, "", 2, {"--gs1 and --bytes-only"}},
        {{"size", "--bytes-only", "--gs1", "[10]A"}, "", 2, {"--gs1 and --bytes-only"}},
        {{"write", "--gs1", "--eci", "3", "[10]A", out}, "", 2, {"--gs1 and --eci cannot"}},
        {{"size", "--eci-escapes", "--gs1", "[10]A"}, "", 2, {"--gs1 and --eci-escapes"}},
        {{"write", "--eci", "3", "--eci-escapes", "A", out}, "", 2, {"--eci and --eci-escapes"}},
        {{"read", "--gs1", "--info", out}, "", 2, {"--gs1 and --info"}},
        {{"read", "--text", "--gs1", out}, "", 2, {"--gs1 and --text"}},
        {{"read", "-e", "--gs1", out}, "", 2, {"--gs1 and --text"}},
        {{"read", "--eci", "3", out}, "", 2, {"--eci has no effect with read"}},
    });
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(CommandMessageForms, ReadGs1OfSymbolsWithoutElements) {
    TempDir dir;
    ASSERT_EQ(RunCommand({"write", "HELLO", dir / "plain.png"}).exit, 0);
    // Digits that look like an element string, with the ECI flag and without.
    ASSERT_EQ(RunCommand({"write", "--eci", "3", "0109501101530003", dir / "eci.bmp"}).exit, 0);
    ASSERT_EQ(RunCommand({"write", "0109501101530003", dir / "digits.png"}).exit, 0);
    // An AI of an unassigned prefix is written as given but cannot be split.
    ASSERT_EQ(RunCommand({"write", "--gs1", "[26]ABC[10]X", dir / "unsplit.png"}).exit, 0);
    ExpectRefusals({
        {{"read", "--gs1", dir / "plain.png"}, "", 3,
         {"read: " + dir / "plain.png" + ": the symbol holds no GS1 data"}},
        {{"read", "--gs1", dir / "eci.bmp"}, "", 3, {"eci.bmp: the symbol holds no GS1 data"}},
        {{"read", "--gs1", dir / "digits.png"}, "", 3, {"holds no GS1 data"}},
        {{"read", "--gs1"}, ReadFileBytes(dir / "plain.png"), 3, {"read: standard input: the symbol holds no GS1"}},
        {{"read", "--gs1", dir / "unsplit.png"}, "", 3, {"unsplit.png: the GS1 data cannot be split", "26ABC"}},
    });
    // Plain read still gives the element string it holds.
    EXPECT_EQ(RunCommand({"read", dir / "unsplit.png"}).out, "26ABC" + kGs + "10X");
}

TEST(CommandMessageForms, LibraryRefusalsOfTheFormAreUsageErrorsInWords) {
    for (LONG status : {LONG{KV_ERR_GS1}, LONG{KV_ERR_ECI}}) {
        EXPECT_EQ(cli::ExitForStatus(status), cli::kExitUsage) << status;
        EXPECT_STRNE(cli::StatusName(status), "unknown status") << status;
    }
    EXPECT_NE(std::string(cli::StatusName(KV_ERR_GS1)).find("GS1"), std::string::npos);
    EXPECT_NE(std::string(cli::StatusName(KV_ERR_ECI)).find("backslash"), std::string::npos);
}

}  // namespace
}  // namespace kvcodeone::testing
