// Shared by the fuzz targets: the input read as a stream of fields, the
// library's promises as checks, and pixel memory with guard bytes.
//
// A broken promise prints what was broken and aborts, which libFuzzer and
// the replay driver both report as a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kvcodeone.h"
#include "src/encode/reed_solomon.h"
#include "src/encode/small_reed_solomon.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"

namespace kvfuzz {

[[noreturn]] inline void Broken(const char* promise, long value = 0) {
    std::fprintf(stderr, "broken promise: %s (%ld)\n", promise, value);
    std::abort();
}

#define KV_FUZZ_CHECK(condition, promise) \
    do {                                  \
        if (!(condition)) ::kvfuzz::Broken(promise); \
    } while (0)

// Fields taken from the front of the input; zeros once it runs out, so that
// every input, however short, is a request.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Low byte first, in statements of their own: the operands of one
    // expression are read in no fixed order, and every compiler must take
    // an input alike.
    uint16_t U16() {
        const uint16_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | uint32_t{U16()} << 16;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    bool Bit() { return (Byte() & 1) != 0; }
    // One of n values, from a byte.
    template <typename T, size_t N>
    T Pick(const T (&values)[N]) {
        return values[Byte() % N];
    }
    // A 32-bit value that is usually sensible and sometimes extreme.
    int32_t Number(int32_t sensible) {
        static const int32_t kExtremes[] = {0, -1, 1, INT32_MIN, INT32_MAX, -300, 65535, 65536};
        const uint8_t how = Byte();
        if (how < 192) return sensible;
        if (how < 240) return kExtremes[how % 8];
        return I32();
    }
    // Everything not yet taken.
    const uint8_t* Rest() const { return data_ + pos_; }
    size_t RestSize() const { return pos_ < size_ ? size_ - pos_ : 0; }
    void TakeAll() { pos_ = size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// The flags the interface names: bits 1, 2 and 4 to 12.
constexpr uint32_t kFuzzedFlags = 0x1FF6u;

// The options of a drawing call from six bytes of the input: flags, version
// (auto, valid or not), structured append, module size and units; colours
// that differ from the defaults.
inline KvCodeOneOptions DrawingOptions(Input& input) {
    KvCodeOneOptions options;
    KvCodeOneWriteInit(&options, sizeof options);
    const uint32_t low = input.Byte();
    options.flags = (low << 2 | uint32_t{input.Byte()} << 10) & kFuzzedFlags;
    const uint8_t v = input.Byte();
    options.version = v % 12 == 11 ? 0 : v % 12;
    options.append = uint32_t{input.Byte()} * 0x0101u & 0x1F1Fu;
    options.moduleSize = input.Byte() * 5;
    options.units = input.Byte() % 4;
    options.foreColor = 0x00102030u;
    options.backColor = 0x00F0E0D0u;
    return options;
}

// Every status the interface may return.
inline bool IsTableStatus(LONG status) {
    switch (status) {
        case KV_OK: case KV_ERR_NOOPTIONS: case KV_ERR_NOTARGET: case KV_ERR_WIDTH: case KV_ERR_HEIGHT:
        case KV_ERR_STRIDE: case KV_ERR_NODATA: case KV_ERR_FORMAT: case KV_ERR_PLANES:
        case KV_ERR_RESOLUTION: case KV_ERR_BITMAP: case KV_ERR_VERSION: case KV_ERR_FITX:
        case KV_ERR_FITY: case KV_ERR_TOOLONG: case KV_ERR_APPEND: case KV_ERR_GS1: case KV_ERR_ECI:
        case KV_ERR_MEMORY:
            return true;
        default:
            return false;
    }
}

inline unsigned LockCount(HGLOBAL h) { return GlobalFlags(h) & GMEM_LOCKCOUNT; }

// Bytes with guard bytes on both sides; the library may touch only the
// inside, and only when it returns KV_OK.
class Guarded {
public:
    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;

    Guarded(size_t size, uint8_t fill) : memory_(size + 2 * kGuard, kGuardByte), size_(size) {
        std::memset(memory_.data() + kGuard, fill, size);
    }
    uint8_t* data() { return memory_.data() + kGuard; }
    size_t size() const { return size_; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (memory_[i] != kGuardByte || memory_[memory_.size() - 1 - i] != kGuardByte) return false;
        return true;
    }
    bool InsideIs(uint8_t fill) const {
        for (size_t i = kGuard; i < kGuard + size_; ++i)
            if (memory_[i] != fill) return false;
        return true;
    }

private:
    std::vector<uint8_t> memory_;
    size_t size_;
};

// The fields of the options record, padding aside.
struct Field {
    size_t offset, length;
};
#define KV_FUZZ_FIELD(name) ::kvfuzz::Field{offsetof(KvCodeOneOptions, name), sizeof(KvCodeOneOptions::name)}
inline const Field kOptionFields[] = {
    KV_FUZZ_FIELD(size),       KV_FUZZ_FIELD(units),        KV_FUZZ_FIELD(left),       KV_FUZZ_FIELD(top),
    KV_FUZZ_FIELD(width),      KV_FUZZ_FIELD(height),       KV_FUZZ_FIELD(flags),      KV_FUZZ_FIELD(data),
    KV_FUZZ_FIELD(dataHandle), KV_FUZZ_FIELD(moduleSize),   KV_FUZZ_FIELD(moduleHeight), KV_FUZZ_FIELD(dataLength),
    KV_FUZZ_FIELD(version),    KV_FUZZ_FIELD(append),       KV_FUZZ_FIELD(foreColor),  KV_FUZZ_FIELD(backColor),
};
#undef KV_FUZZ_FIELD

// What a record of size bytes stands for: the fields it wholly holds, the
// defaults for the rest, in a whole record; transparency and colours need
// the record to reach foreColor.
inline KvCodeOneOptions Meaning(const KvCodeOneOptions& full, DWORD size) {
    KvCodeOneOptions m;
    KvCodeOneWriteInit(&m, sizeof m);
    for (const Field& f : kOptionFields)
        if (f.offset != 0 && size >= f.offset + f.length)
            std::memcpy(reinterpret_cast<char*>(&m) + f.offset, reinterpret_cast<const char*>(&full) + f.offset,
                        f.length);
    if (size <= offsetof(KvCodeOneOptions, foreColor)) m.flags &= ~(KV_TRANSPARENT | KV_COLORS);
    return m;
}

// The host's options in a heap block of exactly size bytes (ASan reports any
// read past it), holding the first size bytes of full with size in its size
// field. size is at least 4.
class ShortRecord {
public:
    ShortRecord(const KvCodeOneOptions& full, DWORD size) : bytes_(new uint8_t[size]), size_(size) {
        const size_t n = size < sizeof full ? size : sizeof full;
        std::memcpy(bytes_, &full, n);
        if (size > n) std::memset(bytes_ + n, 0xEE, size - n);
        std::memcpy(bytes_, &size, sizeof size);
    }
    ~ShortRecord() { delete[] bytes_; }
    ShortRecord(const ShortRecord&) = delete;
    ShortRecord& operator=(const ShortRecord&) = delete;
    KvCodeOneOptions* get() { return reinterpret_cast<KvCodeOneOptions*>(bytes_); }
    const uint8_t* bytes() const { return bytes_; }
    size_t size() const { return size_; }

private:
    uint8_t* bytes_;
    size_t size_;
};

// The options record as the host passes it: whole, or exactly as long as
// recordSize says; with its bytes as they stood before the call, so that a
// target can check what the call wrote.
class HostRecord {
public:
    HostRecord(const KvCodeOneOptions& options, bool shortRecord, DWORD recordSize) : whole_(options) {
        if (shortRecord) record_ = std::make_unique<ShortRecord>(options, recordSize);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(get());
        before_.assign(bytes, bytes + (shortRecord ? recordSize : sizeof options));
    }
    KvCodeOneOptions* get() { return record_ ? record_->get() : &whole_; }
    // The bytes before the call, and how many the host gave.
    const std::vector<uint8_t>& before() const { return before_; }
    size_t size() const { return before_.size(); }
    bool Unchanged() { return std::memcmp(get(), before_.data(), before_.size()) == 0; }

private:
    KvCodeOneOptions whole_;
    std::unique_ptr<ShortRecord> record_;
    std::vector<uint8_t> before_;
};

// Whether the version's check codewords verify over codewords (the
// version's codewords in all, as the reader returns them).
inline bool CheckCodewordsVerify(const std::vector<uint8_t>& codewords, int32_t version) {
    if (!kvcodeone::IsDrawnVersion(version)) return false;
    const kvcodeone::VersionInfo& v = kvcodeone::VersionTable[version];
    const size_t total = static_cast<size_t>(v.dataCapacity) + static_cast<size_t>(v.blocks * v.checkPerBlock);
    if (codewords.size() != total) return false;
    uint8_t buffer[kvcodeone::kCodewordBufferSize] = {};
    std::memcpy(buffer, codewords.data(), static_cast<size_t>(v.dataCapacity));
    if (kvcodeone::IsSmallVersion(version))
        kvcodeone::AddSmallCheckCodewords(buffer, version);
    else
        kvcodeone::AddCheckCodewords(buffer, v.checkCase);
    return std::memcmp(buffer, codewords.data(), total) == 0;
}

// Module size in pixels as the interface defines it: MulDiv(moduleSize,
// dpiX, 1000), at least 5.
inline int32_t ModulePixels(int32_t moduleSize, int32_t dpiX) {
    const int32_t m = MulDiv(moduleSize, dpiX, 1000);
    return m < 5 ? 5 : m;
}

// The message a call reads from bytes (available of them): dataLength bytes,
// or up to the first zero byte when dataLength is 0.
inline std::vector<uint8_t> ExpectedMessage(const uint8_t* bytes, size_t available, LONG dataLength) {
    if (dataLength > 0) return std::vector<uint8_t>(bytes, bytes + dataLength);
    size_t n = 0;
    while (n < available && bytes[n] != 0) ++n;
    return std::vector<uint8_t>(bytes, bytes + n);
}

// What a reader gives for a message the library took with these flags: an
// ECI message has its escapes resolved (\\ is one backslash, \dddddd is
// no data), anything else is as given.
inline std::vector<uint8_t> ReadForm(const std::vector<uint8_t>& message, uint32_t flags) {
    if ((flags & KV_ECI) == 0 || (flags & KV_GS1) != 0) return message;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] != '\\') {
            out.push_back(message[i]);
        } else if (i + 1 < message.size() && message[i + 1] == '\\') {
            out.push_back('\\');
            ++i;
        } else {
            i += 6;  // a designation: the library took only well-formed ones
        }
    }
    return out;
}

// Whether what was read says what the flags asked for.
inline bool ReadAsFlagged(const kvcodeone::reader::DecodedMessage& m, uint32_t flags) {
    const bool gs1 = (flags & KV_GS1) != 0;
    return m.gs1 == gs1 && m.eci == (!gs1 && (flags & KV_ECI) != 0);
}

// Where the alignment flags put a symbol of size within room starting at start.
inline int32_t Place(int32_t start, int32_t room, bool toEnd, bool centred) {
    return start + (toEnd ? room : centred ? room / 2 : 0);
}

// Writes pixel (x, y) of a surface of any of the six formats, written
// apart from the library's painter: the damage a symbol takes after painting.
inline void SetPixel(const kvcodeone::Surface& s, int64_t x, int64_t y, uint32_t value) {
    if (x < 0 || y < 0 || y >= s.rows) return;
    uint8_t* row = s.bits + y * static_cast<int64_t>(s.stride);
    const bool lowFirst = s.bitOrder == 1;
    switch (s.bitsPerPixel) {
        case 1: {
            const int shift = lowFirst ? static_cast<int>(x & 7) : 7 - static_cast<int>(x & 7);
            uint8_t& b = row[x >> 3];
            b = static_cast<uint8_t>((b & ~(1u << shift)) | ((value & 1u) << shift));
            break;
        }
        case 4: {
            const bool high = ((x & 1) == 0) != lowFirst;
            uint8_t& b = row[x >> 1];
            b = high ? static_cast<uint8_t>((b & 0x0F) | (value & 15u) << 4) : static_cast<uint8_t>((b & 0xF0) | (value & 15u));
            break;
        }
        default: {
            const int64_t bytes = s.bitsPerPixel / 8;
            for (int64_t i = 0; i < bytes; ++i) row[x * bytes + i] = static_cast<uint8_t>(value >> (8 * i));
            break;
        }
    }
}

}  // namespace kvfuzz
