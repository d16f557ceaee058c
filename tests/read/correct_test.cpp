// Reed-Solomon decoding: seeded random corruption up to half the check
// codewords of every block is mended; one more is detected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "src/encode/reed_solomon.h"
#include "src/read/correct.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"

namespace kvcodeone::reader {
namespace {

// A version's codewords in all: random data and the writer's check codewords.
std::vector<uint8_t> EncodedSymbol(int32_t version, std::mt19937& rng) {
    const VersionInfo& v = VersionTable[version];
    uint8_t buffer[kCodewordBufferSize] = {};
    for (int32_t i = 0; i < v.dataCapacity; ++i) buffer[i] = static_cast<uint8_t>(rng());
    GaloisTables gf{};
    AddCheckCodewords(gf, buffer, v.checkCase);
    return std::vector<uint8_t>(buffer, buffer + TotalCodewords(v));
}

// Changes `errors` distinct codewords of one block to other values.
void Corrupt(std::vector<uint8_t>& codewords, const VersionInfo& v, int32_t block, int32_t errors,
             std::mt19937& rng) {
    std::vector<int32_t> indices(static_cast<size_t>(v.dataPerBlock + v.checkPerBlock));
    std::iota(indices.begin(), indices.end(), 0);
    std::shuffle(indices.begin(), indices.end(), rng);
    for (int32_t e = 0; e < errors; ++e) {
        const int32_t position = BlockCodewordPosition(v, block, indices[static_cast<size_t>(e)]);
        codewords[static_cast<size_t>(position)] ^= static_cast<uint8_t>(1 + rng() % 255);
    }
}

TEST(CorrectCodewords, CleanSymbolsNeedNothing) {
    std::mt19937 rng(1);
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        std::vector<uint8_t> c = EncodedSymbol(version, rng);
        const std::vector<uint8_t> original = c;
        EXPECT_EQ(CorrectCodewords(c, version), 0) << version;
        EXPECT_EQ(c, original);
    }
}

TEST(CorrectCodewords, MendsUpToHalfTheCheckCodewordsOfEveryBlock) {
    std::mt19937 rng(0xC0DE1);
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        const VersionInfo& v = VersionTable[version];
        const int32_t limit = v.checkPerBlock / 2;
        for (int32_t trial = 0; trial < 12; ++trial) {
            const std::vector<uint8_t> original = EncodedSymbol(version, rng);
            std::vector<uint8_t> c = original;
            int32_t total = 0;
            for (int32_t block = 0; block < v.blocks; ++block) {
                // The limit itself in the first trials, anything up to it after.
                const int32_t errors = trial < 4 ? limit : static_cast<int32_t>(rng() % (limit + 1));
                Corrupt(c, v, block, errors, rng);
                total += errors;
            }
            ASSERT_EQ(CorrectCodewords(c, version), total) << "version " << version << " trial " << trial;
            ASSERT_EQ(c, original) << "version " << version << " trial " << trial;
        }
    }
}

TEST(CorrectCodewords, DetectsOneErrorTooMany) {
    std::mt19937 rng(0xBAD);
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        const VersionInfo& v = VersionTable[version];
        for (int32_t trial = 0; trial < 12; ++trial) {
            std::vector<uint8_t> c = EncodedSymbol(version, rng);
            const int32_t bad = static_cast<int32_t>(rng() % v.blocks);
            for (int32_t block = 0; block < v.blocks; ++block)
                Corrupt(c, v, block, block == bad ? v.checkPerBlock / 2 + 1 : 1, rng);
            const std::vector<uint8_t> corrupted = c;
            ASSERT_EQ(CorrectCodewords(c, version), -1) << "version " << version << " trial " << trial;
            EXPECT_EQ(c, corrupted) << "a failed correction leaves the codewords as read";
        }
    }
}

TEST(CorrectBlock, MendsErrorsInTheFullLengthBlockOfH) {
    // H's blocks are 255 codewords long, the whole field: every position,
    // the first (alpha^254) and the last (alpha^0) among them, is reachable.
    std::mt19937 rng(7);
    const VersionInfo& h = VersionTable[kLastVersion];
    std::vector<uint8_t> c = EncodedSymbol(kLastVersion, rng);
    std::vector<uint8_t> block;
    for (int32_t j = 0; j < 255; ++j) block.push_back(c[static_cast<size_t>(BlockCodewordPosition(h, 3, j))]);
    const std::vector<uint8_t> original = block;
    block[0] ^= 0x01;
    block[254] ^= 0xFF;
    block[100] ^= 0x5A;
    EXPECT_EQ(CorrectBlock(block.data(), 255, 70), 3);
    EXPECT_EQ(block, original);
}

// Errors and erasures together: 2 errors + erasures up to the check count
// mend, one error more does not; the erased codewords may be right already.
TEST(CorrectBlockWithErasures, MendsTwiceAsManyKnownPlaces) {
    std::mt19937 rng(23);
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        const VersionInfo& v = VersionTable[version];
        const int32_t length = v.dataPerBlock + v.checkPerBlock;
        const int32_t a = v.checkPerBlock;
        for (int32_t trial = 0; trial < 20; ++trial) {
            const std::vector<uint8_t> clean = EncodedSymbol(version, rng);
            std::vector<uint8_t> block(static_cast<size_t>(length));
            for (int32_t j = 0; j < length; ++j) block[static_cast<size_t>(j)] = clean[static_cast<size_t>(BlockCodewordPosition(v, 0, j))];
            const std::vector<uint8_t> original = block;
            std::vector<int32_t> places(static_cast<size_t>(length));
            std::iota(places.begin(), places.end(), 0);
            std::shuffle(places.begin(), places.end(), rng);
            const int32_t erasures = static_cast<int32_t>(rng() % static_cast<uint32_t>(a + 1));
            const int32_t errors = (a - erasures) / 2;
            // Erased places are changed or not; the errors lie elsewhere.
            for (int32_t k = 0; k < erasures; ++k)
                if (rng() % 2) block[static_cast<size_t>(places[static_cast<size_t>(k)])] ^= static_cast<uint8_t>(1 + rng() % 255);
            for (int32_t k = erasures; k < erasures + errors; ++k)
                block[static_cast<size_t>(places[static_cast<size_t>(k)])] ^= static_cast<uint8_t>(1 + rng() % 255);
            std::vector<uint8_t> mended = block;
            ASSERT_GE(CorrectBlockWithErasures(mended.data(), length, a, places.data(), erasures), 0)
                << "version " << version << " erasures " << erasures << " errors " << errors;
            EXPECT_EQ(mended, original);
            if (erasures + 2 * errors + 2 <= a) continue;
            // One error more than the rest of the checks can take is refused, or
            // at least never returns the original with a syndrome left.
            std::vector<uint8_t> worse = block;
            worse[static_cast<size_t>(places[static_cast<size_t>(erasures + errors)])] ^= 0x5A;
            const std::vector<uint8_t> before = worse;
            if (CorrectBlockWithErasures(worse.data(), length, a, places.data(), erasures) < 0)
                EXPECT_EQ(worse, before);
            else
                EXPECT_NE(worse, original);
        }
    }
}

// A symbol's codewords with a block beyond plain repair read when its unsure
// codewords are known, and the erased ones are counted; without sureness
// the same codewords are refused.
TEST(CorrectCodewordsErasing, UnsureCodewordsAreErased) {
    std::mt19937 rng(5);
    const VersionInfo& v = VersionTable[6];
    const std::vector<uint8_t> clean = EncodedSymbol(6, rng);
    std::vector<uint8_t> damaged = clean;
    std::vector<double> sureness(damaged.size(), 100.0);
    // 30 wrong of 44 checks, all marked unsure: a quarter erased leaves 19
    // errors, too many; half erased leaves 8, within the reserve.
    const int32_t wrong = 30;
    for (int32_t j = 0; j < wrong; ++j) {
        const size_t at = static_cast<size_t>(BlockCodewordPosition(v, 0, 3 * j));
        damaged[at] ^= 0x81;
        sureness[at] = 1.0;
    }
    std::vector<uint8_t> plain = damaged;
    EXPECT_EQ(CorrectCodewords(plain, 6), -1);
    std::vector<uint8_t> erasing = damaged;
    int32_t erased = 0;
    EXPECT_EQ(CorrectCodewordsErasing(erasing, 6, sureness, erased), wrong);
    EXPECT_EQ(erasing, clean);
    EXPECT_EQ(erased, v.checkPerBlock / 2);
}

TEST(CorrectBlock, RefusesImpossibleShapes) {
    uint8_t block[256] = {};
    EXPECT_EQ(CorrectBlock(block, 256, 70), -1);
    EXPECT_EQ(CorrectBlock(block, 10, 10), -1);
    EXPECT_EQ(CorrectBlock(block, 20, 0), -1);
    EXPECT_EQ(CorrectBlock(block, 20, 10), 0);
    std::vector<uint8_t> shortVector(5);
    EXPECT_EQ(CorrectCodewords(shortVector, 3), -1);
    EXPECT_EQ(CorrectCodewords(shortVector, 2), -1);
}

}  // namespace
}  // namespace kvcodeone::reader
