/*
 * Describes the decoded rows to the library's reader by pointer, size and stride, then returns its
 * symbols with the clean result, taken once ReadImage has filled the report.
 */
#include "tools/kvcodeone/find_symbols.h"

#include <utility>

namespace kvcodeone::cli {

SymbolsFound FindSymbols(const DecodedImage& image, bool all) {
    const reader::ImageView view{image.bgr.data(), reader::PixelFormat::kBgr24, image.width, image.height,
                                 image.stride};
    reader::ReadReport report;
    SymbolsFound found;
    found.symbols = reader::ReadImage(view, all ? 64 : 1, &report);
    found.clean = std::move(report.clean);
    return found;
}

}  // namespace kvcodeone::cli
