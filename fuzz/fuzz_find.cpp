// Fuzz target: the finder of scans and photos over any grey image.
//
//   byte 0     width - 1 (1 to 256);  byte 1  height - 1 (1 to 256)
//   byte 2     row padding (0 to 7 bytes);  byte 3  at most 1 to 8 symbols
//   the rest   the pixels, repeated to fill the image (all 255 when none)
//
// The finder must never crash, read outside the image (the rows lie in a
// block that ends where the last row's pixels do) or write to it, report
// more symbols than asked for, or report any symbol but one read completely
// (kOk, a version, check codewords that verify) with finite corners and an
// angle from 0 up to 360.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

using kvfuzz::Broken;
namespace rd = kvcodeone::reader;

// Decimal mode packs 12 digits into 5 codewords, and version H holds 1480.
constexpr size_t kMaxMessageBytes = 1480 * 12 / 5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvfuzz::Input input(data, size);
    const int32_t width = 1 + input.Byte();
    const int32_t height = 1 + input.Byte();
    const int64_t stride = width + input.Byte() % 8;
    const size_t maxSymbols = 1 + input.Byte() % 8;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height - 1) + static_cast<size_t>(width);
    std::vector<uint8_t> pixels(bytes, 255);
    const uint8_t* rest = input.Rest();
    const size_t restSize = input.RestSize();
    if (restSize > 0)
        for (size_t i = 0; i < bytes; ++i) pixels[i] = rest[i % restSize];
    const std::vector<uint8_t> before = pixels;

    const rd::GreyImage image{pixels.data(), width, height, stride};
    const std::vector<rd::ReadResult> found = rd::ReadImage(image, maxSymbols);
    if (found.size() > maxSymbols) Broken("more symbols than asked for", static_cast<long>(found.size()));
    for (const rd::ReadResult& result : found) {
        if (result.status != rd::ReadStatus::kOk) Broken("a symbol reported unread", static_cast<long>(result.status));
        const int32_t version = result.placement.version;
        if (!kvcodeone::IsDrawnVersion(version)) Broken("no version", version);
        if (!kvfuzz::CheckCodewordsVerify(result.codewords, version)) Broken("codewords that do not verify");
        if (result.message.bytes.size() > kMaxMessageBytes) Broken("a message longer than any symbol holds");
        for (double c : result.corners)
            if (!std::isfinite(c)) Broken("a corner not finite");
        if (!(result.angle >= 0 && result.angle < 360)) Broken("an angle outside 0 to 360");
        if (result.erasures < 0 || result.corrected < 0) Broken("a negative count", result.erasures);
    }
    if (pixels != before) Broken("the image written to");
    return 0;
}
