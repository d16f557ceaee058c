// Time to read one symbol from photo-like images of 0.3, 1, 4 and 12
// megapixels (a scene of smooth shade and random shapes, a printed label,
// the symbol turned and slightly tilted, a little blur and noise): our
// ReadImage, and in the same run zxing-cpp reading a Data Matrix of the same
// message placed the same way in the same scene. Several scenes per size,
// each with its own shapes, label, angle and place: the time to find a
// symbol depends on what else the scene holds. Both readers are asked for
// one symbol, as ReadBarcode gives one; OursEvery is our reader asked for
// every symbol, which looks through the whole scene after the first. The
// "read" counter says whether the reader found the message (a time without
// it measures a failure); "peak" is the most memory the read held at once
// beyond what was held before it, over the grey image's size, and "peakRgb"
// the same for the image in RGB. The table at the end gives, per size, the
// median and the worst scene of each reader.
#include <benchmark/benchmark.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#define KV_BENCH_COUNT_MEMORY 1
#endif

#include "read/corpus.h"
#include "src/read/reader.h"

// ---- memory held, counted by every allocation of the program ----

namespace {

std::atomic<int64_t> heldBytes{0};
std::atomic<int64_t> peakBytes{0};

void* Allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
#if defined(KV_BENCH_COUNT_MEMORY)
    const int64_t now = heldBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed) +
                        static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
#endif
    return p;
}

void Release(void* p) {
    if (p == nullptr) return;
#if defined(KV_BENCH_COUNT_MEMORY)
    heldBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
#endif
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

namespace cp = kvtest::corpus;
namespace rd = kvcodeone::reader;
using cp::Bytes;

struct Size {
    const char* name;
    int32_t width, height;
};
constexpr Size kSizes[] = {
    {"0.3MP", 640, 480}, {"1MP", 1152, 864}, {"4MP", 2304, 1728}, {"12MP", 4000, 3000}};
constexpr int32_t kSizeCount = 4;
constexpr int32_t kScenes = 8;  // per size
constexpr int32_t kVersion = 5;  // C
constexpr double kPitch = 4;

const Bytes& Message() {
    static const Bytes message = cp::MessageFor(kVersion, 2, 0.8, 7);
    return message;
}

cp::Modules DataMatrixModules(const Bytes& message) {
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::DataMatrix)
                                      .setMargin(0)
                                      .encode(std::string(message.begin(), message.end()), 0, 0);
    cp::Modules m;
    m.columns = bits.width();
    m.rows = bits.height();
    m.quiet = 2;
    for (int32_t r = 0; r < m.rows; ++r)
        for (int32_t c = 0; c < m.columns; ++c) m.dark.push_back(bits.get(c, r) ? 1 : 0);
    return m;
}

// A scene, the same for both symbologies at a size, number and draw: the
// random values drawn for the symbol come after those of the scene and the
// label. Scene 0 is the one this benchmark has always had; the others draw
// their shapes, the label's place and the symbol's angle and place from
// their own seeds.
cp::Image Scene(const Size& size, int32_t scene, int32_t draw, const cp::Modules& modules) {
    cp::Random random(static_cast<uint32_t>(size.width) + 7919u * static_cast<uint32_t>(scene) +
                      104729u * static_cast<uint32_t>(draw));
    cp::Image image(size.width, size.height, 200);
    cp::PhotoBackground(image, random);
    cp::Pose pose;
    pose.pitch = kPitch;
    pose.perspective = 0.03;
    if (scene == 0) {
        cp::TextLabel(image, size.width / 12, size.height * 2 / 3, size.width / 4, size.height / 5, 9, random);
        pose.angle = 17;
        pose.centreX = size.width * 0.55;
        pose.centreY = size.height * 0.5;
    } else {
        // The label to the left or right of the symbol, clear of it.
        const bool left = random.Uniform() < 0.5;
        const int32_t labelLeft = static_cast<int32_t>((left ? random.Uniform(0.02, 0.1) : random.Uniform(0.7, 0.73)) *
                                                       size.width);
        const int32_t labelTop = static_cast<int32_t>(random.Uniform(0.02, 0.78) * size.height);
        cp::TextLabel(image, labelLeft, labelTop, size.width / 4, size.height / 5, 9, random);
        pose.angle = random.Uniform(0, 360);
        pose.centreX = size.width * random.Uniform(0.45, 0.55);
        pose.centreY = size.height * random.Uniform(0.45, 0.55);
    }
    cp::RenderSymbol(image, modules, cp::PoseMap(modules, pose, random), 35, 210);
    cp::GaussianBlur(image, 0.7);
    cp::GaussianNoise(image, 4, random);
    return image;
}

bool ZxingReads(const cp::Image& image, ZXing::Result* out = nullptr) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::DataMatrix).setTryHarder(true).setTryRotate(true);
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    const bool read = result.isValid() && Bytes(result.bytes().begin(), result.bytes().end()) == Message();
    if (out != nullptr) *out = std::move(result);
    return read;
}

// The images of one size and scene, made when first asked for; those of
// the size before are dropped, so that the images of 12 megapixels are not
// all held at once. zxing-cpp 1.4's Data Matrix detector misses many
// symbols in these scenes (away from the middle, near 90 and 270 degrees,
// next to some shapes), and a time without a read says little: a scene is
// drawn again, up to ten times, until it reads the Data Matrix; our
// symbol is placed the same way in the same scene.
const cp::Image& ImageFor(bool ours, int32_t size, int32_t scene) {
    static std::map<std::pair<bool, int32_t>, cp::Image> made;
    static int32_t madeSize = -1;
    if (size != madeSize) {
        made.clear();
        madeSize = size;
    }
    cp::Image& image = made[{ours, scene}];
    if (image.width == 0) {
        int32_t draw = 0;
        cp::Image dataMatrix = Scene(kSizes[size], scene, draw, DataMatrixModules(Message()));
        while (draw < 9 && !ZxingReads(dataMatrix))
            dataMatrix = Scene(kSizes[size], scene, ++draw, DataMatrixModules(Message()));
        made[{false, scene}] = std::move(dataMatrix);
        made[{true, scene}] = Scene(kSizes[size], scene, draw, cp::CodeOneModules(Message(), kVersion));
    }
    return image;
}

bool ReadsMessage(const std::vector<rd::ReadResult>& results) {
    return std::any_of(results.begin(), results.end(), [](const rd::ReadResult& r) {
        return r.status == rd::ReadStatus::kOk && r.message.bytes == Message();
    });
}

void ReadOurs(benchmark::State& state, std::size_t maxSymbols) {
    const cp::Image& image = ImageFor(true, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    bool read = false;
    for (auto _ : state) {
        std::vector<rd::ReadResult> results = rd::ReadImage(image.View(), maxSymbols);
        read = ReadsMessage(results);
        benchmark::DoNotOptimize(results);
    }
    state.counters["read"] = read;
    // Once more, outside the timing, for the memory the read holds at most:
    // of the grey image, and of the same image in RGB, which the reader
    // takes to grey first.
    const double greyBytes = static_cast<double>(image.width) * static_cast<double>(image.height);
    int64_t before = heldBytes.load();
    peakBytes.store(before);
    benchmark::DoNotOptimize(rd::ReadImage(image.View(), maxSymbols));
    state.counters["peak"] = static_cast<double>(peakBytes.load() - before) / greyBytes;
    std::vector<uint8_t> rgb(image.pixels.size() * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = image.pixels[i];
    rd::ImageView colour;
    colour.pixels = rgb.data();
    colour.format = rd::PixelFormat::kRgb24;
    colour.width = image.width;
    colour.height = image.height;
    colour.stride = int64_t{3} * image.width;
    before = heldBytes.load();
    peakBytes.store(before);
    const std::vector<rd::ReadResult> results = rd::ReadImage(colour, maxSymbols);
    state.counters["peakRgb"] = static_cast<double>(peakBytes.load() - before) / greyBytes;
    state.counters["readRgb"] = ReadsMessage(results);
}

void Ours(benchmark::State& state) { ReadOurs(state, 1); }
void OursEvery(benchmark::State& state) { ReadOurs(state, 64); }

void Zxing(benchmark::State& state) {
    const cp::Image& image = ImageFor(false, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    bool read = false;
    for (auto _ : state) {
        ZXing::Result result;
        read = ZxingReads(image, &result);
        benchmark::DoNotOptimize(result);
    }
    state.counters["read"] = read;
}

// Ours and zxing-cpp one after the other on each scene, so that a change in
// the machine's speed during the run falls on both.
void Register() {
    for (int32_t i = 0; i < kSizeCount; ++i) {
        for (int32_t scene = 0; scene < kScenes; ++scene) {
            const std::string at = std::string("/") + kSizes[i].name + "/scene:" + std::to_string(scene);
            benchmark::RegisterBenchmark(("Ours" + at).c_str(), Ours)->Args({i, scene})->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Zxing" + at).c_str(), Zxing)->Args({i, scene})->Unit(benchmark::kMillisecond);
        }
        for (int32_t scene = 0; scene < kScenes; ++scene) {
            const std::string at = std::string("/") + kSizes[i].name + "/scene:" + std::to_string(scene);
            benchmark::RegisterBenchmark(("OursEvery" + at).c_str(), OursEvery)
                ->Args({i, scene})
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// Keeps every run's time per iteration, whether it read and its peak
// memory, for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
            // "Ours/4MP/scene:2/4/2": reader, size and scene, then the arguments.
            const std::string name = run.benchmark_name();
            const size_t first = name.find('/'), second = name.find('/', first + 1), third = name.find('/', second + 1);
            if (first == std::string::npos || second == std::string::npos) continue;
            Result r;
            r.ms = run.real_accumulated_time * 1e3 / static_cast<double>(run.iterations);
            auto counter = [&](const char* key) {
                const auto it = run.counters.find(key);
                return it != run.counters.end() ? double(it->second) : 0.0;
            };
            r.read = counter("read") != 0 && (run.counters.count("readRgb") == 0 || counter("readRgb") != 0);
            r.peak = std::max(counter("peak"), counter("peakRgb"));
            results_[name.substr(0, first) + "/" + name.substr(first + 1, second - first - 1)].push_back(r);
            static_cast<void>(third);
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void PrintTable() const {
        std::printf("\nOne symbol in a photo-like image, %d scenes per size: ours (Code One, maxSymbols 1) against\n"
                    "zxing-cpp (Data Matrix); median and worst scene in ms, the worst of ours / zxing per scene,\n"
                    "the most memory one of our reads held beyond the image (asked for one symbol or every one,\n"
                    "of the grey image or of it in RGB), in grey images, and the median of every symbol in ms\n",
                    kScenes);
        std::printf("%-6s %9s %9s %9s %9s %11s %11s %8s %14s\n", "size", "ours med", "worst", "zxing med", "worst",
                    "med ratio", "worst ratio", "peak", "every med ms");
        for (const Size& size : kSizes) {
            const auto ours = results_.find(std::string("Ours/") + size.name);
            const auto zxing = results_.find(std::string("Zxing/") + size.name);
            const auto every = results_.find(std::string("OursEvery/") + size.name);
            if (ours == results_.end() || zxing == results_.end()) continue;
            std::vector<double> ratios;
            for (size_t i = 0; i < ours->second.size() && i < zxing->second.size(); ++i)
                ratios.push_back(ours->second[i].ms / zxing->second[i].ms);
            // The most of any read, one symbol or every symbol, grey or RGB.
            double peak = 0;
            for (const Result& r : ours->second) peak = std::max(peak, r.peak);
            if (every != results_.end())
                for (const Result& r : every->second) peak = std::max(peak, r.peak);
            std::printf("%-6s %9.2f %9.2f %9.2f %9.2f %11.2f %11.2f %7.2fx", size.name, Median(ours->second),
                        Worst(ours->second), Median(zxing->second), Worst(zxing->second), Middle(ratios),
                        ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end()), peak);
            if (every != results_.end()) std::printf(" %14.2f", Median(every->second));
            std::printf("  %s%s\n", Unread(ours->second).c_str(), Unread(zxing->second, "zxing ").c_str());
        }
#if !defined(KV_BENCH_COUNT_MEMORY)
        std::printf("(memory is not counted without glibc)\n");
#endif
    }

private:
    struct Result {
        double ms = 0;
        bool read = false;
        double peak = 0;
    };

    static double Middle(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    }
    static double Median(const std::vector<Result>& results) {
        std::vector<double> ms;
        for (const Result& r : results) ms.push_back(r.ms);
        return Middle(ms);
    }
    static double Worst(const std::vector<Result>& results) {
        double worst = 0;
        for (const Result& r : results) worst = std::max(worst, r.ms);
        return worst;
    }
    // The scenes a reader did not read, as "unread 2 5".
    static std::string Unread(const std::vector<Result>& results, const char* who = "") {
        std::string out;
        for (size_t i = 0; i < results.size(); ++i) {
            if (results[i].read) continue;
            if (out.empty()) out.append(who).append("unread");
            out.append(" ").append(std::to_string(i));
        }
        return out.empty() ? out : out.append("  ");
    }

    std::map<std::string, std::vector<Result>> results_;
};

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable();
    benchmark::Shutdown();
    return 0;
}
