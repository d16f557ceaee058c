// The kvcodeone command: what its parts share. options.cpp parses the
// command line and loads the message, messages.cpp words the errors, symbol.cpp
// drives the library, output.cpp stores the result; each image format has
// its own file (png_format.cpp, bmp_format.cpp, svg_format.cpp,
// text_format.cpp, raw_format.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvcodeone.h"

namespace kvcodeone::cli {

// -s S and -s T: the smallest S or T that holds the message, chosen by the
// command (the library takes only the sizes by name).
constexpr LONG kSmallestS = -KV_VERSION_S10;
constexpr LONG kSmallestT = -KV_VERSION_T16;

// Exit statuses, listed in every --help.
enum Exit : int {
    kExitOk = 0,
    kExitRefused = 1,   // the library refused the request (any other status)
    kExitUsage = 2,     // bad command line
    kExitInput = 3,     // an input file cannot be read or holds no symbol
    kExitTooLong = 4,   // the message does not fit the version (or any version)
    kExitNoRoom = 5,    // the symbol does not fit the canvas or the placement box
    kExitOutput = 6,    // the output cannot be written
};

enum class Command { kNone, kWrite, kSize, kRead };
enum class Format { kNone, kPng, kBmp, kSvg, kText, kRaw, kEps, kPdf, kTiff, kGif, kUtf8, kAnsi };

const char* FormatName(Format format);
// The format of a --type name, any case ("png", "TIFF", "utf8"), or kNone.
Format FormatOfType(const std::string& type);
// The format of a file name's extension, any case, or kNone.
Format FormatOfName(const std::string& path);
// Whether this build writes the format (TIFF and GIF need their libraries).
bool FormatBuiltIn(Format format);
// Why a format this build lacks is refused: "TIFF is not supported by this
// build of kvcodeone (it was built without libtiff)".
std::string NotBuiltIn(const char* format, const char* library);

// size's unit of whole inches, beside the library's units.
constexpr LONG kUnitsInch = 100;

// The largest message any symbol can hold: Decimal mode packs 12 digits into
// 5 codewords, and version H holds 1480 data codewords.
constexpr int32_t kMaxMessageBytes = 1480 * 12 / 5;

// Images read are refused above these sizes, before any pixel memory is
// allocated: a side of 16384 pixels, 64 megapixels, and a file of 256 MiB.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t{1} << 26;
constexpr uint64_t kMaxImageFileBytes = uint64_t{1} << 28;

struct Settings {
    Command command = Command::kNone;
    std::vector<std::string> positional;

    // Message.
    bool hasFile = false;
    std::string file;  // "-" is standard input
    bool escapes = false;
    bool gs1 = false;         // write, size: the message is the GS1 human form; read: print it so
    bool hasEci = false;      // the message is one segment of ECI eci
    LONG eci = 0;
    bool eciEscapes = false;  // the message is in the ECI protocol form already
    bool binary = false;      // the message's bytes as given, not text (as --file and standard input are)

    // Output.
    bool hasOutput = false;
    std::string output;  // "-" is standard output
    Format format = Format::kNone;

    // Symbol.
    LONG version = KV_VERSION_AUTO;  // or kSmallestS, kSmallestT
    bool hasModule = false;
    LONG moduleSize = 0;  // thousandths of an inch
    LONG scale = 0;       // whole pixels per module; 0 when not asked for
    bool hasDpi = false;
    LONG dpiX = 300;
    LONG dpiY = 0;
    bool hasUnits = false;
    LONG units = KV_UNITS_PIXELS;
    bool hasCanvas = false;
    LONG canvasWidth = 0, canvasHeight = 0;
    bool hasBox = false;
    LONG boxLeft = 0, boxTop = 0, boxWidth = 0, boxHeight = 0;
    bool hasAlign = false;
    DWORD align = 0;
    DWORD flags = 0;  // KV_APPEND, KV_PROGRAM, KV_BYTES_ONLY, KV_SMALLEST, KV_TRANSPARENT, KV_GS1, KV_ECI
    DWORD append = 0;
    bool hasFore = false, hasBack = false;
    uint32_t fore = 0x000000;  // 0xRRGGBB as written
    uint32_t back = 0xFFFFFF;
    int bpp = 0;  // 0: the format's default
    int bitOrder = -1;
    int polarity = -1;  // monoPolarity: 0 dark modules are 1 bits, 1 they are 0 bits
    bool hasQuiet = false;
    LONG quiet = 2;     // the quiet zone in modules, on every side
    int rotate = 0;     // degrees clockwise: 0, 90, 180 or 270

    // write --batch: one symbol a line (a NUL-ended record with batchNul).
    bool hasBatch = false;
    bool batchNul = false;
    std::string batch;  // "-" is standard input

    // read.
    bool info = false;
    bool text = false;
    bool all = false;  // every symbol of the image, not only the first
    bool hasAnnotate = false;
    std::string annotate;  // a PNG copy of the input with the symbols found outlined
};

// Reports "kvcodeone: WHAT" on standard error and gives code back.
int Fail(int code, const std::string& what);
void Warn(const std::string& what);
// A line of its own on standard error, "kvcodeone: " before it.
void Note(const std::string& what);
// While a batch runs: the item that reports name in its errors ("" none),
// after the command's "write: ".
void SetItemName(const std::string& name);
// Whether a progress bar stands on standard error's last line, to be
// cleared before any message.
void SetProgressShown(bool shown);

// ---- options.cpp ----

// Parses argv; returns kExitOk, or the exit status after printing help,
// the version or an error (done is then true).
int ParseCommandLine(int argc, char** argv, Settings& settings, bool& done);
// Loads the message from its argument, file or standard input, and turns it
// into what the library takes: the GS1 element string of --gs1, the ECI
// protocol form of --eci. Returns 0 or an exit status after reporting the problem.
// A message typed as an argument is text (see --binary). given, when set,
// is the message's bytes instead of the argument (a line of a batch). May
// set the settings' ECI (26, for text beyond ISO 8859-1).
int LoadMessage(Settings& settings, const std::string* argument, std::vector<uint8_t>& message,
                const std::vector<uint8_t>* given = nullptr);
// \xNN, \\, \n, \r, \t and \0 to bytes; false with a reason for anything else.
bool UnescapeMessage(const std::vector<uint8_t>& text, std::vector<uint8_t>& bytes, std::string& problem);
// Whether text is in the ECI protocol form: every backslash followed by a
// backslash or six digits. False with the problem, naming the byte, if not.
bool CheckEciEscapes(const std::vector<uint8_t>& text, std::string& problem);

// ---- messages.cpp ----

// The message as one line of text: printable ASCII as it stands, \\ \n \r \t
// \0 and \xNN for the rest; UnescapeMessage turns it back into the bytes.
std::string EscapeMessage(const std::vector<uint8_t>& bytes);
const char* StatusName(LONG status);
int ExitForStatus(LONG status);
std::string HexColour(uint32_t rgb);
// A number to four decimals, trailing zeros dropped: "0.254", "12".
std::string ShortNumber(double value);
// "A" to "H", "S-10" to "T-48"; "S" and "T" for the smallest of the kind
// (kSmallestS, kSmallestT), "?" for anything else.
std::string VersionName(int32_t version);

// ---- output.cpp ----

// Writes bytes to path through a temporary file in the same folder that is
// renamed into place only when everything was written; "-" is standard output.
int WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a whole file ("-": standard input), at most limit bytes; more is an
// error. Returns 0 or an exit status after reporting the problem.
int ReadInput(const std::string& path, uint64_t limit, const char* tooLong, int tooLongExit,
              std::vector<uint8_t>& bytes);

}  // namespace kvcodeone::cli
