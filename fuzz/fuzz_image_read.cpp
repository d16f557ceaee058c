// Fuzz target: the command's image readers. Any bytes given to the PNG,
// JPEG, BMP, TIFF, GIF and PNM decoders give a clean refusal or an image within the
// stated limits (the decoders refuse larger ones before allocating their
// pixels), and read's search then finds symbols in it or not, the clean
// search and the finder both: each one it reports read completely, with
// finite corners; nothing crashes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "src/read/reader.h"
#include "tools/kvcodeone/find_symbols.h"
#include "tools/kvcodeone/image.h"

namespace {

[[noreturn]] void Fail() { std::abort(); }

void Check(const kvcodeone::cli::DecodedImage& image) {
    using namespace kvcodeone::cli;
    if (image.width <= 0 || image.height <= 0 || static_cast<uint32_t>(image.width) > kMaxImageSide ||
        static_cast<uint32_t>(image.height) > kMaxImageSide ||
        uint64_t(uint32_t(image.width)) * uint32_t(image.height) > kMaxImagePixels)
        Fail();
    if (image.stride < image.width * 3 || image.bgr.size() != size_t(image.stride) * size_t(image.height)) Fail();
    const SymbolsFound found = FindSymbols(image, true);
    for (const auto& result : found.symbols) {
        if (result.status != kvcodeone::reader::ReadStatus::kOk) Fail();
        if (result.message.bytes.size() > static_cast<size_t>(kMaxMessageBytes)) Fail();
        for (double c : result.corners)
            if (!std::isfinite(c)) Fail();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kvcodeone::cli;
    using Decoder = bool (*)(const uint8_t*, size_t, DecodedImage&, std::string&);
    for (Decoder decode : {Decoder{DecodePng}, Decoder{DecodeJpeg}, Decoder{DecodeBmp}, Decoder{DecodeTiff},
                           Decoder{DecodeGif}, Decoder{DecodePnm}}) {
        DecodedImage image;
        std::string problem;
        const bool decoded = decode(data, size, image, problem);
        if (!decoded) {
            if (problem.empty()) Fail();  // every refusal says why
            continue;
        }
        Check(image);
    }
    return 0;
}
