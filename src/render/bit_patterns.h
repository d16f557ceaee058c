// The bits of 1 and 4 bpp rows: the writer that appends module patterns
// to a row's bytes, the patterns of eight five-bit modules, and the merge
// of an edge byte with the pixels beside the symbol.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/render/paint_ways.h"

namespace kvcodeone {
namespace {

// Bits in the order of the pixels appended to a byte buffer with one 8-byte
// store per append: the leftmost pixel in the most significant bits
// (lsbFirst false) or in the least significant ones. Each stored byte goes
// through byte = base ^ (flip & bits), which turns a mask of dark pixels into
// the bytes of fore and back values on the way.
template <bool lsbFirst>
class BitWriter {
public:
    BitWriter(uint8_t* out, int32_t leadingZeros, uint64_t base, uint64_t flip)
        : out_(out), count_(leadingZeros), base_(base), flip_(flip) {}

    // n (1 .. 56) bits, the low n bits of bits, the first pixel in the bit
    // that the order puts first.
    void Put(uint64_t bits, int32_t n) {
        if constexpr (lsbFirst) {
            acc_ |= bits << count_;
            count_ += n;
            StoreLittle(acc_);
            acc_ >>= 8 * (count_ >> 3);
        } else {
            acc_ = (acc_ << n) | bits;
            count_ += n;
            StoreBig(acc_ << (64 - count_));
        }
        out_ += count_ >> 3;
        count_ &= 7;
    }
    // n bits, n a multiple of 8 up to 56, while no bit is open: stored whole
    // and nothing carried, so that such appends do not wait on each other.
    void PutWhole(uint64_t bits, int32_t n) {
        if constexpr (lsbFirst)
            StoreLittle(bits);
        else
            StoreBig(bits << (64 - n));
        out_ += n >> 3;
    }
    // n bits of one value, any n.
    void PutRun(bool set, int64_t n) {
        constexpr int32_t kChunk = 56;
        const uint64_t ones = (uint64_t{1} << kChunk) - 1;
        for (; n > kChunk; n -= kChunk) Put(set ? ones : 0, kChunk);
        if (n > 0) Put(set ? (uint64_t{1} << n) - 1 : 0, static_cast<int32_t>(n));
    }
    // The last partial byte, its unused bits clear.
    void Finish() {
        if (count_ == 0) return;
        if constexpr (lsbFirst)
            StoreLittle(acc_);
        else
            StoreBig(acc_ << (64 - count_));
    }

private:
    void StoreBig(uint64_t v) {
        v = base_ ^ (flip_ & v);
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        v = __builtin_bswap64(v);
        std::memcpy(out_, &v, 8);
#elif defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        std::memcpy(out_, &v, 8);
#else
        for (int32_t i = 0; i < 8; ++i) out_[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
#endif
    }
    void StoreLittle(uint64_t v) {
        v = base_ ^ (flip_ & v);
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(out_, &v, 8);
#elif defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        v = __builtin_bswap64(v);
        std::memcpy(out_, &v, 8);
#else
        for (int32_t i = 0; i < 8; ++i) out_[i] = static_cast<uint8_t>(v >> (8 * i));
#endif
    }

    uint8_t* out_;
    uint64_t acc_ = 0;
    int32_t count_;
    uint64_t base_;
    uint64_t flip_;
};

// A byte of bits in pixel order (leftmost pixel in the high bits) as the
// surface stores it: with the bit-order flag, bits reversed at 1 bpp and
// nibbles exchanged at 4 bpp.
inline uint8_t Physical(uint8_t b, int32_t bitsPerPixel, bool reversed) {
    if (!reversed) return b;
    if (bitsPerPixel == 4) return static_cast<uint8_t>((b << 4) | (b >> 4));
    uint32_t r = 0;
    for (int32_t i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
    return static_cast<uint8_t>(r);
}

inline uint8_t Merge(uint8_t old, uint8_t value, uint8_t mask) {
    return static_cast<uint8_t>((value & mask) | (old & ~mask));
}


// The bits of eight five-bit modules for each combination of their cells
// (the first cell in bit 7 of the index), the first module where each bit
// order puts the first pixel: the most significant bits of 40, or the least.
struct OctetPatterns {
    uint64_t bits[2][256] = {};
};

constexpr OctetPatterns MakeOctetPatterns() {
    OctetPatterns t;
    const uint64_t ones = (uint64_t{1} << kOctetModuleBits) - 1;
    for (int32_t q = 0; q < 256; ++q)
        for (int32_t j = 0; j < 8; ++j)
            if ((q >> (7 - j)) & 1) {
                t.bits[0][q] |= ones << (kOctetModuleBits * (7 - j));
                t.bits[1][q] |= ones << (kOctetModuleBits * j);
            }
    return t;
}

inline constexpr OctetPatterns kOctetPatterns = MakeOctetPatterns();

}  // namespace
}  // namespace kvcodeone
