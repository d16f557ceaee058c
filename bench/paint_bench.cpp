// Painting a version H symbol (138 x 152 modules with its quiet zone) at
// 5-pixel modules into a 32-bit surface, beside a plain memset of the same
// rectangle: the cost of the layout's marks over the bare memory traffic.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "src/api/call_context.h"
#include "src/encode/version_table.h"
#include "src/render/layout.h"

namespace {

using kvcodeone::CallContext;
using kvcodeone::VersionTable;

constexpr int32_t kVersionH = 10;
constexpr int32_t kModule = 5;
const int32_t kWidth = VersionTable[kVersionH].totalColumns * kModule;   // 690
const int32_t kHeight = VersionTable[kVersionH].totalRows * kModule;     // 760
const int32_t kStride = kWidth * 4;

void PaintVersionH(benchmark::State& state) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kStride) * kHeight);
    auto ctx = std::make_unique<CallContext>();
    ctx->bits = pixels.data();
    ctx->stride = kStride;
    ctx->surfaceWidth = static_cast<uint32_t>(kWidth);
    ctx->surfaceHeight = static_cast<uint32_t>(kHeight);
    ctx->bitsPerPixel = 32;
    ctx->moduleWidth = kModule;
    ctx->moduleHeight = kModule;
    ctx->forePixel = 0x00000000;
    ctx->backPixel = 0xFFFFFFFF;
    ctx->transparent = state.range(0);
    std::mt19937 rng(1);
    for (uint8_t& b : ctx->codewords) b = static_cast<uint8_t>(rng());

    for (auto _ : state) {
        // The drawing narrows the rectangle to the symbol proper; start afresh.
        ctx->rectLeft = 0;
        ctx->rectTop = 0;
        ctx->rectWidth = static_cast<uint32_t>(kWidth);
        ctx->rectHeight = static_cast<uint32_t>(kHeight);
        kvcodeone::DrawSymbol(*ctx, ctx->codewords, kVersionH);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStride * kHeight);
}
BENCHMARK(PaintVersionH)->Arg(0)->Arg(1)->ArgName("transparent")->Unit(benchmark::kMicrosecond);

void MemsetSymbolRect(benchmark::State& state) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kStride) * kHeight);
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y)
            std::memset(pixels.data() + static_cast<size_t>(y) * kStride, 0xFF, static_cast<size_t>(kWidth) * 4);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStride * kHeight);
}
BENCHMARK(MemsetSymbolRect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
