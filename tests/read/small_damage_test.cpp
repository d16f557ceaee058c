// S and T in degraded images: each kind of the corpus, at several pitches,
// read at no less than a floor of its own and never to a wrong message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "read/corpus.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"

namespace {

namespace corpus = kvtest::corpus;
namespace rd = kvcodeone::reader;

corpus::Bytes MessageOf(int32_t version, uint32_t seed) {
    corpus::Random random(seed);
    corpus::Bytes m;
    if (kvcodeone::IsVersionS(version)) {
        const int32_t digits = 1 + random.Below(6 * (version - 10));
        m.push_back(static_cast<uint8_t>('1' + random.Below(9)));
        while (static_cast<int32_t>(m.size()) < digits) m.push_back(static_cast<uint8_t>('0' + random.Below(10)));
        return m;
    }
    const int32_t length = 1 + random.Below(kvcodeone::VersionTable[version].dataCapacity);
    while (static_cast<int32_t>(m.size()) < length) m.push_back(static_cast<uint8_t>(33 + random.Below(94)));
    return m;
}

struct Floor {
    corpus::Kind kind;
    double share;  // of the symbols shown, read
};

// Floors a little below what the reader reads today (48 symbols a kind, 96
// of two symbols), so that a change that loses symbols shows; a wrong
// message fails at once. A build without libjpeg makes its phone images
// without their JPEG step: other images, of which 48 % read (65 % with it),
// held to a floor of their own. KV_SMALL_DAMAGE_LIST=1 lists the symbols missed.
const Floor kFloors[] = {
    {corpus::Kind::kClean, 1.0},        {corpus::Kind::kRotated, 0.85},    {corpus::Kind::kPerspective, 0.75},
    {corpus::Kind::kBlur, 0.8},         {corpus::Kind::kJpeg, 0.9},        {corpus::Kind::kSaltPepper, 0.8},
    {corpus::Kind::kNoise, 0.85},       {corpus::Kind::kRescaled, 0.95},   {corpus::Kind::kUnevenLight, 0.8},
    {corpus::Kind::kLowContrast, 0.95}, {corpus::Kind::kBackground, 0.8},  {corpus::Kind::kLabel, 0.8},
    {corpus::Kind::kTwoSymbols, 0.85},  {corpus::Kind::kPhone, 0.55},
};

// Under an emulator (the qemu builds set KVCODEONE_SLOW_EMULATION) every
// third image is read and the floors are not held to; wrong reads still fail.
bool Emulated() {
    const char* value = std::getenv("KVCODEONE_SLOW_EMULATION");
    return value != nullptr && *value != 0 && std::string(value) != "0";
}

class SmallDamage : public ::testing::TestWithParam<Floor> {};

TEST_P(SmallDamage, ReadsAtItsFloorAndNeverWrongly) {
    const Floor floor = GetParam();
    if (!corpus::KindAvailable(floor.kind)) GTEST_SKIP() << "needs libjpeg";
    int32_t shown = 0, read = 0, wrong = 0;
    uint32_t seed = 1000 * static_cast<uint32_t>(floor.kind);
    for (int32_t version = kvcodeone::kFirstSmallVersion; version <= kvcodeone::kLastSmallVersion; ++version)
        for (const double pitch : {2.5, 3.0, 4.0, 6.0})
            for (int32_t repeat = 0; repeat < 2; ++repeat) {
            ++seed;
            if (Emulated() && seed % 3 != 0) continue;
            const std::vector<corpus::Bytes> messages = {MessageOf(version, seed), MessageOf(version, seed + 7777)};
            corpus::Case c;
            if (!corpus::BuildCase(floor.kind, version, pitch, seed, messages, corpus::CodeOneModules, c)) continue;
            std::vector<corpus::Bytes> expected;
            for (const corpus::Shown& s : c.symbols) expected.push_back(s.message);
            shown += static_cast<int32_t>(expected.size());
            const size_t before = expected.size();
            for (const rd::ReadResult& r : rd::ReadImage(c.image.View(), expected.size())) {
                const auto it = std::find(expected.begin(), expected.end(), r.message.bytes);
                if (it == expected.end()) {
                    ++wrong;
                    ADD_FAILURE() << c.Name() << ": a message it does not show, \""
                                  << std::string(r.message.bytes.begin(), r.message.bytes.end()) << "\" in version "
                                  << r.placement.version << " with " << r.corrected << " mended, where it shows \""
                                  << std::string(c.symbols[0].message.begin(), c.symbols[0].message.end()) << "\"";
                    continue;
                }
                EXPECT_EQ(r.placement.version, version) << c.Name();
                expected.erase(it);
                ++read;
            }
            if (std::getenv("KV_SMALL_DAMAGE_LIST") && !expected.empty())
                std::printf("  missed %zu of %zu: %s\n", expected.size(), before, c.Name().c_str());
            }
    std::printf("[   rate   ] %-14s %3d of %3d S and T symbols read (%.1f%%)\n", corpus::KindName(floor.kind), read,
                shown, shown ? 100.0 * read / shown : 0.0);
    EXPECT_EQ(wrong, 0);
    if (!Emulated()) {
        const double share = floor.kind == corpus::Kind::kPhone && !corpus::HaveJpeg() ? 0.45 : floor.share;
        EXPECT_GE(read, share * shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SmallDamage, ::testing::ValuesIn(kFloors),
                         [](const auto& info) { return std::string(corpus::KindName(info.param.kind)); });

}  // namespace
