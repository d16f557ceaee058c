// A whole drawing call, message to pixels: a version H symbol at 5-pixel
// modules into a 32-bit surface, beside its stages measured alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/encode/encoder.h"
#include "src/encode/reed_solomon.h"
#include "src/symbol/version_table.h"

namespace {

// Mixed text that needs version H: words, numbers, punctuation.
std::string MessageForH() {
    std::mt19937 rng(7);
    const char* words[] = {"Code", "one", "LABEL", "2026", "lot", "No.", "12345678", "qty", "EDI*", "x"};
    std::string m;
    // The text is not trimmed afterwards: the longest word and its space add 9 characters, so the
    // length lies between 1,400 and 1,408.
    while (m.size() < 1400) {
        m += words[rng() % 10];
        m += ' ';
    }
    return m;
}

void WholeSymbolH(benchmark::State& state) {
    const std::string message = MessageForH();
    // The symbol is 138 by 152 modules of 5 pixels, which makes 690 x 760 pixels. At 4 bytes per
    // pixel a row takes 2,760 bytes, already a multiple of 4, so the stride needs no padding.
    const int32_t width = 138 * 5, height = 152 * 5;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * 4 * height);
    KvCodeOneTarget target{};
    target.bmWidth = width;
    target.bmHeight = height;
    target.bmWidthBytes = width * 4;
    target.bmPlanes = 1;
    target.bmBitsPixel = 32;
    target.bmBits = pixels.data();
    target.dpiX = 300;
    KvCodeOneOptions options;
    // Sets the defaults, so it has to come before the fields assigned below.
    KvCodeOneWriteInit(&options, sizeof options);
    options.data = reinterpret_cast<const BYTE*>(message.data());
    options.dataLength = static_cast<LONG>(message.size());
    options.version = 10;
    // Tried once before the timing, so that a refused message is reported instead of measuring how
    // fast the call fails.
    if (KvCodeOneWrite(&target, &options) != KV_OK) {
        state.SkipWithError("message does not fit version H");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(KvCodeOneWrite(&target, &options));
        benchmark::ClobberMemory();
    }
    // The rate counts message bytes, not the pixel bytes written.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(message.size()));
}
BENCHMARK(WholeSymbolH)->Unit(benchmark::kMicrosecond);

// Only the message to codewords step, with the same text and version as WholeSymbolH, so its time
// can be set against the whole call.
void EncodeH(benchmark::State& state) {
    const std::string message = MessageForH();
    uint8_t buffer[kvcodeone::kCodewordBufferSize];
    for (auto _ : state) {
        int32_t count = 0;
        benchmark::DoNotOptimize(kvcodeone::EncodeMessage(buffer, reinterpret_cast<const uint8_t*>(message.data()),
                                                          10, static_cast<int32_t>(message.size()), 0, 0, count));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(EncodeH)->Unit(benchmark::kMicrosecond);

void CheckCodewordsH(benchmark::State& state) {
    uint8_t buffer[kvcodeone::kCodewordBufferSize] = {};
    std::mt19937 rng(3);
    // Random bytes from a fixed seed go into the first 1,480 places; the rest of the buffer starts
    // at zero.
    for (int i = 0; i < 1480; ++i) buffer[i] = static_cast<uint8_t>(rng());
    for (auto _ : state) {
        // Case 8 belongs to version 10, two higher. The buffer is not refilled between iterations.
        kvcodeone::AddCheckCodewords(buffer, 8);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CheckCodewordsH)->Unit(benchmark::kMicrosecond);

// Only the resolution is set in the target, because a size query needs no surface. The version
// stays as KvCodeOneWriteInit left it, unlike in WholeSymbolH, which asks for version 10.
void SizeQueryAutomatic(benchmark::State& state) {
    const std::string message = MessageForH();
    KvCodeOneTarget target{};
    target.dpiX = 300;
    KvCodeOneOptions options;
    KvCodeOneWriteInit(&options, sizeof options);
    options.data = reinterpret_cast<const BYTE*>(message.data());
    options.dataLength = static_cast<LONG>(message.size());
    for (auto _ : state) benchmark::DoNotOptimize(KvCodeOneWriteGetSize(&target, &options));
}
BENCHMARK(SizeQueryAutomatic)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialization.
BENCHMARK_MAIN();
