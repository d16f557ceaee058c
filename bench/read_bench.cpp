// Time to read one symbol from a photo-like image of 0.3, 1 and 4 megapixels
// (a scene of smooth shade and random shapes, a printed label, the symbol
// slightly turned and tilted, a little blur and noise): our ReadImage, and
// in the same run zxing-cpp reading a Data Matrix of the same message placed
// the same way in the same scene. Both are asked for one symbol, as
// ReadBarcode gives one; OursEvery is our reader asked for every symbol,
// which looks through the whole scene after the first. The "read" counter says whether the
// reader found the message (a time without it measures a failure); the
// ratios ours / zxing are printed at the end.
#include <benchmark/benchmark.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "read/corpus.h"
#include "src/read/reader.h"

namespace {

namespace cp = kvtest::corpus;
namespace rd = kvcodeone::reader;
using cp::Bytes;

struct Size {
    const char* name;
    int32_t width, height;
};
constexpr Size kSizes[] = {{"0.3MP", 640, 480}, {"1MP", 1152, 864}, {"4MP", 2304, 1728}};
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

// The scene, the same for both symbologies at a size: the random values
// drawn for the symbol come after those of the scene and the label.
cp::Image Scene(const Size& size, const cp::Modules& modules) {
    cp::Random random(static_cast<uint32_t>(size.width));
    cp::Image image(size.width, size.height, 200);
    cp::PhotoBackground(image, random);
    cp::TextLabel(image, size.width / 12, size.height * 2 / 3, size.width / 4, size.height / 5, 9, random);
    cp::Pose pose;
    pose.pitch = kPitch;
    pose.angle = 17;
    pose.perspective = 0.03;
    // Near the middle, where a camera is aimed: zxing-cpp 1.4's Data Matrix
    // detector misses symbols well away from it (at 0.4 of the height of
    // 0.3 megapixels already), and a time without a read would say little.
    pose.centreX = size.width * 0.55;
    pose.centreY = size.height * 0.5;
    cp::RenderSymbol(image, modules, cp::PoseMap(modules, pose, random), 35, 210);
    cp::GaussianBlur(image, 0.7);
    cp::GaussianNoise(image, 4, random);
    return image;
}

const cp::Image& ImageFor(bool ours, int index) {
    static std::map<std::pair<bool, int>, cp::Image> made;
    cp::Image& image = made[{ours, index}];
    if (image.width == 0)
        image = Scene(kSizes[index], ours ? cp::CodeOneModules(Message(), kVersion) : DataMatrixModules(Message()));
    return image;
}

void ReadOurs(benchmark::State& state, std::size_t maxSymbols) {
    const cp::Image& image = ImageFor(true, static_cast<int>(state.range(0)));
    bool read = false;
    for (auto _ : state) {
        std::vector<rd::ReadResult> results = rd::ReadImage(image.View(), maxSymbols);
        read = std::any_of(results.begin(), results.end(),
                           [](const rd::ReadResult& r) { return r.status == rd::ReadStatus::kOk && r.message.bytes == Message(); });
        benchmark::DoNotOptimize(results);
    }
    state.counters["read"] = read;
}

void Ours(benchmark::State& state) { ReadOurs(state, 1); }
void OursEvery(benchmark::State& state) { ReadOurs(state, 64); }

void Zxing(benchmark::State& state) {
    const cp::Image& image = ImageFor(false, static_cast<int>(state.range(0)));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::DataMatrix).setTryHarder(true).setTryRotate(true);
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    bool read = false;
    for (auto _ : state) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        read = result.isValid() && Bytes(result.bytes().begin(), result.bytes().end()) == Message();
        benchmark::DoNotOptimize(result);
    }
    state.counters["read"] = read;
}

void Register() {
    for (int i = 0; i < 3; ++i) {
        benchmark::RegisterBenchmark((std::string("Ours/") + kSizes[i].name).c_str(), Ours)->Arg(i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Zxing/") + kSizes[i].name).c_str(), Zxing)->Arg(i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("OursEvery/") + kSizes[i].name).c_str(), OursEvery)
            ->Arg(i)
            ->Unit(benchmark::kMillisecond);
    }
}

// Keeps every run's time per iteration and whether it read, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
            std::string name = run.benchmark_name();
            name = name.substr(0, name.rfind('/'));  // without the argument
            Result& r = results_[name];
            r.ms = run.real_accumulated_time * 1e3 / static_cast<double>(run.iterations);
            const auto read = run.counters.find("read");
            r.read = read != run.counters.end() && read->second != 0;
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void PrintRatios() const {
        std::printf("\nOne symbol in a photo-like image: ours (Code One) against zxing-cpp (Data Matrix)\n");
        std::printf("%-6s %12s %12s %14s %16s\n", "size", "ours ms", "zxing ms", "ours / zxing", "every symbol ms");
        for (const Size& size : kSizes) {
            const auto ours = results_.find(std::string("Ours/") + size.name);
            const auto zxing = results_.find(std::string("Zxing/") + size.name);
            const auto every = results_.find(std::string("OursEvery/") + size.name);
            if (ours == results_.end() || zxing == results_.end()) continue;
            std::printf("%-6s %9.2f %-2s %9.2f %-2s %14.2f", size.name, ours->second.ms, ours->second.read ? "" : "!",
                        zxing->second.ms, zxing->second.read ? "" : "!", ours->second.ms / zxing->second.ms);
            if (every != results_.end()) std::printf(" %13.2f %-2s", every->second.ms, every->second.read ? "" : "!");
            std::printf("\n");
        }
        std::printf("(! : the reader did not find the message)\n");
    }

private:
    struct Result {
        double ms = 0;
        bool read = false;
    };
    std::map<std::string, Result> results_;
};

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
