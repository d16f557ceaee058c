// A message encoded, given its check codewords, painted in every format and
// read back by our reader: the strongest check that the painter puts every
// codeword bit where a reader looks for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/encode/encoder.h"
#include "src/encode/reed_solomon.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"
#include "support/painted_symbol.h"
#include "support/pixel_surface.h"

namespace kvcodeone {
namespace {

using Format = kvtest::PaintFormat;

// Fields are bits per pixel, bit order, fore value and back value. Fore and back differ in each
// entry, since the reader is told only the fore value.
constexpr Format kFormats[] = {
    {1, 0, 1, 0},        {1, 1, 0, 1},         {4, 0, 0x0, 0xF},           {4, 1, 0x9, 0x7},
    {8, 0, 0x00, 0xFF},  {16, 0, 0x0000, 0xFFFF}, {24, 0, 0x00000000, 0x00FFFFFF},
    {32, 0, 0x00112233, 0xFFFFFFFF},
};

// A message that fills about half of the version's data codewords.
std::vector<uint8_t> MessageFor(int32_t version) {
    std::vector<uint8_t> m;
    const int32_t n = VersionTable[version].dataCapacity / 2;
    // 7 and 26 share no factor, so the letters run A, H, O, V, C and on through all 26 before
    // repeating; a shifted or swapped codeword then shows up in the comparison.
    for (int32_t i = 0; i < n; ++i) m.push_back(static_cast<uint8_t>('A' + (i * 7) % 26));
    return m;
}

TEST(LayoutRoundTrip, ReaderRecoversTheMessageInEveryFormatAndVersion) {
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        const std::vector<uint8_t> message = MessageFor(version);
        // A fresh zeroed buffer per version, so no codewords of the previous version remain in it.
        std::vector<uint8_t> codewords(kCodewordBufferSize, 0);
        int32_t count = 0;
        ASSERT_EQ(EncodeMessage(codewords.data(), message.data(), version, static_cast<int32_t>(message.size()), 0, 0,
                                count),
                  KV_OK);
        GaloisTables gf{};
        // Must follow EncodeMessage: the check codewords are computed from the data codewords
        // already in the buffer.
        AddCheckCodewords(gf, codewords.data(), VersionTable[version].checkCase);

        for (const Format& f : kFormats) {
            for (bool bottomUp : {false, true}) {
                kvtest::PaintSetup setup;
                setup.version = version;
                setup.bitsPerPixel = f.bpp;
                setup.bitOrder = f.bitOrder;
                setup.bottomUp = bottomUp;
                // An origin off the byte grid: at 1 bpp column 5 starts inside the first byte, at
                // 4 bpp it is bit 20, the middle of the third.
                setup.left = 5;
                setup.top = 3;
                setup.margin = 4;
                setup.moduleSize = 5;
                setup.forePixel = f.fore;
                setup.backPixel = f.back;
                const kvtest::PaintedSymbol p = kvtest::PaintSymbol(setup, codewords.data(), 77);

                reader::SymbolPlacement placement;
                // The reader gets the same outer corner as the painter, quiet zone included; the
                // symbol proper begins two modules further in, at pixel 15, 13.
                placement.left = static_cast<int32_t>(setup.left);
                placement.top = static_cast<int32_t>(setup.top);
                placement.moduleSize = setup.moduleSize;
                placement.version = version;
                reader::PixelRule rule;
                rule.hasForePixel = true;
                rule.forePixel = kvtest::StoredPart(f.fore, f.bpp);
                const reader::ReadResult r =
                    reader::ReadSymbol(p.after.surface(), p.after.shape().width, placement, rule);
                const std::string where = "version " + std::to_string(version) + " bpp " + std::to_string(f.bpp) +
                                          " order " + std::to_string(f.bitOrder) + (bottomUp ? " bottom-up" : "");
                ASSERT_EQ(r.status, reader::ReadStatus::kOk) << where;
                // Error correction could repair a few misplaced bits and still return the right
                // message, so a painter fault would pass unseen without this check for zero
                // corrections.
                EXPECT_EQ(r.corrected, 0) << where;
                EXPECT_EQ(r.message.bytes, message) << where;
            }
        }
    }
}

}  // namespace
}  // namespace kvcodeone
