/*
 * Turns the command's settings and a message into library calls, then reworks the painted pixels
 * into the symbol that was asked for. Measuring and painting both build their options through
 * MakeOptions, so a size and a painting agree as long as the settings do. With --scale,
 * ResolveModuleSize has to run first, because it writes the module size that the later steps read.
 * Layout then maps each module of the result back to one module of the painting and copies the
 * pixel value found there, whether the painting is a surface, a BMP file or a module matrix.
 * Refused requests are measured or encoded again to put numbers in the message.
 */
#include "tools/kvcodeone/symbol.h"

#include <algorithm>
#include <cstring>

#include "src/api/scaling.h"
#include "src/encode/encoder.h"
#include "src/read/placement.h"
#include "src/read/reader.h"
#include "src/read/sample.h"
#include "src/render/fill.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::cli {
namespace {

// 0xRRGGBB as written on the command line to the library's 0x00BBGGRR.
DWORD LibraryColour(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

// Gives an empty message an address to point at, since data() of an empty vector may be null; the
// zero byte ends the message at once.
const BYTE kEmptyMessage[1] = {0};

// Only wraps the caller's memory: the Surface points into the buffer, which must outlive it and
// must not be reallocated meanwhile.
Surface SurfaceOf(uint8_t* firstRow, int32_t stride, int32_t height, int bpp, int bitOrder) {
    return Surface{firstRow, stride, height, static_cast<uint16_t>(bpp), static_cast<uint8_t>(bitOrder)};
}

}  // namespace

// MulDiv rounds to the nearest pixel: 20 thousandths at 300 dpi are 6 pixels, while 10 thousandths
// come to 3 and are raised to 5. A moduleSize of 0 therefore also means 5 pixels, which other code
// here relies on.
LONG ModulePixels(const Settings& s) {
    const LONG pixels = MulDiv(s.moduleSize, s.dpiX, 1000);
    return pixels < 5 ? 5 : pixels;
}

// Changes s.moduleSize in place when --scale is given, and otherwise only checks it. dpiX must not
// be zero by then, as it is a divisor.
int ResolveModuleSize(Settings& s) {
    if (s.scale > 0) {
        const std::string command = s.command == Command::kSize ? "size: " : "write: ";
        if (s.hasModule) return Fail(kExitUsage, command + "--module and --scale both set the module size: give one");
        // Below the library's 5 pixels the library paints 5-pixel modules
        // and the layout keeps one pixel of each for every pixel asked for.
        if (s.scale < 5) {
            // 0 makes ModulePixels answer 5 while ModuleWidth still answers s.scale; that
            // difference is what makes NeedsLayout ask for the shrinking step.
            s.moduleSize = 0;
            return kExitOk;
        }
        // The thousandths of an inch that the library turns into exactly scale pixels.
        const int64_t guess = (int64_t{s.scale} * 1000 - 500) / s.dpiX;
        // The guess is the point where rounding first reaches scale, rounded down, so the match is
        // there or just above it. For scale 7 at 300 dpi the guess is 6500 / 300 = 21; 21 gives
        // 6.3, so 6 pixels, and 22 gives 6.6, so 7, and is taken.
        bool found = false;
        for (int64_t m = guess < 0 ? 0 : guess; m <= guess + 2 && m <= 100000; ++m) {
            if (MulDiv(static_cast<LONG>(m), s.dpiX, 1000) == s.scale) {
                s.moduleSize = static_cast<LONG>(m);
                found = true;
                break;
            }
        }
        // Above 1000 dpi one thousandth is more than a pixel, so some counts are skipped: at 2000
        // dpi, 3 thousandths give 6 pixels and 4 give 8, and a scale of 7 is refused.
        if (!found)
            return Fail(kExitUsage, command + "--scale " + std::to_string(s.scale) + " cannot be painted at " +
                                        std::to_string(s.dpiX) + " dpi: no module size in thousandths of an "
                                        "inch gives exactly that many pixels");
        return kExitOk;
    }
    // Only a warning: s.moduleSize stays as given and ModulePixels does the raising. The size
    // named in the text is rounded up so that it really reaches 5 pixels: at 300 dpi, 5299 / 300 =
    // 17 thousandths.
    if (s.hasModule && MulDiv(s.moduleSize, s.dpiX, 1000) < 5)
        Warn("a module of " + std::to_string(s.moduleSize) + " thousandths of an inch is " +
             std::to_string(MulDiv(s.moduleSize, s.dpiX, 1000)) + " pixels at " + std::to_string(s.dpiX) +
             " dpi, below the library's minimum of 5 pixels: the modules are 5 pixels (" +
             std::to_string((5000 + s.dpiX - 1) / s.dpiX) + " thousandths)");
    return kExitOk;
}

// The forms differ in byte order because the value lands in memory low byte first. For 0x112233
// the library form is 0x332211, kRgba is 0xFF332211 and kBgrx stays 0x112233.
DWORD ColourFor(uint32_t rgb, ColourForm form) {
    switch (form) {
        case ColourForm::kRgba: return LibraryColour(rgb) | 0xFF000000u;
        case ColourForm::kBgrx: return rgb & 0xFFFFFF;
        case ColourForm::kRgb555:
            // Keeps the top five bits of each channel, so 0xFF8000 becomes 31, 16, 0 and packs to
            // 0x7E00. Colours that differ only in the low three bits of a channel become equal.
            return ((rgb >> 19) & 0x1F) << 10 | ((rgb >> 11) & 0x1F) << 5 | ((rgb >> 3) & 0x1F);
        default: return LibraryColour(rgb);
    }
}

// Callers get a version they can hand to the library: the two "smallest" settings are resolved
// here, and any other setting, automatic choice included, passes through unchanged.
LONG ResolvedVersion(const Settings& s, const std::vector<uint8_t>& message) {
    if (s.version == kSmallestS) {
        // The byte count is taken as the digit count: 6 still gives S10, 7 gives S20, and anything
        // from 13 up gives S30 without a check of its length.
        const size_t digits = message.size();
        return digits <= 6 ? KV_VERSION_S10 : digits <= 12 ? KV_VERSION_S20 : KV_VERSION_S30;
    }
    if (s.version != kSmallestT) return s.version;
    std::vector<uint8_t> buffer(kCodewordBufferSize, 0);
    // Length alone does not decide the fit, as flags, append data and content go into the encoding
    // too, so each smaller version is tried with a real encoding, in rising order, and the first
    // success is the smallest. The loop needs the T constants to be consecutive.
    for (LONG v = KV_VERSION_T16; v < KV_VERSION_T48; ++v) {
        int32_t count = 0;
        if (EncodeMessage(buffer.data(), message.data(), v, static_cast<int32_t>(message.size()), s.flags, s.append,
                          count) == KV_OK)
            return v;
    }
    return KV_VERSION_T48;  // which refuses what it cannot hold
}

// The returned options point into message, so the vector must stay alive and unmodified until the
// last library call that uses them.
KvCodeOneOptions MakeOptions(const Settings& s, const std::vector<uint8_t>& message, ColourForm form) {
    KvCodeOneOptions o;
    KvCodeOneWriteInit(&o, sizeof o);
    o.flags = s.flags | s.align;
    o.version = ResolvedVersion(s, message);
    o.moduleSize = s.moduleSize;
    o.append = s.append;
    // A form other than kLibrary needs explicit colours even when the user gave none, because the
    // library's own defaults would not be in that form's byte order. Once the flag is set both
    // colours are passed, so giving one also sends the settings' value for the other.
    if (s.hasFore || s.hasBack || form != ColourForm::kLibrary) {
        o.flags |= KV_COLORS;
        o.foreColor = ColourFor(s.fore, form);
        o.backColor = ColourFor(s.back, form);
    }
    // The length 0 of an empty message means "up to the first zero byte".
    o.data = message.empty() ? kEmptyMessage : message.data();
    o.dataLength = static_cast<LONG>(message.size());
    // Without a box these fields keep what KvCodeOneWriteInit put there; MeasureSymbol and
    // PaintModules clear hasBox to get that state.
    if (s.hasBox) {
        o.units = s.units;
        o.left = s.boxLeft;
        o.top = s.boxTop;
        o.width = s.boxWidth;
        o.height = s.boxHeight;
    }
    return o;
}

// Returns the natural size, whatever box the settings hold. On failure the three outputs are left
// untouched, so callers must check the status first.
LONG MeasureSymbol(const Settings& s, const std::vector<uint8_t>& message, int32_t& width, int32_t& height,
                   int32_t& version) {
    KvCodeOneTarget target{};
    target.dpiX = s.dpiX;
    target.dpiY = s.dpiY;
    Settings plain = s;
    // With the box dropped, the size comes from the module size alone instead of from a rectangle
    // the user chose.
    plain.hasBox = false;
    KvCodeOneOptions o = MakeOptions(plain, message);
    const LONG status = KvCodeOneWriteGetSize(&target, &o);
    if (status != KV_OK) return status;
    width = o.width;
    height = o.height;
    // The version is worked back from the pixel size and the module's pixels; it is 0 when no
    // placement matches, which is not reported as an error.
    reader::SymbolPlacement placement;
    version = reader::PlacementFromRect(0, 0, width, height, ModulePixels(s), placement) ? placement.version : 0;
    return KV_OK;
}

bool CanvasPixels(const Settings& s, int64_t& width, int64_t& height, std::string& problem) {
    // A dpiY of 0 means the same resolution down as across.
    const LONG dpiY = s.dpiY ? s.dpiY : s.dpiX;
    int64_t w = s.canvasWidth, h = s.canvasHeight;
    if (s.units == KV_UNITS_INCH100) {
        w = ScaleRounded(w, s.dpiX, 100);
        h = ScaleRounded(h, dpiY, 100);
    } else if (s.units == KV_UNITS_MM) {
        // A millimetre is 10/254 of an inch, which keeps the sum in integers: 25 mm at 300 dpi is
        // 25 * 3000 / 254, about 295 pixels.
        w = ScaleRounded(w, int64_t{s.dpiX} * 10, 254);
        h = ScaleRounded(h, int64_t{dpiY} * 10, 254);
    }
    // Checked after conversion, since a small positive measure can still come to no pixel at all;
    // width and height are not written in that case.
    if (w < 1 || h < 1) {
        problem = "--canvas: less than a pixel";
        return false;
    }
    width = w;
    height = h;
    return true;
}

// Works by comparison: a pixel the library never wrote still holds all zero bits in one buffer and
// all one bits in the other, so equal pixels are painted ones. Both buffers must share size,
// stride, depth and bit order.
void FillAroundSymbol(uint8_t* firstRow, const uint8_t* secondRow, int32_t stride, int32_t width, int32_t height,
                      int bpp, int bitOrder) {
    const Surface a = SurfaceOf(firstRow, stride, height, bpp, bitOrder);
    // The const_cast only satisfies Surface's type; b is read and never written.
    const Surface b = SurfaceOf(const_cast<uint8_t*>(secondRow), stride, height, bpp, bitOrder);
    // The painted pixels are the same over either filling; the rest differ.
    int64_t left = width, top = height, right = -1, bottom = -1;
    // Collects the bounding box of the equal pixels, with right and bottom inclusive.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (reader::ReadPixel(a, width, x, y) == reader::ReadPixel(b, width, x, y)) {
                if (x < left) left = x;
                if (x > right) right = x;
                if (y < top) top = y;
                if (y > bottom) bottom = y;
            }
    // No equal pixel means nothing was painted, so there is no light value to take and the surface
    // stays as it is.
    if (right < 0) return;
    const uint32_t light = reader::ReadPixel(a, width, left, top);  // the quiet zone's corner
    // Four strips that do not overlap: full width above and below, then left and right between
    // them. The end coordinates are exclusive, hence the + 1: a symbol whose last column is 59 has
    // its right strip start at 60.
    FillSurfaceRect(a, 0, 0, width, top, light);
    FillSurfaceRect(a, 0, bottom + 1, width, height, light);
    FillSurfaceRect(a, 0, top, left, bottom + 1, light);
    FillSurfaceRect(a, right + 1, top, width, bottom + 1, light);
}

// Stops at the first pixel that differs from the top left one. It gives false when both colours
// end up as the same pixel value. The surface must have at least one pixel, as (0, 0) is read
// before the loops.
bool ShowsSymbol(const uint8_t* firstRow, int32_t stride, int32_t width, int32_t height, int bpp, int bitOrder) {
    const Surface a = SurfaceOf(const_cast<uint8_t*>(firstRow), stride, height, bpp, bitOrder);
    const uint32_t first = reader::ReadPixel(a, width, 0, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (reader::ReadPixel(a, width, x, y) != first) return true;
    return false;
}

// The fields of painted are filled in before the library is called, so after a refusal they
// describe a surface with no symbol on it; only the status tells.
LONG PaintSurface(const Settings& s, const std::vector<uint8_t>& message, int32_t width, int32_t height, int bpp,
                  int polarity, ColourForm form, Painted& painted) {
    painted.width = width;
    painted.height = height;
    painted.bpp = bpp;
    // Rows are padded to four bytes: 33 pixels at 1 bit take 64 / 32 * 4 = 8 bytes. The 64-bit
    // product keeps a wide row at a high depth from overflowing.
    painted.stride = static_cast<int32_t>((int64_t{width} * bpp + 31) / 32 * 4);
    painted.dpiX = s.dpiX;
    painted.dpiY = s.dpiY ? s.dpiY : s.dpiX;
    const size_t bytes = static_cast<size_t>(painted.stride) * static_cast<size_t>(height);
    const KvCodeOneOptions o = MakeOptions(s, message, form);
    KvCodeOneTarget target{};
    target.bmWidth = width;
    target.bmHeight = height;
    target.bmWidthBytes = painted.stride;
    target.bmPlanes = 1;
    target.bmBitsPixel = static_cast<WORD>(bpp);
    target.dpiX = s.dpiX;
    target.dpiY = s.dpiY;
    target.recordSize = sizeof target;
    target.bitOrder = static_cast<BYTE>(s.bitOrder > 0 ? 1 : 0);
    target.monoPolarity = static_cast<BYTE>(polarity);

    // The zero bytes matter beyond tidiness: FillAroundSymbol compares this painting with one over
    // 0xFF bytes.
    painted.pixels.assign(bytes, 0);
    target.bmBits = painted.pixels.data();
    const LONG status = KvCodeOneWrite(&target, &o);
    // Only a canvas can leave pixels around the symbol unpainted. A transparent symbol is left out
    // because its unpainted pixels are meant to stay 0.
    if (status != KV_OK || !s.hasCanvas || (s.flags & KV_TRANSPARENT)) return status;
    std::vector<uint8_t> second(bytes, 0xFF);
    target.bmBits = second.data();
    KvCodeOneOptions again = o;
    // If the second painting fails, the first is still returned with its own status, merely
    // without the filling.
    if (KvCodeOneWrite(&target, &again) == KV_OK)
        FillAroundSymbol(painted.pixels.data(), second.data(), painted.stride, width, height, bpp, target.bitOrder);
    return status;
}

// Paints at 1 bit with everything that only affects position or looks switched off, then reads one
// pixel per module. Version, message flags and append data stay, since they decide which modules
// are dark.
LONG PaintModules(const Settings& s, const std::vector<uint8_t>& message, Modules& modules) {
    Settings plain = s;
    plain.moduleSize = 0;  // 5 pixels a module
    plain.hasBox = plain.hasCanvas = false;
    plain.align = 0;
    plain.flags &= ~static_cast<DWORD>(KV_TRANSPARENT);
    plain.hasFore = plain.hasBack = false;
    plain.bitOrder = 0;
    int32_t width = 0, height = 0, version = 0;
    LONG status = MeasureSymbol(plain, message, width, height, version);
    if (status != KV_OK) return status;
    Painted painted;
    status = PaintSurface(plain, message, width, height, 1, 0, ColourForm::kLibrary, painted);
    if (status != KV_OK) return status;
    const int32_t module = ModulePixels(plain);
    modules.version = version;
    // The counts include the library's quiet zone of 2 modules on each side, which SourceModule
    // later subtracts.
    modules.columns = width / module;
    modules.rows = height / module;
    modules.dark.assign(static_cast<size_t>(modules.columns) * static_cast<size_t>(modules.rows), 0);
    const Surface surface = SurfaceOf(painted.pixels.data(), painted.stride, height, 1, 0);
    // Samples the centre of each module: with 5-pixel modules, column 3 is read at x = 3 * 5 + 2 =
    // 17. With the polarity 0 asked for above, a 1 bit is dark.
    for (int32_t r = 0; r < modules.rows; ++r)
        for (int32_t c = 0; c < modules.columns; ++c)
            modules.dark[static_cast<size_t>(r) * static_cast<size_t>(modules.columns) + static_cast<size_t>(c)] =
                reader::ReadPixel(surface, width, c * module + module / 2, r * module + module / 2) == 1;
    return KV_OK;
}

std::string DescribeStatus(LONG status, const Settings& s, const std::vector<uint8_t>& message, int32_t canvasWidth,
                           int32_t canvasHeight) {
    std::string what = StatusName(status);
    // VersionTable is indexed with this resolved version, because the "smallest" settings have no
    // row of their own there.
    const LONG version = ResolvedVersion(s, message);
    if (status == KV_ERR_TOOLONG) {
        // Encodes again against the largest capacity to learn how many codewords the message
        // needs; a negative count means that even this is too little.
        std::vector<uint8_t> buffer(kCodewordBufferSize, 0);
        const int32_t count = EncodeCodewords(buffer.data(), message.data(), kAutoCapacity,
                                              static_cast<int32_t>(message.size()), s.flags, s.append);
        const std::string need = count < 0 ? "more than " + std::to_string(kAutoCapacity) + " data codewords"
                                           : std::to_string(count) + " data codewords";
        if (s.version == KV_VERSION_AUTO || count < 0) {
            what = "message too long for any version: " + need + ", the largest version H holds " +
                   std::to_string(kAutoCapacity);
        } else if (s.flags & KV_BYTES_ONLY) {
            what = "message too long for version " + VersionName(version) + " in Byte mode: " + VersionName(version) +
                   " holds " + std::to_string(VersionTable[version].dataCapacity) + " data codewords";
        } else {
            what = "message too long for version " + VersionName(version) + ": " + need + ", " + VersionName(version) +
                   " holds " + std::to_string(VersionTable[version].dataCapacity);
        }
    } else if (status == KV_ERR_FITX || status == KV_ERR_FITY) {
        const char* across = status == KV_ERR_FITX ? "across" : "down";
        int32_t w = 0, h = 0, v = 0;
        if (s.hasBox || s.hasCanvas) {
            const bool measured = MeasureSymbol(s, message, w, h, v) == KV_OK;
            what = std::string("the symbol does not fit ") + across + (s.hasBox ? " its box" : " the canvas");
            // A box side of 0 reaches the canvas's edge.
            const int64_t boxWidth = s.boxWidth ? s.boxWidth : std::max<int64_t>(0, int64_t{s.canvasWidth} - s.boxLeft);
            // The subtraction uses the canvas from the settings, which is in the same unit as the
            // box; the canvasWidth and canvasHeight parameters are in pixels and are printed only
            // when there is no box.
            const int64_t boxHeight = s.boxHeight ? s.boxHeight : std::max<int64_t>(0, int64_t{s.canvasHeight} - s.boxTop);
            const char* unit = s.units == KV_UNITS_MM ? " mm" : s.units == KV_UNITS_INCH100 ? " in100" : " pixels";
            if (measured)
                what += ": version " + VersionName(v) + " is " + std::to_string(w) + " x " +
                        std::to_string(h) + " pixels, " +
                        (s.hasBox ? "the box " + std::to_string(boxWidth) + " x " + std::to_string(boxHeight) + unit
                                  : "the canvas " + std::to_string(canvasWidth) + " x " +
                                        std::to_string(canvasHeight) + " pixels");
        } else {
            // No box and no canvas: the module size alone makes the symbol
            // larger than a surface can be. Its modules, from 5-pixel ones.
            Settings small = s;
            // Measuring at the real module size would be refused again, so the symbol is measured
            // with 5-pixel modules and scaled up: 110 pixels are 22 modules, which at 400 pixels
            // each need 8800.
            small.moduleSize = 0;
            const int32_t module = ModulePixels(s);
            what = "the module size of " + std::to_string(module) + " pixels makes the symbol too large";
            if (MeasureSymbol(small, message, w, h, v) == KV_OK)
                what += ": version " + VersionName(v) + " would need a canvas of " +
                        std::to_string(int64_t{w} / 5 * module) + " x " + std::to_string(int64_t{h} / 5 * module) +
                        " pixels";
        }
    } else if (status == KV_ERR_APPEND) {
        // The append value packs the position in the low byte and the total in the next one:
        // 0x0302 prints as 2/3.
        what += ": " + std::to_string(s.append & 0xFF) + "/" + std::to_string((s.append >> 8) & 0xFF) +
                " (totals 1 to 128; positions up to 16 for totals to 16)";
    }
    return what + " (library status " + std::to_string(status) + ")";
}

}  // namespace kvcodeone::cli

namespace kvcodeone::cli {
namespace {

// Where module (column, row) of the result comes from in a matrix of
// columns x rows whose quiet zone is 2 modules, the result having quiet
// modules of quiet zone and the rotation; false for the quiet zone beyond
// the painted one.
bool SourceModule(int64_t column, int64_t row, int64_t columns, int64_t rows, int64_t quiet, int rotate,
                  int64_t& sourceColumn, int64_t& sourceRow) {
    // Takes off the painted quiet zone of 2 modules a side and adds the wanted one: 22 columns
    // with a quiet zone of 4 give 22 - 4 + 8 = 26.
    const int64_t across = columns - 4 + 2 * quiet, down = rows - 4 + 2 * quiet;  // before rotating
    int64_t c = column, r = row;
    // Runs backwards, from a place in the result to its place before rotating. At 90 the result's
    // top left comes from the bottom left, so the turn is clockwise; at 270 it comes from the top
    // right. Any other value leaves the place unrotated.
    if (rotate == 90) {
        c = row;
        r = down - 1 - column;
    } else if (rotate == 180) {
        c = across - 1 - column;
        r = down - 1 - row;
    } else if (rotate == 270) {
        c = across - 1 - row;
        r = column;
    }
    // Shifts from the wanted quiet zone to the painted one. With a quiet zone of 4, column 4 maps
    // to 2, the first column of the symbol, while column 1 maps to -1, which the painting does not
    // have, and the result is false.
    sourceColumn = c - quiet + 2;
    sourceRow = r - quiet + 2;
    return sourceColumn >= 0 && sourceColumn < columns && sourceRow >= 0 && sourceRow < rows;
}

// Must keep the same formula as SourceModule, or the rotated coordinates would run past the
// matrix; a quarter turn swaps the two counts.
void LaidOutModules(const Settings& s, int64_t columns, int64_t rows, int64_t& outColumns, int64_t& outRows) {
    const int64_t across = columns - 4 + 2 * int64_t{s.quiet}, down = rows - 4 + 2 * int64_t{s.quiet};
    const bool turned = s.rotate == 90 || s.rotate == 270;
    outColumns = turned ? down : across;
    outRows = turned ? across : down;
}

}  // namespace

// --scale wins and may be below 5, unlike ModulePixels, so this is the size in the result and not
// always the size in the painting.
int32_t ModuleWidth(const Settings& s) { return s.scale > 0 ? s.scale : ModulePixels(s); }

int32_t ModuleHeight(const Settings& s) {
    const int32_t width = ModuleWidth(s);
    if (s.dpiY == 0 || s.dpiY == s.dpiX) return width;
    // Rounds to the nearest pixel: width 3 at 200 dpi across and 100 down is 1.5 and becomes 800 /
    // 400 = 2. A result of 0 is raised to 1 so that no row disappears.
    const int64_t height = (int64_t{width} * s.dpiY * 2 + s.dpiX) / (int64_t{s.dpiX} * 2);
    return static_cast<int32_t>(height < 1 ? 1 : height);
}

bool NeedsLayout(const Settings& s) {
    return s.quiet != 2 || s.rotate != 0 || (s.scale > 0 && s.scale < 5) || ModuleHeight(s) != ModuleWidth(s);
}

// The outputs are 64-bit so that a caller can hold them to its limits before LayOut narrows the
// same products to 32 bits.
void LaidOutSize(const Settings& s, int32_t width, int32_t height, int32_t paintedModule, int64_t& outWidth,
                 int64_t& outHeight) {
    int64_t columns = 0, rows = 0;
    LaidOutModules(s, width / paintedModule, height / paintedModule, columns, rows);
    // The module width applies to the columns after rotation, because the resolution belongs to
    // the paper and does not turn with the symbol.
    outWidth = columns * ModuleWidth(s);
    outHeight = rows * ModuleHeight(s);
}

Painted LayOut(const Settings& s, const Painted& p, int32_t paintedModule) {
    const int64_t columns = p.width / paintedModule, rows = p.height / paintedModule;
    int64_t outColumns = 0, outRows = 0;
    LaidOutModules(s, columns, rows, outColumns, outRows);
    const int32_t mw = ModuleWidth(s), mh = ModuleHeight(s);
    Painted out;
    out.width = static_cast<int32_t>(outColumns * mw);  // the caller has held the size to the limits
    out.height = static_cast<int32_t>(outRows * mh);
    out.bpp = p.bpp;
    out.stride = static_cast<int32_t>((int64_t{out.width} * p.bpp + 31) / 32 * 4);
    out.dpiX = p.dpiX;
    out.dpiY = p.dpiY;
    out.pixels.assign(static_cast<size_t>(out.stride) * static_cast<size_t>(out.height), 0);
    // Has to match the bit order PaintSurface gave the library, or the pixels would be read from
    // the wrong bits.
    const uint8_t bitOrder = static_cast<uint8_t>(s.bitOrder > 0 ? 1 : 0);
    const Surface from = SurfaceOf(const_cast<uint8_t*>(p.pixels.data()), p.stride, p.height, p.bpp, bitOrder);
    const Surface to = SurfaceOf(out.pixels.data(), out.stride, out.height, p.bpp, bitOrder);
    const uint32_t light = reader::ReadPixel(from, p.width, 0, 0);  // the painted quiet zone's corner
    for (int64_t r = 0; r < outRows; ++r)
        for (int64_t c = 0; c < outColumns; ++c) {
            int64_t sc = 0, sr = 0;
            const uint32_t value =
                SourceModule(c, r, columns, rows, s.quiet, s.rotate, sc, sr)
                    ? reader::ReadPixel(from, p.width, sc * paintedModule + paintedModule / 2,
                                        sr * paintedModule + paintedModule / 2)
                    : light;
            // The rectangles meet edge to edge and cover every pixel of the result; only the
            // padding at the row ends keeps its zeros.
            FillSurfaceRect(to, c * mw, r * mh, (c + 1) * mw, (r + 1) * mh, value);
        }
    return out;
}

// Unpacks the file into a top-first surface, lays that out, and packs it behind the old header. It
// expects the uncompressed, bottom-up form with a positive height and does not check the header.
std::vector<uint8_t> LayOutBmp(const Settings& s, const std::vector<uint8_t>& file, int32_t paintedModule) {
    auto get32 = [&](size_t at) {
        return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 |
               uint32_t{file[at + 3]} << 24;
    };
    const uint32_t offBits = get32(10);
    Painted p;
    p.width = static_cast<int32_t>(get32(18));
    p.height = static_cast<int32_t>(get32(22));  // bottom-up, as PaintBmp writes it
    p.bpp = file[28];
    p.stride = static_cast<int32_t>((int64_t{p.width} * p.bpp + 31) / 32 * 4);
    p.pixels.resize(static_cast<size_t>(p.stride) * static_cast<size_t>(p.height));
    // BMP stores the bottom row first, so row 0 is read from the last stored row.
    for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(p.pixels.data() + static_cast<size_t>(y) * p.stride,
                    file.data() + offBits + static_cast<size_t>(p.height - 1 - y) * p.stride, p.stride);
    Settings msb = s;
    msb.bitOrder = 0;  // BMP keeps the leftmost pixel in the high bits
    const Painted q = LayOut(msb, p, paintedModule);
    // Everything before the pixels is copied as it is, which keeps the palette, depth and
    // resolution; only the fields that depend on the size are rewritten below.
    std::vector<uint8_t> out(file.begin(), file.begin() + offBits);
    const size_t imageBytes = static_cast<size_t>(q.stride) * static_cast<size_t>(q.height);
    out.resize(offBits + imageBytes);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // The little-endian header fields at these offsets are the file size, width, height and image
    // size; the offset of the pixels does not change.
    put32(2, static_cast<uint32_t>(out.size()));
    put32(18, static_cast<uint32_t>(q.width));
    put32(22, static_cast<uint32_t>(q.height));
    put32(34, static_cast<uint32_t>(imageBytes));
    // Turns the rows back to bottom-first order, the reverse of the copy above.
    for (int32_t y = 0; y < q.height; ++y)
        std::memcpy(out.data() + offBits + static_cast<size_t>(q.height - 1 - y) * q.stride,
                    q.pixels.data() + static_cast<size_t>(y) * q.stride, q.stride);
    return out;
}

Modules LayOutModules(const Modules& m, LONG quiet, int rotate) {
    // Only quiet and rotate are set because LaidOutModules reads nothing else from the settings.
    Settings s;
    s.quiet = quiet;
    s.rotate = rotate;
    Modules out;
    out.version = m.version;
    out.quiet = quiet;
    int64_t columns = 0, rows = 0;
    LaidOutModules(s, m.columns, m.rows, columns, rows);
    out.columns = static_cast<int32_t>(columns);
    out.rows = static_cast<int32_t>(rows);
    // Starts all light, so modules for which SourceModule finds no source need no further step.
    out.dark.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < columns; ++c) {
            int64_t sc = 0, sr = 0;
            if (SourceModule(c, r, m.columns, m.rows, quiet, rotate, sc, sr))
                out.dark[static_cast<size_t>(r * columns + c)] =
                    m.IsDark(static_cast<int32_t>(sc), static_cast<int32_t>(sr));
        }
    return out;
}

}  // namespace kvcodeone::cli
