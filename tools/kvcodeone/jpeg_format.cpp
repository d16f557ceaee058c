// JPEG through libjpeg(-turbo), read from memory into 24-bit rows: grey, RGB
// and YCbCr, CMYK and YCCK (Adobe's inverted form too), baseline or
// progressive. Built only where libjpeg was found; elsewhere DecodeJpeg
// says so.
#include <cstdio>
#include <cstring>

#include "tools/kvcodeone/image.h"

#ifdef KVCODEONE_HAVE_JPEG
#include <csetjmp>

#include <jpeglib.h>
#include <jerror.h>
#endif

namespace kvcodeone::cli {

bool LooksLikeJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

#ifndef KVCODEONE_HAVE_JPEG

bool DecodeJpeg(const uint8_t*, size_t, DecodedImage&, std::string& problem) {
    problem = NotBuiltIn("JPEG", "libjpeg");
    return false;
}

#else

namespace {

// Progressive files may hold many scans, each a pass over the whole image:
// a few hundred are more than any encoder writes, and a damaged or hostile
// file must not take minutes.
constexpr int kMaxScans = 300;
// The memory libjpeg may take on its own: a progressive file keeps every
// coefficient of the image, two bytes a sample, which for the largest image
// the limits allow is 512 MiB at four samples a pixel (CMYK).
constexpr long kMaxDecoderMemory = 640L << 20;

// libjpeg reports through these: every error and the warning of a file that
// ends early jump back to the setjmp in Create or Decompress, with the
// message kept.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 64];
};

void OnError(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings say the data are damaged but decoding goes on; a file cut short
// is decoded as grey past the cut, which is no image to read a symbol from.
// A scan that meets a marker before its end (a cut that still ends in EOI)
// is cut short alike.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    if (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER) OnError(cinfo);
    ++cinfo->err->num_warnings;
}

void OnOutput(j_common_ptr) {}  // nothing goes to standard error

void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxScans) {
        auto* error = reinterpret_cast<JpegError*>(cinfo->err);
        std::snprintf(error->message, sizeof error->message, "more than %d scans", kMaxScans);
        std::longjmp(error->jump, 1);
    }
}

// What the header says, for the limits, before any pixel memory exists.
struct Header {
    uint32_t width = 0, height = 0;
    bool cmyk = false;      // decoded as CMYK: four samples a pixel
    bool inverted = false;  // Adobe's CMYK, 0 for full ink
};

// The libjpeg calls alone, so that no object with a destructor lives in the
// frame that the error handler jumps back to. Stage 0 reads the header and
// returns; stage 1 decodes into rows (row y at out + y * stride), each of
// width * 3 bytes, or width * 4 for CMYK.
bool Decompress(jpeg_decompress_struct* cinfo, JpegError* error, const uint8_t* data, size_t size, int stage,
                Header* header, uint8_t* out, size_t stride) {
    if (setjmp(error->jump)) return false;
    if (stage == 0) {
        jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
        jpeg_read_header(cinfo, TRUE);
        header->width = cinfo->image_width;
        header->height = cinfo->image_height;
        header->cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
        header->inverted = cinfo->saw_Adobe_marker;
        return true;
    }
    cinfo->out_color_space = header->cmyk ? JCS_CMYK : JCS_EXT_BGR;
    cinfo->dct_method = JDCT_ISLOW;
    jpeg_start_decompress(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = out + size_t{cinfo->output_scanline} * stride;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// jpeg_create_decompress, which fails only for want of memory; like
// Decompress, a frame of its own for the jump.
bool Create(jpeg_decompress_struct* cinfo, JpegError* error) {
    if (setjmp(error->jump)) return false;
    jpeg_create_decompress(cinfo);
    return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem) {
    jpeg_decompress_struct cinfo;
    JpegError error;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&error, 0, sizeof error);
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnError;
    error.manager.emit_message = OnMessage;
    error.manager.output_message = OnOutput;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    if (!Create(&cinfo, &error)) {
        jpeg_destroy_decompress(&cinfo);
        return problem = std::string("libjpeg: ") + error.message, false;
    }
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;

    Header header;
    if (!Decompress(&cinfo, &error, data, size, 0, &header, nullptr, 0)) {
        jpeg_destroy_decompress(&cinfo);
        return problem = std::string("not a readable JPEG: ") + error.message, false;
    }
    if (!ImageWithinLimits(header.width, header.height, problem)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const size_t width = header.width, height = header.height;
    const size_t rowBytes = width * (header.cmyk ? 4 : 3);
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.stride = static_cast<int32_t>((width * 3 + 3) / 4 * 4);
    const size_t stride = header.cmyk ? rowBytes : static_cast<size_t>(image.stride);
    try {
        image.bgr.assign(stride * height, 0);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    const bool decoded = Decompress(&cinfo, &error, data, size, 1, &header, image.bgr.data(), stride);
    jpeg_destroy_decompress(&cinfo);
    if (!decoded) return problem = std::string("cannot decode the JPEG: ") + error.message, false;
    if (header.cmyk) {
        // Ink to light, in place (each output byte lies at or before the
        // input bytes it comes from): red is what cyan and black leave.
        uint8_t* bytes = image.bgr.data();
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* in = bytes + y * rowBytes;
            uint8_t* o = bytes + y * static_cast<size_t>(image.stride);
            for (size_t x = 0; x < width; ++x, in += 4, o += 3) {
                unsigned c = in[0], m = in[1], yellow = in[2], k = in[3];
                if (!header.inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yellow = 255 - yellow;
                    k = 255 - k;
                }
                const uint8_t red = static_cast<uint8_t>((c * k + 127) / 255);
                const uint8_t green = static_cast<uint8_t>((m * k + 127) / 255);
                const uint8_t blue = static_cast<uint8_t>((yellow * k + 127) / 255);
                o[0] = blue;
                o[1] = green;
                o[2] = red;
            }
        }
        image.bgr.resize(static_cast<size_t>(image.stride) * height);
    }
    return true;
}

#endif

}  // namespace kvcodeone::cli
