/*
 * Provides a pixel surface in ordinary memory with marked bytes before and after it, and a slow,
 * plain way to read and write its pixels. The constructor fixes the row size, direction and
 * guards; surface and BindTo hand the same memory to the code under test. SampleModules reads
 * pixels back into rows of '#', '.' and '?', the form in which Picture and Show handle expected
 * and actual symbols.
 */
#include "support/pixel_surface.h"

#include <algorithm>
#include <sstream>

namespace kvtest {

GuardedSurface::GuardedSurface(const SurfaceShape& shape, uint8_t initial) : shape_(shape) {
    const int64_t bitsPerRow = int64_t{shape.width} * shape.bitsPerPixel;
    // Twelve pixels at 1 bit with one pad byte take 2 + 1 = 3 bytes a row.
    rowBytes_ = static_cast<int32_t>((bitsPerRow + 7) / 8) + shape.padBytes;
    stride_ = shape.bottomUp ? -rowBytes_ : rowBytes_;
    const size_t body = static_cast<size_t>(rowBytes_) * static_cast<size_t>(shape.rows);
    // Everything gets the guard value first, then the body is overwritten, which leaves the guards
    // at both ends.
    memory_.assign(body + 2 * kGuardBytes, kGuardValue);
    std::fill(memory_.begin() + kGuardBytes, memory_.begin() + kGuardBytes + body, initial);
    bits_ = memory_.data() + kGuardBytes;
    // bits_ marks the top row, which is last in memory when bottom-up: with 4 rows of 3 bytes it
    // lies 9 bytes into the body, and the stride is -3.
    if (shape.bottomUp && shape.rows > 0) bits_ += static_cast<size_t>(rowBytes_) * (shape.rows - 1);
}

GuardedSurface::GuardedSurface(const GuardedSurface& other)
    : shape_(other.shape_), rowBytes_(other.rowBytes_), stride_(other.stride_), memory_(other.memory_) {
    // The offset is carried over, not the pointer, which would still lead into the other surface's
    // memory.
    bits_ = memory_.data() + (other.bits_ - other.memory_.data());
}

GuardedSurface& GuardedSurface::operator=(const GuardedSurface& other) {
    if (this != &other) {
        shape_ = other.shape_;
        rowBytes_ = other.rowBytes_;
        stride_ = other.stride_;
        memory_ = other.memory_;
        // Must follow the assignment of memory_, which may move the buffer.
        bits_ = memory_.data() + (other.bits_ - other.memory_.data());
    }
    return *this;
}

kvcodeone::Surface GuardedSurface::surface() const {
    kvcodeone::Surface s;
    s.bits = bits_;
    s.stride = stride_;
    s.rows = shape_.rows;
    s.bitsPerPixel = shape_.bitsPerPixel;
    s.bitOrder = shape_.bitOrder;
    return s;
}

// The context borrows the memory, so this surface must outlive its use and not be assigned to
// meanwhile.
void GuardedSurface::BindTo(kvcodeone::CallContext& ctx) const {
    ctx.bits = bits_;
    ctx.stride = stride_;
    ctx.surfaceWidth = static_cast<uint32_t>(shape_.width);
    ctx.surfaceHeight = static_cast<uint32_t>(shape_.rows);
    ctx.bitsPerPixel = shape_.bitsPerPixel;
    ctx.bitOrder = shape_.bitOrder;
}

uint8_t* GuardedSurface::row(int64_t y) { return bits_ + y * stride_; }
const uint8_t* GuardedSurface::row(int64_t y) const { return bits_ + y * stride_; }

// Pixels that fit the whole row, padding included, so it can exceed the width: a 3-byte row at 1
// bit gives 24.
int64_t GuardedSurface::clipWidth() const {
    return int64_t{rowBytes_} * 8 / shape_.bitsPerPixel;
}

// Coordinates are not checked; the caller keeps them within the surface.
uint32_t GuardedSurface::Pixel(int64_t x, int64_t y) const {
    const uint8_t* r = row(y);
    switch (shape_.bitsPerPixel) {
        case 1: {
            // With bitOrder 0 the leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
            // Otherwise it is the lowest, and x = 10 is bit 2.
            const int shift = shape_.bitOrder ? static_cast<int>(x % 8) : 7 - static_cast<int>(x % 8);
            return (r[x / 8] >> shift) & 1u;
        }
        case 4: {
            // Even pixels use the high nibble when bitOrder is 0 and the low one otherwise; odd
            // pixels take the opposite.
            const bool high = (x % 2 == 0) == (shape_.bitOrder == 0);
            return high ? r[x / 2] >> 4 : r[x / 2] & 0x0Fu;
        }
        case 8:
        case 16:
        case 24:
        case 32: {
            const int64_t bytes = shape_.bitsPerPixel / 8;
            uint32_t v = 0;
            // The lowest byte comes first, so the bytes 11 22 33 read as 0x332211.
            for (int64_t i = 0; i < bytes; ++i) v |= uint32_t{r[bytes * x + i]} << (8 * i);
            return v;
        }
        default:
            return 0;
    }
}

void GuardedSurface::SetPixel(int64_t x, int64_t y, uint32_t value) {
    uint8_t* r = row(y);
    switch (shape_.bitsPerPixel) {
        case 1: {
            const int shift = shape_.bitOrder ? static_cast<int>(x % 8) : 7 - static_cast<int>(x % 8);
            const uint8_t bit = static_cast<uint8_t>(1u << shift);
            // Only the low byte of value decides: 0x02 sets the bit, 0x100 clears it. StoredPart
            // follows the same rule.
            r[x / 8] = (value & 0xFFu) ? (r[x / 8] | bit) : (r[x / 8] & ~bit);
            break;
        }
        case 4: {
            const bool high = (x % 2 == 0) == (shape_.bitOrder == 0);
            const uint8_t nibble = value & 0x0Fu;
            r[x / 2] = high ? static_cast<uint8_t>((r[x / 2] & 0x0F) | (nibble << 4))
                            : static_cast<uint8_t>((r[x / 2] & 0xF0) | nibble);
            break;
        }
        case 8:
        case 16:
        case 24:
        case 32: {
            const int64_t bytes = shape_.bitsPerPixel / 8;
            for (int64_t i = 0; i < bytes; ++i)
                r[bytes * x + i] = static_cast<uint8_t>(value >> (8 * i));
            break;
        }
        default:
            break;
    }
}

// Detects writes before or after the body. Stray writes into row padding do not show here, since
// padding belongs to the body.
bool GuardedSurface::GuardsIntact() const {
    const auto bad = [](uint8_t b) { return b != kGuardValue; };
    const auto begin = memory_.begin();
    const auto tail = memory_.end() - kGuardBytes;
    return std::none_of(begin, begin + kGuardBytes, bad) && std::none_of(tail, memory_.end(), bad);
}

// Reduces a colour to what Pixel returns after it was stored, so the two can be compared.
uint32_t StoredPart(uint32_t value, uint16_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1: return (value & 0xFFu) ? 1u : 0u;
        case 4: return value & 0x0Fu;
        case 8: return value & 0xFFu;
        case 16: return value & 0xFFFFu;
        case 24: return value & 0xFFFFFFu;
        default: return value;
    }
}

std::vector<std::string> SampleModules(const GuardedSurface& s, int64_t originX, int64_t originY,
                                       int32_t moduleSize, int32_t columns, int32_t rows,
                                       uint32_t dark, uint32_t light) {
    const uint16_t bpp = s.shape().bitsPerPixel;
    dark = StoredPart(dark, bpp);
    light = StoredPart(light, bpp);
    std::vector<std::string> matrix(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '?'));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            // Takes the pixel at the module's centre: with origin 10 and module size 5, column 2
            // is read at x = 10 + 10 + 2 = 22.
            const uint32_t p = s.Pixel(originX + int64_t{c} * moduleSize + moduleSize / 2,
                                       originY + int64_t{r} * moduleSize + moduleSize / 2);
            // '?' marks a pixel of neither colour. When both colours reduce to the same value, '#'
            // wins.
            matrix[r][c] = p == dark ? '#' : p == light ? '.' : '?';
        }
    }
    return matrix;
}

// Lets a test draw a symbol as an indented text block: blank lines around it, the common indent
// and trailing spaces are dropped.
std::vector<std::string> Picture(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const auto blank = [](const std::string& l) {
        return l.find_first_not_of(" \t") == std::string::npos;
    };
    while (!lines.empty() && blank(lines.front())) lines.erase(lines.begin());
    while (!lines.empty() && blank(lines.back())) lines.pop_back();
    size_t indent = std::string::npos;
    for (const std::string& l : lines)
        if (!blank(l)) indent = std::min(indent, l.find_first_not_of(' '));
    for (std::string& l : lines) {
        l = l.size() > indent ? l.substr(indent) : std::string();
        // On a line of spaces alone the search yields npos, and adding 1 wraps to 0, so the whole
        // line is erased.
        l.erase(l.find_last_not_of(' ') + 1);
    }
    return lines;
}

std::string Show(const std::vector<std::string>& rows) {
    std::string out;
    // The leading line break puts the first row on its own line in a failure message, aligned with
    // the others.
    for (const std::string& r : rows) out += "\n" + r;
    return out;
}

}  // namespace kvtest
