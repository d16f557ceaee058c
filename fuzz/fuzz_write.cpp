// Fuzz target: the first bytes choose the surface and the options, the rest
// is the message. Every call must stay inside its surface (guard bytes on
// both sides), and every symbol painted must read back to its message.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kvcodeone.h"
#include "src/read/reader.h"

namespace {

constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint16_t kDepths[] = {1, 4, 8, 16, 24, 32, 2};

[[noreturn]] void Fail() { std::abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 8) return 0;
    const uint16_t bpp = kDepths[in[0] % 7];
    const uint8_t bitOrder = in[1] & 3;
    const bool bottomUp = in[1] & 4;
    const uint32_t flags = (uint32_t{in[2]} << 2 | uint32_t{in[3]} << 10) & 0x07F6u;
    const LONG version = in[4] % 12 == 11 ? 0 : in[4] % 12;
    const int32_t width = 20 + in[5] * 4;   // up to 1040 pixels
    const int32_t height = 20 + in[6] * 4;
    const uint32_t append = uint32_t{in[7]} * 0x0101u & 0x1F1Fu;
    const uint8_t* message = in + 8;
    const LONG length = static_cast<LONG>(size - 8);

    const int32_t stride = ((width * (bpp == 2 ? 1 : bpp) + 31) / 32) * 4;
    std::vector<uint8_t> memory(kGuard * 2 + static_cast<size_t>(stride) * height, kGuardByte);
    uint8_t* first = memory.data() + kGuard;
    std::memset(first, 0x3C, static_cast<size_t>(stride) * height);

    KvCodeOneTarget target{};
    target.bmWidth = width;
    target.bmHeight = height;
    target.bmWidthBytes = bottomUp ? -stride : stride;
    target.bmPlanes = 1;
    target.bmBitsPixel = bpp;
    target.bmBits = bottomUp ? first + static_cast<size_t>(stride) * (height - 1) : first;
    target.dpiX = 300;
    target.bitOrder = bitOrder;
    target.monoPolarity = in[1] >> 4;

    KvCodeOneOptions options;
    KvCodeOneWriteInit(&options, sizeof options);
    options.flags = flags;
    // Length 0 means "up to the first zero byte": give an empty message one.
    static const uint8_t kEmpty[1] = {0};
    options.data = length > 0 ? message : kEmpty;
    options.dataLength = length;
    options.version = version;
    options.append = append;
    options.foreColor = 0x00102030u;
    options.backColor = 0x00F0E0D0u;

    KvCodeOneOptions query = options;
    const LONG sized = KvCodeOneWriteGetSize(&target, &query);
    const LONG status = KvCodeOneWrite(&target, &options);

    for (size_t i = 0; i < kGuard; ++i)
        if (memory[i] != kGuardByte || memory[memory.size() - 1 - i] != kGuardByte) Fail();
    if (status != KV_OK) {
        for (size_t i = kGuard; i < memory.size() - kGuard; ++i)
            if (memory[i] != 0x3C) Fail();
        return 0;
    }
    if (sized != KV_OK) Fail();

    // Read the symbol back where the size query and the alignment put it.
    if (flags & KV_TRANSPARENT) return 0;  // light modules keep the surface's pixels
    auto place = [](int32_t room, bool toEnd, bool centred) { return toEnd ? room : centred ? room / 2 : 0; };
    const int32_t left = place(width - query.width, flags & KV_ALIGN_RIGHT, flags & KV_ALIGN_HCENTER);
    const int32_t top = place(height - query.height, flags & KV_ALIGN_BOTTOM, flags & KV_ALIGN_VCENTER);
    kvcodeone::reader::SymbolPlacement placement;
    if (!kvcodeone::reader::PlacementFromRect(left, top, query.width, query.height, 5, placement)) Fail();
    kvcodeone::Surface surface{static_cast<uint8_t*>(target.bmBits), target.bmWidthBytes, height, bpp,
                               static_cast<uint8_t>(bitOrder > 1 ? 0 : bitOrder)};
    const auto result = kvcodeone::reader::ReadSymbol(surface, width, placement);
    if (result.status != kvcodeone::reader::ReadStatus::kOk) Fail();
    const auto& bytes = result.message.bytes;
    if (bytes.size() != static_cast<size_t>(length) ||
        (length > 0 && std::memcmp(bytes.data(), message, static_cast<size_t>(length)) != 0))
        Fail();
    return 0;
}
