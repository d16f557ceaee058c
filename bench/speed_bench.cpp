// Whole drawing calls against their floors, in one run, with the ratios
// printed at the end:
//   - a message of 10, 100 or 1,000 characters, or one that fills version H,
//     painted at 1, 8, 24 and 32 bits per pixel (opaque, and transparent
//     where the format allows it), next to a memset of the same rectangle
//     and next to the encoding of the message alone;
//   - the check codewords of H next to the plain shift register through the
//     logarithm and exponent tables, the method the library started from;
//   - calls per second on 1, 2, 4 and 8 threads, and for H at 32 bits per
//     pixel the bytes written per second next to a memset on as many threads.
// Modules are 5 pixels (the minimum, at 300 dpi); every surface is exactly
// the symbol's size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/encode/encoder.h"
#include "src/encode/reed_solomon.h"
#include "src/symbol/version_table.h"

namespace {

using kvcodeone::kCodewordBufferSize;

// Mixed text: words, numbers, punctuation.
std::string MixedText(size_t length) {
    // The fixed seed gives the same text in every run and in each benchmark, so a call, its memset
    // and its encoding are compared over the same message.
    std::mt19937 rng(7);
    const char* words[] = {"Code", "one", "LABEL", "2026", "lot", "No.", "12345678", "qty", "EDI*", "x"};
    std::string m;
    while (m.size() < length) {
        m += words[rng() % 10];
        m += ' ';
    }
    // The loop stops at the first word that reaches or passes length, so the surplus is cut here
    // and the text may end inside a word.
    m.resize(length);
    return m;
}

// Message sizes: 10, 100 and 1,000 characters under automatic choice, and
// 1,400 characters written into version H (which they fill).
constexpr int kSizeH = 0;
// kSizeH is a marker, not a length: 0 becomes 1,400 characters here, version 10 in VersionFor and
// "H" in SizeName. The other sizes stand for themselves and ask for version 0, the automatic
// choice.
int32_t MessageLength(int size) { return size == kSizeH ? 1400 : size; }
int32_t VersionFor(int size) { return size == kSizeH ? 10 : 0; }
std::string SizeName(int size) { return size == kSizeH ? "H" : std::to_string(size); }

// One prepared drawing call together with the memory it uses. options.data and target.bmBits point
// into the object's own message and pixels, so it has to stay where it was built: a copy would
// still refer to the original's storage.
struct Call {
    std::string message;
    KvCodeOneTarget target{};
    KvCodeOneOptions options{};
    std::vector<uint8_t> pixels;
    int32_t rowBytes = 0;  // bytes of one row the symbol covers

    // The order matters: the options get their defaults first, the size query then fills in width
    // and height, and only after that can the surface be allocated and described.
    Call(int size, int bpp, bool transparent) : message(MixedText(static_cast<size_t>(MessageLength(size)))) {
        KvCodeOneWriteInit(&options, sizeof options);
        options.data = reinterpret_cast<const BYTE*>(message.data());
        options.dataLength = static_cast<LONG>(message.size());
        options.version = VersionFor(size);
        if (transparent) options.flags |= KV_TRANSPARENT;
        target.dpiX = 300;
        KvCodeOneWriteGetSize(&target, &options);
        const int32_t width = options.width, height = options.height;
        // The size query left the symbol's size in these fields. Zero makes the box the whole
        // surface again, which is exactly that size anyway.
        options.width = 0;
        options.height = 0;
        // Bits are rounded up to whole bytes, then bytes to a multiple of 4 for the stride. A row
        // 690 pixels wide takes 87 bytes and a stride of 88 at 1 bpp, and 2,070 bytes and a stride
        // of 2,072 at 24 bpp.
        rowBytes = static_cast<int32_t>((static_cast<int64_t>(width) * bpp + 7) / 8);
        const int32_t stride = (rowBytes + 3) / 4 * 4;
        pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0x80);
        target.bmWidth = width;
        target.bmHeight = height;
        target.bmWidthBytes = stride;
        target.bmPlanes = 1;
        target.bmBitsPixel = static_cast<WORD>(bpp);
        target.bmBits = pixels.data();
        target.recordSize = sizeof target;
    }
    int32_t Run() { return KvCodeOneWrite(&target, &options); }
};

void WholeCall(benchmark::State& state, int size, int bpp, bool transparent) {
    Call call(size, bpp, transparent);
    // One untimed call proves that the arguments are accepted, so the loop need not test the
    // status. After an error RatioReporter drops the run and its row is left out of the table.
    if (call.Run() != KV_OK) {
        state.SkipWithError("the call failed");
        return;
    }
    for (auto _ : state) {
        // Using the result and clobbering memory keep the compiler from dropping calls or pixel
        // writes that nothing reads afterwards.
        benchmark::DoNotOptimize(call.Run());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The Call is built only for its surface and is not run. Each row is set separately and only over
// rowBytes, leaving the padding alone, so the floor covers the rectangle of the symbol and no
// more.
void MemsetRect(benchmark::State& state, int size, int bpp) {
    Call call(size, bpp, false);
    for (auto _ : state) {
        uint8_t* row = call.pixels.data();
        for (LONG y = 0; y < call.target.bmHeight; ++y, row += call.target.bmWidthBytes)
            std::memset(row, 0xFF, static_cast<size_t>(call.rowBytes));
        benchmark::DoNotOptimize(call.pixels.data());
        benchmark::ClobberMemory();
    }
}

void EncodeAlone(benchmark::State& state, int size) {
    const std::string message = MixedText(static_cast<size_t>(MessageLength(size)));
    uint8_t buffer[kCodewordBufferSize];
    for (auto _ : state) {
        // Reset in each iteration, so that no count is carried over from the previous encoding.
        int32_t count = 0;
        benchmark::DoNotOptimize(kvcodeone::EncodeMessage(buffer, reinterpret_cast<const uint8_t*>(message.data()),
                                                          VersionFor(size), static_cast<int32_t>(message.size()),
                                                          0, 0, count));
        benchmark::ClobberMemory();
    }
}

// RegisterCalls and PrintRatios both walk these two lists, so a size or depth added here is both
// measured and printed.
constexpr int kSizes[] = {10, 100, 1000, kSizeH};
constexpr int kDepths[] = {1, 8, 24, 32};

// Declared ahead because RegisterCalls needs their addresses before the definitions further down.
void Threaded(benchmark::State& state, int size, int bpp);
void ThreadedMemset(benchmark::State& state, int size, int bpp);

// The names built here are the keys under which RatioReporter stores results, and PrintRatios
// builds them again by hand, for example "Call/H/32bpp/opaque". Change a name in both places, or
// its figures read as zero.
void RegisterCalls() {
    for (int size : kSizes) {
        benchmark::RegisterBenchmark(("Encode/" + SizeName(size)).c_str(), EncodeAlone, size);
        for (int bpp : kDepths) {
            const std::string tail = SizeName(size) + "/" + std::to_string(bpp) + "bpp";
            benchmark::RegisterBenchmark(("Call/" + tail + "/opaque").c_str(), WholeCall, size, bpp, false);
            if (bpp > 1)  // transparency is not honoured at 1 bpp
                benchmark::RegisterBenchmark(("Call/" + tail + "/transparent").c_str(), WholeCall, size, bpp, true);
            benchmark::RegisterBenchmark(("Memset/" + tail).c_str(), MemsetRect, size, bpp);
        }
    }
    // ThreadRange doubles from 1 to 8, giving 1, 2, 4 and 8 threads. UseRealTime bases the rates
    // on wall time and adds "/real_time" to the name, ahead of "/threads:N"; PrintRatios looks for
    // exactly that suffix.
    benchmark::RegisterBenchmark("Threads/100/1bpp", Threaded, 100, 1)->ThreadRange(1, 8)->UseRealTime();
    benchmark::RegisterBenchmark("Threads/H/32bpp", Threaded, kSizeH, 32)->ThreadRange(1, 8)->UseRealTime();
    benchmark::RegisterBenchmark("Threads/memset/H/32bpp", ThreadedMemset, kSizeH, 32)
        ->ThreadRange(1, 8)
        ->UseRealTime();
}

// The check codewords as first written: field tables built per call, the
// register in place in the buffer, every cell through the log and exponent
// tables with one conditional subtraction.
void LiteralRegister(uint8_t* buffer, int32_t checkCase) {
    int32_t gfExp[255], gfLog[256] = {};
    // Walks the powers of 2, reducing by 0x12D whenever the value leaves 8 bits. After 128 comes
    // 256, which becomes 256 ^ 301 = 45, so gfExp[8] is 45 and gfLog[45] is 8.
    for (int32_t i = 0, v = 1; i < 255; ++i) {
        gfExp[i] = v;
        gfLog[v] = i;
        v <<= 1;
        if (v > 255) v ^= 0x12D;
    }
    const auto multiply = [&](int32_t p, int32_t q) {
        // Zero is no power of 2 and has no logarithm. Its table entry is 0, the same as for 1, so
        // without this test it would multiply like 1.
        if (p == 0 || q == 0) return 0;
        // Two logarithms add up to at most 508, so one subtraction of 255 always brings the index
        // back into the table: 200 + 100 = 300 becomes 45.
        int32_t s = gfLog[p] + gfLog[q];
        if (s > 254) s -= 255;
        return gfExp[s];
    };
    // The table is indexed by version number, which is checkCase + 2: case 8 is version 10 (H) and
    // case 4 is version 6 (D).
    const kvcodeone::VersionInfo& v = kvcodeone::VersionTable[checkCase + 2];
    // Blocks are interleaved k bytes apart, in the data and in the check codewords that start at
    // first. With k = 2, block 1 owns data bytes 1, 3, 5 and so on, and check bytes first + 1,
    // first + 3 and so on.
    const int32_t k = v.blocks, n = v.dataPerBlock, a = v.checkPerBlock, first = v.dataCapacity;
    const int32_t* g = kvcodeone::GeneratorPolynomial(a);
    // The check area itself serves as the shift register and must start at zero; on a repeated
    // call it still holds the previous result.
    for (int32_t i = 0; i < k; ++i)
        for (int32_t m = 0; m < a; ++m) buffer[first + i + m * k] = 0;
    for (int32_t i = 0; i < k; ++i) {
        uint8_t* r = buffer + first + i;
        for (int32_t j = 0; j < n; ++j) {
            // The feedback is the next data byte combined with the head of the register. It has to
            // be taken before the shift overwrites r[0].
            const int32_t f = buffer[i + j * k] ^ r[0];
            // Ascending order lets the shift work in place, since each cell reads its right
            // neighbour before that neighbour is replaced.
            for (int32_t m = 0; m < a - 1; ++m) r[m * k] = static_cast<uint8_t>(r[(m + 1) * k] ^ multiply(f, g[m]));
            // The last cell has no neighbour to take over, so it holds the product alone.
            r[(a - 1) * k] = static_cast<uint8_t>(multiply(f, g[a - 1]));
        }
    }
}

// Fills the whole buffer, not just the data part, from a fixed seed, so each form works on
// identical bytes.
void RandomDataH(uint8_t* buffer) {
    std::mt19937 rng(3);
    for (int i = 0; i < kCodewordBufferSize; ++i) buffer[i] = static_cast<uint8_t>(rng());
}

// The check codewords of one version (checkCase) over random data, by one
// of the forms.
void CheckCodewords(benchmark::State& state, void (*form)(uint8_t*, int32_t), int32_t checkCase) {
    uint8_t buffer[kCodewordBufferSize];
    // Filled once, outside the timing. LiteralRegister writes only from the end of the data on, so
    // its iterations all divide the same data.
    RandomDataH(buffer);
    for (auto _ : state) {
        form(buffer, checkCase);
        benchmark::ClobberMemory();
    }
}

// The check codewords in 64-bit words, whatever the processor runs.
void PlainCheckCodewords(uint8_t* buffer, int32_t checkCase) {
    kvcodeone::AddCheckCodewords(buffer, checkCase, kvcodeone::simd::Level::kPlain);
}

void RegisterCheckCodewords() {
    // The name is overloaded, and the cast picks the form with two arguments that CheckCodewords
    // can call. The form that also takes a level is reached through PlainCheckCodewords.
    const auto fastest = static_cast<void (*)(uint8_t*, int32_t)>(kvcodeone::AddCheckCodewords);
    benchmark::RegisterBenchmark("CheckCodewordsH", CheckCodewords, fastest, 8);
    // A version of one block (D, 100 characters), where each step waits on
    // the one before.
    benchmark::RegisterBenchmark("CheckCodewordsD", CheckCodewords, fastest, 4);
    benchmark::RegisterBenchmark("CheckCodewordsPortableH", CheckCodewords, PlainCheckCodewords, 8);
    benchmark::RegisterBenchmark("LiteralRegisterH", CheckCodewords, LiteralRegister, 8);
}

// Calls on several threads at once, each into its own surface.
void Threaded(benchmark::State& state, int size, int bpp) {
    // The library runs this function once in each thread, so every thread has its own message,
    // options and pixels. Building them happens before the loop and is not timed.
    Call call(size, bpp, false);
    // Counts whole strides, padding included. ThreadedMemset counts the same way, so the two rates
    // can be divided by each other; at 32 bpp a row has no padding.
    const int64_t bytes = static_cast<int64_t>(call.target.bmWidthBytes) * call.target.bmHeight;
    for (auto _ : state) {
        benchmark::DoNotOptimize(call.Run());
        benchmark::ClobberMemory();
    }
    // The counts of all threads are added up, so the reported rates are totals and not rates per
    // thread.
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes);
}

void ThreadedMemset(benchmark::State& state, int size, int bpp) {
    Call call(size, bpp, false);
    const int64_t bytes = static_cast<int64_t>(call.target.bmWidthBytes) * call.target.bmHeight;
    for (auto _ : state) {
        uint8_t* row = call.pixels.data();
        for (LONG y = 0; y < call.target.bmHeight; ++y, row += call.target.bmWidthBytes)
            std::memset(row, 0xFF, static_cast<size_t>(call.rowBytes));
        benchmark::DoNotOptimize(call.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Keeps every run's time per iteration (ns) and rates, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Called by the library as results come in. It notes the figures by benchmark name and then
    // hands the runs on to the base class, without which the usual console table would not appear.
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            // A failed run has no usable time, and zero iterations would divide by zero below.
            if (run.error_occurred || run.iterations == 0) continue;
            Result& r = results_[run.benchmark_name()];
            // The accumulated time is in seconds over all iterations: 0.5 s for 1,000 iterations
            // gives 500,000 ns each.
            r.ns = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
            // A counter exists only if the benchmark set it; otherwise the rate keeps its value,
            // initially 0.
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end()) r.items = items->second;
            const auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end()) r.bytes = bytes->second;
        }
        ConsoleReporter::ReportRuns(reports);
    }

    // Only meaningful after the benchmarks have run, as it works entirely from results_. A name
    // without a result reads as 0.
    void PrintRatios() const {
        std::printf("\nWhole call against its floors (time per call; ratio = call / floor)\n");
        std::printf("%-26s %10s %10s %10s %9s %9s  %s\n", "call", "call us", "memset us", "encode us", "x memset",
                    "x encode", "target");
        for (int size : kSizes) {
            const double encode = Ns("Encode/" + SizeName(size));
            for (int bpp : kDepths) {
                const std::string tail = SizeName(size) + "/" + std::to_string(bpp) + "bpp";
                const double memset = Ns("Memset/" + tail);
                for (const char* mode : {"opaque", "transparent"}) {
                    const std::string name = "Call/" + tail + "/" + mode;
                    const double call = Ns(name);
                    // Leaves out combinations without a time, such as transparent at 1 bpp, which
                    // is not registered, or a call that failed.
                    if (call <= 0) continue;
                    // Adding 5 skips "Call/", so the row reads "100/8bpp/opaque". Times are kept
                    // in ns and divided by 1e3 for microseconds.
                    std::printf("%-26s %10.2f %10.2f %10.2f %9.2f %9.2f  %s\n", name.c_str() + 5, call / 1e3,
                                memset / 1e3, encode / 1e3, call / memset, call / encode,
                                Target(size, bpp, call / memset, call / encode).c_str());
                }
            }
        }
        const double table = Ns("CheckCodewordsH"), literal = Ns("LiteralRegisterH");
        std::printf("\nCheck codewords of H: %.2f us, plain register %.2f us: %.1fx faster (target >= 10x: %s)\n",
                    table / 1e3, literal / 1e3, literal / table, literal / table >= 10 ? "met" : "NOT met");
        const double blockD = Ns("CheckCodewordsD");
        if (blockD > 0) std::printf("Check codewords of D (one block): %.3f us\n", blockD / 1e3);
        const double words = Ns("CheckCodewordsPortableH");
        if (words > 0)
            std::printf("  in 64-bit words (the form without SSE2): %.2f us, %.1fx faster\n", words / 1e3,
                        literal / words);

        std::printf("\nThreads (real time)\n");
        // The rate on one thread is the base for the speedups: 8,000 calls/s on one thread and
        // 48,000 on eight print as 6.00x, which just meets the target.
        const double one = Items("Threads/100/1bpp/real_time/threads:1");
        for (int t : {1, 2, 4, 8}) {
            const std::string suffix = "/real_time/threads:" + std::to_string(t);
            const double calls = Items("Threads/100/1bpp" + suffix);
            std::printf("  100 characters, 1 bpp, %d thread%s: %10.0f calls/s, %5.2fx one thread%s\n", t,
                        t == 1 ? " " : "s", calls, calls / one,
                        t == 8 ? (calls / one >= 6 ? " (target >= 6x: met)" : " (target >= 6x: NOT met)") : "");
        }
        for (int t : {1, 2, 4, 8}) {
            const std::string suffix = "/real_time/threads:" + std::to_string(t);
            const double call = Bytes("Threads/H/32bpp" + suffix), memset = Bytes("Threads/memset/H/32bpp" + suffix);
            std::printf("  H, 32 bpp, %d thread%s: %8.2f GB/s written, memset %8.2f GB/s: %.2f of memset\n", t,
                        t == 1 ? " " : "s", call / 1e9, memset / 1e9, call / memset);
        }
    }

private:
    // Zero stands for "not measured" in each field.
    struct Result {
        double ns = 0, items = 0, bytes = 0;
    };
    double Ns(const std::string& name) const { return Find(name).ns; }
    double Items(const std::string& name) const { return Find(name).items; }
    double Bytes(const std::string& name) const { return Find(name).bytes; }
    // Uses find because operator[] would insert an entry and cannot be called on a const map. An
    // unknown name yields a Result of zeros.
    Result Find(const std::string& name) const {
        const auto it = results_.find(name);
        return it == results_.end() ? Result{} : it->second;
    }
    // Picks the goal for one row. H is held against memset at 8 bpp and above; at 1 bpp each size
    // but 1,000, H included, is held against the encoding. Other rows get an empty text. H at 8
    // bpp with a ratio of 3.2 gives "<= 4x memset: met".
    static std::string Target(int size, int bpp, double toMemset, double toEncode) {
        const auto verdict = [](bool met, const char* what) {
            return std::string(what) + (met ? ": met" : ": NOT met");
        };
        if (size == kSizeH && bpp >= 24) return verdict(toMemset <= 1.5, "<= 1.5x memset");
        if (size == kSizeH && bpp == 8) return verdict(toMemset <= 4, "<= 4x memset");
        if (bpp == 1 && size != 1000) return verdict(toEncode <= 3, "<= 3x encode");
        return "";
    }
    std::map<std::string, Result> results_;
};

}  // namespace

int main(int argc, char** argv) {
    RegisterCalls();
    RegisterCheckCodewords();
    // Initialize removes the flags it knows from argv, so whatever is left for the next check is a
    // mistake on the command line and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    // Passing the reporter replaces the default console output and fills the results that
    // PrintRatios needs next.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
