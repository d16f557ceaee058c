// Read rates on degraded images, kind by kind (the read suite's corpus,
// tests/read/corpus.h): our reader as it is (ReadImage), as it was (the
// clean-image search FindAndReadSymbol, on the image as an 8-bit surface),
// and zxing-cpp reading a Data Matrix and a QR Code of the same message
// rendered and damaged the same way with the same seeds. Wrong reads (a
// message the image does not show) are counted apart.
//
//   read_rates [--repeats N] [--seed S] [--kind NAME]... [--dump DIR]
//
// --repeats multiplies the images per kind (each of its own seed), --kind
// keeps only the kinds named, --dump writes every image ReadImage did not
// read wholly as DIR/<kind>-<version>-<pitch>-<seed>.pgm.
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "read/corpus.h"
#include "src/read/reader.h"

namespace {

namespace cp = kvtest::corpus;
namespace rd = kvcodeone::reader;
using cp::Bytes;

// A symbol of the message as zxing-cpp writes it, with the quiet zone the
// symbology asks for (Data Matrix as ours); the version is not its to use.
cp::Modules ZxingModules(ZXing::BarcodeFormat format, const Bytes& message) {
    // An encoder that throws, for instance on a message too long for the format, yields an empty
    // Modules instead of ending the run; anything already put in m is dropped.
    cp::Modules m;
    try {
        // No margin and a requested size of 0 x 0 give one bit per module. The quiet zone is
        // carried apart, in m.quiet.
        const ZXing::BitMatrix bits =
            ZXing::MultiFormatWriter(format).setMargin(0).encode(std::string(message.begin(), message.end()), 0, 0);
        m.columns = bits.width();
        m.rows = bits.height();
        m.quiet = format == ZXing::BarcodeFormat::QRCode ? 4 : 2;
        // Stored row by row, so module (r, c) lands at r * columns + c; get takes the column
        // first.
        for (int32_t r = 0; r < m.rows; ++r)
            for (int32_t c = 0; c < m.columns; ++c) m.dark.push_back(bits.get(c, r) ? 1 : 0);
    } catch (const std::exception&) {
        return {};
    }
    return m;
}

// The unnamed version parameter keeps the signature BuildCases is given for a symbol maker.
cp::Modules DataMatrixModules(const Bytes& message, int32_t) {
    return ZxingModules(ZXing::BarcodeFormat::DataMatrix, message);
}

cp::Modules QrModules(const Bytes& message, int32_t) { return ZxingModules(ZXing::BarcodeFormat::QRCode, message); }

// Symbols read (messages shown that were reported), and wrong reports.
struct Tally {
    // Counted in symbols, while images counts pictures: one picture with two symbols adds 2 here
    // and 1 there.
    int64_t shown = 0;
    int64_t read = 0;
    int64_t wrong = 0;
    double seconds = 0;
    int64_t images = 0;

    // Reports are matched to the shown messages by their exact bytes. With A and B shown and A, A,
    // C reported, shown grows by 2, read by 1 and wrong by 1: a message reported twice counts once
    // and is not wrong.
    void Add(const std::vector<Bytes>& shownMessages, const std::vector<Bytes>& reported, double time) {
        std::vector<bool> seen(shownMessages.size(), false);
        for (const Bytes& r : reported) {
            const auto it = std::find(shownMessages.begin(), shownMessages.end(), r);
            if (it == shownMessages.end())
                ++wrong;
            else
                seen[static_cast<size_t>(it - shownMessages.begin())] = true;
        }
        shown += static_cast<int64_t>(shownMessages.size());
        read += std::count(seen.begin(), seen.end(), true);
        seconds += time;
        ++images;
    }
    // A reader that was shown nothing gets a dash, which also avoids dividing by zero. 45 of 50
    // prints as "45/50" and "90.0%", padded to 16 characters so that it fits the table's
    // 17-character columns.
    std::string Cell() const {
        if (shown == 0) return "-";
        char text[64];
        std::snprintf(text, sizeof text, "%4lld/%-4lld %5.1f%%", static_cast<long long>(read), static_cast<long long>(shown),
                      100.0 * static_cast<double>(read) / static_cast<double>(shown));
        return text;
    }
    double MsPerImage() const { return images == 0 ? 0 : 1000 * seconds / static_cast<double>(images); }
};

std::vector<Bytes> ShownMessages(const cp::Case& c) {
    std::vector<Bytes> m;
    for (const cp::Shown& s : c.symbols) m.push_back(s.message);
    return m;
}

// The clock covers only the reader's call, including its gathering of the messages; matching them
// against the truth comes after it stops. Each image is read once per measurement, so the table's
// times are means over different images, not over repeats.
template <typename Read>
void Measure(Tally& tally, const cp::Case& c, Read read) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Bytes> reported = read(c.image);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    tally.Add(ShownMessages(c), reported, took.count());
}

std::vector<Bytes> OursNow(const cp::Image& image) {
    std::vector<Bytes> out;
    // Results with another status are left out, so a symbol found but not decoded counts as
    // unread, not as a wrong read.
    for (const rd::ReadResult& r : rd::ReadImage(image.View()))
        if (r.status == rd::ReadStatus::kOk) out.push_back(r.message.bytes);
    return out;
}

// Gives at most one message, so on an image with several symbols this reader can score only one of
// them.
std::vector<Bytes> OursBefore(const cp::Image& image) {
    kvcodeone::Surface s{};
    // Surface holds a writable pointer, hence the cast. The search must leave the pixels alone,
    // since the same image may be read again and dumped afterwards.
    s.bits = const_cast<uint8_t*>(image.pixels.data());
    // One byte per pixel and no padding between rows; the view in Zxing and the single fwrite in
    // Dump rely on the same layout.
    s.stride = image.width;
    s.rows = image.height;
    s.bitsPerPixel = 8;
    const rd::ReadResult r = rd::FindAndReadSymbol(s, image.width);
    if (r.status != rd::ReadStatus::kOk) return {};
    return {r.message.bytes};
}

std::vector<Bytes> Zxing(ZXing::BarcodeFormat format, const cp::Image& image) {
    ZXing::DecodeHints hints;
    // Only one format is enabled per call, so neither symbology's time includes a search for the
    // other.
    hints.setFormats(format).setTryHarder(true).setTryRotate(true);
    std::vector<Bytes> out;
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints))
        if (r.isValid()) out.push_back(Bytes(r.bytes().begin(), r.bytes().end()));
    return out;
}

void Dump(const std::string& dir, const cp::Case& c) {
    char name[128];
    // Version numbers start at 3 for A, so 10 prints as H. The pitch keeps two significant digits.
    // A file of the same name is overwritten.
    std::snprintf(name, sizeof name, "/%s-%c-%.2g-%u.pgm", cp::KindName(c.kind), static_cast<char>('A' + c.version - 3), c.pitch,
                  static_cast<unsigned>(c.seed));
    FILE* f = std::fopen((dir + name).c_str(), "wb");
    // fopen does not create directories, so DIR has to exist; if the file cannot be opened the
    // image is skipped without a message and the run goes on.
    if (!f) return;
    // The header of a binary PGM: size, then the largest grey value, then one newline directly
    // before the raw pixels. The file is opened in binary mode so that no byte is translated.
    std::fprintf(f, "P5\n%d %d\n255\n", c.image.width, c.image.height);
    std::fwrite(c.image.pixels.data(), 1, c.image.pixels.size(), f);
    std::fclose(f);
}

int Usage() {
    std::fprintf(stderr, "usage: read_rates [--repeats N] [--seed S] [--kind NAME]... [--dump DIR]\nkinds:");
    for (cp::Kind k : cp::AllKinds()) std::fprintf(stderr, " %s", cp::KindName(k));
    std::fprintf(stderr, "\n");
    // Becomes the exit status, since main returns this call's result.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    cp::CorpusPlan plan;
    std::vector<cp::Kind> kinds;
    std::string dumpDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value matches none of the branches below and ends in
        // the usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--repeats" && hasValue) {
            // atoi gives 0 for text that is not a number, and max lifts that, like a negative
            // count, to 1.
            plan.repeats = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--seed" && hasValue) {
            plan.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--dump" && hasValue) {
            dumpDir = argv[++i];
        } else if (arg == "--kind" && hasValue) {
            const std::string name = argv[++i];
            bool known = false;
            // Names must match exactly. Naming a kind twice adds it twice, so it is measured again
            // and weighs double in the totals.
            for (cp::Kind k : cp::AllKinds())
                if (name == cp::KindName(k)) kinds.push_back(k), known = true;
            if (!known) return Usage();
        } else {
            return Usage();
        }
    }
    if (kinds.empty()) kinds = cp::AllKinds();

    // The plan is printed with the seed and repeats, so a saved table shows which settings
    // produced it.
    std::printf("Symbols read of those shown, per kind of damage (pitches");
    for (double p : plan.pitches) std::printf(" %g", p);
    std::printf(" px, versions");
    for (int32_t v : plan.versions) std::printf(" %c", static_cast<char>('A' + v - 3));
    for (const auto& [v, p] : plan.extra) std::printf(", %c at %g", static_cast<char>('A' + v - 3), p);
    std::printf("; seed %u, %d repeat%s)\n", static_cast<unsigned>(plan.seed), plan.repeats, plan.repeats == 1 ? "" : "s");
    if (!cp::HaveJpeg()) std::printf("(built without libjpeg: no jpeg kind, and phone without its JPEG step)\n");
    std::printf("%-13s | %-17s | %-17s | %-17s | %-17s | %-19s | %s\n", "kind", "ours now", "ours before",
                "zxing Data Matrix", "zxing QR Code", "wrong now/bef/dm/qr", "ms per image now/bef/dm/qr");
    // The order is fixed: ours now, ours before, Data Matrix, QR Code. The column titles, the
    // indices in row and those in the loop below all depend on it.
    constexpr int kReaders = 4;
    Tally totals[kReaders];
    auto row = [](const char* name, const Tally* t) {
        std::printf("%-13s | %-17s | %-17s | %-17s | %-17s | %4lld/%4lld/%4lld/%4lld | %6.1f %6.1f %6.1f %6.1f\n", name,
                    t[0].Cell().c_str(), t[1].Cell().c_str(), t[2].Cell().c_str(), t[3].Cell().c_str(),
                    static_cast<long long>(t[0].wrong), static_cast<long long>(t[1].wrong),
                    static_cast<long long>(t[2].wrong), static_cast<long long>(t[3].wrong), t[0].MsPerImage(),
                    t[1].MsPerImage(), t[2].MsPerImage(), t[3].MsPerImage());
        // Shows each kind as soon as it is done, even when the output goes to a file or a pipe.
        std::fflush(stdout);
    };
    for (cp::Kind kind : kinds) {
        // Skipped before any tally is made, so the kind adds nothing to the totals either.
        if (!cp::KindAvailable(kind)) {
            std::printf("%-13s | skipped (needs libjpeg)\n", cp::KindName(kind));
            continue;
        }
        Tally tallies[kReaders];
        Tally &now = tallies[0], &before = tallies[1];
        for (const cp::Case& c : cp::BuildCases(kind, plan)) {
            Measure(now, c, OursNow);
            Measure(before, c, OursBefore);
            // Measure keeps only counts, so the image is read once more to learn what was missed.
            // This happens outside the clock, so --dump does not change the reported times. With 2
            // of 3 symbols found the image is written; a wrong report beside a full read does not
            // cause a dump.
            if (!dumpDir.empty()) {
                const std::vector<Bytes> got = OursNow(c.image);
                size_t found = 0;
                for (const cp::Shown& s : c.symbols) found += std::find(got.begin(), got.end(), s.message) != got.end();
                if (found < c.symbols.size()) Dump(dumpDir, c);
            }
        }
        // The same kind and plan, with only the symbol maker changed, so the other symbologies
        // meet the same damage settings.
        for (const cp::Case& c : cp::BuildCases(kind, plan, DataMatrixModules))
            Measure(tallies[2], c, [](const cp::Image& i) { return Zxing(ZXing::BarcodeFormat::DataMatrix, i); });
        for (const cp::Case& c : cp::BuildCases(kind, plan, QrModules))
            Measure(tallies[3], c, [](const cp::Image& i) { return Zxing(ZXing::BarcodeFormat::QRCode, i); });
        row(cp::KindName(kind), tallies);
        // Raw counts are added, not percentages, so each kind weighs by its number of symbols: 9
        // of 10 and 10 of 90 give 19 of 100, or 19.0%, not the mean of the two rates.
        for (int i = 0; i < kReaders; ++i) {
            totals[i].shown += tallies[i].shown;
            totals[i].read += tallies[i].read;
            totals[i].wrong += tallies[i].wrong;
            totals[i].seconds += tallies[i].seconds;
            totals[i].images += tallies[i].images;
        }
    }
    row("all", totals);
    return 0;
}
