// Reed-Solomon decoding: seeded random corruption up to half the check
// codewords of every block is mended; one more is detected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "src/encode/reed_solomon.h"
#include "src/encode/version_table.h"
#include "src/read/reader.h"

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
