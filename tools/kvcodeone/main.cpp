// kvcodeone: write a Code One symbol to an image file, report its size, or
// read a symbol back from an image. kvcodeone --help lists the commands.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "src/gs1/element_string.h"
#include "src/read/reader.h"
#include "tools/kvcodeone/cli.h"
#include "tools/kvcodeone/find_symbols.h"
#include "tools/kvcodeone/image.h"
#include "tools/kvcodeone/symbol.h"

namespace kvcodeone::cli {
namespace {

// Prints one line on standard error and returns kExitUsage, so that a caller can report a problem
// and leave in a single return statement.
int Usage(const char* command, const std::string& problem) {
    std::fprintf(stderr, "kvcodeone: %s: %s\n", command, problem.c_str());
    return kExitUsage;
}

// The operands of write and size: which is the message, which the output.
int SplitOperands(const Settings& s, bool wantsOutput, const std::string*& message, std::string& output) {
    const char* command = wantsOutput ? "write" : "size";
    const std::vector<std::string>& p = s.positional;
    // Counts the operands taken so far, left to right; whatever is left over at the end is
    // reported as unexpected.
    size_t used = 0;
    message = nullptr;
    // For write without -o one operand is held back for the output. "write out.png" has one
    // operand, which is not more than 1, so message stays null and out.png becomes the output;
    // "write HELLO out.png" takes HELLO as the message. For size, or with -o, the first operand is
    // already the message. With --file no operand is taken as a message.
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

// Raster formats: painted pixels. The others are made from the modules.
bool IsRaster(Format f) {
    return f == Format::kPng || f == Format::kBmp || f == Format::kRaw || f == Format::kTiff || f == Format::kGif;
}

bool IsTerminalOrText(Format f) { return f == Format::kText || f == Format::kUtf8 || f == Format::kAnsi; }

// Options that the chosen format cannot honour are errors, never silently dropped.
int CheckWriteCombination(const Settings& s, Format format, int bpp) {
    const std::string f = FormatName(format);
    const bool geometry = IsRaster(format);
    const bool colours = s.hasFore || s.hasBack;
    // Comes first, so that a format left out of the build is reported as such and not through a
    // complaint about one of its options.
    if (!FormatBuiltIn(format))
        return Usage("write", NotBuiltIn(f.c_str(), format == Format::kTiff ? "libtiff" : "giflib"));
    // GIF is painted like the other raster formats, at the 24 or 32 bits that DefaultBpp picks,
    // but the depth is not the user's to choose.
    if ((!geometry || format == Format::kGif) && s.bpp)
        return Usage("write", "--bpp has no effect with " + f + " output");
    if ((format == Format::kPng || format == Format::kTiff) && bpp == 16)
        return Usage("write", f + " has no 16-bit format of the library's pixels: use BMP or raw for 16 bits");
    if (IsTerminalOrText(format)) {
        if (colours) return Usage("write", "colours have no effect with " + f + " output");
        if (s.hasModule || s.scale || s.hasDpi)
            return Usage("write", "the module size and resolution have no effect with " + f + " output");
        if (s.flags & KV_TRANSPARENT) return Usage("write", "--transparent has no effect with " + f + " output");
    }
    // The formats that can leave the background out. PNG and TIFF need 32 bits for it, which
    // DefaultBpp gives them when --transparent comes without --bpp; BMP and raw are refused at any
    // depth.
    const bool clear = format == Format::kSvg || format == Format::kEps || format == Format::kPdf ||
                       format == Format::kGif || ((format == Format::kPng || format == Format::kTiff) && bpp == 32);
    if ((s.flags & KV_TRANSPARENT) && !clear)
        return Usage("write", "--transparent needs PNG or TIFF at 32 bits per pixel, GIF, SVG, EPS or PDF (" + f +
                                  " at " + std::to_string(bpp) + " bits has no transparent pixels)");
    if ((s.flags & KV_TRANSPARENT) && s.hasBack)
        return Usage("write", "--back has no effect with --transparent");
    // BMP is let through at 1 bit because its two colours go into the request that PaintBmp takes.
    if (colours && bpp == 1 && format != Format::kBmp && geometry)
        return Usage("write", "colours have no effect at 1 bit per pixel in " + f + ": it is black and white");
    // A negative bitOrder means that the option was not given, so an explicit 0 is still checked
    // here. The same holds for polarity below.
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
    if (s.units == kUnitsInch)
        return Usage("write", "--units in is for size: --canvas and --box take px, in100 or mm");
    // A scale of 0 stands for no --scale at all, so it passes; 1 to 4 are refused. WriteOne does
    // no layout of its own when there is a canvas, so nothing later could carry these options out.
    if (s.hasCanvas && (s.hasQuiet || s.rotate || (s.scale > 0 && s.scale < 5)))
        return Usage("write", "--quiet, --rotate and --scale below 5 cannot go with --canvas: the library places "
                              "the symbol on the canvas as it paints it");
    return kExitOk;
}

// An image the command would hold in memory, above the limits that read
// applies to the images it takes: refused before anything is allocated.
// The image is the canvas asked for, or otherwise the symbol's size.
int CheckImageSize(const char* command, bool canvas, int64_t width, int64_t height, int bpp) {
    const std::string subject = std::string(command) + (canvas ? ": --canvas: " : ": ");
    const char* hint = canvas ? "" : " (a smaller --module or --scale, or a lower --dpi, makes a smaller image)";
    std::string problem;
    // The two sides are checked before the byte count is formed from them, and both checks need
    // numbers only, no pixels.
    if (!ImageWithinLimits(static_cast<uint64_t>(width), static_cast<uint64_t>(height), problem))
        return Fail(kExitNoRoom, subject + problem + hint);
    // Rows are counted as whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 words, so 32 bytes and not 30.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bpp) + 31) / 32 * 4;
    if (rowBytes * static_cast<uint64_t>(height) > kMaxImageFileBytes)
        return Fail(kExitNoRoom, subject + "image of " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels at " + std::to_string(bpp) +
                                     " bits is larger than the limit of " + std::to_string(kMaxImageFileBytes) +
                                     " bytes of pixels" + hint);
    return kExitOk;
}

// Turns a status of the library into a message and an exit status. w and h are the image size that
// was asked for; callers pass 0, 0 when the failure came before a size was known.
int Refused(LONG status, const Settings& s, const std::vector<uint8_t>& message, int32_t w, int32_t h) {
    return Fail(ExitForStatus(status), std::string(s.command == Command::kSize ? "size" : "write") + ": " +
                                           DescribeStatus(status, s, message, w, h));
}

// The format of OUTPUT (or of --type), or an exit status after reporting.
int ChooseFormat(const Settings& s, const std::string& output, Format& format) {
    format = s.format;
    // Both spellings of standard output carry no format in their name, so PNG is the default there
    // unless --type says otherwise.
    const bool standardOutput = output == "-" || output == "/dev/stdout";
    // Worked out even when --type is given, because the two are compared below.
    const Format named = standardOutput ? Format::kNone : FormatOfName(output);
    if (format == Format::kNone) format = standardOutput ? Format::kPng : named;
    if (format == Format::kNone)
        return Usage("write", "cannot tell the format of '" + output +
                                  "': use .png, .bmp, .svg, .eps, .pdf, .tiff, .gif, .txt or .raw, or -t");
    // Only a name that stands for another format conflicts with --type. Where FormatOfName finds
    // no format in the name, --type decides alone.
    if (named != Format::kNone && named != format)
        return Usage("write", std::string("--type ") + FormatName(format) + " disagrees with the name '" + output + "'");
    return kExitOk;
}

// The depth to paint at: --bpp if given, else 32 for a transparent PNG, TIFF or GIF and 24 for the
// rest. WriteOne calls it before CheckWriteCombination, which judges the options by this result
// and not by --bpp alone.
int DefaultBpp(const Settings& s, Format format) {
    if (s.bpp) return s.bpp;
    const bool clear = (s.flags & KV_TRANSPARENT) != 0;
    return (format == Format::kPng || format == Format::kTiff || format == Format::kGif) && clear ? 32 : 24;
}

// The module formats: SVG, EPS, PDF, text and terminal text.
int WriteFromModules(const Settings& s, const std::vector<uint8_t>& message, const std::string& output,
                     Format format) {
    Modules painted;
    // The modules come without quiet zone or rotation; LayOutModules adds both below, in the same
    // way for each of these formats.
    const LONG status = PaintModules(s, message, painted);
    if (status != KV_OK) return Refused(status, s, message, 0, 0);
    // Text is the symbol proper unless a quiet zone is asked for.
    const LONG quiet = format == Format::kText && !s.hasQuiet ? 0 : s.quiet;
    const Modules modules = LayOutModules(painted, quiet, s.rotate);
    // The module's size on paper is that of the raster formats' pixels.
    const double mm = ModuleWidth(s) * 25.4 / s.dpiX;
    // A dpiY of 0 means that no separate vertical resolution is set, so the horizontal one serves
    // for both. The same fallback is used for BMP and in Size.
    const double mmDown = ModuleHeight(s) * 25.4 / (s.dpiY ? s.dpiY : s.dpiX);
    const bool clear = (s.flags & KV_TRANSPARENT) != 0;
    std::string text;
    switch (format) {
        case Format::kText: text = EncodeText(modules); break;
        case Format::kUtf8: text = EncodeUtf8Blocks(modules); break;
        case Format::kAnsi: text = EncodeAnsi(modules); break;
        case Format::kEps: text = EncodeEps(modules, mm, mmDown, s.fore, s.back, clear); break;
        case Format::kPdf: text = EncodePdf(modules, mm, mmDown, s.fore, s.back, clear); break;
        // SVG is the one format left: WriteOne keeps the raster formats away from here, and
        // ChooseFormat does not let kNone through.
        default: text = EncodeSvg(modules, mm, mmDown, s.fore, s.back, clear); break;
    }
    return WriteOutput(output, std::vector<uint8_t>(text.begin(), text.end()));
}

// One symbol: the message (argument, or given bytes, or --file / standard
// input) into output in format.
int WriteOne(Settings s, const std::string* argument, const std::vector<uint8_t>* given, const std::string& output,
             Format format) {
    // s is a copy, so whatever ResolveModuleSize settles in it stays with this symbol, and the
    // next item of a batch starts from the settings as they were given.
    const int bpp = DefaultBpp(s, format);
    // The options are checked before LoadMessage runs, so a bad combination is reported without
    // first reading the message.
    if (int e = CheckWriteCombination(s, format, bpp)) return e;
    if (int e = ResolveModuleSize(s)) return e;
    std::vector<uint8_t> message;
    if (int e = LoadMessage(s, argument, message, given)) return e;
    if (!IsRaster(format)) return WriteFromModules(s, message, output, format);

    std::vector<uint8_t> bytes;
    int32_t width = 0, height = 0, version = 0;
    int64_t imageWidth = 0, imageHeight = 0;
    // With a canvas the library places the symbol while painting. Without one the symbol is
    // painted by itself first, and any layout is a second step on the finished pixels.
    const bool layout = !s.hasCanvas && NeedsLayout(s);
    // The image size comes from the canvas when there is one, and the symbol is not measured;
    // otherwise it is the measured size of the symbol.
    if (s.hasCanvas) {
        std::string problem;
        if (!CanvasPixels(s, imageWidth, imageHeight, problem)) return Usage("write", problem);
    } else {
        const LONG status = MeasureSymbol(s, message, width, height, version);
        if (status != KV_OK) return Refused(status, s, message, 0, 0);
        imageWidth = width;
        imageHeight = height;
    }
    // Must come before the narrowing to int32_t and before any painting: the canvas size is still
    // 64 bits wide here.
    if (int e = CheckImageSize("write", s.hasCanvas, imageWidth, imageHeight, bpp)) return e;
    // The laid-out image can exceed the limits even if the bare symbol does not, so its size is
    // checked as well. w and h serve this check alone; painting still uses the size of the bare
    // symbol.
    if (layout) {
        int64_t w = 0, h = 0;
        LaidOutSize(s, width, height, ModulePixels(s), w, h);
        if (int e = CheckImageSize("write", false, w, h, bpp)) return e;
    }
    width = static_cast<int32_t>(imageWidth);  // within the limits
    height = static_cast<int32_t>(imageHeight);
    const bool rgba = format == Format::kPng || format == Format::kTiff || format == Format::kGif;
    // Picks the order of the colour bytes to paint in. Raw output keeps the library's own form at
    // any depth. At 32 bits PNG, TIFF and GIF get kRgba and BMP gets kBgrx; 16 bits can only be
    // BMP here, since raw is taken first and PNG and TIFF are refused at that depth.
    const ColourForm form = format == Format::kRaw ? ColourForm::kLibrary
                            : bpp == 32 ? (rgba ? ColourForm::kRgba : ColourForm::kBgrx)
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
        // Counts back from the end of the file, so the length of the headers and of any palette
        // need not be known. This has to run before LayOutBmp replaces bytes, because pixelBytes
        // describes the image as painted.
        visible = ShowsSymbol(bytes.data() + (bytes.size() - pixelBytes), rowSize, width, height, bpp, 0);
        if (layout) bytes = LayOutBmp(s, bytes, ModulePixels(s));
    } else {
        Painted painted;
        const LONG status = PaintSurface(s, message, width, height, bpp, polarity, form, painted);
        if (status != KV_OK) return Refused(status, s, message, width, height);
        // Checked before LayOut for the same reason as with BMP: width and height are those of the
        // painted symbol. An unset bitOrder (negative) counts as 0.
        visible = ShowsSymbol(painted.pixels.data(), painted.stride, width, height, bpp, s.bitOrder > 0 ? 1 : 0);
        if (layout) painted = LayOut(s, painted, ModulePixels(s));
        std::string problem;
        bool encoded = true;
        // Raw encoding reports no failure, so encoded keeps its initial true on this path.
        if (format == Format::kRaw) bytes = EncodeRaw(painted);
        else if (format == Format::kTiff) encoded = EncodeTiff(painted, bytes, problem);
        else if (format == Format::kGif) encoded = EncodeGif(painted, bytes, problem);
        else encoded = EncodePng(painted, bytes, problem);
        if (!encoded) return Fail(kExitOutput, output + ": " + problem);
    }
    // Decided after painting, from the pixels themselves, since two different colours can become
    // one value at a low depth. It stands before WriteOutput, so an invisible symbol is not
    // written.
    if (!visible)
        return Usage("write", "--fore " + HexColour(s.fore) + " and --back " + HexColour(s.back) +
                                  " give the same pixel value at " + std::to_string(bpp) +
                                  " bits per pixel: the symbol would be invisible");
    return WriteOutput(output, bytes);
}

// The output name of batch item number from a template with one %d
// (flags 0 and a width allowed, %% a percent sign); false when the
// template has no %d, or another conversion.
bool ItemName(const std::string& pattern, long number, std::string& name, bool& numbered) {
    name.clear();
    numbered = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            name += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            name += '%';
            ++i;
            continue;
        }
        // k looks ahead over flag, width and conversion letter, while i stays on the percent sign
        // until the whole conversion is accepted.
        size_t k = i + 1;
        // One leading 0 is the flag and not part of the width: "%04d" gives zero = true and width
        // = 4.
        const bool zero = k < pattern.size() && pattern[k] == '0';
        if (zero) ++k;
        int width = 0;
        // Stops as soon as width reaches 100, so a long run of digits cannot overflow the int.
        // "%100d" leaves the loop with 100 and is refused below; 99 is the widest field.
        while (k < pattern.size() && pattern[k] >= '0' && pattern[k] <= '9' && width < 100)
            width = width * 10 + (pattern[k++] - '0');
        // Refuses a percent sign at the end of the template, a letter other than d, and a second
        // %d, which is what numbered being set already means.
        if (k >= pattern.size() || pattern[k] != 'd' || numbered || width >= 100) return false;
        std::string digits = std::to_string(number);
        // The width is a minimum, as in printf: "%03d" makes 007 of 7, but 1234 stays 1234.
        if (static_cast<int>(digits.size()) < width)
            digits.insert(0, static_cast<size_t>(width) - digits.size(), zero ? '0' : ' ');
        name += digits;
        numbered = true;
        // Leaves i on the d, and the loop's own step then moves past it.
        i = k;
    }
    // A template without %d also ends here, with numbered still false. The caller decides whether
    // that will do: WriteBatch accepts it for a batch of one.
    return true;
}

// A progress bar on standard error, only where that is a terminal and the
// batch runs longer than a second.
class Progress {
  public:
    // The time is counted from construction, on the monotonic clock, so that setting the system
    // time during a batch cannot disturb it.
    explicit Progress(size_t total) : total_(total), terminal_(::isatty(STDERR_FILENO) != 0) {
        ::clock_gettime(CLOCK_MONOTONIC, &start_);
    }
    void Show(size_t done) {
        if (!terminal_) return;
        const double now = Seconds();
        // Nothing is drawn in the first second. After that, draws are at least 0.1 s apart, except
        // that a call with done equal to total_ skips the spacing, so the full bar is not lost to
        // it.
        if (now < 1.0 || (done < total_ && now - drawn_ < 0.1)) return;
        drawn_ = now;
        constexpr size_t kWidth = 30;
        // Whole cells, rounded down: 15 of 60 done fill 15 * 30 / 60 = 7 of the 30. A total of 0
        // counts as full, which avoids the division by zero.
        const size_t filled = total_ ? done * kWidth / total_ : kWidth;
        // The carriage return and the erase sequence put the new bar over the old one; there is no
        // newline until End.
        std::fprintf(stderr, "\r\x1b[Kkvcodeone: write: [%s%s] %zu/%zu %.1f s", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(), done, total_, now);
        SetProgressShown(true);
        shown_ = true;
        final_ = done == total_;
    }
    // Finishes the line of the bar. If no bar was drawn it prints nothing, so a short batch leaves
    // no blank line on the terminal.
    void End() {
        if (!shown_) return;
        if (!final_) Show(total_);
        std::fputc('\n', stderr);
        SetProgressShown(false);
    }

  private:
    double Seconds() const {
        timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond difference may be negative and still adds up: from 1 s 900,000,000 ns to
        // 3 s 100,000,000 ns is 2 - 0.8 = 1.2 seconds.
        return static_cast<double>(now.tv_sec - start_.tv_sec) + (now.tv_nsec - start_.tv_nsec) / 1e9;
    }
    size_t total_;
    bool terminal_;
    bool shown_ = false;
    bool final_ = false;  // the bar shows the batch done
    // Time of the last draw. Starting at -1 lets the first draw pass the spacing test, since now
    // is then at least 1.
    double drawn_ = -1;
    timespec start_{};
};

// write --batch: one symbol for each line (or NUL-ended record) of the
// batch file, to names made from the output template.
int WriteBatch(Settings& s) {
    if (s.hasFile) return Usage("write", "--batch and --file cannot go together: the batch holds the messages");
    std::string pattern;
    if (s.hasOutput) pattern = s.output;
    else if (!s.positional.empty()) pattern = s.positional[0];
    else return Usage("write", "--batch needs an output name template such as -o 'label-%04d.png'");
    // How many operands the template uses up: none when it came through -o, one otherwise. It is
    // also the index of the first operand too many.
    const size_t operands = s.hasOutput ? 0 : 1;
    if (s.positional.size() > operands)
        return Usage("write", "--batch takes the messages from its file: unexpected operand '" +
                                  s.positional[operands] + "'");
    std::string first;
    bool numbered = false;
    // A trial run with number 1. It checks the template before the batch is read and gives the
    // name from which the format is chosen.
    if (!ItemName(pattern, 1, first, numbered))
        return Usage("write", "bad output template '" + pattern +
                                  "': it takes one %d (as in label-%04d.png) and %% for a percent sign");
    Format format = Format::kNone;
    // Chosen once, from the first name, and then used for the whole batch.
    if (int e = ChooseFormat(s, first, format)) return e;

    std::vector<uint8_t> input;
    const std::string tooLong = "batch file larger than the limit of " + std::to_string(kMaxImageFileBytes) + " bytes";
    if (s.batch == "-" && ::isatty(STDIN_FILENO))
        Note("write: reading the batch from standard input (end it with Ctrl-D)");
    if (int e = ReadInput(s.batch, kMaxImageFileBytes, tooLong.c_str(), kExitInput, input)) return e;
    const char end = s.batchNul ? '\0' : '\n';
    std::vector<std::vector<uint8_t>> items;
    // The end character closes a record; it does not separate two. "A\n\nB\n" gives the three
    // messages A, empty and B, with no fourth after the last newline, and a last line without a
    // newline still counts.
    for (size_t at = 0; at < input.size();) {
        size_t stop = at;
        while (stop < input.size() && static_cast<char>(input[stop]) != end) ++stop;
        size_t last = stop;
        // Only one carriage return is dropped, and only in line mode: NUL-ended records keep their
        // bytes exactly. The test against at keeps last from moving before the start of an empty
        // line.
        if (!s.batchNul && last > at && input[last - 1] == '\r') --last;  // CRLF lines
        items.emplace_back(input.begin() + static_cast<ptrdiff_t>(at), input.begin() + static_cast<ptrdiff_t>(last));
        at = stop + 1;
    }
    if (items.empty()) return Fail(kExitInput, "write: " + std::string(s.batch == "-" ? "standard input" : s.batch) +
                                                   ": the batch holds no message");
    // Without a number in the name, the symbols would all go to the same output. A batch of one
    // may use a plain name, or standard output.
    if (items.size() > 1 && (!numbered || first == "-"))
        return Usage("write", "a batch of " + std::to_string(items.size()) +
                                  " symbols needs an output template with %d, as in -o 'label-%04d.png'");
    // The highest exit status met so far. An item that fails does not stop the batch, so the
    // statuses are compared as numbers and the largest one is returned.
    int worst = kExitOk;
    Progress progress(items.size());
    for (size_t k = 0; k < items.size(); ++k) {
        std::string name;
        // The result needs no check: whether a template is accepted does not depend on the number,
        // and number 1 has passed above.
        ItemName(pattern, static_cast<long>(k + 1), name, numbered);
        // Items are counted from 1, as in the file names. Blank lines are items too, so k + 1 is
        // also the line number in the batch file.
        SetItemName((s.batchNul ? "record " : "line ") + std::to_string(k + 1) + " (" + name + ")");
        const int e = WriteOne(s, nullptr, &items[k], name, format);
        if (e > worst) worst = e;
        progress.Show(k + 1);
    }
    // Takes the last item's name away again, so that it is not left set once the batch is over.
    SetItemName("");
    progress.End();
    return worst;
}

int Write(Settings& s) {
    // Goes first because the operands mean something else in a batch: a lone operand is the name
    // template, and there is no message among them.
    if (s.hasBatch) return WriteBatch(s);
    const std::string* argument = nullptr;
    std::string output;
    if (int e = SplitOperands(s, true, argument, output)) return e;
    Format format = Format::kNone;
    if (int e = ChooseFormat(s, output, format)) return e;
    return WriteOne(s, argument, nullptr, output, format);
}

// "12.34": a size in a unit of print.
std::string TwoDecimals(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Follows the path of WriteOne for a raster image as far as painting, but keeps no image: it
// prints one line with width, height, unit and version, and refuses with the same kind of
// messages.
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
    // Painted for the status alone; the pixels are not used afterwards.
    status = PaintSurface(s, message, width, height, 1, 1, ColourForm::kLibrary, painted);
    if (status != KV_OK) return Refused(status, s, message, width, height);
    int64_t w = width, h = height;
    // The size printed is that of the finished image, after layout, so it is checked against the
    // limits again.
    if (NeedsLayout(s)) {
        LaidOutSize(s, width, height, ModulePixels(s), w, h);
        if (int e = CheckImageSize("size", false, w, h, 1)) return e;
    }
    // Pixels whole; the units of print from them, across at the resolution
    // across and down at the one down, to two decimals.
    const double dpiX = s.dpiX, dpiY = s.dpiY ? s.dpiY : s.dpiX;
    std::string across = std::to_string(w), down = std::to_string(h), unit = "px";
    if (s.units == KV_UNITS_MM) {
        // Example for all three units: 450 pixels at 300 dpi are 450 * 25.4 / 300 = 38.10 mm,
        // 150.00 in100 or 1.50 in.
        across = TwoDecimals(w * 25.4 / dpiX), down = TwoDecimals(h * 25.4 / dpiY), unit = "mm";
    } else if (s.units == KV_UNITS_INCH100) {
        across = TwoDecimals(w * 100.0 / dpiX), down = TwoDecimals(h * 100.0 / dpiY), unit = "in100";
    } else if (s.units == kUnitsInch) {
        across = TwoDecimals(w / dpiX), down = TwoDecimals(h / dpiY), unit = "in";
    }
    std::printf("%s %s %s %s\n", across.c_str(), down.c_str(), unit.c_str(), VersionName(version).c_str());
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

// printf into a string.
std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...) {
    // Output beyond 511 characters is cut off, so this suits short lines only. Text of unbounded
    // length has to be appended to the string directly.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The lines of --info for one symbol.
std::string InfoText(const reader::ReadResult& result) {
    const auto& m = result.message;
    const double* c = result.corners;
    std::string out = Printed("version: %s\n", VersionName(result.placement.version).c_str());
    // A total of 0 means that the symbol is marked as part of a series but its position is not
    // known, which is reported differently from no mark at all.
    if (m.append && m.appendTotal) out += Printed("append: %d/%d\n", m.appendPosition, m.appendTotal);
    else out += Printed("append: %s\n", m.append ? "marked, no position" : "none");
    out += Printed("programming: %s\n", m.program ? "yes" : "no");
    out += Printed("orientation: %d%s\n", static_cast<int>(result.placement.rotation),
                   result.placement.mirrored ? " mirrored" : "");
    // Four points, stored as x and y in turn.
    out += Printed("corners: %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f\n", c[0], c[1], c[2], c[3], c[4], c[5], c[6],
                   c[7]);
    // Rounded as printed: 359.96 is 0.0, never 360.0.
    const double angle = std::round(result.angle * 10) / 10;
    // The comparison with 0 also catches negative zero: -0.04 rounds to -0.0, which would be
    // printed with its minus sign.
    out += Printed("angle: %.1f\n", angle >= 360 || angle == 0 ? 0.0 : angle);
    out += Printed("erasures: %d\n", static_cast<int>(result.erasures));
    out += Printed("corrected: %d\n", static_cast<int>(result.corrected));
    if (m.gs1) out += "gs1: yes\n";
    if (m.eci) out += "eci: " + DescribeEciSegments(m.eciSegments) + "\n";
    // Joined on without Printed, whose buffer would cut a long message short.
    out += "message: " + EscapeMessage(m.bytes) + "\n";
    return out;
}

// The GS1 human form of one symbol and a newline; an exit status after
// reporting why not. which names the symbol among several ("" for one).
int Gs1Text(const reader::DecodedMessage& m, const std::string& name, const std::string& which, std::string& out) {
    const std::string subject = "read: " + name + ": ";
    if (!m.gs1) return Fail(kExitInput, subject + (which.empty() ? "the symbol" : which) + " holds no GS1 data");
    std::string human;
    // The view points into m.bytes without copying and is given its length, so zero bytes in the
    // message do not end it early.
    if (!gs1::Gs1HumanForm(std::string_view(reinterpret_cast<const char*>(m.bytes.data()), m.bytes.size()), human)) {
        // The start is enough to recognise it, and keeps the line short.
        const bool cut = m.bytes.size() > 60;
        const std::vector<uint8_t> start(m.bytes.begin(), cut ? m.bytes.begin() + 60 : m.bytes.end());
        return Fail(kExitInput, subject + (which.empty() ? "the GS1 data" : "the GS1 data of " + which) +
                                    " cannot be split into elements: " + EscapeMessage(start) + (cut ? "..." : ""));
    }
    out = human + "\n";
    return kExitOk;
}

// UTF-8 of one code point.
void PutUtf8(uint32_t cp, std::string& out) {
    // The first byte tells the length, and each later byte carries six bits. U+20AC takes the
    // three-byte branch and becomes E2 82 AC. Surrogates are not tested for here; MessageAsUtf8
    // turns them away before it calls.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The message as UTF-8 text, each segment by its ECI: none, 1 and 3 are
// ISO 8859-1, 26 UTF-8, 27 and 170 ASCII, 25 UTF-16 (big-endian), 33
// UTF-16 little-endian. False, naming the ECI, for one that cannot be
// converted, and for bytes that are not text of their ECI.
bool MessageAsUtf8(const reader::DecodedMessage& m, std::string& out, std::string& problem) {
    out.clear();
    // A copy, since a segment may have to be put in front.
    std::vector<reader::EciSegment> segments = m.eciSegments;
    // Bytes ahead of the first designation belong to no listed segment. The added default segment
    // covers them, so the loop accounts for the message from its start.
    if (segments.empty() || segments.front().begin > 0) segments.insert(segments.begin(), reader::EciSegment{});
    for (size_t k = 0; k < segments.size(); ++k) {
        const size_t begin = std::min(segments[k].begin, m.bytes.size());
        // A segment runs up to the beginning of the next one, which takes the list to be in
        // ascending order. Both ends are held to the message length, so a designation with nothing
        // after it gives an empty segment.
        const size_t end = k + 1 < segments.size() ? std::min(segments[k + 1].begin, m.bytes.size()) : m.bytes.size();
        const int32_t eci = segments[k].eci;
        const uint8_t* b = m.bytes.data();
        const std::string at = " at byte " + std::to_string(begin);
        if (eci < 0 || eci == 1 || eci == 3) {
            // In ISO 8859-1 the byte value is the code point, so no table is needed: byte E9 is
            // U+00E9 and comes out as C3 A9.
            for (size_t i = begin; i < end; ++i) PutUtf8(b[i], out);
        } else if (eci == 27 || eci == 170) {
            for (size_t i = begin; i < end; ++i) {
                // The comma expression stores the problem and then returns false. By then out may
                // already hold earlier segments, so a caller must not use it after a failure.
                if (b[i] >= 0x80) return problem = "ECI " + std::to_string(eci) + " holds a byte beyond ASCII" + at, false;
                out += static_cast<char>(b[i]);
            }
        } else if (eci == 26) {
            std::vector<uint8_t> part(b + begin, b + end);
            bool utf8 = false;
            // Valid UTF-8 passes through; anything else is no text of ECI 26.
            size_t i = 0;
            while (i < part.size()) {
                const uint8_t c = part[i];
                // Length of the sequence from its first byte. Continuation bytes, C0, C1 and
                // anything from F5 up cannot begin one and give 0, which ends the scan.
                const size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                                : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
                // The second test stops a sequence that is cut off by the end of the segment,
                // before its missing bytes are read.
                if (n == 0 || i + n > part.size()) break;
                size_t k2 = 1;
                while (k2 < n && (part[i + k2] & 0xC0) == 0x80) ++k2;
                if (k2 < n) break;
                i += n;
            }
            // Each break above leaves i short of the end, so reaching the end is the sign of
            // success.
            utf8 = i == part.size();
            if (!utf8) return problem = "the bytes under ECI 26 are not UTF-8" + at, false;
            out.append(part.begin(), part.end());
        } else if (eci == 25 || eci == 33) {
            // The loop below reads bytes in pairs; an even count is what keeps b[i + 1] inside the
            // segment.
            if ((end - begin) % 2) return problem = "an odd number of bytes under ECI " + std::to_string(eci) + at, false;
            for (size_t i = begin; i < end; i += 2) {
                uint32_t unit = eci == 25 ? uint32_t{b[i]} << 8 | b[i + 1] : uint32_t{b[i + 1]} << 8 | b[i];
                // A high surrogate needs its partner. The bound on i + 3 makes sure that both
                // bytes of the next unit belong to this segment.
                if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < end) {
                    const uint32_t low = eci == 25 ? uint32_t{b[i + 2]} << 8 | b[i + 3] : uint32_t{b[i + 3]} << 8 | b[i + 2];
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        // Each half gives ten bits: D83D DE00 becomes 0x10000 + (0x3D << 10) +
                        // 0x200 = U+1F600.
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                        // Skips the low half; the loop's own step then passes the high one.
                        i += 2;
                    }
                }
                // Catches a high surrogate without its partner and a low one by itself. A joined
                // pair is at least 0x10000 by now and is not affected.
                if (unit >= 0xD800 && unit <= 0xDFFF) return problem = "a lone surrogate under ECI " + std::to_string(eci) + at, false;
                PutUtf8(unit, out);
            }
        } else {
            return problem = "ECI " + std::to_string(eci) + at + " cannot be converted to UTF-8 here (-e prints the bytes)",
                   false;
        }
    }
    return true;
}

// UTF-8 text as one line: backslashes and control characters escaped as
// EscapeMessage escapes them, every other character as it is.
std::string EscapeControls(const std::string& text) {
    std::string out;
    for (char c : text) {
        // char may be signed, so the comparison with 0x80 needs the unsigned value. Going byte by
        // byte is enough, because every byte of a multi-byte UTF-8 character is 0x80 or above and
        // passes unchanged.
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x80 || (b >= 0x20 && b != 0x7F && b != '\\')) out += c;
        else out += EscapeMessage(std::vector<uint8_t>{b});
    }
    return out;
}

// Standard input as an image, or a file: the decoded image, or an exit
// status after reporting.
int DecodeFile(const std::string& path, const std::string& name, DecodedImage& image) {
    if (path == "-" && ::isatty(STDIN_FILENO))
        return Fail(kExitUsage, "read: standard input is a terminal: give an image file, or send one through a pipe");
    std::vector<uint8_t> file;
    const std::string tooLarge = "file larger than the limit of " + std::to_string(kMaxImageFileBytes) + " bytes";
    if (int e = ReadInput(path, kMaxImageFileBytes, tooLarge.c_str(), kExitInput, file)) return e;
    // Handled before the format tests, so that an empty file gets its own message and not the one
    // about an unknown format.
    if (file.empty()) return Fail(kExitInput, name + ": empty file, no image");
    std::string problem;
    bool decoded;
    const uint8_t* d = file.data();
    const size_t n = file.size();
    // The format is judged from the content, not from the file name, so standard input works as
    // well. The first test that matches decides, and a failure of its decoder is final: no other
    // decoder is tried.
    if (LooksLikePng(d, n)) decoded = DecodePng(d, n, image, problem);
    else if (LooksLikeJpeg(d, n)) decoded = DecodeJpeg(d, n, image, problem);
    else if (LooksLikeBmp(d, n)) decoded = DecodeBmp(d, n, image, problem);
    else if (LooksLikeTiff(d, n)) decoded = DecodeTiff(d, n, image, problem);
    else if (LooksLikeGif(d, n)) decoded = DecodeGif(d, n, image, problem);
    else if (LooksLikePnm(d, n)) decoded = DecodePnm(d, n, image, problem);
    else return Fail(kExitInput, name + ": not a PNG, JPEG, BMP, TIFF, GIF or PNM image");
    if (!decoded) return Fail(kExitInput, name + ": " + problem);
    return kExitOk;
}

// Prints text with prefix at the start of each of its lines.
void PrintLines(const std::string& prefix, const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        // Works the same with or without a newline at the end: "a\nb" and "a\nb\n" both print two
        // lines, and an empty text prints none.
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::printf("%s%s\n", prefix.c_str(), line.c_str());
        if (end == std::string::npos) break;
        at = end + 1;
    }
}

// One image: its symbols as the options ask, each line after prefix (the
// file's name when there are several).
int ReadOne(const Settings& s, const std::string& path, const std::string& prefix) {
    const std::string name = path == "-" ? "standard input" : path.empty() ? "''" : path;
    DecodedImage image;
    if (int e = DecodeFile(path, name, image)) return e;

    // An annotated copy marks the symbols found throughout the image, so --annotate searches as
    // --all does even though only the first symbol may be printed.
    const SymbolsFound found = FindSymbols(image, s.all || s.hasAnnotate);
    // Written before the test for an empty result, so an image without symbols still gives a copy,
    // with nothing marked in it, and the command then fails.
    if (s.hasAnnotate) {
        std::vector<const double*> corners;
        // Pointers into found.symbols, not copies; they hold because found is const and outlives
        // their use.
        for (const auto& symbol : found.symbols) corners.push_back(symbol.corners);
        std::vector<uint8_t> png;
        std::string problem;
        if (!EncodePng(AnnotateImage(image, corners), png, problem)) return Fail(kExitOutput, s.annotate + ": " + problem);
        if (int e = WriteOutput(s.annotate, png)) return e;
    }
    if (found.symbols.empty()) {
        const reader::ReadResult& clean = found.clean;
        // Tells an image without a symbol from one whose symbol was located but could not be read;
        // the latter is reported with its version and the reason.
        if (clean.status == reader::ReadStatus::kNotFound)
            return Fail(kExitInput, "no Code One symbol found in " + name);
        return Fail(kExitInput, name + ": a version " + VersionName(clean.placement.version) +
                                    " symbol that cannot be read: " + reader::ReadStatusName(clean.status));
    }
    // One symbol, the first, unless --all; then each in turn, and raw bytes,
    // which have no separator, as lines of text. So too with several files.
    const size_t count = s.all ? found.symbols.size() : 1;
    int status = kExitOk;
    for (size_t k = 0; k < count; ++k) {
        const reader::ReadResult& result = found.symbols[k];
        const auto& m = result.message;
        const std::string which =
            s.all ? "symbol " + std::to_string(k + 1) + " of " + std::to_string(count) : std::string();
        // The output forms exclude one another in this order: --info is taken before the GS1 form,
        // that before text, and that before escapes.
        if (s.info) {
            if (s.all) {
                // A blank line between two symbols, not before the first. With several files it
                // still carries the file name, less the space that ends the prefix: "a.png: "
                // becomes "a.png:".
                if (k) std::printf("%s\n", prefix.empty() ? "" : prefix.substr(0, prefix.size() - 1).c_str());
                PrintLines(prefix, Printed("symbol: %zu of %zu", k + 1, count));
            }
            PrintLines(prefix, InfoText(result));
        } else if (s.gs1) {
            std::string text;
            // A symbol that cannot be shown raises the status, but the remaining ones are still
            // printed.
            if (int e = Gs1Text(m, name, which, text)) status = std::max(status, e);
            else PrintLines(prefix, text);
        } else if (s.text) {
            std::string text, problem;
            if (!MessageAsUtf8(m, text, problem))
                status = std::max(status, Fail(kExitInput, "read: " + name + ": " +
                                                               (which.empty() ? "" : which + ": ") + problem));
            else std::printf("%s%s\n", prefix.c_str(), EscapeControls(text).c_str());
        } else if (s.escapes || s.all || !prefix.empty()) {
            std::printf("%s%s\n", prefix.c_str(), EscapeMessage(m.bytes).c_str());
        } else if (!m.bytes.empty()) {
            // Raw bytes, for one symbol of one file. They may include zero bytes, so they go out
            // by length, and no newline is added.
            std::fwrite(m.bytes.data(), 1, m.bytes.size(), stdout);
        }
    }
    return status;  // a failed write to standard output is found at its close
}

int Read(const Settings& s) {
    std::vector<std::string> files = s.positional;
    // No operand means standard input, under the same name "-" that can also be given explicitly.
    if (files.empty()) files.push_back("-");
    // Each image would write its copy to the one annotate name, so a second image is refused
    // before anything is read.
    if (s.hasAnnotate && files.size() > 1)
        return Usage("read", "--annotate writes one copy: give one image with it");
    int worst = kExitOk;
    for (const std::string& path : files) {
        // Empty for a single file, which is also what lets ReadOne write the raw bytes of a
        // message.
        const std::string prefix = files.size() > 1 ? (path == "-" ? "standard input" : path) + ": " : "";
        // A file that fails does not keep the later ones from being read; the highest status is
        // returned.
        worst = std::max(worst, ReadOne(s, path, prefix));
    }
    return worst;
}

// Standard output closed, as GNU tools close it: a write that failed,
// even one found only when the last buffer goes out at the close (a full
// device, a closed pipe), is an error, never a success.
int CloseStandardOutput(int status) {
    // Cleared so that a value found below comes from the close. An earlier failed write may have
    // left none, and then the message goes without a reason.
    errno = 0;
    // Asked before the close, because the stream may not be used after fclose.
    const bool failed = std::ferror(stdout) != 0;
    if (std::fclose(stdout) == 0 && !failed) return status;
    if (errno != 0)
        std::fprintf(stderr, "kvcodeone: write error: %s\n", std::strerror(errno));
    else
        std::fprintf(stderr, "kvcodeone: write error\n");
    // An earlier failure keeps its own exit status; the write error replaces success only.
    return status != kExitOk ? status : kExitOutput;
}

int Run(int argc, char** argv) {
    Settings settings;
    bool done = false;
    const int status = ParseCommandLine(argc, argv, settings, done);
    // Set when parsing has already settled the outcome; status is then the exit status, and no
    // command is run.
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

// Runs the command, then closes standard output whatever the result, so that a failed write is
// noticed after an error or a lack of memory too. The exit status is the one that
// CloseStandardOutput returns.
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
