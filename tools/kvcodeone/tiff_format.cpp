// TIFF through libtiff, in memory: written from a painted surface at 1 bit
// (black and white), 4 and 8 bits (the library's palettes), 24 bits (RGB)
// and 32 bits (RGB with alpha), with the resolution in dots per inch; read,
// any kind libtiff's RGBA interface takes, into 24-bit rows. Built only
// where libtiff was found; elsewhere both say so.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tools/kvcodeone/image.h"

#ifdef KVCODEONE_HAVE_TIFF
#include <tiffio.h>

#include "src/api/colors.h"
#endif

namespace kvcodeone::cli {

// Recognises TIFF data by its first four bytes, and writes and reads it through libtiff against
// memory instead of a file. Encoder and decoder each put a Stream on their stack and hand it to
// Open, which gives libtiff the callbacks that move bytes in and out of it. The Stream also
// catches libtiff's first error message, which goes into problem when a call fails. Since the
// handle keeps a pointer to the Stream, TIFFClose has to come before the Stream goes out of scope.
bool LooksLikeTiff(const uint8_t* data, size_t size) {
    return size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42) ||
                         (data[0] == 'I' && data[1] == 'I' && data[2] == 43 && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 43));
}

#ifndef KVCODEONE_HAVE_TIFF

bool EncodeTiff(const Painted&, std::vector<uint8_t>&, std::string& problem) {
    problem = NotBuiltIn("TIFF", "libtiff");
    return false;
}

bool DecodeTiff(const uint8_t*, size_t, DecodedImage&, std::string& problem) {
    problem = NotBuiltIn("TIFF", "libtiff");
    return false;
}

#else

namespace {

// A file in memory: written bytes go to out, reads come from data.
struct Stream {
    // Set when writing, and then also the source for reads, so libtiff can go back over what it
    // wrote; null when reading, where data and size apply.
    std::vector<uint8_t>* out = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Shared by reads, writes and seeks. It may lie past the end: a read there gives 0 bytes, a
    // write grows the buffer and zero-fills the gap.
    uint64_t at = 0;
    char message[256] = "";
};

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t length) {
    auto* s = static_cast<Stream*>(h);
    const size_t size = s->out ? s->out->size() : s->size;
    const uint8_t* data = s->out ? s->out->data() : s->data;
    if (length < 0 || s->at >= size) return 0;
    const size_t n = std::min<uint64_t>(static_cast<uint64_t>(length), size - s->at);
    std::memcpy(buffer, data + s->at, n);
    s->at += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t length) {
    auto* s = static_cast<Stream*>(h);
    if (!s->out || length < 0) return -1;
    const uint64_t end = s->at + static_cast<uint64_t>(length);
    if (end > kMaxImageFileBytes) return -1;
    if (end > s->out->size()) s->out->resize(static_cast<size_t>(end));
    std::memcpy(s->out->data() + s->at, buffer, static_cast<size_t>(length));
    s->at = end;
    return length;
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<Stream*>(h);
    const uint64_t size = s->out ? s->out->size() : s->size;
    const uint64_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? size : 0;
    // A step back arrives as a huge unsigned offset and the sum wraps to the right place: 100 plus
    // 2^64 - 8 gives 92. A target before the start wraps to a huge value and fails the limit
    // below, leaving the position alone.
    const uint64_t to = base + offset;
    if (to > kMaxImageFileBytes) return static_cast<toff_t>(-1);
    s->at = to;
    return to;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t h) {
    auto* s = static_cast<Stream*>(h);
    return s->out ? s->out->size() : s->size;
}

int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* s = static_cast<Stream*>(user);
    // The first message is kept, since later ones tend to follow from it; longer text is cut to
    // 255 characters.
    if (s->message[0] == 0) std::vsnprintf(s->message, sizeof s->message, format, args);
    return 1;
}

// Returning 1 marks the message as handled, so libtiff's global handler does not print it.
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* Open(Stream& stream, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &stream);
    // No single allocation beyond what an image within the limits needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxImagePixels * 4));
    TIFF* tiff = TIFFClientOpenExt("kvcodeone", mode, &stream, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                   MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

}  // namespace

bool EncodeTiff(const Painted& p, std::vector<uint8_t>& out, std::string& problem) {
    out.clear();
    Stream stream;
    stream.out = &out;
    TIFF* tiff = Open(stream, "w");
    if (!tiff) return problem = std::string("libtiff: ") + (stream.message[0] ? stream.message : "cannot start"), false;
    const uint16_t samples = p.bpp == 24 ? 3 : p.bpp == 32 ? 4 : 1;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(p.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(p.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(p.bpp >= 24 ? 8 : p.bpp));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, p.bpp == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(p.height));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(p.dpiX));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(p.dpiY));
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "kvcodeone");
    std::vector<uint16_t> map[3];
    if (p.bpp == 1) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);  // dark modules are 0 bits
    } else if (p.bpp == 4 || p.bpp == 8) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        const RGBQUAD* table = p.bpp == 4 ? DefaultPalette16.data() : DefaultPalette256.data();
        const size_t entries = size_t{1} << p.bpp;
        for (auto& channel : map) channel.resize(entries);
        for (size_t i = 0; i < entries; ++i) {
            // Colour map entries are 16 bits: times 257 spreads 0..255 over the full range, 255
            // becoming 65535 and 128 becoming 32896.
            map[0][i] = static_cast<uint16_t>(table[i].rgbRed * 257);
            map[1][i] = static_cast<uint16_t>(table[i].rgbGreen * 257);
            map[2][i] = static_cast<uint16_t>(table[i].rgbBlue * 257);
        }
        // libtiff takes the length of the three arrays from BITSPERSAMPLE, so that tag must be set
        // first: 16 entries at 4 bits, 256 at 8.
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    } else {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (p.bpp == 32) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
    }
    // Packed row length without the surface's padding, rounded up to whole bytes: 29 pixels take 4
    // bytes at 1 bit and 15 at 4 bits. The 64-bit product avoids overflow.
    const size_t rowBytes = static_cast<size_t>((int64_t{p.width} * p.bpp + 7) / 8);
    std::vector<uint8_t> row(rowBytes);
    bool written = true;
    for (int32_t y = 0; y < p.height && written; ++y) {
        std::memcpy(row.data(), p.pixels.data() + static_cast<size_t>(y) * p.stride, rowBytes);
        if (p.bpp == 24)  // the library stores 24-bit pixels blue first
            for (size_t x = 0; x + 2 < rowBytes; x += 3) std::swap(row[x], row[x + 2]);
        written = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    // Written explicitly because TIFFClose returns no status; a failure here can still be
    // reported.
    written = written && TIFFWriteDirectory(tiff) == 1;
    TIFFClose(tiff);
    if (!written) return problem = std::string("libtiff: ") + (stream.message[0] ? stream.message : "cannot write"), false;
    return true;
}

bool DecodeTiff(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem) {
    Stream stream;
    stream.data = data;
    stream.size = size;
    TIFF* tiff = Open(stream, "rm");
    if (!tiff) return problem = std::string("not a readable TIFF: ") + stream.message, false;
    // Zero stays if a tag is absent, which the test below catches.
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0) {
        TIFFClose(tiff);
        return problem = "not a readable TIFF: no image size", false;
    }
    // Checked before the allocation below, whose size comes straight from the file's header.
    if (!ImageWithinLimits(width, height, problem)) {
        TIFFClose(tiff);
        return false;
    }
    std::vector<uint32_t> rgba;
    try {
        rgba.resize(size_t{width} * height);
    } catch (...) {
        // The handle is a C resource with no destructor, so it is closed by hand before the
        // exception goes on.
        TIFFClose(tiff);
        throw;
    }
    // Stop-on-error is 0: libtiff goes on past damaged data where it can, so a partly broken file
    // may still give an image. The orientation puts the top row first.
    const int read = TIFFReadRGBAImageOriented(tiff, width, height, rgba.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tiff);
    if (!read) return problem = std::string("cannot decode the TIFF: ") + stream.message, false;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    // Rows are padded to a multiple of 4 bytes: 5 pixels are 15 bytes, stride 16.
    image.stride = static_cast<int32_t>((size_t{width} * 3 + 3) / 4 * 4);
    image.bgr.assign(static_cast<size_t>(image.stride) * height, 0);
    for (size_t y = 0; y < height; ++y) {
        uint8_t* out = image.bgr.data() + y * static_cast<size_t>(image.stride);
        for (size_t x = 0; x < width; ++x, out += 3) {
            const uint32_t v = rgba[y * width + x];
            const unsigned alpha = TIFFGetA(v);
            // Transparent pixels are the background: composite onto white
            // (libtiff gives the colour multiplied by alpha already).
            const unsigned rgb[3] = {TIFFGetB(v), TIFFGetG(v), TIFFGetR(v)};
            // White adds 255 - alpha to the premultiplied colour: opaque pixels keep theirs, alpha
            // 0 gives 255, black at alpha 128 gives 127. The cap keeps the sum in a byte if a
            // colour exceeds its alpha.
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::min(255u, rgb[c] + 255 - alpha));
        }
    }
    return true;
}

#endif

}  // namespace kvcodeone::cli
