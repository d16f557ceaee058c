// The codeword encoder on messages of 10 to 1480 codewords, from easy data
// to the mixes that keep the look-ahead scanning longest, and the shortest
// encoding on the same kinds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/encode/encoder.h"
#include "src/encode/shortest.h"
#include "src/symbol/version_table.h"

namespace {

using kvcodeone::EncodeCodewords;
using kvcodeone::kAutoCapacity;
using kvcodeone::kCodewordBufferSize;

int32_t CountFor(const std::vector<uint8_t>& m) {
    static uint8_t buffer[kCodewordBufferSize];
    return EncodeCodewords(buffer, m.data(), kAutoCapacity, static_cast<int32_t>(m.size()), 0, 0);
}

std::vector<uint8_t> Prefix(const std::string& head, const std::string& unit, size_t length) {
    std::vector<uint8_t> m(head.begin(), head.end());
    while (m.size() < length) m.push_back(static_cast<uint8_t>(unit[(m.size() - head.size()) % unit.size()]));
    m.resize(length);
    return m;
}

// The longest message head + unit + unit ... whose encoding takes at most
// target codewords.
std::vector<uint8_t> MessageOf(const std::string& head, const std::string& unit, int32_t target) {
    size_t lo = 0, hi = 4 * static_cast<size_t>(target) + head.size();
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        const int32_t count = CountFor(Prefix(head, unit, mid));
        if (count >= 0 && count <= target) lo = mid;
        else hi = mid - 1;
    }
    return Prefix(head, unit, lo);
}

struct Kind {
    const char* head;
    std::string unit;
};

// 0 prose; 1 capitals (C40, and one EDI-terminator scan over the whole run);
// 2 digits (Decimal, no look-ahead); 3 binary (one Byte field); 4 two high
// bytes before punctuation (the first look-ahead reads to the end of the
// message, since ASCII and Byte stay level); 5 a mix of the classes found by
// searching for the longest total scan (about 6 bytes read per byte).
const Kind kKinds[] = {
    {"", "The quick brown fox jumps over the lazy dog, 1234 times. "},
    {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {"", "31415926535897932384626433832795"},
    {"", std::string("\x80\x91\xA2\xB3\xC4\xD5\xE6\xF7", 8)},
    {"\x80\x80", "!"},
    {"", "!AA1 1a \r1*1\x80\r\x80\x80\r111A!*AAA>\r>! \rA!1\rA!1\raA\r>  *aA 1>*A1*\r>>aa*1\r!!\r a!>> "
         "a*!1 a>\r*\r1\raA1  \rA>\rA*>\rAA\r1a\r\r! a>\r*!>!1\r *1!A !*!>>*a \r A\rAAA!!1\r*!  >>>A "},
};

void BM_Encode(benchmark::State& state) {
    const Kind& kind = kKinds[state.range(0)];
    const std::vector<uint8_t> m = MessageOf(kind.head, kind.unit, static_cast<int32_t>(state.range(1)));
    std::vector<uint8_t> buffer(kCodewordBufferSize);
    int32_t count = 0;
    for (auto _ : state) {
        count = EncodeCodewords(buffer.data(), m.data(), kAutoCapacity, static_cast<int32_t>(m.size()), 0, 0);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes"] = static_cast<double>(m.size());
    state.counters["codewords"] = count;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(m.size()));
}
BENCHMARK(BM_Encode)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {10, 44, 182, 732, 1480}})->ArgNames({"kind", "target"});

// The same messages of 10 to 1400 bytes, each kind's unit repeated, three
// ways: 0 the look-ahead (flags 0), 1 the library with KV_SMALLEST (the
// look-ahead and the search beside it, the fewer codewords kept), 2 the
// search alone.
void BM_EncodeLength(benchmark::State& state) {
    const Kind& kind = kKinds[state.range(0)];
    const std::vector<uint8_t> m = Prefix(kind.head, kind.unit, static_cast<size_t>(state.range(1)));
    const int64_t way = state.range(2);
    const uint32_t flags = way ? KV_SMALLEST : 0u;
    const auto length = static_cast<int32_t>(m.size());
    std::vector<uint8_t> buffer(kCodewordBufferSize);
    int32_t count = 0;
    for (auto _ : state) {
        count = way == 2 ? EncodeCodewordsWith(kvcodeone::kShortestLoops, buffer.data(), m.data(), kAutoCapacity,
                                               length, flags, 0)
                         : EncodeCodewords(buffer.data(), m.data(), kAutoCapacity, length, flags, 0);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["codewords"] = count;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(m.size()));
}
BENCHMARK(BM_EncodeLength)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {10, 40, 160, 700, 1400}, {0, 1, 2}})
    ->ArgNames({"kind", "length", "way"});

// Messages that do not fit: one just too long for H fails when room runs
// out; a megabyte is refused before it is read.
void BM_EncodeTooLong(benchmark::State& state) {
    const std::vector<uint8_t> m = Prefix("", kKinds[0].unit, static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> buffer(kCodewordBufferSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            EncodeCodewords(buffer.data(), m.data(), kAutoCapacity, static_cast<int32_t>(m.size()), 0, 0));
    }
}
BENCHMARK(BM_EncodeTooLong)->Arg(3000)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
