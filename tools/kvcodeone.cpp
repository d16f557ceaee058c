// kvcodeone: write a Code One symbol to a PNG file, report its size, or read
// a symbol back from a PNG file.
//
//   kvcodeone write [options] MESSAGE OUT.png
//   kvcodeone size  [options] MESSAGE
//   kvcodeone read  IN.png
//
// The message is taken as it stands (bytes), or from a file with --file.
#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/read/reader.h"

namespace {

// Runs one command per process: the arguments become one Settings value, and write, size or read
// works from that. Writing asks the library for the symbol's size, allocates rows to match, has
// them painted and saves them through libpng; size stops after the first of these steps. Reading
// decodes a PNG into 24-bit rows and hands them to the symbol finder. Bad arguments and a message
// that cannot be loaded end with the usage text and status 2, later failures with status 1. Errors
// go to standard error, so standard output carries results only.
const char kUsage[] =
    "usage:\n"
    "  kvcodeone write [options] MESSAGE OUT.png   paint a symbol into a PNG file\n"
    "  kvcodeone size  [options] MESSAGE           print the symbol's width and height\n"
    "  kvcodeone read  IN.png                      print the message of a symbol\n"
    "options:\n"
    "  --file PATH        take the message from a file (MESSAGE is then omitted)\n"
    "  --version A..H     fixed version (default: the smallest that holds the message)\n"
    "  --module N         module width in thousandths of an inch (default 0: 5 pixels)\n"
    "  --dpi N            resolution in dots per inch (default 300)\n"
    "  --units px|in100|mm  units of the size printed by 'size' (default px)\n"
    "  --bpp 1|24         pixel format painted before saving (default 24)\n"
    "  --fore RRGGBB      colour of dark modules (default 000000)\n"
    "  --back RRGGBB      colour of light modules (default FFFFFF)\n"
    "  --append P/T       structured append: symbol P of T\n"
    "  --program          add the reader-programming marker\n"
    "  --bytes-only       write the whole message in Byte mode\n";

// The initial values are the defaults that apply when an option is absent. ParseArguments fills
// the structure once, and the commands only read it.
struct Settings {
    std::string command;
    // Arguments that are not options, in order: for write the message and then the output path, or
    // the path alone when --file supplies the message.
    std::vector<std::string> positional;
    std::string file;
    LONG version = KV_VERSION_AUTO;
    LONG moduleSize = 0;
    LONG dpi = 300;
    LONG units = KV_UNITS_PIXELS;
    int bpp = 24;
    DWORD flags = 0;
    // Position in the low byte, total in the byte above it; it counts only together with KV_APPEND
    // in flags.
    DWORD append = 0;
    uint32_t fore = 0x000000;
    uint32_t back = 0xFFFFFF;
    // Set by either colour option. Both colours are then passed on, so the one not given keeps its
    // black or white default.
    bool colours = false;
};

// Accepts null for no problem line. It returns the exit status, so callers can report and leave in
// one statement.
int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "kvcodeone: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

// Takes the text only if all of it is a number within low and high: end == text catches an empty
// string, *end catches a tail as in "12x". errno is cleared first because strtol sets it on
// overflow but does not reset it on success. out is untouched on failure, so a default survives.
bool ParseNumber(const char* text, long low, long high, LONG& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < low || v > high) return false;
    out = static_cast<LONG>(v);
    return true;
}

// The length test is needed because strtoul alone would take "FFF" as 0x000FFF. It also covers the
// case of no digits at all: with six characters present, a conversion that stops early leaves *end
// on a character, as for "GG0000". rgb changes only on success.
bool ParseColour(const char* text, uint32_t& rgb) {
    if (std::strlen(text) != 6) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 16);
    if (*end) return false;
    rgb = static_cast<uint32_t>(v);
    return true;
}

// 0xRRGGBB as written on the command line to the library's 0x00BBGGRR.
DWORD LibraryColour(uint32_t rgb) {
    // Red and blue change places and green stays: 0xFF8000 becomes 0x0080FF.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// Values without a case, KV_OK among them, give "unknown status"; callers print the number beside
// the text, so such a status can still be identified.
const char* StatusText(LONG status) {
    switch (status) {
        case KV_ERR_NOOPTIONS: return "no options";
        case KV_ERR_NOTARGET: return "no target";
        case KV_ERR_WIDTH: return "surface width is 0";
        case KV_ERR_HEIGHT: return "surface height is 0";
        case KV_ERR_STRIDE: return "stride is 0";
        case KV_ERR_NODATA: return "no message";
        case KV_ERR_FORMAT: return "unsupported pixel format";
        case KV_ERR_PLANES: return "planes must be 1";
        case KV_ERR_RESOLUTION: return "units need a resolution";
        case KV_ERR_BITMAP: return "bitmap cannot be read";
        case KV_ERR_VERSION: return "bad version";
        case KV_ERR_FITX: return "symbol too wide";
        case KV_ERR_FITY: return "symbol too tall";
        case KV_ERR_TOOLONG: return "message too long for the version";
        case KV_ERR_APPEND: return "structured-append position or total out of range";
        case KV_ERR_MEMORY: return "no pixel memory";
        default: return "unknown status";
    }
}

// Options and positional arguments may be mixed in any order after the command. On failure problem
// is set and s may be partly filled, so the caller must not go on with it. A lone "-" or an empty
// string counts as positional; a longer text that starts with a dash and is no known option is
// refused, so such a message has to come through --file.
bool ParseArguments(int argc, char** argv, Settings& s, std::string& problem) {
    if (argc < 2) {
        problem = "no command";
        return false;
    }
    // Not checked here. main compares it after all options have been parsed, so a bad option is
    // reported before an unknown command.
    s.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps i past the value, so the loop does not meet it again as an argument of its own.
        // Whatever follows is taken, even if it starts with a dash. At the end of the arguments it
        // returns false and leaves out null, which is why callers test it before they look at v.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "--file") {
            if (!value(v)) return problem = "--file needs a path", false;
            s.file = v;
        } else if (a == "--version") {
            if (!value(v) || std::strlen(v) != 1 || v[0] < 'A' || v[0] > 'H')
                return problem = "--version needs a letter A to H", false;
            // Versions A to H are 3 to 10 for the library: D gives 3 + 3 = 6. Read turns the
            // number back into a letter with the same offset.
            s.version = 3 + (v[0] - 'A');
        } else if (a == "--module") {
            if (!value(v) || !ParseNumber(v, 0, 100000, s.moduleSize))
                return problem = "--module needs 0 to 100000", false;
        } else if (a == "--dpi") {
            if (!value(v) || !ParseNumber(v, 1, 100000, s.dpi)) return problem = "--dpi needs 1 to 100000", false;
        } else if (a == "--units") {
            if (!value(v)) return problem = "--units needs px, in100 or mm", false;
            const std::string u = v;
            if (u == "px") s.units = KV_UNITS_PIXELS;
            else if (u == "in100") s.units = KV_UNITS_INCH100;
            else if (u == "mm") s.units = KV_UNITS_MM;
            else return problem = "--units needs px, in100 or mm", false;
        } else if (a == "--bpp") {
            // A local LONG, since ParseNumber writes a LONG and the setting is an int. The range
            // alone would let 2 to 23 through, hence the two extra comparisons.
            LONG bpp = 0;
            if (!value(v) || !ParseNumber(v, 1, 24, bpp) || (bpp != 1 && bpp != 24))
                return problem = "--bpp needs 1 or 24", false;
            s.bpp = bpp;
        } else if (a == "--fore" || a == "--back") {
            uint32_t& target = a == "--fore" ? s.fore : s.back;
            if (!value(v) || !ParseColour(v, target)) return problem = a + " needs RRGGBB", false;
            s.colours = true;
        } else if (a == "--append") {
            LONG p = 0, t = 0;
            const char* slash = nullptr;
            // Splits at the first slash: "3/7" gives the copy "3" and the tail "7". The temporary
            // string lives until the whole condition has been evaluated, long enough for
            // ParseNumber to read it.
            if (!value(v) || !(slash = std::strchr(v, '/')) ||
                !ParseNumber(std::string(v, slash).c_str(), 1, 255, p) || !ParseNumber(slash + 1, 1, 255, t))
                return problem = "--append needs P/T", false;
            s.flags |= KV_APPEND;
            // Both numbers are at most 255, so each fits its byte: 3/7 becomes 0x0703.
            s.append = static_cast<DWORD>(p) | static_cast<DWORD>(t) << 8;
        } else if (a == "--program") {
            s.flags |= KV_PROGRAM;
        } else if (a == "--bytes-only") {
            s.flags |= KV_BYTES_ONLY;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return problem = "unknown option " + a, false;
        } else {
            s.positional.push_back(a);
        }
    }
    return true;
}

// A file given with --file wins over the positional arguments, and messageIndex is then not used.
// An empty argument or file is a valid message of no bytes; only a missing argument is an error.
bool LoadMessage(const Settings& s, size_t messageIndex, std::vector<uint8_t>& message, std::string& problem) {
    if (!s.file.empty()) {
        std::ifstream in(s.file, std::ios::binary);
        if (!in) return problem = "cannot open " + s.file, false;
        // Stream buffer iterators pass on every byte, where formatted input would skip spaces and
        // line ends.
        message.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    if (s.positional.size() <= messageIndex) return problem = "no message", false;
    const std::string& m = s.positional[messageIndex];
    message.assign(m.begin(), m.end());
    return true;
}

// The result points into message, so that vector must outlive the options and must not be resized
// while they are in use.
KvCodeOneOptions MakeOptions(const Settings& s, const std::vector<uint8_t>& message) {
    KvCodeOneOptions o;
    // Comes before the assignments, so that nothing it sets can replace the values from the
    // command line.
    KvCodeOneWriteInit(&o, sizeof o);
    o.flags = s.flags | (s.colours ? KV_COLORS : 0);
    o.version = s.version;
    o.moduleSize = s.moduleSize;
    o.append = s.append;
    o.foreColor = LibraryColour(s.fore);
    o.backColor = LibraryColour(s.back);
    // An empty message still needs a pointer: the length 0 of an empty
    // string ends at its terminator.
    static const BYTE kEmpty[1] = {0};
    o.data = message.empty() ? kEmpty : message.data();
    o.dataLength = static_cast<LONG>(message.size());
    return o;
}

// Expects rows top to bottom, stride bytes apart, either 1-bit grey or 24-bit colour.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rows, int width, int height, int stride,
              int bpp, std::string& problem) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return problem = "cannot create " + path, false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With no error handlers given, libpng reports a failure in the calls below by jumping back to
    // this setjmp, which then returns nonzero and runs the clean-up. The null tests must stand
    // first because png_jmpbuf needs a valid png. Neither pointer is changed after setjmp, so both
    // still hold their values after a jump.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return problem = "cannot write " + path, false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, bpp == 1 ? 1 : 8, bpp == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (bpp == 24) png_set_bgr(png);  // the library stores 24-bit pixels blue first
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rows.data() + static_cast<size_t>(y) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a full disk may show up only here; the result
    // therefore decides success.
    return std::fclose(f) == 0 || (problem = "cannot write " + path, false);
}

// Any PNG as 24-bit blue-green-red rows, 4-byte aligned.
bool ReadPng(const std::string& path, std::vector<uint8_t>& rows, int& width, int& height, int& stride,
             std::string& problem) {
    png_image image;
    // libpng's simplified reader requires a zeroed structure with only the version set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return problem = "cannot read " + path, false;
    // Set between the two read calls: the first fills in the file's own format, and this asks the
    // second to convert to blue-green-red.
    image.format = PNG_FORMAT_BGR;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    // Rounds the row up to a multiple of 4: 5 pixels are 15 bytes, so the stride is 16.
    stride = (width * 3 + 3) / 4 * 4;
    rows.assign(static_cast<size_t>(stride) * height, 0);
    if (!png_image_finish_read(&image, nullptr, rows.data(), stride, nullptr)) {
        png_image_free(&image);
        return problem = "cannot decode " + path, false;
    }
    return true;
}

// Works in two passes over the library, size and then paint, because the pixel buffer has to exist
// before painting. The output file is opened only after painting succeeded, so a message that does
// not fit leaves an existing file alone.
int Write(const Settings& s) {
    std::string problem;
    std::vector<uint8_t> message;
    if (!LoadMessage(s, 0, message, problem)) return Usage(problem.c_str());
    // With --file the message takes no positional place, so the output path moves from index 1 to
    // 0.
    const size_t outIndex = s.file.empty() ? 1 : 0;
    if (s.positional.size() != outIndex + 1) return Usage("write needs a message and an output file");
    const std::string out = s.positional[outIndex];

    KvCodeOneTarget target{};
    target.dpiX = s.dpi;
    KvCodeOneOptions o = MakeOptions(s, message);
    LONG status = KvCodeOneWriteGetSize(&target, &o);
    if (status != KV_OK) {
        std::fprintf(stderr, "kvcodeone: %s (status %ld)\n", StatusText(status), static_cast<long>(status));
        return 1;
    }
    // Copied out before o is rebuilt below, which discards the results of the size call.
    const int width = o.width, height = o.height;
    // Rows are padded to 32 bits: 130 pixels take 392 bytes at 24 bits and 20 bytes at 1 bit.
    const int stride = (width * s.bpp + 31) / 32 * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height, 0);
    target.bmWidth = width;
    target.bmHeight = height;
    target.bmWidthBytes = stride;
    target.bmPlanes = 1;
    target.bmBitsPixel = static_cast<WORD>(s.bpp);
    target.bmBits = pixels.data();
    target.monoPolarity = 1;  // dark modules as 0 bits: black in a grey PNG
    // The size call has stored its results in o, so painting starts from fresh options built from
    // the same settings.
    o = MakeOptions(s, message);
    status = KvCodeOneWrite(&target, &o);
    if (status != KV_OK) {
        std::fprintf(stderr, "kvcodeone: %s (status %ld)\n", StatusText(status), static_cast<long>(status));
        return 1;
    }
    if (!WritePng(out, pixels, width, height, stride, s.bpp, problem)) {
        std::fprintf(stderr, "kvcodeone: %s\n", problem.c_str());
        return 1;
    }
    std::printf("%s: %d x %d pixels\n", out.c_str(), width, height);
    return 0;
}

int Size(const Settings& s) {
    std::string problem;
    std::vector<uint8_t> message;
    if (!LoadMessage(s, 0, message, problem)) return Usage(problem.c_str());
    KvCodeOneTarget target{};
    target.dpiX = s.dpi;
    KvCodeOneOptions o = MakeOptions(s, message);
    // Only this command passes the units on. Write needs pixels for its buffer and leaves the
    // field as the initialiser set it.
    o.units = s.units;
    const LONG status = KvCodeOneWriteGetSize(&target, &o);
    if (status != KV_OK) {
        std::fprintf(stderr, "kvcodeone: %s (status %ld)\n", StatusText(status), static_cast<long>(status));
        return 1;
    }
    std::printf("%ld %ld\n", static_cast<long>(o.width), static_cast<long>(o.height));
    return 0;
}

int Read(const Settings& s) {
    if (s.positional.size() != 1) return Usage("read needs one PNG file");
    std::string problem;
    std::vector<uint8_t> rows;
    int width = 0, height = 0, stride = 0;
    if (!ReadPng(s.positional[0], rows, width, height, stride, problem)) {
        std::fprintf(stderr, "kvcodeone: %s\n", problem.c_str());
        return 1;
    }
    // The surface refers to the bytes in rows without owning them, so rows must stay alive and
    // unchanged during the search.
    kvcodeone::Surface surface{rows.data(), stride, height, 24, 0};
    const auto result = kvcodeone::reader::FindAndReadSymbol(surface, width);
    if (result.status != kvcodeone::reader::ReadStatus::kOk) {
        std::fprintf(stderr, "kvcodeone: %s\n", kvcodeone::reader::ReadStatusName(result.status));
        return 1;
    }
    const auto& m = result.message;
    // This report goes to standard error, so redirecting standard output captures the message
    // without it.
    std::fprintf(stderr, "version %c, %d codewords corrected", 'A' + result.placement.version - 3,
                 static_cast<int>(result.corrected));
    if (m.append) std::fprintf(stderr, ", structured append %d of %d", m.appendPosition, m.appendTotal);
    if (m.program) std::fprintf(stderr, ", reader programming");
    std::fprintf(stderr, "\n");
    // Written by length, since a message may contain zero bytes. The line end after it is not part
    // of the message.
    std::fwrite(m.bytes.data(), 1, m.bytes.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    std::string problem;
    if (!ParseArguments(argc, argv, s, problem)) return Usage(problem.c_str());
    if (s.command == "write") return Write(s);
    if (s.command == "size") return Size(s);
    if (s.command == "read") return Read(s);
    // Help that was asked for goes to standard output with status 0, unlike the same text printed
    // for a mistake.
    if (s.command == "--help" || s.command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return Usage(("unknown command " + s.command).c_str());
}
