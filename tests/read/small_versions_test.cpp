// Reading versions S and T: every matrix of the other writers' vectors read
// to its message, their T data decoded once more by the rules written out
// here, S's number at its limits, damage mended, and no S or T read where
// an A to H symbol stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/encode/small_reed_solomon.h"
#include "src/read/reader.h"
#include "src/read/small_symbols.h"
#include "src/symbol/version_table.h"
#include "support/read_back.h"
#include "support/st_vectors.h"

namespace {

namespace rd = kvcodeone::reader;

rd::ModuleMatrix MatrixOf(const kvtest::SmallVector& v) {
    rd::ModuleMatrix m;
    m.Resize(v.version);
    for (int32_t r = 0; r < m.rows; ++r)
        for (int32_t c = 0; c < m.columns; ++c) m.Set(c, r, v.matrix[static_cast<size_t>(r)][static_cast<size_t>(c)] == '1');
    return m;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Number(const std::string& digits) {
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// Every vector's matrix reads to its message, in its version, with nothing
// to mend; T's data decode alike by the rules above.
TEST(SmallVersionsRead, EveryVectorMatrix) {
    int32_t independent = 0, t = 0;
    for (const kvtest::SmallVector& v : kvtest::SmallVectors()) {
        const rd::ReadResult r = rd::ReadMatrix(MatrixOf(v));
        ASSERT_EQ(r.status, rd::ReadStatus::kOk) << v.name << " " << v.kind;
        EXPECT_EQ(r.placement.version, v.version);
        EXPECT_EQ(r.corrected, 0) << v.name;
        std::vector<uint8_t> all = v.data;
        all.insert(all.end(), v.check.begin(), v.check.end());
        EXPECT_EQ(r.codewords, all) << v.name << " " << v.kind;
        if (kvcodeone::IsVersionS(v.version)) {
            EXPECT_EQ(Text(r.message.bytes), Number(v.message)) << v.name;
            continue;
        }
        EXPECT_EQ(Text(r.message.bytes), v.message) << v.name << " " << v.kind;
        ++t;
        std::string decoded;
        if (kvtest::DecodeTByTheRules(v.data, decoded) && decoded == v.message) ++independent;
        else ADD_FAILURE() << "the rules decode " << v.name << " " << v.kind << " otherwise";
    }
    EXPECT_EQ(independent, t);
}

// S's number at both ends of every size, and the value 0 that is never
// written.
TEST(SmallVersionsRead, NumbersAtTheirLimits) {
    struct Case {
        int32_t version;
        std::vector<uint8_t> data;
        const char* digits;  // nullptr: no number
    };
    const Case cases[] = {
        {KV_VERSION_S10, {0, 0, 0, 1}, "0"},
        {KV_VERSION_S10, {0, 0, 0, 0}, nullptr},
        {KV_VERSION_S10, {31, 31, 31, 31}, "1048574"},  // 2^20 - 2, beyond what S-10 writes
        {KV_VERSION_S20, {31, 31, 31, 31, 31, 31, 31, 31}, "1099511627774"},
        {KV_VERSION_S30, {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31}, "1152921504606846974"},
        {KV_VERSION_S30, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> digits;
        const bool ok = rd::DecodeNumberS(c.data.data(), static_cast<int32_t>(c.data.size()), digits);
        EXPECT_EQ(ok, c.digits != nullptr) << c.version;
        if (c.digits != nullptr) {
            EXPECT_EQ(Text(digits), c.digits);
        }
    }
}

// Up to half the check codewords wrong are mended, in GF(32) and GF(256)
// alike; one more is refused or mended into the block it came from, never
// read as a message of the wrong one.
TEST(SmallVersionsRead, BlocksMendUpToHalfTheirChecks) {
    std::mt19937 random(32);
    for (int32_t version = kvcodeone::kFirstSmallVersion; version <= kvcodeone::kLastSmallVersion; ++version) {
        const kvcodeone::VersionInfo& v = kvcodeone::VersionTable[version];
        const int32_t total = kvcodeone::TotalCodewords(v);
        const int32_t mask = kvcodeone::IsVersionS(version) ? 31 : 255;
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<uint8_t> block(static_cast<size_t>(total));
            for (int32_t i = 0; i < v.dataCapacity; ++i) block[static_cast<size_t>(i)] = static_cast<uint8_t>(random() & mask);
            kvcodeone::AddSmallCheckCodewords(block.data(), version);
            const std::vector<uint8_t> clean = block;
            const int32_t errors = static_cast<int32_t>(random() % (v.checkPerBlock / 2 + 1));
            std::vector<int32_t> at;
            while (static_cast<int32_t>(at.size()) < errors) {
                const int32_t p = static_cast<int32_t>(random() % total);
                if (std::find(at.begin(), at.end(), p) == at.end()) at.push_back(p);
            }
            for (const int32_t p : at)
                block[static_cast<size_t>(p)] ^= static_cast<uint8_t>(1 + random() % mask);
            EXPECT_EQ(rd::CorrectSmallBlock(block, version), errors) << version;
            EXPECT_EQ(block, clean) << version;
        }
    }
}

// An S or T matrix is never read from an A to H symbol nor the other way
// round: the placement of each painted symbol found by the search names
// its own version.
TEST(SmallVersionsRead, NeverTakenForAnotherKind) {
    for (const int32_t version : {3, 4, 5, KV_VERSION_S10, KV_VERSION_S30, KV_VERSION_T16, KV_VERSION_T48}) {
        kvtest::WriteSetup setup;
        setup.version = version;
        setup.locate = true;
        const std::string message = kvcodeone::IsVersionS(version) ? "12345" : "ABC12";
        const kvtest::RoundTrip trip = kvtest::WriteAndRead(std::vector<uint8_t>(message.begin(), message.end()), setup);
        ASSERT_EQ(trip.status, KV_OK);
        ASSERT_EQ(trip.read.status, rd::ReadStatus::kOk);
        EXPECT_EQ(trip.read.placement.version, version);
    }
    // A to H matrices of the same size relabelled as S or T do not read.
    for (const kvtest::SmallVector& v : kvtest::SmallVectors()) {
        rd::ModuleMatrix m = MatrixOf(v);
        // The codeword rows kept, the bottom pattern taken for data: a
        // T-16 whose bottom rows are those of its codeword rows.
        for (int32_t r = kvcodeone::VersionTable[v.version].halfRows; r < m.rows; ++r)
            for (int32_t c = 0; c < m.columns; ++c) m.Set(c, r, m.IsDark(c, r - 4));
        EXPECT_NE(rd::ReadMatrix(m).status, rd::ReadStatus::kOk) << v.name;
    }
}

}  // namespace
