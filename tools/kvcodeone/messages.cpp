// The words of the command: library statuses, escaped messages, colours.
#include <cstdio>

#include "tools/kvcodeone/cli.h"

namespace kvcodeone::cli {

int Fail(int code, const std::string& what) {
    std::fprintf(stderr, "kvcodeone: %s\n", what.c_str());
    return code;
}

void Warn(const std::string& what) { std::fprintf(stderr, "kvcodeone: warning: %s\n", what.c_str()); }

const char* FormatName(Format format) {
    switch (format) {
        case Format::kPng: return "PNG";
        case Format::kBmp: return "BMP";
        case Format::kSvg: return "SVG";
        case Format::kText: return "text";
        case Format::kRaw: return "raw";
        default: return "no format";
    }
}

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

std::string HexColour(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::string VersionName(int32_t version) {
    static const char* const kSmall[] = {"S-10", "S-20", "S-30", "T-16", "T-32", "T-48"};
    if (version >= 3 && version <= 10) return std::string(1, static_cast<char>('A' + version - 3));
    if (version >= KV_VERSION_S10 && version <= KV_VERSION_T48) return kSmall[version - KV_VERSION_S10];
    if (version == kSmallestS) return "S";
    if (version == kSmallestT) return "T";
    return "?";
}

}  // namespace kvcodeone::cli
