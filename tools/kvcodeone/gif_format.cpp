// GIF through giflib, in memory: written from a 24- or 32-bit painting as
// an image of its few colours (transparent where the alpha is 0); read, the
// first image of the file, into 24-bit rows, transparent pixels white.
// Built only where giflib was found; elsewhere both say so.
#include <cstring>

#include "tools/kvcodeone/image.h"

#ifdef KVCODEONE_HAVE_GIF
#include <gif_lib.h>
#endif

namespace kvcodeone::cli {

// The size is tested first because memcmp reads six bytes. Only the signature is looked at, so a
// true result does not promise that the rest decodes.
bool LooksLikeGif(const uint8_t* data, size_t size) {
    return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

#ifndef KVCODEONE_HAVE_GIF

// The same signatures as the giflib versions, so callers need no conditional code: they see an
// ordinary failure with its reason.
bool EncodeGif(const Painted&, std::vector<uint8_t>&, std::string& problem) {
    problem = NotBuiltIn("GIF", "giflib");
    return false;
}

bool DecodeGif(const uint8_t*, size_t, DecodedImage&, std::string& problem) {
    problem = NotBuiltIn("GIF", "giflib");
    return false;
}

#else

namespace {

// The memory behind a giflib handle, reached through UserData. Encoding sets out, decoding sets
// data and size; all three are borrowed. It must outlive the handle, since closing an encoder
// still writes through Put.
struct Stream {
    std::vector<uint8_t>* out = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

int Put(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* s = static_cast<Stream*>(gif->UserData);
    s->out->insert(s->out->end(), bytes, bytes + length);
    return length;
}

// Copies at most what is left, so at never passes size and the subtraction cannot wrap. With size
// 10 and at 8, a request for 5 bytes yields 2; giflib takes the short count as a failed read.
int Take(GifFileType* gif, GifByteType* bytes, int length) {
    auto* s = static_cast<Stream*>(gif->UserData);
    const size_t n = std::min<size_t>(static_cast<size_t>(length < 0 ? 0 : length), s->size - s->at);
    std::memcpy(bytes, s->data + s->at, n);
    s->at += n;
    return static_cast<int>(n);
}

// GifErrorString gives null for a code it does not know, and a std::string must not be built from
// null.
std::string Reason(int error) {
    const char* text = GifErrorString(error);
    return text ? text : "error " + std::to_string(error);
}

}  // namespace

// Works in two passes, because the colour table precedes the pixels in the file: first every pixel
// becomes an index into colours, then giflib writes the table and the rows. Painting must be 24 or
// 32 bits. A painting with too many colours fails before out is touched; a later failure can leave
// part of a file in it.
bool EncodeGif(const Painted& p, std::vector<uint8_t>& out, std::string& problem) {
    // The colours of the painting (two, or a colour and transparency).
    const int bytesPerPixel = p.bpp / 8;
    std::vector<uint32_t> colours;
    int transparent = -1;
    std::vector<GifByteType> indices(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* in = p.pixels.data() + static_cast<size_t>(y) * p.stride;
        for (int32_t x = 0; x < p.width; ++x, in += bytesPerPixel) {
            // 24 bits: blue, green, red; 32 bits: red, green, blue, alpha.
            const bool clear = bytesPerPixel == 4 && in[3] == 0;
            // The value for clear pixels lies above every 24-bit colour, so transparency gets an
            // entry of its own and is not confused with opaque black, which is 0.
            const uint32_t rgb = clear ? 0x1000000u
                                 : bytesPerPixel == 4 ? uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2]
                                                      : uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
            // Entries are numbered in order of first appearance: white quiet zone then black
            // modules gives white 0 and black 1. k ends at the match, or at colours.size() for a
            // new colour.
            size_t k = 0;
            while (k < colours.size() && colours[k] != rgb) ++k;
            if (k == colours.size()) {
                // Indices are single bytes, so a 257th colour has no number.
                if (colours.size() == 256) return problem = "more than 256 colours", false;
                colours.push_back(rgb);
                if (clear) transparent = static_cast<int>(k);
            }
            indices[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)] =
                static_cast<GifByteType>(k);
        }
    }
    // GIF colour tables hold a power of two entries, at least 2: one colour gives 2, three give 4,
    // five give 8.
    int entries = 2;
    while (entries < static_cast<int>(colours.size())) entries *= 2;
    ColorMapObject* map = GifMakeMapObject(entries, nullptr);
    if (!map) return problem = "giflib: out of memory", false;
    for (size_t k = 0; k < colours.size(); ++k) {
        // The mask drops the marker bit, so the transparent entry is stored as black.
        const uint32_t c = colours[k] & 0xFFFFFF;
        map->Colors[k] = GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                                      static_cast<GifByteType>(c)};
    }
    for (int k = static_cast<int>(colours.size()); k < entries; ++k) map->Colors[k] = GifColorType{255, 255, 255};
    out.clear();
    Stream stream;
    stream.out = &out;
    int error = 0;
    GifFileType* gif = EGifOpen(&stream, Put, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return problem = "giflib: " + Reason(error), false;
    }
    // The graphics control extension belongs to GIF89a, and the version goes out with the screen
    // descriptor, so it is set before that call.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, p.width, p.height, 8, 0, map) == GIF_OK;
    // The extension applies to the image that follows it, so it is written before the image
    // descriptor.
    if (ok && transparent >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, p.width, p.height, false, nullptr) == GIF_OK;
    for (int32_t y = 0; ok && y < p.height; ++y)
        ok = EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * static_cast<size_t>(p.width), p.width) ==
             GIF_OK;
    if (!ok) error = gif->Error;
    // Closing writes the trailer and can fail too, so its result counts. It runs even after an
    // earlier failure, to release the handle.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    if (!ok) return problem = "giflib: " + Reason(error), false;
    return true;
}

// Walks the records up to the first image and ignores what follows it. Reasons from giflib gather
// in failure and get a prefix at the end; ImageWithinLimits writes straight to problem, which must
// be empty on entry because any text in it counts as failure. The fields of image stay untouched
// until all rows have been read.
bool DecodeGif(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem) {
    Stream stream;
    stream.data = data;
    stream.size = size;
    int error = 0;
    GifFileType* gif = DGifOpen(&stream, Take, &error);
    if (!gif) return problem = "not a readable GIF: " + Reason(error), false;
    if (!ImageWithinLimits(static_cast<uint64_t>(gif->SWidth), static_cast<uint64_t>(gif->SHeight), problem)) {
        DGifCloseFile(gif, &error);
        return false;
    }
    // No pixel index is negative, so -1 matches none. A later control block replaces the value of
    // an earlier one.
    int transparent = -1;
    bool done = false;
    std::string failure;
    while (!done && failure.empty()) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) != GIF_OK) {
            failure = Reason(gif->Error);
            break;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            failure = "no image in the file";
        } else if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif, &code, &extension) != GIF_OK) {
                failure = Reason(gif->Error);
                break;
            }
            // The first byte of an extension block is its length and the fields start after it; a
            // control block needs four.
            if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            // The remaining sub-blocks have to be read up to the null that ends them, or the next
            // record type would be taken from the middle of the extension.
            while (extension) {
                if (DGifGetExtensionNext(gif, &extension) != GIF_OK) {
                    failure = Reason(gif->Error);
                    break;
                }
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) {
                failure = Reason(gif->Error);
                break;
            }
            // An image has a size of its own, apart from the screen's checked above, so it is
            // checked again before width * height bytes are allocated.
            const GifImageDesc& d = gif->Image;
            if (d.Width <= 0 || d.Height <= 0 ||
                !ImageWithinLimits(static_cast<uint64_t>(d.Width), static_cast<uint64_t>(d.Height), problem)) {
                if (problem.empty()) failure = "an image of no size";
                break;
            }
            // The image's own colour table takes precedence over the file's.
            const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
            if (!map) {
                failure = "no colour table";
                break;
            }
            const size_t width = static_cast<size_t>(d.Width), height = static_cast<size_t>(d.Height);
            std::vector<GifByteType> pixels(width * height);
            // Interlaced images come in four passes of rows.
            static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            // Rows are stored in place as they arrive. For an interlaced height of 10 the passes
            // fill rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
            for (int pass = 0; pass < (d.Interlace ? 4 : 1) && failure.empty(); ++pass)
                for (size_t y = d.Interlace ? kStart[pass] : 0; y < height; y += d.Interlace ? kStep[pass] : 1)
                    if (DGifGetLine(gif, pixels.data() + y * width, d.Width) != GIF_OK) {
                        failure = Reason(gif->Error);
                        break;
                    }
            if (!failure.empty()) break;
            image.width = d.Width;
            image.height = d.Height;
            // Rounds the row up to a multiple of 4 bytes: 5 pixels are 15 bytes and take 16.
            image.stride = static_cast<int32_t>((width * 3 + 3) / 4 * 4);
            image.bgr.assign(static_cast<size_t>(image.stride) * height, 0);
            for (size_t y = 0; y < height; ++y) {
                uint8_t* out = image.bgr.data() + y * static_cast<size_t>(image.stride);
                for (size_t x = 0; x < width; ++x, out += 3) {
                    const int index = pixels[y * width + x];
                    // White stands both for the transparent index and for an index beyond the
                    // colour table, which must not be looked up.
                    GifColorType c{255, 255, 255};
                    if (index != transparent && index < map->ColorCount) c = map->Colors[index];
                    out[0] = c.Blue;
                    out[1] = c.Green;
                    out[2] = c.Red;
                }
            }
            done = true;
        } else {
            failure = "an unknown record";
        }
    }
    // The colour table belongs to gif, so closing waits until the pixels are converted. Every way
    // out of the loop passes here.
    DGifCloseFile(gif, &error);
    if (!problem.empty()) return false;
    if (!done) return problem = "cannot decode the GIF: " + failure, false;
    return true;
}

#endif

}  // namespace kvcodeone::cli
