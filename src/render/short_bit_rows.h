// The short bit rows (short_bit_rows.cpp), shared with their SSE2 stores
// (sse2_kernels.cpp): rows of at most six octets of five-bit modules that
// start on a byte and take 8 to 32 bytes. Each module row's bits are put
// together in four words from the octets' patterns and handed to the
// stores, which write them into its pixel rows. Made for each width, so
// that every shift and mask is a constant.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "src/render/bit_patterns.h"
#include "src/render/paint_ways.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {
namespace {

constexpr int32_t kShortRowOctets = 6;
constexpr int64_t kShortRowBytes = 32;

// Bytes t (0 .. 24) to t + 7 of the row whose bytes are those of the four
// words (little-endian).
template <int64_t t>
inline uint64_t WordAt(uint64_t w0, uint64_t w1, uint64_t w2, uint64_t w3) {
    const uint64_t a = t < 8 ? w0 : t < 16 ? w1 : t < 24 ? w2 : w3;
    const uint64_t b = t < 8 ? w1 : t < 16 ? w2 : w3;
    constexpr int32_t shift = static_cast<int32_t>(8 * (t & 7));
    if constexpr (shift == 0)
        return a;
    else
        return (a >> shift) | (b << (64 - shift));
}

// put() once for each pixel row of a module row; five-pixel modules (300
// dpi) have their rows written out, so that short rows pay no loop.
template <typename Put>
KVCODEONE_ALWAYS_INLINE inline void EachPixelRow(int64_t height, Put put) {
    if (height == 5) {
        put();
        put();
        put();
        put();
        put();
        return;
    }
    for (int64_t y = 0; y < height; ++y) put();
}

// The stores of a module row's pixel rows in 64-bit words: whole words from
// the first on, and the last eight bytes over them, the last byte's kept
// bits taken into that store (read before the stores). p moves on by the
// module row's height.
struct ShortRowWords {
    template <int64_t byteCount>
    KVCODEONE_ALWAYS_INLINE static void PixelRows(uint8_t*& p, int32_t stride, int64_t height, uint64_t w0, uint64_t w1,
                                                  uint64_t w2, uint64_t w3, uint8_t lastMask) {
        const uint64_t high = WordAt<byteCount - 8>(w0, w1, w2, w3);
        const uint64_t keepWord = uint64_t{static_cast<uint8_t>(~lastMask)} << 56;
        const uint64_t highBits = high & ~keepWord;
        EachPixelRow(height, [&]() KVCODEONE_ALWAYS_INLINE {
            const uint64_t last = highBits | ((uint64_t{p[byteCount - 1]} << 56) & keepWord);
            std::memcpy(p, &w0, 8);
            if constexpr (byteCount > 16) std::memcpy(p + 8, &w1, 8);
            if constexpr (byteCount > 24) std::memcpy(p + 16, &w2, 8);
            std::memcpy(p + byteCount - 8, &last, 8);
            p = Step(p, stride);
        });
    }
};

// The rows of `columns` modules, their pixel rows written by
// Stores::PixelRows<byteCount> (ShortRowWords, or wider stores).
template <bool lsbFirst, int32_t columns, typename Stores>
void PaintShortRows(const ModuleRows& rows, const ModuleMap& map, uint64_t base, uint64_t flip, uint8_t lastMask) {
    constexpr int32_t octetCount = (columns + 7) / 8;
    constexpr int64_t byteCount = (int64_t{columns} * kOctetModuleBits + 7) / 8;
    static_assert(octetCount <= kShortRowOctets && byteCount >= 8 && byteCount <= kShortRowBytes);
    const uint64_t* const octets = kOctetPatterns.bits[lsbFirst ? 1 : 0];
    // The cells of each octet that belong to the row (the first cell in the
    // high bit of the index); those behind it are read and left out.
    constexpr auto keep = [](int32_t i) -> uint32_t {
        const int32_t cells = columns - 8 * i;
        return cells >= 8 ? 0xFFu : (0xFF00u >> cells) & 0xFFu;
    };
    const int32_t stride = rows.stride;
    const int64_t height = rows.height;
    uint8_t* p = rows.first;
    for (int64_t r = 0; r < rows.count; ++r) {
        const uint8_t* cells = CellsOf(map, r);
        const auto octet = [&](auto i) -> uint64_t {
            if constexpr (decltype(i)::value < octetCount)
                return octets[CellOctet(cells + 8 * decltype(i)::value) & keep(decltype(i)::value)];
            else
                return 0;
        };
        const uint64_t q0 = octet(std::integral_constant<int32_t, 0>{});
        const uint64_t q1 = octet(std::integral_constant<int32_t, 1>{});
        const uint64_t q2 = octet(std::integral_constant<int32_t, 2>{});
        const uint64_t q3 = octet(std::integral_constant<int32_t, 3>{});
        const uint64_t q4 = octet(std::integral_constant<int32_t, 4>{});
        const uint64_t q5 = octet(std::integral_constant<int32_t, 5>{});
        // Six 40-bit patterns side by side in four words.
        uint64_t w0, w1, w2, w3;
        if constexpr (lsbFirst) {
            w0 = q0 | q1 << 40;
            w1 = q1 >> 24 | q2 << 16 | q3 << 56;
            w2 = q3 >> 8 | q4 << 32;
            w3 = q4 >> 32 | q5 << 8;
        } else {
            w0 = __builtin_bswap64(q0 << 24 | q1 >> 16);
            w1 = __builtin_bswap64(q1 << 48 | q2 << 8 | q3 >> 32);
            w2 = __builtin_bswap64(q3 << 32 | q4 >> 8);
            w3 = __builtin_bswap64(q4 << 56 | q5 << 16);
        }
        w0 = base ^ (flip & w0);
        w1 = base ^ (flip & w1);
        w2 = base ^ (flip & w2);
        w3 = base ^ (flip & w3);
        Stores::template PixelRows<byteCount>(p, stride, height, w0, w1, w2, w3, lastMask);
    }
}

// The rows of versions A to D (ShortBitRowsFit), by their width.
template <bool lsbFirst, typename Stores>
void PaintShortRowsIn(const ModuleRows& rows, const ModuleMap& map, const BitRows& b) {
    const auto paint = [&](auto columns) {
        PaintShortRows<lsbFirst, decltype(columns)::value, Stores>(rows, map, b.base, b.flip, b.lastMask);
    };
    using A = std::integral_constant<int32_t, VersionTable[3].totalColumns>;
    using B = std::integral_constant<int32_t, VersionTable[4].totalColumns>;
    using C = std::integral_constant<int32_t, VersionTable[5].totalColumns>;
    using D = std::integral_constant<int32_t, VersionTable[6].totalColumns>;
    switch (rows.columns) {
        case A::value: paint(A{}); break;
        case B::value: paint(B{}); break;
        case C::value: paint(C{}); break;
        case D::value: paint(D{}); break;
        default: break;
    }
}

}  // namespace
}  // namespace kvcodeone
