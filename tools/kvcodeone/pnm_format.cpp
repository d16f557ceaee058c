// Netpbm images from memory into 24-bit rows: P1 and P4 (black and white,
// 1 is black), P2 and P5 (grey), P3 and P6 (RGB), plain or raw, samples up
// to 16 bits, scaled to 8.
#include <cstring>

#include "tools/kvcodeone/image.h"

namespace kvcodeone::cli {
namespace {

// A cursor over bytes it does not own. `at` only moves forward, also when a read fails part way,
// so a caller gives up on false instead of trying again.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool Space(uint8_t c) const { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    // Whitespace and comments, then a decimal number of at most 9 digits.
    bool Number(uint32_t& value) {
        while (at < size && (Space(data[at]) || data[at] == '#')) {
            // A comment ends before its line break, which the outer loop then takes as ordinary
            // whitespace; several comments in a row work the same way.
            if (data[at] == '#')
                while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
            else
                ++at;
        }
        size_t digits = 0;
        uint64_t v = 0;
        while (at < size && data[at] >= '0' && data[at] <= '9') {
            // Nine digits reach 999999999 at most, so the narrowing to 32 bits below loses
            // nothing. Leading zeros count as digits too.
            if (++digits > 9) return false;
            v = v * 10 + (data[at++] - '0');
        }
        value = static_cast<uint32_t>(v);
        return digits > 0;
    }
    // One plain bit of P1: digits need not be apart.
    bool Bit(uint32_t& value) {
        while (at < size && Space(data[at])) ++at;
        if (at >= size || (data[at] != '0' && data[at] != '1')) return false;
        value = data[at++] - '0';
        return true;
    }
};

}  // namespace

bool LooksLikePnm(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' &&
           (data[2] == ' ' || data[2] == '\t' || data[2] == '\n' || data[2] == '\r' || data[2] == '#');
}

bool DecodePnm(const uint8_t* data, size_t size, DecodedImage& image, std::string& problem) {
    if (!LooksLikePnm(data, size)) return problem = "not a PNM image: no P1 to P6 signature", false;
    const int kind = data[1] - '0';
    Reader r{data, size, 2};
    // P1 and P4 have no maximum value in their header, so theirs stays 1.
    uint32_t width = 0, height = 0, maxval = 1;
    if (!r.Number(width) || !r.Number(height) || ((kind != 1 && kind != 4) && !r.Number(maxval)))
        return problem = "not a readable PNM: a bad header", false;
    if (width == 0 || height == 0) return problem = "not a readable PNM: an image of no size", false;
    if (maxval == 0 || maxval > 65535) return problem = "not a readable PNM: a maximum value outside 1 to 65535", false;
    // Comes before the allocation, so a few header bytes cannot ask for a huge buffer.
    if (!ImageWithinLimits(width, height, problem)) return false;
    const bool raw = kind >= 4;
    if (raw) {
        // Number stops on the first byte that is not a digit. Exactly one separator is skipped,
        // since a raw sample may itself have the value of a space or line break.
        if (r.at >= size || !r.Space(data[r.at])) return problem = "not a readable PNM: a bad header", false;
        ++r.at;  // the one whitespace byte before the samples
    }
    const int channels = kind == 3 || kind == 6 ? 3 : 1;
    const size_t sampleBytes = maxval > 255 ? 2 : 1;
    if (raw) {
        // P4 packs eight pixels to a byte and starts each row on a new byte: 10 pixels take 2
        // bytes.
        const uint64_t need = kind == 4 ? (uint64_t{width} + 7) / 8 * height
                                        : uint64_t{width} * height * channels * sampleBytes;
        // This one test is what lets the raw branches below index data unchecked. Plain samples
        // are checked one by one as they are parsed.
        if (size - r.at < need) return problem = "cannot decode the PNM: the file is truncated", false;
    }
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    // Rows are padded to a multiple of four bytes: 5 pixels need 15 and get 16.
    image.stride = static_cast<int32_t>((size_t{width} * 3 + 3) / 4 * 4);
    image.bgr.assign(static_cast<size_t>(image.stride) * height, 0);
    // Clamps to maxval, then rounds to nearest: 512 of 1023 gives (130560 + 511) / 1023 = 128.
    auto scale = [&](uint32_t v) { return static_cast<uint8_t>((uint64_t{v > maxval ? maxval : v} * 255 + maxval / 2) / maxval); };
    const size_t rowBits = (size_t{width} + 7) / 8;
    for (size_t y = 0; y < height; ++y) {
        uint8_t* out = image.bgr.data() + y * static_cast<size_t>(image.stride);
        for (size_t x = 0; x < width; ++x, out += 3) {
            uint32_t v[3] = {0, 0, 0};
            if (kind == 4) {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 of the row, shifted
                // right by 5.
                v[0] = (data[r.at + y * rowBits + x / 8] >> (7 - x % 8)) & 1;
            } else if (kind == 1) {
                // On this failure the image already has its size and some rows, so its content
                // counts only when the result is true.
                if (!r.Bit(v[0])) return problem = "cannot decode the PNM: a bad or missing sample", false;
            } else {
                for (int c = 0; c < channels; ++c) {
                    if (raw) {
                        // Two-byte samples come high byte first.
                        v[c] = sampleBytes == 2 ? uint32_t{data[r.at]} << 8 | data[r.at + 1] : data[r.at];
                        r.at += sampleBytes;
                    } else if (!r.Number(v[c])) {
                        return problem = "cannot decode the PNM: a bad or missing sample", false;
                    }
                }
            }
            if (kind == 1 || kind == 4) {
                const uint8_t level = v[0] ? 0 : 255;  // 1 is black
                out[0] = out[1] = out[2] = level;
            } else if (channels == 1) {
                out[0] = out[1] = out[2] = scale(v[0]);
            } else {
                // Samples arrive red first and are stored blue first.
                out[0] = scale(v[2]);
                out[1] = scale(v[1]);
                out[2] = scale(v[0]);
            }
        }
    }
    return true;
}

}  // namespace kvcodeone::cli
