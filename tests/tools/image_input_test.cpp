// Images as people have them, read by the command: PNG of every bit depth
// and colour type, JPEG of every colour space, baseline and progressive;
// damaged and oversized files refused on one line; and what read prints of
// several symbols and of where each lies.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#ifdef KVCODEONE_HAVE_JPEG
#include <jpeglib.h>
#endif

#include "command_support.h"
#include "tests/support/sanitizers.h"

namespace kvcodeone::testing {
namespace {

const std::string kMessage = "Images 0123456789 abc";

// A symbol painted by the command into a 24-bit PNG, decoded.
cli::DecodedImage Painted(const std::string& message, std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"write", "--scale", "5", "-o", "-"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(message);
    const auto w = RunCommand(args);
    EXPECT_EQ(w.exit, 0) << w.err;
    return DecodeImage(w.out);
}

const uint8_t* PixelAt(const cli::DecodedImage& image, int32_t x, int32_t y) {
    return image.bgr.data() + static_cast<size_t>(y) * image.stride + static_cast<size_t>(x) * 3;
}

uint32_t RgbAt(const cli::DecodedImage& image, int32_t x, int32_t y) {
    const uint8_t* p = PixelAt(image, x, y);
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

uint8_t GreyOf(uint32_t rgb) {
    return static_cast<uint8_t>((299 * (rgb >> 16) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF) + 500) / 1000);
}

cli::DecodedImage Blank(int32_t width, int32_t height) {
    cli::DecodedImage image;
    image.width = width;
    image.height = height;
    image.stride = (width * 3 + 3) / 4 * 4;
    image.bgr.assign(static_cast<size_t>(image.stride) * height, 0xFF);
    return image;
}

void Place(const cli::DecodedImage& from, cli::DecodedImage& onto, int32_t left, int32_t top) {
    for (int32_t y = 0; y < from.height; ++y)
        std::memcpy(onto.bgr.data() + static_cast<size_t>(top + y) * onto.stride + static_cast<size_t>(left) * 3,
                    PixelAt(from, 0, y), static_cast<size_t>(from.width) * 3);
}

// Turned a quarter clockwise: the pixel at (x, y) goes to (height - 1 - y, x).
cli::DecodedImage TurnedClockwise(const cli::DecodedImage& image) {
    cli::DecodedImage turned = Blank(image.height, image.width);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            std::memcpy(turned.bgr.data() + static_cast<size_t>(x) * turned.stride +
                            static_cast<size_t>(image.height - 1 - y) * 3,
                        PixelAt(image, x, y), 3);
    return turned;
}

// How a PNG stores the pixels: colour type and bit depth as libpng names
// them, Adam7 or not, and whether the light pixels (those of the top left
// one's colour) are transparent, through alpha or tRNS.
struct PngForm {
    const char* what;
    int colourType;
    int depth;
    bool interlaced;
    bool transparentLight;
};

// The image in that form, written by libpng itself. The transparent pixels
// are stored black, so that only their alpha makes them light.
std::string PngOf(const cli::DecodedImage& image, const PngForm& form) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::string out;
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    const uint32_t light = RgbAt(image, 0, 0);
    const bool grey = (form.colourType & PNG_COLOR_MASK_COLOR) == 0;
    const bool alpha = (form.colourType & PNG_COLOR_MASK_ALPHA) != 0;
    const bool palette = form.colourType == PNG_COLOR_TYPE_PALETTE;
    std::map<uint32_t, int> index;
    std::vector<png_color> colours;
    if (palette) {
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                const uint32_t rgb = RgbAt(image, x, y);
                if (index.emplace(rgb, static_cast<int>(colours.size())).second)
                    colours.push_back(png_color{static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                                                static_cast<png_byte>(rgb)});
            }
    }
    png_set_IHDR(png, info, image.width, image.height, form.depth, form.colourType,
                 form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        if (form.transparentLight) {
            std::vector<png_byte> opacity(colours.size(), 255);
            opacity[index[light]] = 0;
            png_set_tRNS(png, info, opacity.data(), static_cast<int>(opacity.size()), nullptr);
        }
    }
    png_write_info(png, info);

    const int channels = palette ? 1 : (grey ? 1 : 3) + (alpha ? 1 : 0);
    const int maximum = (1 << form.depth) - 1;
    std::vector<std::vector<png_byte>> rows(image.height);
    for (int32_t y = 0; y < image.height; ++y) {
        std::vector<png_byte>& row = rows[y];
        row.assign((static_cast<size_t>(image.width) * channels * form.depth + 7) / 8, 0);
        size_t bit = 0;
        auto put = [&](int value) {
            if (form.depth == 16) {
                row[bit / 8] = static_cast<png_byte>(value >> 8);
                row[bit / 8 + 1] = static_cast<png_byte>(value);
            } else {
                row[bit / 8] |= static_cast<png_byte>(value << (8 - form.depth - bit % 8));
            }
            bit += form.depth;
        };
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t rgb = RgbAt(image, x, y);
            const bool clear = form.transparentLight && rgb == light;
            const uint32_t stored = clear && !palette ? 0 : rgb;
            auto sample = [&](unsigned byte) { return static_cast<int>((byte * maximum + 127) / 255); };
            if (palette) {
                put(index[rgb]);
                continue;
            }
            if (grey) {
                put(sample(GreyOf(stored)));
            } else {
                put(sample(stored >> 16));
                put(sample(stored >> 8 & 0xFF));
                put(sample(stored & 0xFF));
            }
            if (alpha) put(clear ? 0 : maximum);
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string Png24(const cli::DecodedImage& image) {
    return PngOf(image, {"RGB", PNG_COLOR_TYPE_RGB, 8, false, false});
}

// Every form reads back to the message, and decodes to the pixels it
// stores: the colours, or their grey, exactly (the low depths hold black
// and white, which they keep), with transparent pixels white.
TEST(CommandImages, PngOfEveryDepthAndColourTypeReadsBack) {
    const PngForm forms[] = {
        {"16-bit RGB", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"16-bit RGB, interlaced", PNG_COLOR_TYPE_RGB, 16, true, false},
        {"16-bit RGBA, light transparent", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, true},
        {"8-bit RGB, interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"16-bit grey", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"8-bit grey, interlaced", PNG_COLOR_TYPE_GRAY, 8, true, false},
        {"4-bit grey", PNG_COLOR_TYPE_GRAY, 4, false, false},
        {"2-bit grey", PNG_COLOR_TYPE_GRAY, 2, false, false},
        {"2-bit grey, interlaced", PNG_COLOR_TYPE_GRAY, 2, true, false},
        {"8-bit grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"8-bit grey and alpha, light transparent", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, true},
        {"16-bit grey and alpha, light transparent", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, true},
        {"1-bit palette", PNG_COLOR_TYPE_PALETTE, 1, false, false},
        {"2-bit palette, light transparent (tRNS)", PNG_COLOR_TYPE_PALETTE, 2, false, true},
        {"8-bit palette, light transparent (tRNS), interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
    };
    // Mid tones where the depth keeps them (16-bit samples that libpng took
    // for linear light would come back brighter); black and white below 8 bits.
    const cli::DecodedImage colour = Painted(kMessage, {"--fore", "1F3A93", "--back", "D0C8B0"});
    const cli::DecodedImage plain = Painted(kMessage);
    TempDir dir;
    for (const PngForm& form : forms) {
        const cli::DecodedImage& source = form.depth >= 8 ? colour : plain;
        const std::string file = PngOf(source, form);
        WriteFileBytes(dir / "form.png", file);
        const auto r = RunCommand({"read", dir / "form.png"});
        EXPECT_EQ(r.exit, 0) << form.what << ": " << r.err;
        EXPECT_EQ(r.out, kMessage) << form.what;

        const cli::DecodedImage decoded = DecodeImage(file);
        ASSERT_EQ(decoded.width, source.width) << form.what;
        ASSERT_EQ(decoded.height, source.height) << form.what;
        const bool grey = (form.colourType & PNG_COLOR_MASK_COLOR) == 0;
        int wrong = 0;
        for (int32_t y = 0; y < source.height; ++y) {
            for (int32_t x = 0; x < source.width; ++x) {
                uint32_t expected = RgbAt(source, x, y);
                if (form.transparentLight && expected == RgbAt(source, 0, 0)) expected = 0xFFFFFF;
                else if (grey) expected = GreyOf(expected) * 0x010101u;
                if (RgbAt(decoded, x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << form.what << ": pixel " << x << "," << y << " is " << std::hex
                                  << RgbAt(decoded, x, y) << ", not " << expected;
            }
        }
    }
}

#ifdef KVCODEONE_HAVE_JPEG

enum class JpegKind { kGrey, kColour, kCmyk, kYcck };

// The image compressed by libjpeg: grey, YCbCr, or CMYK stored as Adobe's
// programs store it (inverted, 255 for no ink), as such or as YCCK; with
// the black of each pixel in K and the rest in C, M and Y.
std::string JpegOf(const cli::DecodedImage& image, JpegKind kind, bool progressive, int quality = 90) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    const bool ink = kind == JpegKind::kCmyk || kind == JpegKind::kYcck;
    cinfo.input_components = kind == JpegKind::kGrey ? 1 : ink ? 4 : 3;
    cinfo.in_color_space = kind == JpegKind::kGrey ? JCS_GRAYSCALE : ink ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (kind == JpegKind::kCmyk) jpeg_set_colorspace(&cinfo, JCS_CMYK);
    if (kind == JpegKind::kYcck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(image.width) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int32_t y = static_cast<int32_t>(cinfo.next_scanline);
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t rgb = RgbAt(image, x, y);
            const unsigned r = rgb >> 16, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
            JSAMPLE* out = row.data() + static_cast<size_t>(x) * cinfo.input_components;
            if (kind == JpegKind::kGrey) {
                out[0] = GreyOf(rgb);
            } else if (!ink) {
                out[0] = static_cast<JSAMPLE>(r);
                out[1] = static_cast<JSAMPLE>(g);
                out[2] = static_cast<JSAMPLE>(b);
            } else {
                const unsigned k = std::max({r, g, b});  // light left by the black ink
                out[0] = static_cast<JSAMPLE>(k ? r * 255 / k : 255);
                out[1] = static_cast<JSAMPLE>(k ? g * 255 / k : 255);
                out[2] = static_cast<JSAMPLE>(k ? b * 255 / k : 255);
                out[3] = static_cast<JSAMPLE>(k);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string file(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return file;
}

TEST(CommandImages, JpegOfEveryColourSpaceReadsBack) {
    struct Case {
        const char* what;
        JpegKind kind;
        bool progressive;
    };
    const Case cases[] = {
        {"grey", JpegKind::kGrey, false},          {"grey, progressive", JpegKind::kGrey, true},
        {"colour", JpegKind::kColour, false},      {"colour, progressive", JpegKind::kColour, true},
        {"CMYK", JpegKind::kCmyk, false},          {"YCCK, progressive", JpegKind::kYcck, true},
    };
    const cli::DecodedImage source = Painted(kMessage, {"--fore", "1F3A93", "--back", "F0E8D0"});
    TempDir dir;
    for (const Case& c : cases) {
        WriteFileBytes(dir / "s.jpg", JpegOf(source, c.kind, c.progressive));
        const auto r = RunCommand({"read", dir / "s.jpg"});
        EXPECT_EQ(r.exit, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, kMessage) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        // From standard input too: the format is told by the bytes.
        EXPECT_EQ(RunCommand({"read", "--text"}, ReadFileBytes(dir / "s.jpg")).out, kMessage + "\n") << c.what;
    }
}

#ifdef KVCODEONE_HAVE_JPEG
// The photo-like image the README shows reads as it says.
TEST(ImageInput, TheReadmePhotoReads) {
    const auto r = RunCommand({"read", "--info", std::string(KVCODEONE_EXAMPLES) + "/photo.jpg"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.out.find("version: D\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("angle: 146."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("message: Code One, read from a photo: lot 4711, 2026-12-25\n"), std::string::npos) << r.out;
}
#endif

// The offset of the frame header's height in a JPEG (SOF0 or SOF2).
size_t FrameHeight(const std::string& jpeg) {
    for (size_t at = 2; at + 9 < jpeg.size();) {
        const uint8_t marker = static_cast<uint8_t>(jpeg[at + 1]);
        if (marker == 0xC0 || marker == 0xC2) return at + 5;
        at += 2 + (static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]));
    }
    return std::string::npos;
}

// A header claiming more pixels than the limits is refused on its own
// claims: under an address space far smaller than its pixels would take,
// the refusal is the limit, not memory running out.
TEST(CommandImages, JpegAboveTheLimitsIsRefusedBeforeAllocating) {
#if KVCODEONE_TEST_ASAN
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
#endif
    const std::string small = JpegOf(Painted("HUGE"), JpegKind::kColour, false);
    const size_t at = FrameHeight(small);
    ASSERT_NE(at, std::string::npos);
    TempDir dir;
    for (auto [w, h] : {std::pair{65000u, 65000u}, std::pair{20000u, 8u}, std::pair{9000u, 9000u}}) {
        std::string huge = small;
        huge[at] = static_cast<char>(h >> 8);
        huge[at + 1] = static_cast<char>(h);
        huge[at + 2] = static_cast<char>(w >> 8);
        huge[at + 3] = static_cast<char>(w);
        WriteFileBytes(dir / "huge.jpg", huge);
        const auto r = RunCommand({"read", dir / "huge.jpg"}, "", {.addressSpaceLimit = 150u << 20});
        EXPECT_EQ(r.exit, 3) << w << " x " << h << ": " << r.err;
        EXPECT_TRUE(IsOneErrorLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(dir / "huge.jpg: image of " + std::to_string(w) + " x " + std::to_string(h) +
                             " pixels is larger than the limit"),
                  std::string::npos)
            << r.err;
    }
}

// Cut short anywhere, or with its header damaged: one line that names the
// file, exit 3, nothing on standard output, nothing else from libjpeg.
TEST(CommandImages, DamagedJpegIsOneLineError) {
    const std::string good = JpegOf(Painted(kMessage), JpegKind::kColour, false);
    const std::string progressive = JpegOf(Painted(kMessage), JpegKind::kColour, true);
    const size_t frame = FrameHeight(good);
    ASSERT_NE(frame, std::string::npos);
    std::string noComponents = good, zeroWidth = good, badMarker = good;
    noComponents[frame + 4] = 0;
    zeroWidth[frame + 2] = zeroWidth[frame + 3] = 0;
    badMarker[frame - 4] = 0;  // the frame's marker, FF, lost
    struct Case {
        const char* what;
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {"the start marker alone", good.substr(0, 3), "not a readable JPEG"},
        {"cut in the header", good.substr(0, frame + 2), "not a readable JPEG"},
        {"cut in the pixels", good.substr(0, good.size() / 2), "cannot decode the JPEG"},
        {"cut before its end marker", good.substr(0, good.size() - 2), "cannot decode the JPEG"},
        {"progressive, cut in a scan", progressive.substr(0, progressive.size() * 2 / 3), "cannot decode the JPEG"},
        {"no components", noComponents, "not a readable JPEG"},
        {"no width", zeroWidth, "not a readable JPEG"},
        {"its frame marker lost", badMarker, "JPEG"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteFileBytes(dir / "bad.jpg", c.file);
        const auto r = RunCommand({"read", dir / "bad.jpg"});
        EXPECT_EQ(r.exit, 3) << c.what << ": " << r.err;
        EXPECT_TRUE(IsOneErrorLine(r.err)) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(dir / "bad.jpg: "), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

#else

TEST(CommandImages, JpegIsRefusedWhereNotBuiltIn) {
    const auto r = RunCommand({"read"}, std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, '\0'));
    EXPECT_EQ(r.exit, 3);
    EXPECT_TRUE(IsOneErrorLine(r.err));
    EXPECT_NE(r.err.find("JPEG is not supported"), std::string::npos) << r.err;
}

#endif

// The corners --info gives of a painted symbol are those of the symbol
// proper on the pixel edges: the quiet zone of two modules inside the
// image, wherever a canvas puts the symbol, and turned with the image.
TEST(CommandImages, InfoCornersAreTheSymbolsOwn) {
    TempDir dir;
    // Version A at 5 pixels a module: 18 x 16 modules, 110 x 100 pixels with the quiet zone.
    const cli::DecodedImage plain = Painted("HELLO", {"-s", "A"});
    ASSERT_EQ(plain.width, 110);
    ASSERT_EQ(plain.height, 100);
    WriteFileBytes(dir / "plain.png", Png24(plain));
    auto r = RunCommand({"read", "--info", dir / "plain.png"});
    EXPECT_EQ(r.out,
              "version: A\nappend: none\nprogramming: no\norientation: 0\n"
              "corners: 10.0,10.0 100.0,10.0 100.0,90.0 10.0,90.0\nangle: 0.0\nerasures: 0\ncorrected: 0\n"
              "message: HELLO\n")
        << r.err;

    const cli::DecodedImage placed =
        Painted("HELLO", {"-s", "A", "--canvas", "300x200", "--box", "37,21", "--align", "left,top"});
    WriteFileBytes(dir / "placed.png", Png24(placed));
    r = RunCommand({"read", "--info", dir / "placed.png"});
    EXPECT_NE(r.out.find("\ncorners: 47.0,31.0 137.0,31.0 137.0,111.0 47.0,111.0\nangle: 0.0\n"), std::string::npos)
        << r.out << r.err;

    // Turned a quarter clockwise, the image edge point (x, y) goes to
    // (100 - y, x): the symbol's top left corner is now at the top right.
    WriteFileBytes(dir / "turned.png", Png24(TurnedClockwise(plain)));
    r = RunCommand({"read", "--info", dir / "turned.png"});
    EXPECT_NE(r.out.find("\norientation: 90\ncorners: 90.0,10.0 90.0,100.0 10.0,100.0 10.0,10.0\nangle: 90.0\n"),
              std::string::npos)
        << r.out << r.err;
}

// One symbol that both the clean search and the finder read is reported
// once; --all prints each symbol as a line of text, or a block of --info
// headed by its number.
TEST(CommandImages, AllReportsASymbolOnce) {
    TempDir dir;
    WriteFileBytes(dir / "one.png", Png24(Painted(std::string("one\nline"))));
    auto r = RunCommand({"read", "--all", dir / "one.png"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "one\\nline\n");
    EXPECT_EQ(RunCommand({"read", "-a", "-e", dir / "one.png"}).out, "one\\nline\n");
    r = RunCommand({"read", "-ai", dir / "one.png"});
    EXPECT_EQ(r.out.find("symbol: 1 of 1\nversion: "), 0u) << r.out;
    EXPECT_EQ(r.out.find("\n\n"), std::string::npos) << r.out;
    // -a keeps its meaning in write: structured append.
    EXPECT_EQ(RunCommand({"write", "-a", "1/2", "x", dir / "x.png"}).exit, 0);
    EXPECT_NE(RunCommand({"read", "--info", dir / "x.png"}).out.find("append: 1/2\n"), std::string::npos);
}

// Two symbols side by side are both reported, in the form asked for: the
// clean search sees one box of two symbols and reads neither; the finder
// reads each.
TEST(CommandImages, AllReportsEverySymbolOfAnImage) {
    const cli::DecodedImage gs1 = Painted("[01]09501101530003[10]AB-123", {"--gs1"});
    const cli::DecodedImage text = Painted("second symbol");
    cli::DecodedImage both = Blank(gs1.width + text.width + 40, std::max(gs1.height, text.height) + 20);
    Place(gs1, both, 10, 10);
    Place(text, both, gs1.width + 30, 10);
    TempDir dir;
    WriteFileBytes(dir / "two.png", Png24(both));

    auto r = RunCommand({"read", "--all", dir / "two.png"});
    EXPECT_EQ(r.exit, 0) << r.err;
    const bool gs1First = r.out.find("0109501101530003") == 0;
    const std::string lines[2] = {"010950110153000310AB-123\n", "second symbol\n"};
    EXPECT_EQ(r.out, gs1First ? lines[0] + lines[1] : lines[1] + lines[0]);

    r = RunCommand({"read", "--all", "--info", dir / "two.png"});
    EXPECT_EQ(r.exit, 0) << r.err;
    const size_t second = r.out.find("\n\nsymbol: 2 of 2\n");
    ASSERT_NE(second, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("symbol: 1 of 2\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("gs1: yes\n"), std::string::npos);
    EXPECT_NE(r.out.find("message: second symbol\n"), std::string::npos);

    // --gs1: the GS1 symbol's human form; the other is named as an error.
    r = RunCommand({"read", "--all", "--gs1", dir / "two.png"});
    EXPECT_EQ(r.exit, 3);
    EXPECT_EQ(r.out, "(01)09501101530003(10)AB-123\n");
    EXPECT_TRUE(IsOneErrorLine(r.err)) << r.err;
    EXPECT_NE(r.err.find(std::string("symbol ") + (gs1First ? "2" : "1") + " of 2 holds no GS1 data"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace kvcodeone::testing
