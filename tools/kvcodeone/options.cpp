// The command line: GNU-style options (long and short, --opt=value, -oVALUE,
// "--" ends the options, options may follow the operands), each allowed only
// with the commands it has an effect on; and the message from an argument,
// a file or standard input.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "src/gs1/element_string.h"
#include "tools/kvcodeone/cli.h"
#include "tools/kvcodeone/help.h"

namespace kvcodeone::cli {
namespace {

// One bit for each command, so that an option's commands can be joined with | and tested with &.
enum CommandMask : unsigned { kW = 1, kS = 2, kR = 4, kWS = kW | kS };

// What an option does, apart from how it is spelled. Two spellings may share an Id, as --fore and
// --foreground do; they then count as the same option when repeats are looked for.
enum class Id {
    kHelp, kFile, kEscapes, kSymbolVersion, kModule, kScale, kDpi, kUnits, kAppend, kProgram, kBytesOnly, kSmallest,
    kOutput, kType, kBpp, kFore, kBack, kTransparent, kCanvas, kBox, kAlign, kBitOrder, kDarkBit,
    kInfo, kText, kGs1, kEci, kEciEscapes, kAll, kVersion, kQuiet, kRotate, kBatch, kBatchNul, kBinary,
    kAnnotate,
};

// One spelling of an option. To add an option, give it a row in kOptions and, if its Id is new, a
// case in Apply; the parser itself works from the table.
struct OptionInfo {
    const char* name;  // long name
    char letter;       // short name, or 0
    bool takesValue;
    // CommandMask bits of the commands that accept the option; with the others it is refused as
    // having no effect.
    unsigned commands;
    Id id;
};

// Order matters to OptionByLetter, which takes the first suitable row. A letter may appear twice
// when the command masks do not overlap, as 'a' does for --append and --all. Options of one
// command must not share a letter, or the later one cannot be reached by it.
constexpr OptionInfo kOptions[] = {
    {"help", 'h', false, kW | kS | kR, Id::kHelp},
    {"version", 'V', false, kW | kS | kR, Id::kVersion},
    {"file", 'f', true, kWS, Id::kFile},
    {"escapes", 'e', false, kW | kS | kR, Id::kEscapes},
    {"symbol-version", 's', true, kWS, Id::kSymbolVersion},
    {"module", 'm', true, kWS, Id::kModule},
    {"scale", 0, true, kWS, Id::kScale},
    {"dpi", 'd', true, kWS, Id::kDpi},
    {"units", 'u', true, kWS, Id::kUnits},
    {"append", 'a', true, kWS, Id::kAppend},
    {"program", 'p', false, kWS, Id::kProgram},
    {"bytes-only", 0, false, kWS, Id::kBytesOnly},
    {"smallest", 0, false, kWS, Id::kSmallest},
    {"gs1", 0, false, kW | kS | kR, Id::kGs1},
    {"eci", 0, true, kWS, Id::kEci},
    {"eci-escapes", 0, false, kWS, Id::kEciEscapes},
    {"binary", 0, false, kWS, Id::kBinary},
    {"quiet", 0, true, kWS, Id::kQuiet},
    {"rotate", 0, true, kWS, Id::kRotate},
    {"batch", 0, true, kW, Id::kBatch},
    {"batch-nul", 0, true, kW, Id::kBatchNul},
    {"output", 'o', true, kW, Id::kOutput},
    {"type", 't', true, kW, Id::kType},
    {"bpp", 'b', true, kW, Id::kBpp},
    {"fore", 0, true, kW, Id::kFore},
    {"foreground", 0, true, kW, Id::kFore},
    {"back", 0, true, kW, Id::kBack},
    {"background", 0, true, kW, Id::kBack},
    {"transparent", 0, false, kW, Id::kTransparent},
    {"canvas", 0, true, kW, Id::kCanvas},
    {"box", 0, true, kW, Id::kBox},
    {"align", 0, true, kW, Id::kAlign},
    {"bit-order", 0, true, kW, Id::kBitOrder},
    {"dark-bit", 0, true, kW, Id::kDarkBit},
    {"info", 'i', false, kR, Id::kInfo},
    {"text", 0, false, kR, Id::kText},
    {"all", 'a', false, kR, Id::kAll},
    {"annotate", 0, true, kR, Id::kAnnotate},
};

// Everything but write and size maps to read, so this is meant for use once the command is known;
// ParseCommandLine sets it before the first lookup.
unsigned MaskOf(Command c) { return c == Command::kWrite ? kW : c == Command::kSize ? kS : kR; }

// The option of a short name or a long one, or null. A letter may name one
// option in write and size and another in read (-a): the command's own
// comes first.
const OptionInfo* OptionByLetter(char letter, Command command) {
    // Remembers a row that belongs to another command. Returning it instead of null lets the
    // parser say that the option has no effect here, as for -o with read, rather than call it
    // unknown.
    const OptionInfo* any = nullptr;
    for (const auto& o : kOptions) {
        if (o.letter != letter) continue;
        if (o.commands & MaskOf(command)) return &o;
        if (!any) any = &o;
    }
    return any;
}

const OptionInfo* OptionByName(const std::string& name) {
    for (const auto& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

const char* CommandName(Command c) {
    switch (c) {
        case Command::kWrite: return "write";
        case Command::kSize: return "size";
        case Command::kRead: return "read";
        default: return "";
    }
}

// Whole decimal numbers only: no sign, no spaces, no base prefix.
bool ParseUnsigned(const std::string& text, long low, long high, LONG& out) {
    // Nine digits at most keep the value below 1000000000, so the sum cannot overflow even a
    // 32-bit long. Leading zeros count towards the nine. On any failure out is left as it was.
    if (text.empty() || text.size() > 9) return false;
    long v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        v = v * 10 + (ch - '0');
    }
    if (v < low || v > high) return false;
    out = static_cast<LONG>(v);
    return true;
}

// Exactly six hex digits, optionally after '#'.
bool ParseColour(std::string text, uint32_t& rgb) {
    // The text is a copy, so the '#' can be cut off without touching the caller's string. Just one
    // is removed: "##12345" still fails at the digit check.
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() != 6) return false;
    uint32_t v = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else return false;
        // Each digit pushes the earlier ones up four bits, so the first pair ends as red in bits
        // 16 to 23: "FF8000" gives 0xFF8000. The caller's rgb is written after the sixth digit has
        // passed.
        v = v << 4 | static_cast<uint32_t>(d);
    }
    rgb = v;
    return true;
}

// "A,B" or "AxB" into parts; every part a number in range.
bool ParseList(const std::string& text, const char* separators, size_t minParts, size_t maxParts, long high,
               LONG* out) {
    size_t parts = 0, start = 0;
    while (true) {
        const size_t end = text.find_first_of(separators, start);
        // Tested before out[parts] is written, so a list that is too long never runs past the
        // caller's array, which must hold maxParts values. With a maximum of 2, "1,2,3" fails
        // here.
        if (parts == maxParts) return false;
        // An empty part fails in ParseUnsigned, which rules out "1,", ",1" and "1,,2". Parts read
        // before a failure have already been stored in out. Zero passes, so callers that need at
        // least 1 check that themselves.
        if (!ParseUnsigned(text.substr(start, end == std::string::npos ? std::string::npos : end - start), 0,
                           high, out[parts]))
            return false;
        ++parts;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts >= minParts;
}

// Every help ends with the formats this build was made without, if any.
void PrintMissingFormats() {
    std::string missing;
#ifndef KVCODEONE_HAVE_JPEG
    missing += "  JPEG input (libjpeg)\n";
#endif
    if (!FormatBuiltIn(Format::kTiff)) missing += "  TIFF (libtiff)\n";
    if (!FormatBuiltIn(Format::kGif)) missing += "  GIF (giflib)\n";
    // Goes to standard output, as the help text before it does, and prints nothing at all when no
    // format is missing.
    if (!missing.empty()) std::printf("\nThis build of kvcodeone lacks:\n%s", missing.c_str());
}

int PrintVersion() {
    // The high 16 bits are the major number and the low 16 the minor one: 0x00010002 would print
    // as 1.2.
    const DWORD v = KvCodeOneWriteGetVersion();
    std::printf("kvcodeone %s\nlibrary version %u.%u (0x%08X)\n", KVCODEONE_VERSION_STRING,
                static_cast<unsigned>(v >> 16), static_cast<unsigned>(v & 0xFFFF), static_cast<unsigned>(v));
    return kExitOk;
}

// Reports a mistake in the command line and returns the exit code for it. The command's name leads
// the text unless no command has been recognised yet. Unlike Fail it does not go through Line, so
// it adds no item name.
int Usage(Command c, const std::string& problem) {
    const std::string prefix = c == Command::kNone ? "" : std::string(CommandName(c)) + ": ";
    std::fprintf(stderr, "kvcodeone: %s%s\n", prefix.c_str(), problem.c_str());
    return kExitUsage;
}

// "S-10" ... "T-48" (either case, the dash optional), "S" or "T".
bool ParseSmallVersion(const std::string& v, LONG& version) {
    std::string name;
    // Capitals are made first, so that one comparison serves both cases; digits and the dash pass
    // unchanged.
    for (const char c : v) name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (name == "S") return version = kSmallestS, true;
    if (name == "T") return version = kSmallestT, true;
    static const char* const kNames[] = {"S-10", "S-20", "S-30", "T-16", "T-32", "T-48"};
    // The index is added to KV_VERSION_S10, so kNames must keep the order of the constants. The
    // second comparison leaves out the dash: "s10" becomes "S10", which equals "S" + "10".
    for (LONG i = 0; i < 6; ++i) {
        const std::string dashed = kNames[i];
        if (name == dashed || name == dashed.substr(0, 1) + dashed.substr(2)) return version = KV_VERSION_S10 + i, true;
    }
    return false;
}

// One option's value into the settings; a problem in words when it is bad.
bool Apply(Id id, const std::string& v, Settings& s, std::string& problem) {
    // Each failing case uses the comma operator to set problem and return false in one statement.
    // Some cases store a value or a "has" flag before they check it, so after a failure the
    // settings may be half changed and must not be used; ParseCommandLine stops there.
    switch (id) {
        // ParseCommandLine answers these two itself before it gets here; the cases complete the
        // switch.
        case Id::kHelp:
        case Id::kVersion: break;
        case Id::kFile:
            s.hasFile = true;
            s.file = v;
            if (v.empty()) return problem = "--file needs a path (- for standard input)", false;
            break;
        case Id::kEscapes: s.escapes = true; break;
        case Id::kSymbolVersion:
            // A single letter A to H gives 3 to 10; setting bit 0x20 folds the case, so both "C"
            // and "c" give 3 + 2 = 5. "S" and "T" lie outside that range and go on to
            // ParseSmallVersion.
            if (v == "auto" || v == "AUTO") s.version = KV_VERSION_AUTO;
            else if (v.size() == 1 && ((v[0] >= 'A' && v[0] <= 'H') || (v[0] >= 'a' && v[0] <= 'h')))
                s.version = 3 + ((v[0] | 0x20) - 'a');
            else if (!ParseSmallVersion(v, s.version))
                return problem = "unknown symbol version '" + v +
                                 "': the versions are A to H, S-10, S-20, S-30, T-16, T-32, T-48, S, T, or auto",
                       false;
            break;
        case Id::kModule:
            s.hasModule = true;
            if (!ParseUnsigned(v, 0, 100000, s.moduleSize))
                return problem = "--module needs thousandths of an inch, 0 to 100000, not '" + v + "'", false;
            break;
        case Id::kScale:
            if (!ParseUnsigned(v, 1, 1000, s.scale))
                return problem = "--scale needs whole pixels per module, 1 to 1000, not '" + v + "'", false;
            break;
        case Id::kDpi: {
            LONG parts[2] = {0, 0};
            s.hasDpi = true;
            // ParseList lets zeros through, so they are refused here. The separator test tells
            // "300", whose second part is merely absent, from "300x0", which is an error.
            if (!ParseList(v, "x,", 1, 2, 100000, parts) || parts[0] == 0 || (v.find_first_of("x,") !=
                                                                               std::string::npos && parts[1] == 0))
                return problem = "--dpi needs dots per inch, 1 to 100000 (or X,Y), not '" + v + "'", false;
            s.dpiX = parts[0];
            // A single figure leaves dpiY at 0, which a given second figure can never be: "300"
            // stores 300 and 0, "300x600" stores 300 and 600.
            s.dpiY = v.find_first_of("x,") == std::string::npos ? 0 : parts[1];
            break;
        }
        case Id::kUnits:
            s.hasUnits = true;
            if (v == "px") s.units = KV_UNITS_PIXELS;
            else if (v == "in100") s.units = KV_UNITS_INCH100;
            else if (v == "mm") s.units = KV_UNITS_MM;
            else if (v == "in") s.units = kUnitsInch;
            else return problem = "--units needs px, in100, in or mm, not '" + v + "'", false;
            break;
        case Id::kAppend: {
            LONG pt[2] = {0, 0};
            // The list limit of 255 is wider than the real one of 128, so that a total such as 200
            // gets the more exact message below; 300 fails here as bad form.
            if (!ParseList(v, "/", 2, 2, 255, pt) || pt[0] < 1 || pt[1] < 1)
                return problem = "--append needs POSITION/TOTAL (for instance 2/3), not '" + v + "'", false;
            if (pt[0] > pt[1])
                return problem = "--append " + v + ": the position is above the total", false;
            if (pt[1] > 128) return problem = "--append " + v + ": a total above 128 cannot be written", false;
            s.flags |= KV_APPEND;
            // Position in the low byte, total in the next: 2/3 becomes 2 | 3 << 8, which is
            // 0x0302. Both values have been checked by now, so neither can spill into the other's
            // bits.
            s.append = static_cast<DWORD>(pt[0]) | static_cast<DWORD>(pt[1]) << 8;
            break;
        }
        case Id::kProgram: s.flags |= KV_PROGRAM; break;
        case Id::kBytesOnly: s.flags |= KV_BYTES_ONLY; break;
        case Id::kSmallest: s.flags |= KV_SMALLEST; break;
        case Id::kOutput:
            s.hasOutput = true;
            s.output = v;
            if (v.empty()) return problem = "--output needs a file name (- for standard output)", false;
            break;
        case Id::kType:
            // Unlike FormatOfName this accepts utf8 and ansi, so --type is the way to ask for
            // terminal text by name.
            s.format = FormatOfType(v);
            if (s.format == Format::kNone)
                return problem = "--type needs png, bmp, svg, eps, pdf, tiff, gif, txt, utf8, ansi or raw, not '" +
                                 v + "'",
                       false;
            break;
        case Id::kBpp: {
            LONG b = 0;
            if (!ParseUnsigned(v, 1, 32, b) || (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32))
                return problem = "--bpp needs 1, 4, 8, 16, 24 or 32, not '" + v + "'", false;
            s.bpp = b;
            break;
        }
        case Id::kFore:
            s.hasFore = true;
            if (!ParseColour(v, s.fore))
                return problem = "bad colour '" + v + "': a colour is six hex digits RRGGBB, optionally after #",
                       false;
            break;
        case Id::kBack:
            s.hasBack = true;
            if (!ParseColour(v, s.back))
                return problem = "bad colour '" + v + "': a colour is six hex digits RRGGBB, optionally after #",
                       false;
            break;
        case Id::kTransparent: s.flags |= KV_TRANSPARENT; break;
        case Id::kCanvas: {
            LONG wh[2] = {0, 0};
            // Both sides must be given and neither may be zero. The settings are filled after the
            // check, so hasCanvas goes with a valid size.
            if (!ParseList(v, "x,", 2, 2, 1000000, wh) || wh[0] == 0 || wh[1] == 0)
                return problem = "--canvas needs WIDTHxHEIGHT, each from 1 to 1000000, not '" + v + "'", false;
            s.hasCanvas = true;
            s.canvasWidth = wh[0];
            s.canvasHeight = wh[1];
            break;
        }
        case Id::kBox: {
            LONG b[4] = {0, 0, 0, 0};
            // ParseList allows two to four parts, but three would be a width without a height;
            // exactly two commas mean three parts and are refused. With LEFT,TOP alone the width
            // and height stay 0.
            if (!ParseList(v, ",", 2, 4, 1000000, b) || std::count(v.begin(), v.end(), ',') == 2)
                return problem = "--box needs LEFT,TOP or LEFT,TOP,WIDTH,HEIGHT, not '" + v + "'", false;
            s.hasBox = true;
            s.boxLeft = b[0];
            s.boxTop = b[1];
            s.boxWidth = b[2];
            s.boxHeight = b[3];
            break;
        }
        case Id::kAlign: {
            s.hasAlign = true;
            // Left and top are the absence of flags, so the value starts at 0 and other choices
            // add their bits. "right" alone means right and top; "center,middle" sets both centre
            // flags.
            s.align = 0;
            const size_t comma = v.find(',');
            const std::string h = v.substr(0, comma);
            const std::string vert = comma == std::string::npos ? "top" : v.substr(comma + 1);
            if (h == "right") s.align |= KV_ALIGN_RIGHT;
            else if (h == "center" || h == "centre") s.align |= KV_ALIGN_HCENTER;
            else if (h != "left") return problem = "--align needs left, center or right[,top|middle|bottom]", false;
            if (vert == "bottom") s.align |= KV_ALIGN_BOTTOM;
            else if (vert == "middle" || vert == "center" || vert == "centre") s.align |= KV_ALIGN_VCENTER;
            else if (vert != "top") return problem = "--align needs left, center or right[,top|middle|bottom]", false;
            break;
        }
        case Id::kBitOrder:
            // These two options store 0 for their first choice and 1 for the other. For --dark-bit
            // that turns the digit round: dark bit 1 is polarity 0, dark bit 0 is polarity 1.
            if (v == "msb") s.bitOrder = 0;
            else if (v == "lsb") s.bitOrder = 1;
            else return problem = "--bit-order needs msb or lsb, not '" + v + "'", false;
            break;
        case Id::kDarkBit:
            if (v == "1") s.polarity = 0;
            else if (v == "0") s.polarity = 1;
            else return problem = "--dark-bit needs 0 or 1, not '" + v + "'", false;
            break;
        case Id::kInfo: s.info = true; break;
        case Id::kText: s.text = true; break;
        case Id::kAll: s.all = true; break;
        case Id::kGs1: s.gs1 = true; break;
        case Id::kEci:
            s.hasEci = true;
            // The upper limit is what six decimal digits can hold, the width of the designation
            // that LoadMessage writes before the message.
            if (!ParseUnsigned(v, 0, 999999, s.eci))
                return problem = "--eci needs an ECI number, 0 to 999999, not '" + v + "'", false;
            break;
        case Id::kEciEscapes: s.eciEscapes = true; break;
        case Id::kBinary: s.binary = true; break;
        case Id::kQuiet:
            s.hasQuiet = true;
            if (!ParseUnsigned(v, 0, 1000, s.quiet))
                return problem = "--quiet needs the quiet zone in modules, 0 to 1000, not '" + v + "'", false;
            break;
        case Id::kRotate:
            // The exact comparison leaves four possible strings, so std::stoi cannot fail on the
            // value. Forms such as "090" or "+90" are refused.
            if (v != "0" && v != "90" && v != "180" && v != "270")
                return problem = "--rotate needs 90, 180 or 270 (degrees clockwise), not '" + v + "'", false;
            s.rotate = std::stoi(v);
            break;
        case Id::kBatch:
        case Id::kBatchNul:
            // The two options have different Ids, so the parser's check for repeats does not see
            // them as the same; hasBatch catches the pair in either order.
            if (s.hasBatch) return problem = "--batch and --batch-nul cannot go together: give one", false;
            s.hasBatch = true;
            s.batchNul = id == Id::kBatchNul;
            s.batch = v;
            if (v.empty()) return problem = "--batch needs a file of messages (- for standard input)", false;
            break;
        case Id::kAnnotate:
            s.hasAnnotate = true;
            s.annotate = v;
            if (v.empty()) return problem = "--annotate needs an output file name", false;
            break;
    }
    return true;
}

// Options that each make sense alone but not together; then the library's
// flags of the message's form.
bool CheckMessageForm(Settings& s, std::string& problem) {
    // Called once all options have been applied, so the outcome does not depend on their order.
    // The branch for read returns by itself, and the library flags at the end are set for write
    // and size alone.
    if (s.command == Command::kRead) {
        if (s.gs1 && s.info)
            return problem = "--gs1 and --info cannot go together: --info shows 'gs1: yes' and the element string",
                   false;
        if (s.text && s.escapes)
            return problem = "--text and -e (--escapes) cannot go together: --text prints the text in UTF-8, -e "
                             "the bytes with escapes",
                   false;
        if (s.gs1 && (s.text || s.escapes))
            return problem = "--gs1 and --text (-e, --escapes) cannot go together: each chooses how the message "
                             "is printed",
                   false;
        return true;
    }
    if (s.gs1 && (s.flags & KV_BYTES_ONLY))
        return problem = "--gs1 and --bytes-only cannot go together: Byte mode has no GS1 separators", false;
    if (s.gs1 && (s.hasEci || s.eciEscapes))
        return problem = std::string("--gs1 and ") + (s.hasEci ? "--eci" : "--eci-escapes") +
                         " cannot go together: a GS1 symbol carries no ECI",
               false;
    if (s.hasEci && s.eciEscapes)
        return problem = "--eci and --eci-escapes cannot go together: give the ECI with --eci, or as \\NNNNNN "
                         "in the message with --eci-escapes",
               false;
    // The flags are derived here rather than in Apply, after the conflicts are ruled out, so
    // KV_GS1 and KV_ECI are never set together by this function.
    if (s.gs1) s.flags |= KV_GS1;
    if (s.hasEci || s.eciEscapes) s.flags |= KV_ECI;
    return true;
}

}  // namespace

// Works in two passes: the first breaks clusters of short options apart, the second looks each
// argument up, fetches its value and lets Apply store it. The result is an exit code. When done
// comes back true the command is finished, by help, version or an error; when false, s is complete
// and the work can start.
int ParseCommandLine(int argc, char** argv, Settings& s, bool& done) {
    // Set first, so that every early return below already tells the caller to stop; it is cleared
    // at the very end.
    done = true;
    if (argc < 2) return Usage(Command::kNone, "no command (write, size or read)");
    const std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        std::fputs(kMainHelp, stdout);
        PrintMissingFormats();
        return kExitOk;
    }
    if (first == "--version" || first == "-V") return PrintVersion();
    if (first == "write") s.command = Command::kWrite;
    else if (first == "size") s.command = Command::kSize;
    else if (first == "read") s.command = Command::kRead;
    else return Usage(Command::kNone, "unknown command '" + first + "' (write, size or read)");

    // Clusters of short options ("-pe") become one argument each; a letter
    // that takes a value takes the rest of its cluster ("-sC").
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            // The "--" itself is copied along with all that follows, because the second pass needs
            // it to know where the options end.
            args.insert(args.end(), argv + i, argv + argc);
            break;
        }
        // Passed on whole: anything too short to be a cluster, anything without a leading dash,
        // and long options.
        if (a.size() < 3 || a[0] != '-' || a[1] == '-') {
            args.push_back(a);
            continue;
        }
        size_t k = 1;
        for (; k < a.size(); ++k) {
            const OptionInfo* option = OptionByLetter(a[k], s.command);
            // Stops at a letter that takes a value, and at an unknown one so that the second pass
            // can report it. "-psC" gives "-p" and then "-sC"; "-pe" runs to the end and leaves
            // nothing for the line after the loop.
            if (!option || option->takesValue) break;
            args.push_back(std::string("-") + a[k]);
        }
        if (k < a.size()) args.push_back("-" + a.substr(k));
    }

    // Every option once: a second one is an error, never silently the winner.
    std::vector<Id> seen;
    bool optionsEnded = false;
    const int count = static_cast<int>(args.size());
    for (int i = 0; i < count; ++i) {
        const std::string a = args[i];
        // A lone "-" is too short to be an option and so counts as an operand.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            s.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionInfo* option = nullptr;
        std::string value;
        bool hasValue = false;
        std::string shown;
        if (a[1] == '-') {
            // The first '=' divides name from value, so the value may contain more of them.
            const size_t eq = a.find('=');
            const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            option = OptionByName(name);
            if (!option) return Usage(s.command, "unknown option '--" + name + "'");
            shown = "--" + name;
            if (eq != std::string::npos) {
                if (!option->takesValue) return Usage(s.command, shown + " takes no value");
                value = a.substr(eq + 1);
                // Kept apart from the value's own text: "--output=" has a value, an empty one, and
                // must not take the next argument in its place. Apply then refuses the empty name.
                hasValue = true;
            }
        } else {
            option = OptionByLetter(a[1], s.command);
            if (!option) return Usage(s.command, "unknown option '" + a.substr(0, 2) + "'");
            shown = a.substr(0, 2);
            if (a.size() > 2) {
                if (!option->takesValue) return Usage(s.command, shown + " takes no value");
                value = a.substr(2);
                hasValue = true;
            }
        }
        // Answered as soon as it is met, so options further on are not examined; a mistake before
        // it has already been reported.
        if (option->id == Id::kHelp) {
            std::fputs(s.command == Command::kWrite  ? kWriteHelp
                       : s.command == Command::kSize ? kSizeHelp
                                                     : kReadHelp,
                       stdout);
            PrintMissingFormats();
            return kExitOk;
        }
        if (option->id == Id::kVersion) return PrintVersion();
        if (!(option->commands & MaskOf(s.command)))
            return Usage(s.command, shown + " has no effect with " + CommandName(s.command));
        // Compares Ids, not spellings, so --fore followed by --foreground is a repeat as well, and
        // so is -o after --output.
        if (std::find(seen.begin(), seen.end(), option->id) != seen.end())
            return Usage(s.command, shown + " given more than once: give each option once");
        seen.push_back(option->id);
        if (option->takesValue && !hasValue) {
            if (i + 1 >= count) return Usage(s.command, shown + " needs a value");
            // Takes the next argument whatever it begins with, which lets "-o -" name standard
            // output, and steps over it so that the loop does not read it again.
            value = args[++i];
        }
        std::string problem;
        if (!Apply(option->id, value, s, problem)) return Usage(s.command, problem);
    }
    std::string problem;
    if (!CheckMessageForm(s, problem)) return Usage(s.command, problem);
    done = false;
    return kExitOk;
}

// The reverse of EscapeMessage. The output is cleared before the input is read, so the two vectors
// must be different objects. On failure problem says why, and bytes holds what was decoded up to
// that point.
bool UnescapeMessage(const std::vector<uint8_t>& text, std::vector<uint8_t>& bytes, std::string& problem) {
    bytes.clear();
    auto hex = [](uint8_t ch) {
        return ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                                         : -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes.push_back(text[i]);
            continue;
        }
        if (i + 1 >= text.size()) return problem = "the message ends in a lone backslash", false;
        // Steps on to the character after the backslash, so i stands on the escape letter
        // throughout the switch.
        const uint8_t e = text[++i];
        switch (e) {
            case '\\': bytes.push_back('\\'); break;
            case 'n': bytes.push_back('\n'); break;
            case 'r': bytes.push_back('\r'); break;
            case 't': bytes.push_back('\t'); break;
            case '0': bytes.push_back(0); break;
            case 'x': {
                // The bounds are tested before each read, so a message cut off in the middle of an
                // escape, such as one ending in "\x4", gives -1 and the error rather than a read
                // past the end.
                const int hi = i + 1 < text.size() ? hex(text[i + 1]) : -1;
                const int lo = i + 2 < text.size() ? hex(text[i + 2]) : -1;
                if (hi < 0 || lo < 0) return problem = "\\x needs two hex digits (for instance \\x0A)", false;
                bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
                // Passes the two digits; the loop's own step then leaves the last of them. For
                // \x0A the byte is 0 << 4 | 10, which is 10.
                i += 2;
                break;
            }
            default:
                return problem = std::string("unknown escape \\") + static_cast<char>(e) +
                                 " (the escapes are \\xNN, \\\\, \\n, \\r, \\t and \\0)",
                       false;
        }
    }
    return true;
}

// Checks the form and changes nothing: the escapes stay in the message for the library to read.
// LoadMessage calls it after the ordinary escapes have been resolved, so it sees the bytes that
// will be handed on.
bool CheckEciEscapes(const std::vector<uint8_t>& text, std::string& problem) {
    auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') continue;
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            // Skips the second backslash of a pair; otherwise it would be taken as the start of a
            // new escape.
            ++i;
            continue;
        }
        size_t digits = 0;
        while (digits < 6 && digit(i + 1 + digits)) ++digits;
        if (digits < 6)
            return problem = "--eci-escapes: the backslash at byte " + std::to_string(i + 1) +
                             " is followed by neither a backslash nor six digits (\\NNNNNN designates an "
                             "ECI, \\\\ is one backslash)",
                   false;
        // With the loop's own step this moves seven bytes in all, the backslash and six digits. In
        // "\000026A" the scan goes on at the A; a seventh digit would be ordinary data.
        i += 6;
    }
    return true;
}

namespace {

// Text from the command line as the symbol should carry it: ASCII as it
// is; other UTF-8 whose characters ISO 8859-1 holds (the symbology's
// default character set) as ISO 8859-1 bytes; any other UTF-8 unchanged,
// with utf8 set, for ECI 26. Bytes that are not UTF-8 are no text: kept as
// they are.
std::vector<uint8_t> TextAsSymbolBytes(const std::vector<uint8_t>& text, bool& utf8) {
    utf8 = false;
    std::vector<uint8_t> latin1;
    bool fits = true;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = text[i];
        uint32_t cp = 0;
        size_t n = 0;
        // The first byte gives the length n and the top bits of the character. 0xC0 and 0xC1 are
        // left out because they could only begin overlong forms, and nothing above 0xF4 begins a
        // valid character. Any other byte returns the whole text untouched with utf8 still false.
        if (b < 0x80) cp = b, n = 1;
        else if (b >= 0xC2 && b <= 0xDF) cp = b & 0x1F, n = 2;
        else if (b >= 0xE0 && b <= 0xEF) cp = b & 0x0F, n = 3;
        else if (b >= 0xF0 && b <= 0xF4) cp = b & 0x07, n = 4;
        else return text;
        if (i + n > text.size()) return text;
        for (size_t k = 1; k < n; ++k) {
            if ((text[i + k] & 0xC0) != 0x80) return text;
            // Each following byte adds six bits. For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is
            // 0xE9, the single byte that ISO 8859-1 has for it.
            cp = cp << 6 | (text[i + k] & 0x3F);
        }
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return text;  // overlong forms and surrogates are no UTF-8
        // The scan goes on although the short form is now lost, because a malformed byte further
        // on must still turn the whole text into plain bytes. The narrowed values pushed from here
        // on are never returned, since fits stays false.
        if (cp > 0xFF) fits = false;
        latin1.push_back(static_cast<uint8_t>(cp));
        i += n;
    }
    if (fits) return latin1;
    utf8 = true;
    return text;
}

}  // namespace

// Takes the message from given if there is one, else from argument, else from the file or standard
// input. It then converts the text, resolves escapes, and builds the GS1 or ECI form, in that
// order. Returns kExitOk with the finished bytes in message, or an exit code after the reason has
// been printed. It may also change the ECI settings in s.
int LoadMessage(Settings& s, const std::string* argument, std::vector<uint8_t>& message,
                const std::vector<uint8_t>* given) {
    const std::string command = s.command == Command::kSize ? "size: " : "write: ";
    // With escapes one byte may be written as four characters. The GS1 human
    // form, two brackets for each AI, is at most half as long again as its
    // element string: twice covers it.
    const uint64_t limit = uint64_t{kMaxMessageBytes} * (s.escapes ? 4 : 1) * (s.gs1 ? 2 : 1);
    const std::string tooLong = "message too long: more than " + std::to_string(kMaxMessageBytes) +
                                " bytes, the most that any symbol (version H) holds";
    std::vector<uint8_t> raw;
    if (given) {
        raw = *given;
        if (raw.size() > limit) return Fail(kExitTooLong, command + tooLong);
    } else if (argument) {
        raw.assign(argument->begin(), argument->end());
        if (raw.size() > limit) return Fail(kExitTooLong, tooLong);
    } else {
        const std::string path = s.hasFile ? s.file : "-";
        // A terminal gives no sign that it is being read: say so, and take
        // no empty message from it.
        const bool terminal = path == "-" && ::isatty(STDIN_FILENO);
        if (terminal)
            Note(command + "reading the message from standard input (end it with Ctrl-D)");
        const int status = ReadInput(path, limit, tooLong.c_str(), kExitTooLong, raw);
        // Any failure of the read ends here with its own exit code.
        if (status != kExitOk) return status;
        if (terminal && raw.empty()) return Fail(kExitUsage, command + "no message: standard input gave none");
    }
    // A message typed as an argument is text; files, standard input and
    // --binary are bytes as given.
    bool utf8 = false;
    // Must come before the escapes are resolved: a typed \xE9 is still four ASCII characters here
    // and passes unchanged, then becomes the one byte asked for. The options tested here each
    // settle what the bytes mean, so the text is not converted under them.
    if (argument && !given && !s.binary && !s.gs1 && !s.hasEci && !s.eciEscapes)
        raw = TextAsSymbolBytes(raw, utf8);
    if (!s.escapes) {
        message.swap(raw);
    } else {
        std::string problem;
        if (!UnescapeMessage(raw, message, problem)) return Fail(kExitUsage, command + problem);
    }
    if (s.gs1) {
        // The symbol's own limit, not the parser's: too long is the library's to say.
        std::string elementString, problem;
        if (!gs1::ParseGs1(std::string_view(reinterpret_cast<const char*>(message.data()), message.size()),
                           elementString, problem, SIZE_MAX))
            return Fail(kExitUsage, command + problem);
        // Measured on the element string and not on the typed form, whose brackets are not part of
        // it. From here the GS1 branch returns, so no ECI designation is ever put before a GS1
        // message.
        if (elementString.size() > static_cast<size_t>(kMaxMessageBytes))
            return Fail(kExitTooLong, command + "GS1 " + tooLong);
        message.assign(elementString.begin(), elementString.end());
        return kExitOk;
    }
    // The first limit allowed for escapes at four characters a byte; this one counts the decoded
    // bytes. It comes before the ECI form is built, so the designation and the doubled backslashes
    // are not counted.
    if (message.size() > static_cast<size_t>(kMaxMessageBytes)) return Fail(kExitTooLong, tooLong);
    if (utf8) {
        Note(command + "note: characters beyond ISO 8859-1: written as UTF-8 under ECI 26");
        // Turns the automatic choice into the same settings that --eci 26 would give, so the
        // branch below adds the designation and the flag goes along with it.
        s.hasEci = true;
        s.eci = 26;
        s.flags |= KV_ECI;
    }
    if (s.eciEscapes) {
        std::string problem;
        if (!CheckEciEscapes(message, problem)) return Fail(kExitUsage, command + problem);
    } else if (s.hasEci) {
        // One segment: the designation, then the message with its backslashes
        // doubled so that none of them reads as an escape. Too long for the
        // symbol after that, the library says so.
        std::vector<uint8_t> form = {'\\'};
        // Writes six digits from the highest place down, leading zeros included: 26 becomes
        // 000026, its 2 coming from 26 / 10 % 10. CheckEciEscapes asks for exactly this width.
        for (LONG place = 100000; place > 0; place /= 10)
            form.push_back(static_cast<uint8_t>('0' + s.eci / place % 10));
        for (uint8_t b : message) {
            form.push_back(b);
            // The message \A under ECI 26 thus ends as \000026\\A: one designation, then one
            // doubled backslash that stands for itself.
            if (b == '\\') form.push_back(b);
        }
        message.swap(form);
    }
    return kExitOk;
}

}  // namespace kvcodeone::cli
