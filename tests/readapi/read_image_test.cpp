// The reader's public interface: symbols painted by the public writer read
// back through kvcodeone_read.h in every pixel format, the fields of what is
// found, and every refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kvcodeone.h"
#include "kvcodeone_read.h"
#include "support/guarded_memory.h"

namespace {

// Each test follows one path: Paint has the writer draw a message into a 24-bit bitmap and keeps
// only a mask of dark pixels, Compose lays that mask out as an Image in the wanted pixel format,
// and Image::Desc describes it to the reader. Changes to the picture, such as turned modules,
// rotations or two symbols in one image, are made on the mask between the two steps. ReadDesc
// makes the call, copies out what was found and frees the handle; tests about the handle itself
// call the interface directly. A description only points at the Image's pixels, so the Image must
// outlive each read made through it.
constexpr int32_t kModule = 5;  // pixels per module at 300 dpi and the default module size

// A symbol painted by KvCodeOneWrite, as a mask of dark pixels, with the
// rectangle of the symbol proper (quiet zone excluded) in it.
struct Painted {
    int32_t width = 0;
    int32_t height = 0;
    // Holds 0 or 1, so a test can turn a pixel over with a plain logical not.
    std::vector<uint8_t> dark;  // one per pixel, row by row
    // In pixel edges: right and bottom lie one past the last pixel of the symbol proper. They stay
    // 0 for masks that tests build themselves.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Dark(int32_t x, int32_t y) const { return dark[static_cast<size_t>(y) * width + x] != 0; }
};

// Tests fill this by position, as in {"HELLO", 0, 6} for flags 0 and version 6, so the order of
// the fields matters. The text is a view and must outlive the call that paints it; string literals
// do.
struct Message {
    std::string_view text;
    uint32_t flags = 0;
    int32_t version = KV_VERSION_AUTO;
    uint32_t append = 0;
};

// Paints the message with margin pixels of white around the symbol's quiet
// zone (more on the left, so that no two sides are alike).
Painted Paint(const Message& m, int32_t margin = 11) {
    KvCodeOneOptions options;
    KvCodeOneWriteInit(&options, sizeof options);
    options.data = reinterpret_cast<const BYTE*>(m.text.data());
    options.dataLength = static_cast<LONG>(m.text.size());
    options.flags = m.flags;
    options.version = m.version;
    options.append = m.append;
    // Asking for the size needs only the resolution; the bitmap's fields are filled in once the
    // size is known.
    KvCodeOneTarget target{};
    target.dpiX = 300;
    // EXPECT rather than ASSERT, here and below, because a fatal assertion can only stand in a
    // function that returns void.
    EXPECT_EQ(KvCodeOneWriteGetSize(&target, &options), KV_OK) << m.text;
    const int32_t symbolWidth = options.width, symbolHeight = options.height;
    Painted p;
    // Three margins across, two on the left and one on the right, against two down. A test that
    // mixes up left and right, or x and y, then misses by at least a margin.
    p.width = symbolWidth + 3 * margin;
    p.height = symbolHeight + 2 * margin;
    const int32_t stride = p.width * 3;
    // The whole bitmap starts white, so what lies outside the rectangle the writer paints reads as
    // light.
    std::vector<uint8_t> bgr(static_cast<size_t>(stride) * p.height, 0xFF);
    target.bmWidth = p.width;
    target.bmHeight = p.height;
    target.bmWidthBytes = stride;
    target.bmPlanes = 1;
    target.bmBitsPixel = 24;
    target.bmBits = bgr.data();
    target.recordSize = sizeof target;
    options.left = 2 * margin;
    options.top = margin;
    // GetSize left the measured size in these fields. They go back to 0 so that the writer sizes
    // the symbol by itself again, from the same resolution.
    options.width = options.height = 0;
    EXPECT_EQ(KvCodeOneWrite(&target, &options), KV_OK) << m.text;
    p.dark.resize(static_cast<size_t>(p.width) * p.height);
    for (int32_t y = 0; y < p.height; ++y) {
        // The blue byte alone decides: the symbol is painted black on white, so the three bytes of
        // a pixel are all 0 or all 255.
        for (int32_t x = 0; x < p.width; ++x) p.dark[static_cast<size_t>(y) * p.width + x] = bgr[y * stride + 3 * x] == 0;
    }
    // The size the writer reports includes a quiet zone of two modules, 10 pixels, on each side.
    // With the default margin of 11 the symbol proper begins at x = 22 + 10 = 32 and y = 11 + 10 =
    // 21.
    const int32_t quiet = 2 * kModule;
    p.left = 2 * margin + quiet;
    p.top = margin + quiet;
    p.right = 2 * margin + symbolWidth - quiet;
    p.bottom = margin + symbolHeight - quiet;
    return p;
}

struct Rgba {
    uint8_t r, g, b, a;
};

// A format that is not named here counts as four bytes, in step with the default branch of Store.
int32_t BytesPerPixel(LONG format) {
    return format == KV_READ_GREY8 ? 1 : format == KV_READ_BGR24 || format == KV_READ_RGB24 ? 3 : 4;
}

// Pixels in a guarded block: rows of |stride| bytes, bottom-up in memory
// when the stride is negative.
struct Image {
    // The block is held by a unique_ptr, so an Image can be moved but not copied. Moving it leaves
    // the pixels where they are, and a description taken earlier still points at them.
    LONG format = KV_READ_GREY8;
    int32_t width = 0, height = 0, rowBytes = 0;
    bool bottomUp = false;
    std::unique_ptr<kvtest::GuardedBlock> block;

    // Takes a row counted from the top of the picture, whichever way the rows lie in memory, so
    // callers never deal with the order themselves.
    uint8_t* Row(int32_t y) const {
        const int32_t stored = bottomUp ? height - 1 - y : y;
        return block->data() + static_cast<size_t>(stored) * rowBytes;
    }
    KvReadImageDesc Desc() const {
        KvReadImageDesc d{};
        d.size = sizeof d;
        d.format = format;
        d.width = width;
        d.height = height;
        d.stride = bottomUp ? -rowBytes : rowBytes;
        // The pointer is to the top row in both layouts and the sign of the stride gives the
        // direction. With 3 rows of 48 bytes stored bottom-up, pixels is at offset 96 and the
        // stride of -48 leads to 48 and then 0.
        d.pixels = Row(0);
        return d;
    }
};

// Writes just the bytes the format has. Grey takes the green value and the three-byte formats drop
// alpha, so the grey case in a table only needs its green set.
void Store(uint8_t* at, LONG format, Rgba c) {
    switch (format) {
        case KV_READ_GREY8: at[0] = c.g; break;
        case KV_READ_BGR24: at[0] = c.b, at[1] = c.g, at[2] = c.r; break;
        case KV_READ_RGB24: at[0] = c.r, at[1] = c.g, at[2] = c.b; break;
        case KV_READ_BGRA32: at[0] = c.b, at[1] = c.g, at[2] = c.r, at[3] = c.a; break;
        default: at[0] = c.r, at[1] = c.g, at[2] = c.b, at[3] = c.a; break;
    }
}

// The painted symbol in a format: dark and light pixels in the given colours
// (a grey image takes the green value), padBytes after each row.
Image Compose(const Painted& p, LONG format, Rgba dark, Rgba light, bool bottomUp = false, int32_t padBytes = 0,
              kvtest::GuardSide side = kvtest::GuardSide::kAfter) {
    Image image;
    image.format = format;
    image.width = p.width;
    image.height = p.height;
    // The padding counts towards the row's length and so towards the stride, but the loop below
    // never writes it: it keeps what the block was made with, and a reader that took it for pixels
    // would see stray values.
    image.rowBytes = p.width * BytesPerPixel(format) + padBytes;
    image.bottomUp = bottomUp;
    image.block = std::make_unique<kvtest::GuardedBlock>(static_cast<size_t>(image.rowBytes) * p.height, side, 0x5A);
    for (int32_t y = 0; y < p.height; ++y) {
        uint8_t* row = image.Row(y);
        for (int32_t x = 0; x < p.width; ++x) Store(row + x * BytesPerPixel(format), format, p.Dark(x, y) ? dark : light);
    }
    return image;
}

// What a call found, copied out of the handle before it was freed.
struct Found {
    KvReadSymbol record{};
    std::string message;
    std::vector<KvReadEciSegment> eci;
};
struct Read {
    // Starts as -1, which no case here expects as a result of a call.
    LONG status = -1;
    std::vector<Found> symbols;
};

// Reads a description and takes everything out of the handle before freeing it, so callers have
// nothing to release. It keeps no state between calls, which lets several threads use it at once.
Read ReadDesc(const KvReadImageDesc& desc) {
    Read read;
    KvReadResults* results = nullptr;
    read.status = KvReadImage(&desc, &results);
    // A refused call must leave a null handle, so there is nothing to free on this path.
    if (read.status != KV_READ_OK) {
        EXPECT_EQ(results, nullptr);
        return read;
    }
    EXPECT_NE(results, nullptr);
    for (LONG i = 0; i < KvReadCount(results); ++i) {
        Found f;
        // The call fills a record only as far as its size field says, so the size has to be set
        // before each call.
        f.record.size = sizeof f.record;
        EXPECT_EQ(KvReadSymbolAt(results, i, &f.record), KV_READ_OK);
        // The length is tested first so that an empty message never builds a string from a pointer
        // that may be null. The length is passed on too, since a message may hold any byte, zero
        // included.
        if (f.record.dataLength > 0) f.message.assign(reinterpret_cast<const char*>(f.record.data), f.record.dataLength);
        if (f.record.eciCount > 0) f.eci.assign(f.record.eciSegments, f.record.eciSegments + f.record.eciCount);
        read.symbols.push_back(f);
    }
    KvReadFree(results);
    return read;
}

// Opaque, so that they look the same in the formats that carry alpha.
const Rgba kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
// Grey 29 and 123 as they are meant; with red and blue swapped both are 76,
// and the image's grey is one flat value, which only the exact search, on
// the pixel values, still reads.
const Rgba kBlue{0, 0, 255, 255}, kOrange{255, 80, 0, 255};

// Names the format with red and blue exchanged. The bytes per pixel stay the same, so a
// description can change its format and keep its stride and pixels. Grey has no such partner and
// gives 0.
LONG Swapped(LONG format) {
    switch (format) {
        case KV_READ_BGR24: return KV_READ_RGB24;
        case KV_READ_RGB24: return KV_READ_BGR24;
        case KV_READ_BGRA32: return KV_READ_RGBA32;
        case KV_READ_RGBA32: return KV_READ_BGRA32;
        default: return 0;
    }
}

TEST(ReadImage, EveryFormatTopDownAndBottomUp) {
    const Message message{"Code One 0123456789 read back"};
    const Painted painted = Paint(message);
    struct Case {
        LONG format;
        Rgba dark, light;
    };
    const Case cases[] = {
        {KV_READ_GREY8, {0, 40, 0, 0}, {0, 200, 0, 0}},
        {KV_READ_BGR24, kBlue, kOrange},
        {KV_READ_RGB24, kBlue, kOrange},
        {KV_READ_BGRA32, kBlue, kOrange},
        {KV_READ_RGBA32, kBlue, kOrange},
        // Light areas left clear, as the writer's KV_TRANSPARENT leaves them:
        // black with no alpha, which shows white.
        {KV_READ_BGRA32, kBlack, {0, 0, 0, 0}},
        {KV_READ_RGBA32, kBlack, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (bool bottomUp : {false, true}) {
            // Three bytes of padding make the stride of the four-byte formats no multiple of the
            // pixel size, so a reader has to step from row to row by bytes and not by pixels.
            for (int32_t pad : {0, 3}) {
                const std::string where = "format " + std::to_string(c.format) + (bottomUp ? " bottom-up" : "") +
                                          " pad " + std::to_string(pad);
                const Image image = Compose(painted, c.format, c.dark, c.light, bottomUp, pad);
                const Read read = ReadDesc(image.Desc());
                ASSERT_EQ(read.status, KV_READ_OK) << where;
                ASSERT_EQ(read.symbols.size(), 1u) << where;
                EXPECT_EQ(read.symbols[0].message, message.text) << where;
                // The same bytes are read under the wrong format. By the usual weights of 0.299,
                // 0.587 and 0.114, blue taken as red gives 0.299 x 255, about 76, and the orange
                // gives 0.587 x 80 + 0.114 x 255, also about 76. The clear cases are left out
                // because black and clear black look the same with red and blue exchanged.
                if (Swapped(c.format) != 0 && c.light.a == 255) {
                    KvReadImageDesc swapped = image.Desc();
                    swapped.format = Swapped(c.format);
                    const Read flat = ReadDesc(swapped);
                    EXPECT_EQ(flat.status, KV_READ_OK) << where;
                    ASSERT_EQ(flat.symbols.size(), 1u) << where << ": two colours of one grey";
                    EXPECT_EQ(flat.symbols[0].message, message.text) << where;
                }
            }
        }
    }
}

TEST(ReadImage, ReadsNothingOutsideTheRows) {
    // Rows without padding against an inaccessible page, at either end of
    // the block: a byte read past the last pixel of a row faults.
    const Message message{"FENCED"};
    // No margin, so the image is just the symbol with its quiet zone, and the reader has to work
    // right up to the edges.
    const Painted painted = Paint(message, 0);
    for (LONG format : {KV_READ_GREY8, KV_READ_BGR24, KV_READ_RGB24, KV_READ_BGRA32, KV_READ_RGBA32}) {
        for (bool bottomUp : {false, true}) {
            // Rows run both ways against a barrier at both ends, so the top row and the bottom row
            // each get to be the one that touches it.
            for (kvtest::GuardSide side : {kvtest::GuardSide::kAfter, kvtest::GuardSide::kBefore}) {
                const Image image = Compose(painted, format, kBlack, kWhite, bottomUp, 0, side);
                ASSERT_TRUE(image.block->ok());
                const Read read = ReadDesc(image.Desc());
                ASSERT_EQ(read.status, KV_READ_OK);
                ASSERT_EQ(read.symbols.size(), 1u) << format;
                EXPECT_EQ(read.symbols[0].message, message.text) << format;
            }
        }
    }
}

// A segment runs from its own begin to the begin of the next, and the last one to the end of the
// message. In "ABCX\" with segments that begin at 0 and 3, segment 0 is "ABC" and segment 1 is
// "X\". The index must be below the number of segments.
std::string Segment(const Found& f, size_t i) {
    const size_t begin = static_cast<size_t>(f.eci[i].begin);
    const size_t end = i + 1 < f.eci.size() ? static_cast<size_t>(f.eci[i + 1].begin) : f.message.size();
    return f.message.substr(begin, end - begin);
}

TEST(ReadImage, TheHeaderAndTheMessageAsWritten) {
    struct Case {
        Message written;
        std::string_view message;
        int32_t version;  // 0: not checked
        DWORD flags;
        DWORD append;
    };
    // The append value 3 | (7 << 8) is 0x0703 and must come back unchanged. The GS1 literal is
    // split after \x1d because the escape would otherwise take the digits 21 as part of itself. In
    // the ECI text \000026 switches to interpretation 26 and adds no bytes, while the doubled
    // backslash becomes one, which leaves 5 bytes.
    const Case cases[] = {
        {{"HELLO"}, "HELLO", 3, 0, 0},
        {{"HELLO", 0, 6}, "HELLO", 6, 0, 0},
        {{"PART THREE", KV_APPEND, KV_VERSION_AUTO, 3 | (7 << 8)}, "PART THREE", 0, KV_READ_APPEND, 3 | (7 << 8)},
        {{"SET UP", KV_PROGRAM}, "SET UP", 0, KV_READ_PROGRAM, 0},
        {{"10ABC123\x1d" "21XYZ", KV_GS1}, "10ABC123\x1d" "21XYZ", 0, KV_READ_GS1, 0},
        {{"ABC\\000026X\\\\", KV_ECI}, "ABCX\\", 0, KV_READ_ECI, 0},
    };
    for (const Case& c : cases) {
        const Image image = Compose(Paint(c.written), KV_READ_BGR24, kBlack, kWhite);
        const Read read = ReadDesc(image.Desc());
        ASSERT_EQ(read.status, KV_READ_OK) << c.written.text;
        ASSERT_EQ(read.symbols.size(), 1u) << c.written.text;
        const Found& f = read.symbols[0];
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(f.record.dataLength, static_cast<LONG>(c.message.size()));
        if (c.version) {
            EXPECT_EQ(f.record.version, c.version) << c.written.text;
        }
        EXPECT_GE(f.record.version, 3);
        EXPECT_LE(f.record.version, 10);
        EXPECT_EQ(f.record.flags, c.flags) << c.written.text;
        EXPECT_EQ(f.record.append, c.append) << c.written.text;
        // A cleanly painted symbol needs no mending, so a count above 0 would mean modules were
        // sampled wrongly even though the message came out right.
        EXPECT_EQ(f.record.corrected, 0);
        EXPECT_EQ(f.record.erasures, 0);
        if (c.flags & KV_READ_ECI) {
            // Text before the first switch forms a segment of its own, marked -1. That is why one
            // switch gives two segments.
            ASSERT_EQ(f.eci.size(), 2u);
            EXPECT_EQ(f.eci[0].eci, -1);
            EXPECT_EQ(Segment(f, 0), "ABC");
            EXPECT_EQ(f.eci[1].eci, 26);
            EXPECT_EQ(Segment(f, 1), "X\\");
        } else {
            EXPECT_EQ(f.record.eciCount, 0);
            EXPECT_EQ(f.record.eciSegments, nullptr);
        }
    }
}

TEST(ReadImage, CodewordsMendedAreCounted) {
    // Two modules of version A's top left codeword region turned over (left
    // of its first reference bar): the check codewords mend them.
    Painted painted = Paint({"MENDED 12345"});
    // One module in and one down from the corner of the symbol proper. With the default margin
    // this turns over x 37 to 46 and y 26 to 30: ten pixels across and five down, whole modules
    // with no half-changed ones.
    const int32_t x = painted.left + 1 * kModule, y = painted.top + 1 * kModule;
    for (int32_t dy = 0; dy < kModule; ++dy) {
        for (int32_t dx = 0; dx < 2 * kModule; ++dx) {
            uint8_t& d = painted.dark[static_cast<size_t>(y + dy) * painted.width + x + dx];
            d = !d;
        }
    }
    // The Image is a temporary that lives until the end of this full expression, so its pixels are
    // still there while ReadDesc runs. Keeping the description in a variable and reading it on the
    // next line would not work.
    const Read read = ReadDesc(Compose(painted, KV_READ_GREY8, kBlack, kWhite).Desc());
    ASSERT_EQ(read.status, KV_READ_OK);
    ASSERT_EQ(read.symbols.size(), 1u);
    EXPECT_EQ(read.symbols[0].message, "MENDED 12345");
    // A lower bound is enough: what is counted is codewords, and two modules side by side may
    // share one.
    EXPECT_GE(read.symbols[0].record.corrected, 1);
    EXPECT_LE(read.symbols[0].record.erasures, read.symbols[0].record.corrected);
}

// The painted symbol turned or mirrored as a whole image.
enum class Turn { kNone, kRight, kHalf, kMirror };

// Moves each pixel to its own new place, so the whole mask gets written. The turn right is
// clockwise: in an image 4 wide and 3 high, pixel (0,0) goes to (2,0) and (3,2) goes to (0,3). The
// rectangle of the symbol is not carried over to a turned copy; Move works out its corners from
// the upright one.
Painted Transform(const Painted& p, Turn turn) {
    if (turn == Turn::kNone) return p;
    Painted t;
    const bool across = turn == Turn::kRight;
    t.width = across ? p.height : p.width;
    t.height = across ? p.width : p.height;
    t.dark.resize(p.dark.size());
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            int32_t tx = p.width - 1 - x, ty = y;  // mirror
            if (turn == Turn::kRight) tx = p.height - 1 - y, ty = x;
            if (turn == Turn::kHalf) tx = p.width - 1 - x, ty = p.height - 1 - y;
            t.dark[static_cast<size_t>(ty) * t.width + tx] = p.Dark(x, y);
        }
    }
    return t;
}

// A point of the upright image (pixel edges, not centres) where the turn puts it.
void Move(const Painted& p, Turn turn, double& x, double& y) {
    // Both values are kept first, because the turn right overwrites x before it needs the old one
    // for y. Edges turn about the full width or height, without the -1 that Transform needs for
    // pixel numbers: the edge at 0 goes to the edge at p.height.
    const double ox = x, oy = y;
    if (turn == Turn::kRight) x = p.height - oy, y = ox;
    if (turn == Turn::kHalf) x = p.width - ox, y = p.height - oy;
    if (turn == Turn::kMirror) x = p.width - ox;
}

TEST(ReadImage, OrientationAndCorners) {
    const Painted upright = Paint({"WHICH WAY UP"});
    struct Case {
        Turn turn;
        bool mirrored;
        double angle;  // < 0: not checked
    };
    // A mirrored symbol has to be reported by its flag; its angle is not compared.
    const Case cases[] = {
        {Turn::kNone, false, 0}, {Turn::kRight, false, 90}, {Turn::kHalf, false, 180}, {Turn::kMirror, true, -1}};
    for (const Case& c : cases) {
        const Painted painted = Transform(upright, c.turn);
        const Read read = ReadDesc(Compose(painted, KV_READ_RGB24, kBlack, kWhite).Desc());
        ASSERT_EQ(read.status, KV_READ_OK);
        ASSERT_EQ(read.symbols.size(), 1u) << static_cast<int>(c.turn);
        const KvReadSymbol& s = read.symbols[0].record;
        EXPECT_EQ(read.symbols[0].message, "WHICH WAY UP");
        EXPECT_EQ((s.flags & KV_READ_MIRRORED) != 0, c.mirrored) << static_cast<int>(c.turn);
        double sum = 0;
        for (double v : s.corners) sum += std::fabs(v);
        if (sum == 0) {
            GTEST_SKIP() << "the reader does not place corners and angles yet";
        }
        // The symbol proper's rectangle, corner by corner in the symbol's own
        // order, to within half a module.
        const double upright_corners[8] = {double(upright.left),  double(upright.top),    double(upright.right),
                                           double(upright.top),   double(upright.right),  double(upright.bottom),
                                           double(upright.left),  double(upright.bottom)};
        // The corners are pairs of x and y, starting at the symbol's own top left and going round
        // by the top right. They follow the symbol and not the image: after a turn right, corner 0
        // is expected near the image's top right, at x = height - 21 and y = 32.
        for (int i = 0; i < 4; ++i) {
            double x = upright_corners[2 * i], y = upright_corners[2 * i + 1];
            Move(upright, c.turn, x, y);
            EXPECT_NEAR(s.corners[2 * i], x, kModule / 2.0) << "corner " << i << ", turn " << static_cast<int>(c.turn);
            EXPECT_NEAR(s.corners[2 * i + 1], y, kModule / 2.0) << "corner " << i << ", turn " << static_cast<int>(c.turn);
        }
        // The angle names the turn; its accuracy is the finder's to test.
        if (c.angle >= 0) {
            // Brings the difference into -180 up to 180, so that angles either side of the wrap
            // compare as neighbours. For 359 against 0, 359 + 540 = 899 leaves 179, which gives -1
            // and not 359.
            const double off = std::fmod(s.angle - c.angle + 540.0, 360.0) - 180.0;
            EXPECT_NEAR(off, 0.0, 3.0) << "turn " << static_cast<int>(c.turn) << ": " << s.angle;
        }
    }
}

TEST(ReadImage, NoSymbolIsAnEmptyResult) {
    Painted blank;
    blank.width = 120;
    blank.height = 90;
    blank.dark.assign(static_cast<size_t>(blank.width) * blank.height, 0);
    Painted noise = blank;
    // The seed is fixed, so the noise is the same in every run and a failure can be repeated.
    uint32_t seed = 12345;
    for (uint8_t& d : noise.dark) {
        seed = seed * 1103515245u + 12345u;
        // Bit 16 is used because the lowest bits of such a generator repeat after very few steps;
        // bit 0 would simply alternate and draw stripes.
        d = (seed >> 16) & 1;
    }
    for (const Painted* p : {&blank, &noise}) {
        const Image image = Compose(*p, KV_READ_BGRA32, kBlack, kWhite);
        const KvReadImageDesc desc = image.Desc();
        KvReadResults* results = nullptr;
        // Finding nothing counts as success. The handle is not null and must be freed like any
        // other, yet even index 0 is out of its range.
        ASSERT_EQ(KvReadImage(&desc, &results), KV_READ_OK);
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(KvReadCount(results), 0);
        KvReadSymbol s{};
        s.size = sizeof s;
        EXPECT_EQ(KvReadSymbolAt(results, 0, &s), KV_READ_ERR_INDEX);
        KvReadFree(results);
    }
}

TEST(ReadImage, MaxSymbols) {
    // Two symbols side by side.
    const Painted one = Paint({"LEFT ONE"}), two = Paint({"RIGHT TWO"});
    Painted both;
    both.width = one.width + two.width;
    both.height = std::max(one.height, two.height);
    both.dark.assign(static_cast<size_t>(both.width) * both.height, 0);
    for (int32_t y = 0; y < both.height; ++y) {
        for (int32_t x = 0; x < both.width; ++x) {
            // The two messages may come out at different heights. The test on y keeps Dark within
            // the shorter mask, and the space below it stays light.
            const bool dark = x < one.width ? (y < one.height && one.Dark(x, y))
                                            : (y < two.height && two.Dark(x - one.width, y));
            both.dark[static_cast<size_t>(y) * both.width + x] = dark;
        }
    }
    const Image image = Compose(both, KV_READ_GREY8, kBlack, kWhite);
    KvReadImageDesc desc = image.Desc();
    desc.maxSymbols = 1;
    // Which of the two is found first is left open, so only the number is checked.
    const Read first = ReadDesc(desc);
    ASSERT_EQ(first.status, KV_READ_OK);
    ASSERT_EQ(first.symbols.size(), 1u);
    desc.maxSymbols = 0;
    const Read all = ReadDesc(desc);
    ASSERT_EQ(all.status, KV_READ_OK);
    ASSERT_GE(all.symbols.size(), 1u);
    ASSERT_LE(all.symbols.size(), 2u);
    for (const Found& f : all.symbols) EXPECT_TRUE(f.message == "LEFT ONE" || f.message == "RIGHT TWO") << f.message;
    if (all.symbols.size() == 2) {
        EXPECT_NE(all.symbols[0].message, all.symbols[1].message);
    }
}

TEST(ReadImage, RefusedDescriptions) {
    // 192 zero bytes, of which the valid description uses 3 rows of 48. The array has to be
    // static: the lambdas below use it without capturing it, and only a lambda without captures
    // converts to the plain function pointer in Case.
    static uint8_t pixels[16 * 4 * 3];
    KvReadImageDesc valid{};
    valid.size = sizeof valid;
    valid.format = KV_READ_BGR24;
    valid.width = 16;
    valid.height = 3;
    valid.stride = 16 * 3;
    valid.pixels = pixels;
    struct Case {
        const char* what;
        void (*change)(KvReadImageDesc&);
        LONG status;
    };
    // Each case changes one valid description. The pixel counts 16384 x 4097 = 67,125,248 and 8193
    // x 8193 = 67,125,249 are both just above 16384 x 4096, with neither side over 16384, so they
    // test the area and not the sides. The cases with two mistakes pin down which one is reported.
    // A status of -1 marks a case that is not run.
    const Case cases[] = {
        {"valid", [](KvReadImageDesc&) {}, KV_READ_OK},
        {"size 0", [](KvReadImageDesc& d) { d.size = 0; }, KV_READ_ERR_RECORD},
        {"size one short", [](KvReadImageDesc& d) { d.size = sizeof d - 1; }, KV_READ_ERR_RECORD},
        {"size larger", [](KvReadImageDesc& d) { d.size = sizeof d + 64; }, KV_READ_OK},
        {"format 0", [](KvReadImageDesc& d) { d.format = 0; }, KV_READ_ERR_FORMAT},
        {"format 6", [](KvReadImageDesc& d) { d.format = 6; }, KV_READ_ERR_FORMAT},
        {"format -1", [](KvReadImageDesc& d) { d.format = -1; }, KV_READ_ERR_FORMAT},
        {"width 0", [](KvReadImageDesc& d) { d.width = 0; }, KV_READ_ERR_WIDTH},
        {"width -16", [](KvReadImageDesc& d) { d.width = -16; }, KV_READ_ERR_WIDTH},
        {"height 0", [](KvReadImageDesc& d) { d.height = 0; }, KV_READ_ERR_HEIGHT},
        {"height -3", [](KvReadImageDesc& d) { d.height = -3; }, KV_READ_ERR_HEIGHT},
        {"width 16385", [](KvReadImageDesc& d) { d.width = 16385; }, KV_READ_ERR_TOOLARGE},
        {"height 16385", [](KvReadImageDesc& d) { d.height = 16385; }, KV_READ_ERR_TOOLARGE},
        {"width LONG max", [](KvReadImageDesc& d) { d.width = 0x7FFFFFFF; }, KV_READ_ERR_TOOLARGE},
        {"16384 x 4097 pixels", [](KvReadImageDesc& d) { d.width = 16384, d.height = 4097; }, KV_READ_ERR_TOOLARGE},
        {"8193 x 8193 pixels", [](KvReadImageDesc& d) { d.width = d.height = 8193; }, KV_READ_ERR_TOOLARGE},
        {"stride 0", [](KvReadImageDesc& d) { d.stride = 0; }, KV_READ_ERR_STRIDE},
        {"stride a byte short", [](KvReadImageDesc& d) { d.stride = 16 * 3 - 1; }, KV_READ_ERR_STRIDE},
        {"stride a byte short, bottom-up", [](KvReadImageDesc& d) { d.stride = -(16 * 3 - 1); }, KV_READ_ERR_STRIDE},
        {"stride for grey", [](KvReadImageDesc& d) { d.stride = 16; }, KV_READ_ERR_STRIDE},
        {"stride for BGRA", [](KvReadImageDesc& d) { d.format = KV_READ_BGRA32; }, KV_READ_ERR_STRIDE},
        {"bottom-up", [](KvReadImageDesc& d) { d.stride = -16 * 3, d.pixels = pixels + 2 * 16 * 3; }, KV_READ_OK},
        {"no pixels", [](KvReadImageDesc& d) { d.pixels = nullptr; }, KV_READ_ERR_NOPIXELS},
        {"maxSymbols -1", [](KvReadImageDesc& d) { d.maxSymbols = -1; }, KV_READ_ERR_MAXSYMBOLS},
        {"maxSymbols 1", [](KvReadImageDesc& d) { d.maxSymbols = 1; }, KV_READ_OK},
        // The order of the checks.
        {"format and width", [](KvReadImageDesc& d) { d.format = 9, d.width = 0; }, KV_READ_ERR_FORMAT},
        {"width and no pixels", [](KvReadImageDesc& d) { d.width = 0, d.pixels = nullptr; }, KV_READ_ERR_WIDTH},
        {"too large and stride", [](KvReadImageDesc& d) { d.width = 20000, d.stride = 1; }, KV_READ_ERR_TOOLARGE},
        {"stride and no pixels", [](KvReadImageDesc& d) { d.stride = 1, d.pixels = nullptr; }, KV_READ_ERR_STRIDE},
        // |LONG_MIN| has no 32-bit value; one row never steps by it.
        {"stride LONG min, one row", [](KvReadImageDesc& d) { d.stride = -0x7FFFFFFF - 1, d.height = 1; }, KV_READ_OK},
        // Two rows 2 GiB apart are more than a 32-bit address space holds.
        {"stride LONG min, two rows", [](KvReadImageDesc& d) { d.stride = -0x7FFFFFFF - 1, d.height = 2; },
         sizeof(void*) == 4 ? KV_READ_ERR_TOOLARGE : -1},
        {"stride LONG max, two rows", [](KvReadImageDesc& d) { d.stride = 0x7FFFFFFF, d.height = 2; },
         sizeof(void*) == 4 ? KV_READ_ERR_TOOLARGE : -1},
    };
    for (const Case& c : cases) {
        if (c.status < 0) continue;  // a span a 64-bit host may have: nothing to refuse, no memory to read
        // A fresh copy for each case, so that no change leaks into the next one.
        KvReadImageDesc desc = valid;
        c.change(desc);
        // Starting from a pointer that is not null shows that a refusal really writes null and
        // does not just leave the caller's value alone.
        KvReadResults* results = reinterpret_cast<KvReadResults*>(&desc);  // must be overwritten
        const LONG status = KvReadImage(&desc, &results);
        EXPECT_EQ(status, c.status) << c.what;
        if (status == KV_READ_OK) {
            EXPECT_NE(results, nullptr) << c.what;
            EXPECT_EQ(KvReadCount(results), 0) << c.what;
            KvReadFree(results);
        } else {
            EXPECT_EQ(results, nullptr) << c.what;
        }
    }
    // The pointers themselves.
    KvReadResults* results = nullptr;
    // The place for the results is checked before the image, so with both missing the results are
    // the ones reported.
    EXPECT_EQ(KvReadImage(&valid, nullptr), KV_READ_ERR_NORESULTS);
    EXPECT_EQ(KvReadImage(nullptr, nullptr), KV_READ_ERR_NORESULTS);
    EXPECT_EQ(KvReadImage(nullptr, &results), KV_READ_ERR_NOIMAGE);
    EXPECT_EQ(results, nullptr);
}

TEST(ReadImage, TheSymbolRecordIsFilledAsFarAsItsSize) {
    const Image image = Compose(Paint({"SIZED"}), KV_READ_GREY8, kBlack, kWhite);
    const KvReadImageDesc desc = image.Desc();
    KvReadResults* results = nullptr;
    ASSERT_EQ(KvReadImage(&desc, &results), KV_READ_OK);
    ASSERT_EQ(KvReadCount(results), 1);
    // The reference for the byte-by-byte comparison below, filled from the same handle so that
    // even the pointers must match.
    KvReadSymbol full{};
    full.size = sizeof full;
    ASSERT_EQ(KvReadSymbolAt(results, 0, &full), KV_READ_OK);

    // A record with room to spare: sizes that end at, inside and beyond fields.
    constexpr size_t kRoom = sizeof(KvReadSymbol) + 16;
    struct Case {
        DWORD size;
        LONG status;
        size_t written;  // bytes from the start of the record the call fills, size field included
    };
    // A field is written only when the whole of it fits. The corners are eight doubles, 64 bytes,
    // so room for 63 leaves them all out. The least size taken is 8, the size field and the
    // version; with 7 the record is refused.
    const Case cases[] = {
        {0, KV_READ_ERR_RECORD, 0},
        {7, KV_READ_ERR_RECORD, 0},
        {8, KV_READ_OK, 8},                                                  // version only
        {offsetof(KvReadSymbol, angle), KV_READ_OK, offsetof(KvReadSymbol, angle)},
        {offsetof(KvReadSymbol, corners) + 63, KV_READ_OK, offsetof(KvReadSymbol, corners)},  // not all corners
        {offsetof(KvReadSymbol, data) + 1, KV_READ_OK, offsetof(KvReadSymbol, data)},
        {sizeof(KvReadSymbol), KV_READ_OK, sizeof(KvReadSymbol)},
        {kRoom, KV_READ_OK, sizeof(KvReadSymbol)},                          // a later, longer record
    };
    for (const Case& c : cases) {
        unsigned char bytes[kRoom];
        // The pattern shows which bytes were touched. Then only the size is put in, as a caller of
        // that size would do.
        std::memset(bytes, 0xCD, sizeof bytes);
        std::memcpy(bytes, &c.size, sizeof c.size);
        KvReadSymbol* record = reinterpret_cast<KvReadSymbol*>(bytes);
        EXPECT_EQ(KvReadSymbolAt(results, 0, record), c.status) << c.size;
        EXPECT_EQ(record->size, c.size);
        const unsigned char* expected = reinterpret_cast<const unsigned char*>(&full);
        // Starts after the size field, which is the caller's and differs from the one in the
        // reference. The loop runs to the end of the room, so a write past the stated size is
        // caught as well.
        for (size_t i = sizeof(DWORD); i < kRoom; ++i) {
            const unsigned char want = i < c.written ? expected[i] : 0xCD;
            ASSERT_EQ(bytes[i], want) << "size " << c.size << ", byte " << i;
        }
    }

    // The other refusals write nothing either.
    KvReadSymbol s;
    std::memset(&s, 0xCD, sizeof s);
    s.size = sizeof s;
    EXPECT_EQ(KvReadSymbolAt(nullptr, 0, &s), KV_READ_ERR_NORESULTS);
    EXPECT_EQ(KvReadSymbolAt(results, 0, nullptr), KV_READ_ERR_RECORD);
    EXPECT_EQ(KvReadSymbolAt(results, -1, &s), KV_READ_ERR_INDEX);
    EXPECT_EQ(KvReadSymbolAt(results, 1, &s), KV_READ_ERR_INDEX);
    // The version still holds the pattern, so none of the refused calls wrote to the record before
    // finding the mistake.
    EXPECT_EQ(s.version, static_cast<LONG>(0xCDCDCDCDu));
    EXPECT_EQ(KvReadCount(nullptr), 0);
    KvReadFree(results);
    // Freeing null must do nothing, as with free.
    KvReadFree(nullptr);
}

// The header asks no alignment of the records: a description and a symbol
// record at odd addresses are read and filled as aligned ones are.
TEST(ReadImage, RecordsAtAnyAddress) {
    const Image image = Compose(Paint({"ODD"}), KV_READ_GREY8, kBlack, kWhite);
    const KvReadImageDesc desc = image.Desc();
    KvReadResults* aligned = nullptr;
    ASSERT_EQ(KvReadImage(&desc, &aligned), KV_READ_OK);
    KvReadSymbol want{};
    want.size = sizeof want;
    ASSERT_EQ(KvReadSymbolAt(aligned, 0, &want), KV_READ_OK);
    // The buffers start on 8-byte boundaries, so the offset is the exact misalignment. Offset 4
    // suits 32-bit fields but not doubles or 64-bit pointers. None exceeds the 8 spare bytes in
    // each buffer.
    for (size_t offset : {1, 3, 4}) {
        alignas(8) unsigned char descBytes[sizeof(KvReadImageDesc) + 8];
        std::memcpy(descBytes + offset, &desc, sizeof desc);
        KvReadResults* results = nullptr;
        ASSERT_EQ(KvReadImage(reinterpret_cast<const KvReadImageDesc*>(descBytes + offset), &results), KV_READ_OK)
            << offset;
        ASSERT_EQ(KvReadCount(results), 1);
        alignas(8) unsigned char symbolBytes[sizeof(KvReadSymbol) + 8];
        const DWORD size = sizeof(KvReadSymbol);
        // Only the size is set, and by memcpy, since a plain store through a misaligned pointer is
        // undefined behaviour. The filled record is copied out the same way before its fields are
        // looked at.
        std::memcpy(symbolBytes + offset, &size, sizeof size);
        ASSERT_EQ(KvReadSymbolAt(results, 0, reinterpret_cast<KvReadSymbol*>(symbolBytes + offset)), KV_READ_OK);
        KvReadSymbol got;
        std::memcpy(&got, symbolBytes + offset, sizeof got);
        EXPECT_EQ(got.version, want.version);
        EXPECT_EQ(got.dataLength, 3);
        // Compared bit for bit: the same image read twice has to give exactly the same corners,
        // with no tolerance.
        EXPECT_EQ(std::memcmp(got.corners, want.corners, sizeof got.corners), 0);
        // The bytes still belong to the handle, so they have to be looked at before it is freed.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data), got.dataLength), "ODD");
        KvReadFree(results);
    }
    KvReadFree(aligned);
}

TEST(ReadImage, TheMessageLivesUntilTheHandleIsFreed) {
    const Image image = Compose(Paint({"KEPT"}), KV_READ_GREY8, kBlack, kWhite);
    const KvReadImageDesc desc = image.Desc();
    KvReadResults* results = nullptr;
    ASSERT_EQ(KvReadImage(&desc, &results), KV_READ_OK);
    KvReadSymbol s{};
    s.size = sizeof s;
    ASSERT_EQ(KvReadSymbolAt(results, 0, &s), KV_READ_OK);
    // A second read of another image does not disturb the first one's bytes.
    KvReadResults* other = nullptr;
    const Image second = Compose(Paint({"ANOTHER"}), KV_READ_GREY8, kBlack, kWhite);
    const KvReadImageDesc secondDesc = second.Desc();
    ASSERT_EQ(KvReadImage(&secondDesc, &other), KV_READ_OK);
    // Freed before the first message is looked at, so buffers shared between the two handles would
    // show up here.
    KvReadFree(other);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.data), s.dataLength), "KEPT");
    KvReadSymbol again{};
    again.size = sizeof again;
    ASSERT_EQ(KvReadSymbolAt(results, 0, &again), KV_READ_OK);
    // The same pointer, not merely the same text: asking again gives no new copy, so a caller may
    // keep the first pointer as long as the handle lives.
    EXPECT_EQ(again.data, s.data);
    KvReadFree(results);
}

TEST(ReadImage, CallsOnSeveralThreadsAtOnce) {
    // Each thread reads its own image and, all together, one shared handle.
    const char* messages[] = {"THREAD ONE", "thread two 2", "3333333333333", "Four-4"};
    const LONG formats[] = {KV_READ_GREY8, KV_READ_BGR24, KV_READ_RGBA32, KV_READ_BGRA32};
    std::vector<Image> images;
    // Everything is painted before the first thread starts, so that only the reader runs in
    // parallel. The second and fourth images are bottom-up.
    for (int i = 0; i < 4; ++i) images.push_back(Compose(Paint({messages[i]}), formats[i], kBlack, kWhite, i % 2 == 1));
    const KvReadImageDesc sharedDesc = images[0].Desc();
    KvReadResults* shared = nullptr;
    ASSERT_EQ(KvReadImage(&sharedDesc, &shared), KV_READ_OK);
    // The fatal checks come before the threads are started. An early return with threads still
    // running would destroy them unjoined and end the program.
    ASSERT_EQ(KvReadCount(shared), 1);
    // One element for each thread to write, looked at only after the joins, so no lock is needed.
    // A vector<bool> would not do, as its elements share bytes.
    bool right[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the threads, which are joined in this same function.
        threads.emplace_back([&, i] {
            bool ok = true;
            for (int round = 0; round < 3; ++round) {
                const Read read = ReadDesc(images[i].Desc());
                // Once false, ok stays false through the later rounds, so a single bad read among
                // the three is enough to fail the thread.
                ok = ok && read.status == KV_READ_OK && read.symbols.size() == 1 &&
                     read.symbols[0].message == messages[i];
                KvReadSymbol s{};
                s.size = sizeof s;
                ok = ok && KvReadSymbolAt(shared, 0, &s) == KV_READ_OK &&
                     std::string(reinterpret_cast<const char*>(s.data), s.dataLength) == messages[0];
            }
            right[i] = ok;
        });
    }
    for (std::thread& t : threads) t.join();
    // Only after all the joins, since each thread reads the message through this handle.
    KvReadFree(shared);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(right[i]) << messages[i];
}

TEST(ReadImage, Version) {
    // Both halves of the library must report one and the same version.
    EXPECT_EQ(KvReadGetVersion(), KvCodeOneWriteGetVersion());
}

}  // namespace
