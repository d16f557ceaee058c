// kvcodeone: write a Code One symbol to an image file, report its size, or
// read a symbol back from an image. kvcodeone --help lists the commands.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "src/read/reader.h"
#include "tools/kvcodeone/cli.h"
#include "tools/kvcodeone/find_symbols.h"
#include "src/gs1/element_string.h"
#include "tools/kvcodeone/image.h"
#include "tools/kvcodeone/symbol.h"

namespace kvcodeone::cli {
namespace {

int Usage(const char* command, const std::string& problem) {
    std::fprintf(stderr, "kvcodeone: %s: %s\n", command, problem.c_str());
    return kExitUsage;
}

Format FormatOfName(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return Format::kNone;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext == "png") return Format::kPng;
    if (ext == "bmp") return Format::kBmp;
    if (ext == "svg") return Format::kSvg;
    if (ext == "txt") return Format::kText;
    if (ext == "raw") return Format::kRaw;
    return Format::kNone;
}

// The operands of write and size: which is the message, which the output.
int SplitOperands(const Settings& s, bool wantsOutput, const std::string*& message, std::string& output) {
    const char* command = wantsOutput ? "write" : "size";
    const std::vector<std::string>& p = s.positional;
    size_t used = 0;
    message = nullptr;
    if (!s.hasFile && p.size() > (wantsOutput && !s.hasOutput ? 1u : 0u)) message = &p[used++];
    if (wantsOutput) {
        if (s.hasOutput) output = s.output;
        else if (used < p.size()) output = p[used++];
        else return Usage(command, "no output file: give one after the message, or -o FILE ('-': standard output)");
    }
    if (message && s.hasFile) return Usage(command, "both a message and --file: give one");
    if (used < p.size()) return Usage(command, "unexpected operand '" + p[used] + "'");
    return kExitOk;
}

// Options that the chosen format cannot honour are errors, never silently dropped.
int CheckWriteCombination(const Settings& s, Format format, int bpp) {
    const std::string f = FormatName(format);
    const bool geometry = format == Format::kPng || format == Format::kBmp || format == Format::kRaw;
    const bool colours = s.hasFore || s.hasBack;
    if (!geometry && s.bpp) return Usage("write", "--bpp has no effect with " + f + " output");
    if (format == Format::kPng && bpp == 16)
        return Usage("write", "PNG has no 16-bit format of the library's pixels: use BMP or raw for 16 bits");
    if (format == Format::kText) {
        if (colours) return Usage("write", "colours have no effect with text output");
        if (s.hasModule || s.scale || s.hasDpi)
            return Usage("write", "the module size and resolution have no effect with text output");
        if (s.flags & KV_TRANSPARENT) return Usage("write", "--transparent has no effect with text output");
    }
    if ((s.flags & KV_TRANSPARENT) && !(format == Format::kSvg || (format == Format::kPng && bpp == 32)))
        return Usage("write", "--transparent needs PNG at 32 bits per pixel or SVG (" + f + " at " +
                                  std::to_string(bpp) + " bits has no transparent pixels)");
    if ((s.flags & KV_TRANSPARENT) && s.hasBack)
        return Usage("write", "--back has no effect with --transparent");
    if (colours && bpp == 1 && format != Format::kBmp)
        return Usage("write", "colours have no effect at 1 bit per pixel in " + f + ": it is black and white");
    if (s.bitOrder >= 0 && !(format == Format::kRaw && (bpp == 1 || bpp == 4)))
        return Usage("write", "--bit-order applies to raw output at 1 and 4 bits per pixel only (" + f +
                                  " files keep the leftmost pixel in the high bits)");
    if (s.polarity >= 0 && !((format == Format::kBmp || format == Format::kRaw) && bpp == 1))
        return Usage("write", "--dark-bit applies to BMP and raw output at 1 bit per pixel only");
    if (!geometry && (s.hasCanvas || s.hasBox || s.hasAlign))
        return Usage("write", "--canvas, --box and --align have no effect with " + f + " output");
    if ((s.hasBox || s.hasAlign) && !s.hasCanvas)
        return Usage("write", "--box and --align place the symbol on a --canvas: give its size");
    if (s.hasUnits && !s.hasCanvas)
        return Usage("write", "--units has no effect with write unless --canvas or --box is given");
    return kExitOk;
}

// An image the command would hold in memory, above the limits that read
// applies to the images it takes: refused before anything is allocated.
// The image is the canvas asked for, or otherwise the symbol's size.
int CheckImageSize(const char* command, bool canvas, int64_t width, int64_t height, int bpp) {
    const std::string subject = std::string(command) + (canvas ? ": --canvas: " : ": ");
    const char* hint = canvas ? "" : " (a smaller --module or --scale, or a lower --dpi, makes a smaller image)";
    std::string problem;
    if (!ImageWithinLimits(static_cast<uint64_t>(width), static_cast<uint64_t>(height), problem))
        return Fail(kExitNoRoom, subject + problem + hint);
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bpp) + 31) / 32 * 4;
    if (rowBytes * static_cast<uint64_t>(height) > kMaxImageFileBytes)
        return Fail(kExitNoRoom, subject + "image of " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels at " + std::to_string(bpp) +
                                     " bits is larger than the limit of " + std::to_string(kMaxImageFileBytes) +
                                     " bytes of pixels" + hint);
    return kExitOk;
}

int Refused(LONG status, const Settings& s, const std::vector<uint8_t>& message, int32_t w, int32_t h) {
    return Fail(ExitForStatus(status), std::string(s.command == Command::kSize ? "size" : "write") + ": " +
                                           DescribeStatus(status, s, message, w, h));
}

int Write(Settings& s) {
    const std::string* argument = nullptr;
    std::string output;
    if (int e = SplitOperands(s, true, argument, output)) return e;
    Format format = s.format;
    const bool standardOutput = output == "-" || output == "/dev/stdout";
    const Format named = standardOutput ? Format::kNone : FormatOfName(output);
    if (format == Format::kNone) format = standardOutput ? Format::kPng : named;
    if (format == Format::kNone)
        return Usage("write", "cannot tell the format of '" + output + "': use .png, .bmp, .svg, .txt or .raw, or -t");
    if (named != Format::kNone && named != format)
        return Usage("write", std::string("--type ") + FormatName(format) + " disagrees with the name '" + output + "'");
    const int bpp = s.bpp ? s.bpp : (format == Format::kPng && (s.flags & KV_TRANSPARENT)) ? 32 : 24;
    if (int e = CheckWriteCombination(s, format, bpp)) return e;
    if (int e = ResolveModuleSize(s)) return e;
    std::vector<uint8_t> message;
    if (int e = LoadMessage(s, argument, message)) return e;

    std::vector<uint8_t> bytes;
    int32_t width = 0, height = 0, version = 0;
    if (format == Format::kSvg || format == Format::kText) {
        Modules modules;
        const LONG status = PaintModules(s, message, modules);
        if (status != KV_OK) return Refused(status, s, message, 0, 0);
        std::string text;
        if (format == Format::kText) {
            text = EncodeText(modules);
        } else {
            const double mm = ModulePixels(s) * 25.4 / s.dpiX;
            text = EncodeSvg(modules, mm, s.fore, s.back, s.flags & KV_TRANSPARENT);
        }
        bytes.assign(text.begin(), text.end());
        return WriteOutput(output, bytes);
    }

    int64_t imageWidth = 0, imageHeight = 0;
    if (s.hasCanvas) {
        std::string problem;
        if (!CanvasPixels(s, imageWidth, imageHeight, problem)) return Usage("write", problem);
    } else {
        const LONG status = MeasureSymbol(s, message, width, height, version);
        if (status != KV_OK) return Refused(status, s, message, 0, 0);
        imageWidth = width;
        imageHeight = height;
    }
    if (int e = CheckImageSize("write", s.hasCanvas, imageWidth, imageHeight, bpp)) return e;
    width = static_cast<int32_t>(imageWidth);  // within the limits
    height = static_cast<int32_t>(imageHeight);
    const ColourForm form = format == Format::kRaw ? ColourForm::kLibrary
                            : bpp == 32 ? (format == Format::kPng ? ColourForm::kRgba : ColourForm::kBgrx)
                            : bpp == 16 ? ColourForm::kRgb555
                                        : ColourForm::kLibrary;
    const int polarity = s.polarity >= 0 ? s.polarity : 1;  // dark modules 0 bits: black in grey and BMP
    bool visible = true;
    if (format == Format::kBmp) {
        BmpRequest request;
        request.width = width;
        request.height = height;
        request.bpp = bpp;
        request.dpiX = s.dpiX;
        request.dpiY = s.dpiY ? s.dpiY : s.dpiX;
        request.fore = s.fore;
        request.back = s.back;
        request.polarity = polarity;
        request.canvas = s.hasCanvas;
        KvCodeOneOptions options = MakeOptions(s, message, form);
        const LONG status = PaintBmp(request, options, bytes);
        if (status != KV_OK) return Refused(status, s, message, width, height);
        // The pixels end the file; row order does not matter for the check.
        const int32_t rowSize = static_cast<int32_t>((int64_t{width} * bpp + 31) / 32 * 4);
        const size_t pixelBytes = static_cast<size_t>(rowSize) * static_cast<size_t>(height);
        visible = ShowsSymbol(bytes.data() + (bytes.size() - pixelBytes), rowSize, width, height, bpp, 0);
    } else {
        Painted painted;
        const LONG status = PaintSurface(s, message, width, height, bpp, polarity, form, painted);
        if (status != KV_OK) return Refused(status, s, message, width, height);
        visible = ShowsSymbol(painted.pixels.data(), painted.stride, width, height, bpp, s.bitOrder > 0 ? 1 : 0);
        if (format == Format::kRaw) {
            bytes = EncodeRaw(painted);
        } else {
            std::string problem;
            if (!EncodePng(painted, bytes, problem)) return Fail(kExitOutput, output + ": " + problem);
        }
    }
    if (!visible)
        return Usage("write", "--fore " + HexColour(s.fore) + " and --back " + HexColour(s.back) +
                                  " give the same pixel value at " + std::to_string(bpp) +
                                  " bits per pixel: the symbol would be invisible");
    return WriteOutput(output, bytes);
}

int Size(Settings& s) {
    const std::string* argument = nullptr;
    std::string unused;
    if (int e = SplitOperands(s, false, argument, unused)) return e;
    if (int e = ResolveModuleSize(s)) return e;
    std::vector<uint8_t> message;
    if (int e = LoadMessage(s, argument, message)) return e;
    int32_t width = 0, height = 0, version = 0;
    LONG status = MeasureSymbol(s, message, width, height, version);
    if (status != KV_OK) return Refused(status, s, message, 0, 0);
    // What write refuses, size refuses: an image too large to hold, and
    // (painted at 1 bit, in memory) whatever the library refuses.
    if (int e = CheckImageSize("size", false, width, height, 1)) return e;
    Painted painted;
    status = PaintSurface(s, message, width, height, 1, 1, ColourForm::kLibrary, painted);
    if (status != KV_OK) return Refused(status, s, message, width, height);
    KvCodeOneTarget target{};
    target.dpiX = s.dpiX;
    target.dpiY = s.dpiY;
    KvCodeOneOptions o = MakeOptions(s, message);
    o.units = s.units;
    status = KvCodeOneWriteGetSize(&target, &o);
    if (status != KV_OK) return Refused(status, s, message, 0, 0);
    const char* unit = s.units == KV_UNITS_MM ? "mm" : s.units == KV_UNITS_INCH100 ? "in100" : "px";
    std::printf("%ld %ld %s %s\n", static_cast<long>(o.width), static_cast<long>(o.height), unit,
                VersionName(version).c_str());
    return kExitOk;
}

// "3 at 0, 26 at 3": each segment's ECI ("none" before the first
// designation) and the byte of the message where it begins.
std::string DescribeEciSegments(const std::vector<reader::EciSegment>& segments) {
    std::string out;
    for (const auto& segment : segments) {
        if (!out.empty()) out += ", ";
        out += (segment.eci < 0 ? std::string("none") : std::to_string(segment.eci)) + " at " +
               std::to_string(segment.begin);
    }
    return out;
}

// The lines of --info for one symbol.
void PrintInfo(const reader::ReadResult& result) {
    const auto& m = result.message;
    const double* c = result.corners;
    std::printf("version: %s\n", VersionName(result.placement.version).c_str());
    if (m.append && m.appendTotal) std::printf("append: %d/%d\n", m.appendPosition, m.appendTotal);
    else std::printf("append: %s\n", m.append ? "marked, no position" : "none");
    std::printf("programming: %s\n", m.program ? "yes" : "no");
    std::printf("orientation: %d%s\n", static_cast<int>(result.placement.rotation),
                result.placement.mirrored ? " mirrored" : "");
    std::printf("corners: %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f\n", c[0], c[1], c[2], c[3], c[4], c[5], c[6],
                c[7]);
    // Rounded as printed: 359.96 is 0.0, never 360.0.
    const double angle = std::round(result.angle * 10) / 10;
    std::printf("angle: %.1f\n", angle >= 360 || angle == 0 ? 0.0 : angle);
    std::printf("erasures: %d\n", static_cast<int>(result.erasures));
    std::printf("corrected: %d\n", static_cast<int>(result.corrected));
    if (m.gs1) std::printf("gs1: yes\n");
    if (m.eci) std::printf("eci: %s\n", DescribeEciSegments(m.eciSegments).c_str());
    std::printf("message: %s\n", EscapeMessage(m.bytes).c_str());
}

// The GS1 human form of one symbol and a newline; an exit status after
// reporting why not. which names the symbol among several ("" for one).
int PrintGs1(const reader::DecodedMessage& m, const std::string& name, const std::string& which) {
    const std::string subject = "read: " + name + ": ";
    if (!m.gs1) return Fail(kExitInput, subject + (which.empty() ? "the symbol" : which) + " holds no GS1 data");
    std::string human;
    if (!gs1::Gs1HumanForm(std::string_view(reinterpret_cast<const char*>(m.bytes.data()), m.bytes.size()), human)) {
        // The start is enough to recognise it, and keeps the line short.
        const bool cut = m.bytes.size() > 60;
        const std::vector<uint8_t> start(m.bytes.begin(), cut ? m.bytes.begin() + 60 : m.bytes.end());
        return Fail(kExitInput, subject + (which.empty() ? "the GS1 data" : "the GS1 data of " + which) +
                                    " cannot be split into elements: " + EscapeMessage(start) + (cut ? "..." : ""));
    }
    std::printf("%s\n", human.c_str());
    return kExitOk;
}

int Read(const Settings& s) {
    if (s.positional.size() > 1) return Usage("read", "one image at a time: unexpected operand '" + s.positional[1] + "'");
    const std::string path = s.positional.empty() ? "-" : s.positional[0];
    const std::string name = path == "-" ? "standard input" : path;
    std::vector<uint8_t> file;
    const std::string tooLarge = "file larger than the limit of " + std::to_string(kMaxImageFileBytes) + " bytes";
    if (int e = ReadInput(path, kMaxImageFileBytes, tooLarge.c_str(), kExitInput, file)) return e;
    if (file.empty()) return Fail(kExitInput, name + ": empty file, no image");
    DecodedImage image;
    std::string problem;
    bool decoded;
    if (LooksLikePng(file.data(), file.size())) decoded = DecodePng(file.data(), file.size(), image, problem);
    else if (LooksLikeJpeg(file.data(), file.size())) decoded = DecodeJpeg(file.data(), file.size(), image, problem);
    else if (LooksLikeBmp(file.data(), file.size())) decoded = DecodeBmp(file.data(), file.size(), image, problem);
    else return Fail(kExitInput, name + ": not a PNG, JPEG or BMP image");
    if (!decoded) return Fail(kExitInput, name + ": " + problem);

    const SymbolsFound found = FindSymbols(image, s.all);
    if (found.symbols.empty()) {
        const reader::ReadResult& clean = found.clean;
        if (clean.status == reader::ReadStatus::kNotFound)
            return Fail(kExitInput, "no Code One symbol found in " + name);
        return Fail(kExitInput, name + ": a version " + VersionName(clean.placement.version) +
                                    " symbol that cannot be read: " + reader::ReadStatusName(clean.status));
    }
    // One symbol, the first, unless --all; then each in turn, and raw bytes,
    // which have no separator, as lines of text.
    const size_t count = s.all ? found.symbols.size() : 1;
    int status = kExitOk;
    for (size_t k = 0; k < count; ++k) {
        const reader::ReadResult& result = found.symbols[k];
        const auto& m = result.message;
        if (s.info) {
            if (s.all) std::printf("%ssymbol: %zu of %zu\n", k ? "\n" : "", k + 1, count);
            PrintInfo(result);
        } else if (s.gs1) {
            const std::string which =
                s.all ? "symbol " + std::to_string(k + 1) + " of " + std::to_string(count) : std::string();
            if (int e = PrintGs1(m, name, which)) status = e;
        } else if (s.escapes || s.text || s.all) {
            std::printf("%s\n", EscapeMessage(m.bytes).c_str());
        } else if (!m.bytes.empty()) {
            std::fwrite(m.bytes.data(), 1, m.bytes.size(), stdout);
        }
    }
    return status;  // a failed write to standard output is found at its close
}

// Standard output closed, as GNU tools close it: a write that failed,
// even one found only when the last buffer goes out at the close (a full
// device, a closed pipe), is an error, never a success.
int CloseStandardOutput(int status) {
    errno = 0;
    const bool failed = std::ferror(stdout) != 0;
    if (std::fclose(stdout) == 0 && !failed) return status;
    if (errno != 0)
        std::fprintf(stderr, "kvcodeone: write error: %s\n", std::strerror(errno));
    else
        std::fprintf(stderr, "kvcodeone: write error\n");
    return status != kExitOk ? status : kExitOutput;
}

int Run(int argc, char** argv) {
    Settings settings;
    bool done = false;
    const int status = ParseCommandLine(argc, argv, settings, done);
    if (done) return status;
    switch (settings.command) {
        case Command::kWrite: return Write(settings);
        case Command::kSize: return Size(settings);
        case Command::kRead: return Read(settings);
        default: return kExitUsage;
    }
}

}  // namespace
}  // namespace kvcodeone::cli

int main(int argc, char** argv) {
    using namespace kvcodeone::cli;
    int status;
    try {
        status = Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Within the limits, memory may still run out: an error, not an abort.
        std::fprintf(stderr, "kvcodeone: out of memory\n");
        status = kExitRefused;
    }
    return CloseStandardOutput(status);
}
