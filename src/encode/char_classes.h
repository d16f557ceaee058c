// Byte classes and the value tables of the three-value modes C40, Text and
// EDI. Fixed 256-entry tables, independent of any locale.
#pragma once

#include <array>
#include <cstdint>

namespace kvcodeone {

using ByteTable = std::array<uint8_t, 256>;

constexpr bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

namespace classes_detail {

constexpr bool IsCapital(int b) { return b >= 'A' && b <= 'Z'; }
constexpr bool IsSmall(int b) { return b >= 'a' && b <= 'z'; }
constexpr bool IsDigitInt(int b) { return b >= '0' && b <= '9'; }

template <typename Member>
constexpr ByteTable MakeClass(Member member) {
    ByteTable t{};
    for (int b = 0; b < 256; ++b) t[b] = member(b) ? 1 : 0;
    return t;
}

}  // namespace classes_detail

// Nonzero for the bytes with a single value in C40: space, digits, A-Z.
inline constexpr ByteTable C40Native = classes_detail::MakeClass([](int b) {
    return b == ' ' || classes_detail::IsDigitInt(b) || classes_detail::IsCapital(b);
});

// Nonzero for the bytes with a single value in Text: space, digits, a-z.
inline constexpr ByteTable TextNative = classes_detail::MakeClass([](int b) {
    return b == ' ' || classes_detail::IsDigitInt(b) || classes_detail::IsSmall(b);
});

// Nonzero for the 40 EDI characters: CR, *, >, space, digits, A-Z.
inline constexpr ByteTable EdiNative = classes_detail::MakeClass([](int b) {
    return b == 13 || b == '*' || b == '>' || b == ' ' || classes_detail::IsDigitInt(b) ||
           classes_detail::IsCapital(b);
});

// Entries of C40Values and TextValues: the value (0-39) in bits 0-5, and in
// bits 6-7 the set it belongs to: 0 for the basic set, where the byte is that
// one value, or 1 + s for shift set s (0-2), where the byte is the shift value
// s followed by the value. kNoValue for bytes 128-255, which those modes write
// through the Upper Shift (shift set 1, value 30) and the byte minus 128.
constexpr uint8_t kNoValue = 0xFF;
constexpr int32_t kUpperShiftSet = 1;
constexpr int32_t kUpperShiftValue = 30;
// FNC1 in C40 and Text: value 27 of the same set.
constexpr int32_t kFnc1Value = 27;

namespace classes_detail {

constexpr uint8_t Basic(int value) { return static_cast<uint8_t>(value); }
constexpr uint8_t Shifted(int set, int value) { return static_cast<uint8_t>((set + 1) << 6 | value); }

// The rows shared by C40 and Text: controls, space, punctuation.
constexpr uint8_t SharedValue(int b) {
    if (b < 32) return Shifted(0, b);
    if (b == 32) return Basic(3);
    if (b <= 47) return Shifted(1, b - 33);
    if (b <= 57) return Basic(b - 44);
    if (b <= 64) return Shifted(1, b - 43);
    if (b >= 91 && b <= 95) return Shifted(1, b - 69);
    return kNoValue;
}

constexpr ByteTable MakeC40Values() {
    ByteTable t{};
    for (int b = 0; b < 256; ++b) {
        if (b >= 128) t[b] = kNoValue;
        else if (IsCapital(b)) t[b] = Basic(b - 51);
        else if (b >= 96) t[b] = Shifted(2, b - 96);
        else t[b] = SharedValue(b);
    }
    return t;
}

constexpr ByteTable MakeTextValues() {
    ByteTable t{};
    for (int b = 0; b < 256; ++b) {
        if (b >= 128) t[b] = kNoValue;
        else if (IsCapital(b)) t[b] = Shifted(2, b - 64);
        else if (IsSmall(b)) t[b] = Basic(b - 83);
        else if (b >= 96) t[b] = Shifted(2, b - 96);  // ` and { to DEL
        else t[b] = SharedValue(b);
    }
    return t;
}

constexpr ByteTable MakeEdiValues() {
    ByteTable t{};
    for (int b = 0; b < 256; ++b) {
        if (b == 13) t[b] = 0;
        else if (b == '*') t[b] = 1;
        else if (b == '>') t[b] = 2;
        else if (b == ' ') t[b] = 3;
        else if (IsDigitInt(b)) t[b] = static_cast<uint8_t>(b - 44);
        else if (IsCapital(b)) t[b] = static_cast<uint8_t>(b - 51);
        else t[b] = kNoValue;
    }
    return t;
}

}  // namespace classes_detail

inline constexpr ByteTable C40Values = classes_detail::MakeC40Values();
inline constexpr ByteTable TextValues = classes_detail::MakeTextValues();
// The EDI value (0-39) of each EDI character, kNoValue for all other bytes.
inline constexpr ByteTable EdiValues = classes_detail::MakeEdiValues();

// Writes the values of byte b under table (C40Values or TextValues) into
// values and returns their number: 1 or 2 for bytes below 128, 3 or 4 for
// the others (Upper Shift, then the values of b - 128).
inline int32_t ThreeValuesOf(const ByteTable& table, uint8_t b, uint8_t* values) {
    int32_t n = 0;
    if (b >= 128) {
        values[n++] = kUpperShiftSet;
        values[n++] = kUpperShiftValue;
        b = static_cast<uint8_t>(b - 128);
    }
    const uint8_t entry = table[b];
    if (entry >> 6) values[n++] = static_cast<uint8_t>((entry >> 6) - 1);
    values[n++] = entry & 0x3F;
    return n;
}

namespace classes_detail {

constexpr std::array<uint64_t, 256> MakePacked(const ByteTable& table) {
    std::array<uint64_t, 256> packed{};
    for (int b = 0; b < 256; ++b) {
        uint32_t values[4] = {};
        int n = 0;
        int low = b;
        if (b >= 128) {
            values[n++] = kUpperShiftSet;
            values[n++] = kUpperShiftValue;
            low = b - 128;
        }
        const uint8_t entry = table[low];
        if (entry >> 6) values[n++] = static_cast<uint32_t>((entry >> 6) - 1);
        values[n++] = entry & 0x3Fu;
        uint64_t p = static_cast<uint64_t>(n) << 32;
        for (int i = 0; i < n; ++i) p |= static_cast<uint64_t>(values[i]) << (8 * i);
        packed[b] = p;
    }
    return packed;
}

}  // namespace classes_detail

// The values of each byte in C40 or Text, as ThreeValuesOf writes them:
// value i in byte i, their count in bits 32 and up.
inline constexpr std::array<uint64_t, 256> C40Packed = classes_detail::MakePacked(C40Values);
inline constexpr std::array<uint64_t, 256> TextPacked = classes_detail::MakePacked(TextValues);

namespace classes_detail {

constexpr int Members(const ByteTable& t) {
    int n = 0;
    for (uint8_t v : t) n += v != 0;
    return n;
}

// A native byte is exactly one with a single basic value.
constexpr bool NativeMatchesValues(const ByteTable& native, const ByteTable& values) {
    for (int b = 0; b < 256; ++b)
        if ((native[b] != 0) != (values[b] != kNoValue && (values[b] >> 6) == 0)) return false;
    return true;
}

constexpr bool EdiNativeMatchesValues() {
    for (int b = 0; b < 256; ++b)
        if ((EdiNative[b] != 0) != (EdiValues[b] != kNoValue)) return false;
    return true;
}

constexpr bool EveryLowByteHasValues(const ByteTable& values) {
    for (int b = 0; b < 128; ++b)
        if (values[b] == kNoValue || (values[b] & 0x3F) > 39) return false;
    return true;
}

}  // namespace classes_detail

static_assert(classes_detail::Members(C40Native) == 37);
static_assert(classes_detail::Members(TextNative) == 37);
static_assert(classes_detail::Members(EdiNative) == 40);
static_assert(classes_detail::NativeMatchesValues(C40Native, C40Values));
static_assert(classes_detail::NativeMatchesValues(TextNative, TextValues));
static_assert(classes_detail::EdiNativeMatchesValues());
static_assert(classes_detail::EveryLowByteHasValues(C40Values));
static_assert(classes_detail::EveryLowByteHasValues(TextValues));

}  // namespace kvcodeone
