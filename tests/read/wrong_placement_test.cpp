// A placement that is not the symbol's own never reads as a message: our
// symbols of every version, sampled a module or more off (1 to 4 modules
// each way, and by the centre pattern's row pairs, where its bars land on
// bars), as another version, and mirrored. Large versions are mostly pads,
// so such a grid can look nearly right to Reed-Solomon; the fixed patterns
// must refuse it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "read/corpus.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader {
namespace {

namespace cp = kvtest::corpus;

// The modules of a version sampled from the symbol's modules with the
// placement's top left corner dx, dy modules from the symbol's own, mirrored
// left to right when asked; light beyond the symbol proper.
ModuleMatrix Sampled(const cp::Modules& symbol, int32_t version, int32_t dx, int32_t dy, bool mirrored) {
    ModuleMatrix m;
    m.Resize(version);
    for (int32_t r = 0; r < m.rows; ++r)
        for (int32_t c = 0; c < m.columns; ++c) {
            const int32_t sc = (mirrored ? m.columns - 1 - c : c) + dx, sr = r + dy;
            m.Set(c, r, sc >= 0 && sr >= 0 && sc < symbol.columns && sr < symbol.rows && symbol.Dark(sc, sr));
        }
    return m;
}

std::string Where(int32_t version, const std::string& message, int32_t asVersion, int32_t dx, int32_t dy,
                  bool mirrored) {
    return "version " + std::to_string(version) + " '" + message.substr(0, 24) + "' as version " +
           std::to_string(asVersion) + " at " + std::to_string(dx) + "," + std::to_string(dy) +
           (mirrored ? " mirrored" : "");
}

TEST(WrongPlacement, NeverReadsAsAMessage) {
    int32_t read = 0;
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        // A short message (the rest pads), and ones that fill the version.
        std::vector<cp::Bytes> messages = {cp::Bytes{'H', 'E', 'L', 'L', 'O'}};
        for (int32_t style = 0; style < 3; ++style) messages.push_back(cp::MessageFor(version, style, 1.0, 29 + style));
        for (const cp::Bytes& message : messages) {
            const std::string text(message.begin(), message.end());
            const cp::Modules symbol = cp::CodeOneModules(message, version);
            ASSERT_GT(symbol.columns, 0) << version;
            // The symbol's own placement reads.
            const ReadResult own = ReadMatrix(Sampled(symbol, version, 0, 0, false));
            ASSERT_EQ(own.status, ReadStatus::kOk) << Where(version, text, version, 0, 0, false);
            EXPECT_EQ(own.message.bytes, message);
            for (int32_t dy = -4; dy <= 4; ++dy)
                for (int32_t dx = -4; dx <= 4; ++dx)
                    for (int mirrored = 0; mirrored < 2; ++mirrored) {
                        if (dx == 0 && dy == 0 && !mirrored) continue;
                        const ReadResult r = ReadMatrix(Sampled(symbol, version, dx, dy, mirrored != 0));
                        EXPECT_NE(r.status, ReadStatus::kOk)
                            << Where(version, text, version, dx, dy, mirrored != 0) << ": read with "
                            << r.corrected << " corrections";
                        read += r.status == ReadStatus::kOk ? 1 : 0;
                    }
            // Every other version from the same corner, and a few modules off it.
            for (int32_t other = kFirstVersion; other <= kLastVersion; ++other) {
                if (other == version) continue;
                for (int32_t d = -2; d <= 2; ++d) {
                    const ReadResult r = ReadMatrix(Sampled(symbol, other, d, d, false));
                    EXPECT_NE(r.status, ReadStatus::kOk) << Where(version, text, other, d, d, false);
                    read += r.status == ReadStatus::kOk ? 1 : 0;
                }
            }
        }
    }
    EXPECT_EQ(read, 0);
}

}  // namespace
}  // namespace kvcodeone::reader
