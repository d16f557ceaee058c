// Calls keep no state: several threads painting at once get exactly what
// each would get alone.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kvcodeone.h"
#include "support/api_fixture.h"

namespace {

// Each call owns its canvas and options, so threads share nothing through this helper. Failure
// returns an empty vector, which can't match a successful painting.
std::vector<uint8_t> Paint(const std::string& message, uint16_t bpp) {
    kvtest::Canvas canvas(700, 800, bpp);
    KvCodeOneTarget t = canvas.Target();
    KvCodeOneOptions o = kvtest::Options(message.c_str());
    if (KvCodeOneWrite(&t, &o) != KV_OK) return {};
    return canvas.pixels;
}

TEST(Concurrency, SimultaneousCallsMatchSingleCalls) {
    const std::string messages[] = {
        std::string(600, 'a') + "0123456789",
        "HELLO WORLD",
        std::string(300, '\x80') + "ABC*DEF>",
        std::string(900, '7'),
    };
    const uint16_t depths[] = {1, 8, 24, 32};
    std::vector<uint8_t> expected[4];
    for (int i = 0; i < 4; ++i) {
        expected[i] = Paint(messages[i], depths[i]);
        ASSERT_FALSE(expected[i].empty()) << i;
    }

    // Each thread writes only its own element, and the flags are read after the joins, so no lock
    // is needed. A std::vector<bool> would pack neighbouring flags together and create a data
    // race.
    bool same[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round)
                if (Paint(messages[i], depths[i]) != expected[i]) same[i] = false;
        });
    // Joining must come before the flags are read.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(same[i]) << i;
}

}  // namespace
