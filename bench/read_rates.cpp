// Read rates on degraded images, kind by kind (the read suite's corpus,
// tests/read/corpus.h): our reader as it is (ReadImage), as it was (the
// clean-image search FindAndReadSymbol, on the image as an 8-bit surface),
// and zxing-cpp reading a Data Matrix of the same message rendered and
// damaged the same way with the same seeds. Wrong reads (a message the
// image does not show) are counted apart.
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

// A Data Matrix of the message as zxing-cpp writes it, with the same quiet
// zone as ours; the version is not its to use.
cp::Modules DataMatrixModules(const Bytes& message, int32_t) {
    // Starts empty and is filled row by row. If the writer throws, for instance because the
    // message does not fit, the caller gets an empty Modules instead of an exception that would
    // end the whole run.
    cp::Modules m;
    try {
        const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::DataMatrix)
                                          .setMargin(0)
                                          .encode(std::string(message.begin(), message.end()), 0, 0);
        m.columns = bits.width();
        m.rows = bits.height();
        // The writer is asked for no margin, so the quiet zone is given only here and is not
        // counted in columns and rows.
        m.quiet = 2;
        for (int32_t r = 0; r < m.rows; ++r)
            for (int32_t c = 0; c < m.columns; ++c) m.dark.push_back(bits.get(c, r) ? 1 : 0);
    } catch (const std::exception&) {
        return {};
    }
    return m;
}

// Symbols read (messages shown that were reported), and wrong reports.
struct Tally {
    // shown and read count messages, wrong counts reports, and images counts calls to Add, so an
    // image with several symbols adds several to shown but one to images.
    int64_t shown = 0;
    int64_t read = 0;
    int64_t wrong = 0;
    double seconds = 0;
    int64_t images = 0;

    // Each report is looked up among the messages shown. A right message reported twice is read
    // once, while each wrong report counts. With A and B shown and A, A, C reported, shown grows
    // by 2, read by 1 and wrong by 1.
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
    // The table cell as read/shown and a percentage: 45 of 60 gives 75.0%. With nothing shown it
    // is a dash, which also avoids dividing by zero.
    std::string Cell() const {
        if (shown == 0) return "-";
        char text[64];
        std::snprintf(text, sizeof text, "%4lld/%-4lld %5.1f%%", static_cast<long long>(read), static_cast<long long>(shown),
                      100.0 * static_cast<double>(read) / static_cast<double>(shown));
        return text;
    }
    double MsPerImage() const { return images == 0 ? 0 : 1000 * seconds / static_cast<double>(images); }
};

// The messages in the order of the case's symbols; Tally::Add relies on positions in this list to
// mark which were seen.
std::vector<Bytes> ShownMessages(const cp::Case& c) {
    std::vector<Bytes> m;
    for (const cp::Shown& s : c.symbols) m.push_back(s.message);
    return m;
}

// Runs one reader over one case. The reader is any callable that takes the image and returns the
// messages it found, which lets the three readers below share the same timing and counting.
template <typename Read>
void Measure(Tally& tally, const cp::Case& c, Read read) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Bytes> reported = read(c.image);
    // The clock stops before the tally, so comparing messages is not timed; turning a reader's
    // results into a list of Bytes is, for all three readers alike.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    tally.Add(ShownMessages(c), reported, took.count());
}

// Results with another status are dropped, so a symbol that was found but not decoded counts as
// neither read nor wrong.
std::vector<Bytes> OursNow(const cp::Image& image) {
    std::vector<Bytes> out;
    for (const rd::ReadResult& r : rd::ReadImage(image.View()))
        if (r.status == rd::ReadStatus::kOk) out.push_back(r.message.bytes);
    return out;
}

// Returns one message at most, so on an image with several symbols it cannot reach the full count.
std::vector<Bytes> OursBefore(const cp::Image& image) {
    kvcodeone::Surface s{};
    // The cast is needed because the surface's pointer is not const, while the image is. The
    // stride below equals the width, so the pixels must be packed one byte each with no row
    // padding.
    s.bits = const_cast<uint8_t*>(image.pixels.data());
    s.stride = image.width;
    s.rows = image.height;
    s.bitsPerPixel = 8;
    const rd::ReadResult r = rd::FindAndReadSymbol(s, image.width);
    if (r.status != rd::ReadStatus::kOk) return {};
    return {r.message.bytes};
}

// Asks for every Data Matrix in the image, not just one, to match ReadImage on images with several
// symbols. The view refers to the image's own pixels.
std::vector<Bytes> Zxing(const cp::Image& image) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::DataMatrix).setTryHarder(true).setTryRotate(true);
    std::vector<Bytes> out;
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints))
        if (r.isValid()) out.push_back(Bytes(r.bytes().begin(), r.bytes().end()));
    return out;
}

// Writes the image as a binary PGM: a short text header, then one byte per pixel. The directory
// must already exist; if the file cannot be opened, the image is skipped without a message. A file
// of the same name is overwritten.
void Dump(const std::string& dir, const cp::Case& c) {
    char name[128];
    // Version numbers start at 3 for A, so 5 becomes 'A' + 5 - 3 = 'C'. The leading slash joins
    // the name to a directory given without one.
    std::snprintf(name, sizeof name, "/%s-%c-%.2g-%u.pgm", cp::KindName(c.kind), static_cast<char>('A' + c.version - 3), c.pitch,
                  static_cast<unsigned>(c.seed));
    FILE* f = std::fopen((dir + name).c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P5\n%d %d\n255\n", c.image.width, c.image.height);
    std::fwrite(c.image.pixels.data(), 1, c.image.pixels.size(), f);
    std::fclose(f);
}

// Returns the exit code, so main can end with "return Usage()".
int Usage() {
    std::fprintf(stderr, "usage: read_rates [--repeats N] [--seed S] [--kind NAME]... [--dump DIR]\nkinds:");
    for (cp::Kind k : cp::AllKinds()) std::fprintf(stderr, " %s", cp::KindName(k));
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    cp::CorpusPlan plan;
    std::vector<cp::Kind> kinds;
    std::string dumpDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that is last on the line has no value, matches none of the branches below and
        // ends in Usage.
        const bool hasValue = i + 1 < argc;
        if (arg == "--repeats" && hasValue) {
            // atoi gives 0 for text that is not a number, and the maximum turns that, or a
            // negative count, into one repeat.
            plan.repeats = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--seed" && hasValue) {
            plan.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--dump" && hasValue) {
            dumpDir = argv[++i];
        } else if (arg == "--kind" && hasValue) {
            const std::string name = argv[++i];
            bool known = false;
            // The option may be repeated, and each use adds a kind. A kind named twice is measured
            // twice and counts twice in the totals.
            for (cp::Kind k : cp::AllKinds())
                if (name == cp::KindName(k)) kinds.push_back(k), known = true;
            if (!known) return Usage();
        } else {
            return Usage();
        }
    }
    if (kinds.empty()) kinds = cp::AllKinds();

    std::printf("Symbols read of those shown, per kind of damage (pitches");
    for (double p : plan.pitches) std::printf(" %g", p);
    std::printf(" px, versions");
    for (int32_t v : plan.versions) std::printf(" %c", static_cast<char>('A' + v - 3));
    for (const auto& [v, p] : plan.extra) std::printf(", %c at %g", static_cast<char>('A' + v - 3), p);
    std::printf("; seed %u, %d repeat%s)\n", static_cast<unsigned>(plan.seed), plan.repeats, plan.repeats == 1 ? "" : "s");
    if (!cp::HaveJpeg()) std::printf("(built without libjpeg: no jpeg kind, and phone without its JPEG step)\n");
    std::printf("%-13s | %-17s | %-17s | %-17s | %-14s | %s\n", "kind", "ours now", "ours before", "zxing Data Matrix",
                "wrong now/bef/zx", "ms per image now/bef/zx");
    // In the order now, before, zxing; the parts array below must keep the same order.
    Tally totals[3];
    for (cp::Kind kind : kinds) {
        // Checked before any case is built, so an unavailable kind gets a line in the table but
        // adds nothing to the totals.
        if (!cp::KindAvailable(kind)) {
            std::printf("%-13s | skipped (needs libjpeg)\n", cp::KindName(kind));
            continue;
        }
        Tally now, before, zxing;
        for (const cp::Case& c : cp::BuildCases(kind, plan)) {
            Measure(now, c, OursNow);
            Measure(before, c, OursBefore);
            if (!dumpDir.empty()) {
                // Reads the image again outside Measure, so dumping leaves the reported times
                // alone at the cost of a slower run.
                const std::vector<Bytes> got = OursNow(c.image);
                size_t found = 0;
                // Each comparison adds 0 or 1. An image is dumped when even one of its messages is
                // missing, so partly read images are kept too.
                for (const cp::Shown& s : c.symbols) found += std::find(got.begin(), got.end(), s.message) != got.end();
                if (found < c.symbols.size()) Dump(dumpDir, c);
            }
        }
        // The Data Matrix cases are built separately from the same plan, with the module maker as
        // the only difference.
        for (const cp::Case& c : cp::BuildCases(kind, plan, DataMatrixModules)) Measure(zxing, c, Zxing);
        std::printf("%-13s | %-17s | %-17s | %-17s | %4lld/%4lld/%4lld | %6.1f %6.1f %6.1f\n", cp::KindName(kind),
                    now.Cell().c_str(), before.Cell().c_str(), zxing.Cell().c_str(), static_cast<long long>(now.wrong),
                    static_cast<long long>(before.wrong), static_cast<long long>(zxing.wrong), now.MsPerImage(),
                    before.MsPerImage(), zxing.MsPerImage());
        // Shows each row as soon as its kind is done, even when the output goes to a file or a
        // pipe.
        std::fflush(stdout);
        const Tally* parts[3] = {&now, &before, &zxing};
        for (int i = 0; i < 3; ++i) {
            // Adds counts, not percentages, so kinds with more symbols weigh more: 10 of 10 and 10
            // of 30 make 20 of 40, or 50%, not the mean of 100% and 33%.
            totals[i].shown += parts[i]->shown;
            totals[i].read += parts[i]->read;
            totals[i].wrong += parts[i]->wrong;
            totals[i].seconds += parts[i]->seconds;
            totals[i].images += parts[i]->images;
        }
    }
    std::printf("%-13s | %-17s | %-17s | %-17s | %4lld/%4lld/%4lld | %6.1f %6.1f %6.1f\n", "all", totals[0].Cell().c_str(),
                totals[1].Cell().c_str(), totals[2].Cell().c_str(), static_cast<long long>(totals[0].wrong),
                static_cast<long long>(totals[1].wrong), static_cast<long long>(totals[2].wrong), totals[0].MsPerImage(),
                totals[1].MsPerImage(), totals[2].MsPerImage());
    return 0;
}
