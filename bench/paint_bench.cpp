// Painting a version H symbol (138 x 152 modules with its quiet zone) at
// 5-pixel modules, driven through the paint description alone: the
// module-map painter next to the reference (one fill per mark) and next to
// a plain memset of the same rectangle, at 1, 4, 8, 16, 24 and 32 bits per
// pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "src/render/layout.h"
#include "src/render/module_painter.h"
#include "src/render/paint_description.h"
#include "src/symbol/version_table.h"

namespace {

using kvcodeone::PaintDescription;
using kvcodeone::VersionTable;

// An index into VersionTable: version A is 3 and D is 6 further down, so H is 10.
constexpr int32_t kVersionH = 10;
constexpr int32_t kModule = 5;
const int32_t kWidth = VersionTable[kVersionH].totalColumns * kModule;  // 690
const int32_t kHeight = VersionTable[kVersionH].totalRows * kModule;    // 760

// Bytes per row, rounded up to whole 32-bit words: 690 pixels at 1 bit give (690 + 31) / 32 = 22
// words, or 88 bytes; at 24 bits, 518 words, or 2072 bytes.
int32_t StrideFor(int32_t bpp) { return (kWidth * bpp + 31) / 32 * 4; }

// paint.surface.bits points into this object's own pixels, so a Setup is used where it was built:
// the description in a copy would still point at the first one's buffer.
struct Setup {
    std::vector<uint8_t> pixels;
    uint8_t codewords[kvcodeone::kCodewordBufferSize];
    PaintDescription paint;

    Setup(int32_t bpp, bool transparent) : pixels(static_cast<size_t>(StrideFor(bpp)) * kHeight) {
        // The seed is fixed and the standard defines the generator's sequence, so both painters
        // get the same codewords at every depth.
        std::mt19937 rng(1);
        for (uint8_t& b : codewords) b = static_cast<uint8_t>(rng());
        paint.surface.bits = pixels.data();
        paint.surface.stride = StrideFor(bpp);
        paint.surface.rows = kHeight;
        paint.surface.bitsPerPixel = static_cast<uint16_t>(bpp);
        paint.moduleWidth = kModule;
        paint.moduleHeight = kModule;
        // A 1-bit pixel holds only 0 or 1, so marks are 1 on a ground of 0. At the other depths
        // marks are 0 and the ground has all 32 bits set, so its low 4, 8, 16 or 24 bits are all
        // ones too.
        paint.forePixel = bpp == 1 ? 1 : 0;
        paint.backPixel = bpp == 1 ? 0 : 0xFFFFFFFF;
        paint.transparent = transparent;
    }
    // Each run paints from a fresh copy of the description, as a call does.
    PaintDescription Fresh() const {
        PaintDescription p = paint;
        // The rectangle is the whole symbol at 5 pixels a module, so it fills the surface except
        // for the padding at the end of each row (704 - 690 = 14 bits at 1 bit per pixel).
        p.rectWidth = static_cast<uint32_t>(kWidth);
        p.rectHeight = static_cast<uint32_t>(kHeight);
        return p;
    }
};

void ModuleMapPainter(benchmark::State& state) {
    Setup setup(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        PaintDescription p = setup.Fresh();
        kvcodeone::PaintSymbol(p, setup.codewords, kVersionH);
        // These two calls make the compiler treat the pixels as read after each pass, so the
        // painting cannot be dropped as dead stores.
        benchmark::DoNotOptimize(setup.pixels.data());
        benchmark::ClobberMemory();
    }
    // Counts the whole buffer, row padding included, whatever part a run writes. The reference and
    // the memset count the same way, so rates at one depth compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(setup.pixels.size()));
}
BENCHMARK(ModuleMapPainter)
    ->ArgsProduct({{1, 4, 8, 16, 24, 32}, {0, 1}})
    ->ArgNames({"bpp", "transparent"})
    ->Unit(benchmark::kMicrosecond);

// Versions A (22 x 20 modules with the quiet zone) and D (46 x 44), which
// 10 and 100 characters take: the painter's fixed cost per call, where a
// short message's whole call is a microsecond.
void ModuleMapPainterSmall(benchmark::State& state) {
    const int32_t bpp = static_cast<int32_t>(state.range(0));
    const int32_t version = static_cast<int32_t>(state.range(1));
    const int32_t width = VersionTable[version].totalColumns * kModule;
    const int32_t height = VersionTable[version].totalRows * kModule;
    // StrideFor and Setup are tied to version H's width, so the rounding is repeated here: version
    // A is 110 pixels wide, which at 1 bit takes 4 words, or 16 bytes.
    const int32_t stride = (width * bpp + 31) / 32 * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height);
    uint8_t codewords[kvcodeone::kCodewordBufferSize] = {};
    std::mt19937 rng(1);
    for (uint8_t& b : codewords) b = static_cast<uint8_t>(rng());
    PaintDescription paint;
    paint.surface.bits = pixels.data();
    paint.surface.stride = stride;
    paint.surface.rows = height;
    paint.surface.bitsPerPixel = static_cast<uint16_t>(bpp);
    paint.moduleWidth = paint.moduleHeight = kModule;
    paint.forePixel = 1;
    paint.transparent = state.range(2) != 0;
    for (auto _ : state) {
        PaintDescription p = paint;
        p.rectWidth = static_cast<uint32_t>(width);
        p.rectHeight = static_cast<uint32_t>(height);
        kvcodeone::PaintSymbol(p, codewords, version);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ModuleMapPainterSmall)
    ->ArgsProduct({{1, 8, 24, 32}, {3, 6}, {0, 1}})
    ->ArgNames({"bpp", "version", "transparent"});

// Keep this loop the same as ModuleMapPainter's except for the painting call, so that the
// difference in time is the painter's alone.
void ReferencePainter(benchmark::State& state) {
    Setup setup(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        PaintDescription p = setup.Fresh();
        kvcodeone::DrawSymbolReference(p, setup.codewords, kVersionH);
        benchmark::DoNotOptimize(setup.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(setup.pixels.size()));
}
BENCHMARK(ReferencePainter)
    ->ArgsProduct({{1, 4, 8, 16, 24, 32}, {0, 1}})
    ->ArgNames({"bpp", "transparent"})
    ->Unit(benchmark::kMicrosecond);

void MemsetSymbolRect(benchmark::State& state) {
    const int32_t bpp = static_cast<int32_t>(state.range(0));
    std::vector<uint8_t> pixels(static_cast<size_t>(StrideFor(bpp)) * kHeight);
    // Only the bytes that hold pixels: 87 of the 88 in a row at 1 bit, 2070 of 2072 at 24 bits.
    // That is why the fill goes row by row and not in one memset over the buffer.
    const size_t rowBytes = (static_cast<size_t>(kWidth) * bpp + 7) / 8;
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y)
            std::memset(pixels.data() + static_cast<size_t>(y) * StrideFor(bpp), 0xFF, rowBytes);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(MemsetSymbolRect)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->ArgName("bpp")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
