// The words of the command: library statuses, escaped messages, colours.
#include <cstdio>

#include "tools/kvcodeone/cli.h"

namespace kvcodeone::cli {

namespace {

// The command's own state while it runs a batch (the library keeps none).
std::string gItemName;
// True while a progress line stands on stderr without a newline after it; Line must erase that
// line before it prints anything of its own.
bool gProgressShown = false;

// Common path of Fail, Warn and Note: erases a progress line, puts the batch item's name into the
// text and writes one line to stderr. Standard output is left alone, so it can carry the command's
// result.
void Line(const std::string& kind, const std::string& what) {
    if (gProgressShown) {
        // The carriage return goes back to column one and the escape sequence erases to the end of
        // the line. Without both, the tail of a longer progress text would stay behind the
        // message. Clearing the flag keeps the next message from erasing a line again.
        std::fputs("\r\x1b[K", stderr);
        gProgressShown = false;
    }
    std::string text = what;
    if (!gItemName.empty()) {
        const size_t colon = text.find(": ");
        // The item name goes after a leading command word, not before it. With the item "row 3",
        // "write: no message" becomes "write: row 3: no message", while a text with neither prefix
        // becomes "row 3: " and the text. The colon position is used just when one of the prefixes
        // matched, so it is never npos there.
        const bool command = text.rfind("write: ", 0) == 0 || text.rfind("read: ", 0) == 0;
        text = command ? text.substr(0, colon + 2) + gItemName + ": " + text.substr(colon + 2)
                       : gItemName + ": " + text;
    }
    std::fprintf(stderr, "kvcodeone: %s%s\n", kind.c_str(), text.c_str());
}

}  // namespace

// Hands the code back unchanged, so that a caller can report and leave in one statement: return
// Fail(code, text).
int Fail(int code, const std::string& what) {
    Line("", what);
    return code;
}

void Warn(const std::string& what) { Line("warning: ", what); }

void Note(const std::string& what) { Line("", what); }

// The name stays in force for each later message until it is set again; an empty name turns the
// prefix off.
void SetItemName(const std::string& name) { gItemName = name; }

void SetProgressShown(bool shown) { gProgressShown = shown; }

const char* FormatName(Format format) {
    switch (format) {
        case Format::kPng: return "PNG";
        case Format::kBmp: return "BMP";
        case Format::kSvg: return "SVG";
        case Format::kText: return "text";
        case Format::kRaw: return "raw";
        case Format::kEps: return "EPS";
        case Format::kPdf: return "PDF";
        case Format::kTiff: return "TIFF";
        case Format::kGif: return "GIF";
        case Format::kUtf8: return "utf8";
        case Format::kAnsi: return "ansi";
        default: return "no format";
    }
}

// Folds ASCII capitals by hand, so the result does not depend on the locale: "TIF" and "tiff" both
// give kTiff. An unknown or empty type gives kNone, which callers must test for.
Format FormatOfType(const std::string& type) {
    std::string t = type;
    for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (t == "png") return Format::kPng;
    if (t == "bmp") return Format::kBmp;
    if (t == "svg") return Format::kSvg;
    if (t == "txt" || t == "text") return Format::kText;
    if (t == "raw") return Format::kRaw;
    if (t == "eps") return Format::kEps;
    if (t == "pdf") return Format::kPdf;
    if (t == "tiff" || t == "tif") return Format::kTiff;
    if (t == "gif") return Format::kGif;
    if (t == "utf8" || t == "utf-8") return Format::kUtf8;
    if (t == "ansi") return Format::kAnsi;
    return Format::kNone;
}

Format FormatOfName(const std::string& path) {
    const size_t dot = path.rfind('.');
    // A slash after the last dot means that the dot belongs to a directory: "out.d/code" has no
    // extension, "out.d/code.png" is PNG. A name that ends in a dot passes an empty type on and so
    // gets kNone too.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return Format::kNone;
    const Format format = FormatOfType(path.substr(dot + 1));
    // Terminal text has no file extension of its own.
    return format == Format::kUtf8 || format == Format::kAnsi ? Format::kNone : format;
}

// The answer is fixed when the program is compiled: TIFF and GIF depend on their macros, and any
// other value, kNone included, gives true. The cast to void keeps the parameter used when both
// macros are defined.
bool FormatBuiltIn(Format format) {
#ifndef KVCODEONE_HAVE_TIFF
    if (format == Format::kTiff) return false;
#endif
#ifndef KVCODEONE_HAVE_GIF
    if (format == Format::kGif) return false;
#endif
    (void)format;
    return true;
}

std::string NotBuiltIn(const char* format, const char* library) {
    return std::string(format) + " is not supported by this build of kvcodeone (it was built without " + library + ")";
}

// The reverse of UnescapeMessage: what it prints can be given back with --escapes and yields the
// same bytes. Byte 0xE9 becomes \xE9, from the digits 14 and 9. A zero byte before the digit 1
// becomes \01, which reads back correctly because \0 there takes one character and is no octal
// escape.
std::string EscapeMessage(const std::vector<uint8_t>& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        switch (b) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (b >= 0x20 && b < 0x7F) {
                    out += static_cast<char>(b);
                } else {
                    out += "\\x";
                    out += kHex[b >> 4];
                    out += kHex[b & 15];
                }
        }
    }
    return out;
}

const char* StatusName(LONG status) {
    switch (status) {
        case KV_ERR_NOOPTIONS: return "no options record";
        case KV_ERR_NOTARGET: return "no target record";
        case KV_ERR_WIDTH: return "the surface width is 0";
        case KV_ERR_HEIGHT: return "the surface height is 0";
        case KV_ERR_STRIDE: return "the row stride is 0";
        case KV_ERR_NODATA: return "no message";
        case KV_ERR_FORMAT: return "unsupported bits per pixel";
        case KV_ERR_PLANES: return "planes is not 1";
        case KV_ERR_RESOLUTION: return "the units need a resolution";
        case KV_ERR_BITMAP: return "the bitmap or DIB cannot be painted";
        case KV_ERR_VERSION: return "no such version";
        case KV_ERR_FITX: return "the symbol is wider than its box";
        case KV_ERR_FITY: return "the symbol is taller than its box";
        case KV_ERR_TOOLONG: return "message too long for the version";
        case KV_ERR_APPEND: return "structured-append position or total out of range";
        case KV_ERR_GS1:
            return "not a GS1 element string the library takes (empty, a GS separator first, last or doubled, "
                   "or with Byte mode or ECI)";
        case KV_ERR_ECI: return "a backslash in the ECI form followed by neither a backslash nor six digits";
        case KV_ERR_S_DATA:
            return "version S takes one number: 1 to 6, 12 or 18 digits, no leading zero, and no append, "
                   "programming, GS1, ECI or Byte mode";
        case KV_ERR_MEMORY: return "no pixel memory";
        default: return "unknown status";
    }
}

// Groups the statuses into the command's few exit codes; a status without a case of its own, a new
// one included, ends as kExitRefused.
int ExitForStatus(LONG status) {
    switch (status) {
        case KV_OK: return kExitOk;
        case KV_ERR_TOOLONG: return kExitTooLong;
        case KV_ERR_FITX:
        case KV_ERR_FITY: return kExitNoRoom;
        case KV_ERR_GS1:
        case KV_ERR_ECI: return kExitUsage;  // the message's form, as the command checks it first
        default: return kExitRefused;
    }
}

// Rounds to four decimals, then strips what says nothing: 2.5000 gives "2.5" and 100.0000 gives
// "100". The point stops the first loop, so zeros of the whole part survive.
std::string ShortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A small negative value such as -0.00001 prints as "-0.0000" and is stripped to "-0"; it is
    // shown without the sign.
    return s == "-0" ? "0" : s;
}

// The mask drops the top byte, so there are exactly six digits, which fit the buffer with their
// terminator.
std::string HexColour(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::string VersionName(int32_t version) {
    // Indexed by the distance from KV_VERSION_S10, so the order must follow the constants up to
    // KV_VERSION_T48. ParseSmallVersion in options.cpp keeps the same list for the other
    // direction.
    static const char* const kSmall[] = {"S-10", "S-20", "S-30", "T-16", "T-32", "T-48"};
    // Versions 3 to 10 are the letters A to H: 5 gives 'A' + 2, which is C.
    if (version >= 3 && version <= 10) return std::string(1, static_cast<char>('A' + version - 3));
    if (version >= KV_VERSION_S10 && version <= KV_VERSION_T48) return kSmall[version - KV_VERSION_S10];
    if (version == kSmallestS) return "S";
    if (version == kSmallestT) return "T";
    return "?";
}

}  // namespace kvcodeone::cli
