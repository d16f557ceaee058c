// Symbols of another established writer (tests/fixtures/reader_other_writer/,
// messages.json says what each holds), each in a version larger than its
// message needs, their C40, Text and Decimal runs ended by pads without an
// unlatch: read by the command and by the finder, each exactly its message,
// and at no other placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "command_support.h"
#include "src/encode/reed_solomon.h"
#include "src/read/sample.h"
#include "src/render/layout.h"
#include "src/symbol/version_table.h"
#include "tools/kvcodeone/find_symbols.h"

namespace kvcodeone::testing {
namespace {

const std::string kFolder = std::string(KVCODEONE_TEST_FIXTURES) + "/reader_other_writer/";

// The file and message of each entry of messages.json (plain strings, no
// escapes in them).
std::vector<std::pair<std::string, std::string>> Entries() {
    const std::string json = ReadFileBytes(kFolder + "messages.json");
    auto value = [&](const std::string& key, size_t& at) {
        const std::string quoted = "\"" + key + "\": \"";
        at = json.find(quoted, at);
        if (at == std::string::npos) return std::string();
        at += quoted.size();
        const size_t end = json.find('"', at);
        std::string v = json.substr(at, end - at);
        at = end;
        return v;
    };
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t at = 0;;) {
        const std::string file = value("file", at);
        if (file.empty()) break;
        const std::string message = value("message", at);
        entries.emplace_back(file, message);
    }
    return entries;
}

TEST(OtherWriter, EachSymbolReadsExactlyItsMessage) {
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 12u);
    for (const auto& [file, message] : entries) {
        const CommandResult r = RunCommand({"read", kFolder + file});
        EXPECT_EQ(r.exit, 0) << file << ": " << r.err;
        EXPECT_EQ(r.out, message) << file;

        // The finder alone, on the image's grey: it too reads exactly.
        const cli::DecodedImage image = DecodeImage(ReadFileBytes(kFolder + file));
        const reader::ImageView colour{image.bgr.data(), reader::PixelFormat::kBgr24, image.width, image.height,
                                       image.stride};
        std::vector<uint8_t> storage;
        const std::vector<reader::ReadResult> found = reader::FindInGrey(reader::GreyOfImage(colour, storage), 64);
        ASSERT_EQ(found.size(), 1u) << file;
        EXPECT_EQ(Bytes(found[0].message.bytes), message) << file;
        EXPECT_EQ(found[0].corrected, 0) << file;
    }
}

// Sampled at a placement that is not the symbol's own (1 to 4 modules off
// each way, mirrored, as another version), no fixture reads.
TEST(OtherWriter, NoOtherPlacementReads) {
    for (const auto& [file, message] : Entries()) {
        cli::DecodedImage image = DecodeImage(ReadFileBytes(kFolder + file));
        const Surface surface{image.bgr.data(), image.stride, image.height, 24, 0};
        const reader::ReadResult own = reader::FindAndReadSymbol(surface, image.width);
        ASSERT_EQ(own.status, reader::ReadStatus::kOk) << file;
        const int32_t m = own.placement.moduleSize;
        // Light as the image's corner shows it: a placement's own corner
        // may lie off the image.
        const reader::PixelRule rule{false, 0, true, reader::ReadPixel(surface, image.width, 0, 0)};
        ASSERT_GT(m, 0) << file;
        int32_t read = 0;
        for (int32_t version = 3; version <= 10; ++version)
            for (int32_t dy = -4; dy <= 4; ++dy)
                for (int32_t dx = -4; dx <= 4; ++dx)
                    for (int mirrored = 0; mirrored < 2; ++mirrored) {
                        const bool same = version == own.placement.version && dx == 0 && dy == 0 && !mirrored;
                        reader::SymbolPlacement p;
                        p.left = own.placement.symbolLeft - 2 * m + dx * m;
                        p.top = own.placement.symbolTop - 2 * m + dy * m;
                        p.moduleSize = m;
                        p.version = version;
                        p.mirrored = mirrored != 0;
                        const reader::ReadResult r = reader::ReadSymbol(surface, image.width, p, rule);
                        if (same) {
                            EXPECT_EQ(Bytes(r.message.bytes), message) << file;
                            continue;
                        }
                        EXPECT_NE(r.status, reader::ReadStatus::kOk)
                            << file << " as version " << version << " at " << dx << "," << dy
                            << (mirrored ? " mirrored" : "") << ": " << Bytes(r.message.bytes).substr(0, 40);
                        read += r.status == reader::ReadStatus::kOk ? 1 : 0;
                    }
        EXPECT_EQ(read, 0) << file;
    }
}

// A PNG of the version A symbol of these data codewords, 4 pixels a module.
std::string PngOf(std::vector<uint8_t> data) {
    constexpr int32_t kVersion = 3, kScale = 4;
    const VersionInfo& v = VersionTable[kVersion];
    std::vector<uint8_t> codewords(kCodewordBufferSize, 0);
    std::copy(data.begin(), data.end(), codewords.begin());
    std::fill(codewords.begin() + static_cast<std::ptrdiff_t>(data.size()),
              codewords.begin() + v.dataCapacity, uint8_t{129});
    AddCheckCodewords(codewords.data(), v.checkCase);
    cli::Painted p;
    p.width = v.totalColumns * kScale;
    p.height = v.totalRows * kScale;
    p.stride = (p.width * 3 + 3) / 4 * 4;
    p.bpp = 24;
    p.pixels.assign(static_cast<size_t>(p.stride) * static_cast<size_t>(p.height), 0xFF);
    DrawSymbolWith(ModuleUnitDescription(v.totalColumns, v.totalRows), codewords.data(), kVersion,
                   [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value) {
                       for (int64_t y = y0 * kScale; y < y1 * kScale; ++y)
                           for (int64_t x = x0 * kScale; x < x1 * kScale; ++x)
                               for (int k = 0; k < 3; ++k)
                                   p.pixels[static_cast<size_t>(y * p.stride + x * 3 + k)] = value ? 0x00 : 0xFF;
                   });
    std::vector<uint8_t> png;
    std::string problem;
    EXPECT_TRUE(cli::EncodePng(p, png, problem)) << problem;
    return std::string(png.begin(), png.end());
}

// GS1 data with an ECI, as other writers put them (our writer refuses the
// pair): the flag before FNC1, or FNC1 first; --info shows both.
TEST(OtherWriter, Gs1WithEciInEitherOrderShowsBoth) {
    const std::vector<std::vector<uint8_t>> forms = {
        {129, 93, 232, 93, 130, 130, 156, 140, 66, 67},  // flag, its backslash, FNC1, \000026 10AB
        {232, 129, 93, 93, 130, 130, 156, 140, 66, 67},  // FNC1, the flag, its backslash, \000026 10AB
    };
    for (const auto& form : forms) {
        TempDir dir;
        WriteFileBytes(dir / "gs1eci.png", PngOf(form));
        const CommandResult r = RunCommand({"read", "--info", dir / "gs1eci.png"});
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.out.find("\ngs1: yes\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\neci: 26 at 0\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\nmessage: 10AB\n"), std::string::npos) << r.out;
        const CommandResult human = RunCommand({"read", "--gs1", dir / "gs1eci.png"});
        EXPECT_EQ(human.exit, 0) << human.err;
        EXPECT_EQ(human.out, "(10)AB\n");
    }
}

}  // namespace
}  // namespace kvcodeone::testing
