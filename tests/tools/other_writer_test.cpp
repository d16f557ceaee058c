// Symbols of another established writer (tests/fixtures/reader_other_writer/,
// messages.json says what each holds), each in a version larger than its
// message needs, their C40, Text and Decimal runs ended by pads without an
// unlatch: read by the command and by the finder, each exactly its message,
// and at no other placement.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "command_support.h"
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

        // The finder on the grey image, as the C interface reads it.
        const cli::DecodedImage image = DecodeImage(ReadFileBytes(kFolder + file));
        const std::vector<uint8_t> grey = cli::GreyPixels(image);
        const reader::GreyImage view{grey.data(), image.width, image.height, image.width};
        const std::vector<reader::ReadResult> found = reader::ReadImage(view, 64);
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

}  // namespace
}  // namespace kvcodeone::testing
