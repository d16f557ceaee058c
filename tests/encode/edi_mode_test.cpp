// EDI: the triple-boundary tests and its end.
#include <gtest/gtest.h>

#include "encode_support.h"
#include "reference/step_encoder.h"

namespace kvcodeone::testing {
namespace {

TEST(EdiMode, WorkedSequences) {
    EXPECT_EQ(EncodeFor("AB*CD*EF*GH*", 44).Used(), (Codewords{238, 89, 218, 102, 170, 115, 122, 128, 74, 255}));
    // Fewer than three bytes left at the boundary before the A: unlatch, A in ASCII.
    EXPECT_EQ(EncodeFor("AB*CD*EF*GH*A", 44).Used(),
              (Codewords{238, 89, 218, 102, 170, 115, 122, 128, 74, 255, 66}));
}

TEST(EdiMode, RefusesAtTheBoundary) {
    struct Case {
        const char* data;
        bool refuses;
    };
    const Case cases[] = {
        {"AB*", false},        {"AB", true},           // fewer than three bytes
        {"AB*a", false},       {"Aa*", true},          // a non-EDI byte among the next three
        {"12345678", true},    {"12345678A", false},   // eight digits only as the whole rest
        {"123456789012A", true}, {"12345678901A", false},  // twelve in a row always
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const std::vector<uint8_t> m = Bytes(c.data);
        EXPECT_EQ(EdiRefuses(m.data(), static_cast<int32_t>(m.size())), c.refuses);
    }
}

TEST(EdiMode, DigitsInsideEdiData) {
    // A run of 12 digits at a boundary sends EDI back to ASCII for digit pairs.
    const Encoded e = EncodeFor("AB*CD*EF*123456789012", 44);
    EXPECT_EQ(e.Used(), (Codewords{238, 89, 218, 102, 170, 115, 122, 255, 142, 164, 186, 208, 220, 142}));
}

}  // namespace
}  // namespace kvcodeone::testing
