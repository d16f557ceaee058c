// The strongest test we have: messages painted through the public interface
// and read back by our reader, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/encode/encoder.h"
#include "src/read/reader.h"
#include "src/symbol/version_table.h"
#include "support/read_back.h"

namespace kvcodeone::reader {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Digits(int32_t n, int32_t start = 1) {
    Bytes out;
    for (int32_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>('0' + (start + i) % 10));
    return out;
}

std::string Show(const Bytes& b) {
    std::string out;
    for (uint8_t c : b) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string ShowCodewords(const Bytes& codewords, int32_t count) {
    std::string out;
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(codewords.size()); ++i) {
        if (i) out += ',';
        out += std::to_string(codewords[static_cast<size_t>(i)]);
    }
    return out;
}

// The encoder's codewords for a version value, for failure messages and for
// the version the automatic choice ought to make.
struct Encoding {
    int32_t status = 0;
    int32_t count = 0;
    Bytes codewords;
};

Encoding Encode(const Bytes& message, int32_t version, uint32_t flags = 0, uint32_t append = 0) {
    Encoding e;
    e.codewords.assign(kCodewordBufferSize, 0);
    e.status = EncodeMessage(e.codewords.data(), message.data(), version,
                             static_cast<int32_t>(message.size()), flags, append, e.count);
    return e;
}

// The smallest version that holds the message when asked for by name: what
// the automatic choice must give.
int32_t SmallestVersion(const Bytes& message, uint32_t flags = 0, uint32_t append = 0) {
    for (int32_t v = kFirstVersion; v <= kLastVersion; ++v)
        if (Encode(message, v, flags, append).status == KV_OK) return v;
    return 0;
}

struct Kind {
    const char* name;
    Bytes message;
};

std::vector<Kind> MessageKinds() {
    std::vector<Kind> kinds = {
        {"empty", {}},
        {"HELLO", Str("HELLO")},
        {"upper", Str("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG")},
        {"lower", Str("the quick brown fox jumps over the lazy dog")},
        {"mixed case", Str("The Quick Brown Fox Jumps Over The Lazy Dog")},
        {"edi", Str("ISA*00*          *00*          *ZZ*SENDER\rGS*PO*1234>5678\r")},
        {"punctuation", Str("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")},
        {"upper with punctuation", Str("ABCDEFGHIJK!")},
        {"text one pending", Str("abcdefghij")},
        {"c40 with a high byte", Cat(Str("ABCDEFGHIJ"), Cat(Bytes{0xC1, 0x80, 0xFF}, Str("KLMNOPQRST")))},
        {"text with a high byte", Cat(Str("abcdefghij"), Cat(Bytes{0xE9}, Str("klmnopqrstuvwxyz")))},
        {"c40 ending in a high byte", Cat(Str("ABCDEFGHIJKLMNOPQRSTU"), Bytes{0xDA})},
        {"edi ending short", Str("AB*CD*EF*GH*A")},
        {"mixed", Cat(Str("Abc123"), Cat(Bytes{0x80, 0xFF, 0x00, 0x09}, Str(" xyz*>\rQRS 9876543210 end")))},
        {"control", Bytes{0, 1, 2, 3, 9, 10, 13, 27, 31, 127}},
        {"text then c40", Str("abcdefghiABCDEFGHIJKL")},
        {"c40 then bytes", Cat(Str("ABCDEFGHI"), Bytes{128, 129, 130, 131, 132, 133})},
    };
    Bytes high;
    for (int32_t b = 128; b < 256; ++b) high.push_back(static_cast<uint8_t>(b));
    kinds.push_back({"bytes 128-255", high});
    Bytes all;
    for (int32_t b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    kinds.push_back({"bytes 0-255", all});
    // Digit runs of every length around the Decimal and C40 thresholds, alone
    // and between letters.
    for (int32_t n : {1, 2, 3, 7, 8, 9, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 25, 40}) {
        kinds.push_back({"digits", Digits(n)});
        kinds.push_back({"digits in upper", Cat(Str("ABCDEFGHI"), Cat(Digits(n, 3), Str("XYZ")))});
        kinds.push_back({"digits in lower", Cat(Str("abc"), Cat(Digits(n, 7), Str("def")))});
        kinds.push_back({"digits then upper", Cat(Digits(n, 5), Str("QWERTY"))});
    }
    return kinds;
}

struct Format {
    uint16_t bitsPerPixel;
    uint8_t bitOrder;
    uint8_t monoPolarity;
    bool bottomUp;
};

const Format kFormats[] = {
    {1, 0, 0, false}, {1, 1, 1, true}, {4, 0, 0, false}, {4, 1, 0, true},
    {8, 0, 0, false}, {16, 0, 0, true}, {24, 0, 0, false}, {32, 0, 0, true},
};

void ExpectReadsBack(const Bytes& message, const kvtest::WriteSetup& setup, const std::string& what,
                     int32_t expectedVersion) {
    const kvtest::RoundTrip trip = kvtest::WriteAndRead(message, setup);
    const Encoding e = Encode(message, setup.version, setup.flags, setup.append);
    ASSERT_EQ(trip.status, KV_OK) << what;
    ASSERT_EQ(trip.read.status, ReadStatus::kOk)
        << what << ": " << ReadStatusName(trip.read.status) << "\n  codewords "
        << ShowCodewords(e.codewords, e.count);
    EXPECT_EQ(trip.read.corrected, 0) << what;
    EXPECT_EQ(trip.read.placement.version, expectedVersion) << what;
    EXPECT_EQ(trip.read.message.bytes, message)
        << what << "\n  read     " << Show(trip.read.message.bytes) << "\n  codewords "
        << ShowCodewords(e.codewords, e.count);
    EXPECT_TRUE(trip.guardsIntact) << what;
}

TEST(RoundTrip, EveryMessageKindInEveryVersionThatHoldsIt) {
    int32_t formatIndex = 0;
    for (const Kind& kind : MessageKinds()) {
        const Encoding automatic = Encode(kind.message, KV_VERSION_AUTO);
        ASSERT_EQ(automatic.status, KV_OK) << kind.name;
        const int32_t chosen = SmallestVersion(kind.message);
        for (int32_t version = KV_VERSION_AUTO; version <= kLastVersion; ++version) {
            if (version == 1 || version == 2) continue;
            const Format& f = kFormats[formatIndex++ % 8];
            kvtest::WriteSetup setup;
            setup.bitsPerPixel = f.bitsPerPixel;
            setup.bitOrder = f.bitOrder;
            setup.monoPolarity = f.monoPolarity;
            setup.bottomUp = f.bottomUp;
            setup.version = version;
            const std::string what = std::string(kind.name) + " \"" + Show(kind.message).substr(0, 60) +
                                     "\" version " + std::to_string(version) + " at " +
                                     std::to_string(f.bitsPerPixel) + " bpp";
            const Encoding fixed = Encode(kind.message, version);
            if (fixed.status != KV_OK) {
                // Too long for this version: 47, and nothing painted.
                const kvtest::RoundTrip trip = kvtest::WriteAndRead(kind.message, setup);
                EXPECT_EQ(trip.status, KV_ERR_TOOLONG) << what;
                EXPECT_TRUE(trip.untouched) << what;
                EXPECT_GT(version, 0) << what;
                EXPECT_LT(version, chosen) << what << ": the automatic choice holds it";
                continue;
            }
            ExpectReadsBack(kind.message, setup, what, version == KV_VERSION_AUTO ? chosen : version);
        }
    }
}

TEST(RoundTrip, EveryPixelFormatWithDefaultAndOwnColours) {
    const Bytes message = Str("Code One 1234567890123 ABCDEFGH abcdefgh \x80\xFF");
    for (const Format& f : kFormats) {
        for (bool colors : {false, true}) {
            for (bool transparent : {false, true}) {
                kvtest::WriteSetup setup;
                setup.bitsPerPixel = f.bitsPerPixel;
                setup.bitOrder = f.bitOrder;
                setup.monoPolarity = f.monoPolarity;
                setup.bottomUp = f.bottomUp;
                setup.useColors = colors || transparent;
                setup.foreColor = colors ? 0x00204080 : 0x000000;
                setup.backColor = colors ? 0x00E0F0FF : 0xFFFFFF;
                if (transparent) setup.flags |= KV_TRANSPARENT;
                setup.initial = 0xAA;  // a surface of another colour, kept where transparent
                setup.moduleSize = 20;  // 6 pixels at 300 dpi
                ExpectReadsBack(message, setup,
                                std::to_string(f.bitsPerPixel) + " bpp, order " + std::to_string(f.bitOrder) +
                                    (colors ? ", colours" : "") + (transparent ? ", transparent" : ""),
                                SmallestVersion(message));
            }
        }
    }
}

TEST(RoundTrip, FoundInTheImageWhereverTheBoxPutsIt) {
    const Bytes message = Str("Found 42");  // fits version A
    const uint32_t aligns[] = {0, KV_ALIGN_RIGHT, KV_ALIGN_HCENTER | KV_ALIGN_VCENTER,
                               KV_ALIGN_BOTTOM | KV_ALIGN_RIGHT};
    for (int32_t version : {0, 3, 6, 10}) {
        for (uint32_t align : aligns) {
            kvtest::WriteSetup setup;
            setup.version = version;
            setup.flags = align;
            setup.left = 13;
            setup.top = 7;
            setup.surfaceWidth = 900;
            setup.surfaceRows = 820;
            setup.initial = 0xFF;  // the light colour at 8 bpp with the default palette
            setup.locate = true;
            ExpectReadsBack(message, setup, "version " + std::to_string(version) + " align " + std::to_string(align),
                            version == 0 ? SmallestVersion(message) : version);
        }
    }
}

// The longest prefix of a pattern that a version holds reads back; one byte
// more gives 47 and paints nothing, and under automatic choice goes to the
// next version.
TEST(RoundTrip, MessagesThatFillEachVersion) {
    const std::vector<Kind> patterns = {
        {"upper", Str("ABCDEFGHIJKLMNOPQRSTUVWXYZ")},
        {"lower", Str("abcdefghijklmnopqrstuvwxyz")},
        {"digits", Digits(10)},
        {"high bytes", Bytes{0x80, 0x9F, 0xC3, 0xE9, 0xFF}},
        {"mixed", Str("Ab1*\r>x:9Q ")},
        {"edi", Str("AB*12>CD\r")},
    };
    for (const Kind& pattern : patterns) {
        for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
            // Longest prefix that fits, by bisection on the encoder.
            auto message = [&](int32_t n) {
                Bytes m;
                for (int32_t i = 0; i < n; ++i) m.push_back(pattern.message[static_cast<size_t>(i) % pattern.message.size()]);
                return m;
            };
            int32_t fits = 0;
            int32_t fails = 3 * VersionTable[version].dataCapacity + 8;
            ASSERT_NE(Encode(message(fails), version).status, KV_OK);
            while (fails - fits > 1) {
                const int32_t mid = (fits + fails) / 2;
                (Encode(message(mid), version).status == KV_OK ? fits : fails) = mid;
            }
            const std::string what = std::string(pattern.name) + " version " + std::to_string(version) +
                                     " length " + std::to_string(fits);
            kvtest::WriteSetup setup;
            setup.version = version;
            ExpectReadsBack(message(fits), setup, what, version);

            const kvtest::RoundTrip tooLong = kvtest::WriteAndRead(message(fits + 1), setup);
            EXPECT_EQ(tooLong.status, KV_ERR_TOOLONG) << what << " + 1";
            EXPECT_TRUE(tooLong.untouched) << what << " + 1";

            setup.version = KV_VERSION_AUTO;
            if (version < kLastVersion) {
                ExpectReadsBack(message(fits + 1), setup, what + " + 1, automatic",
                                SmallestVersion(message(fits + 1)));
            }
        }
    }
}

TEST(RoundTrip, ByteOnlyFillsEachVersionExactly) {
    for (int32_t version = kFirstVersion; version <= kLastVersion; ++version) {
        const int32_t capacity = VersionTable[version].dataCapacity;
        Bytes message;
        for (int32_t i = 0; i < capacity - 2; ++i) message.push_back(static_cast<uint8_t>(i * 37 + 11));
        kvtest::WriteSetup setup;
        setup.version = version;
        setup.flags = KV_BYTES_ONLY;
        ExpectReadsBack(message, setup, "byte-only, version " + std::to_string(version), version);
        setup.version = KV_VERSION_AUTO;
        ExpectReadsBack(message, setup, "byte-only automatic, version " + std::to_string(version), version);

        message.push_back(1);
        setup.version = version;
        const kvtest::RoundTrip trip = kvtest::WriteAndRead(message, setup);
        EXPECT_EQ(trip.status, KV_ERR_TOOLONG) << version;
        EXPECT_TRUE(trip.untouched) << version;
    }
    // Short messages, and the empty one, under the flag.
    for (const Bytes& m : {Bytes{}, Str("A"), Str("ABCDEFG"), Str("0123456789")}) {
        kvtest::WriteSetup setup;
        setup.flags = KV_BYTES_ONLY;
        ExpectReadsBack(m, setup, "byte-only \"" + Show(m) + "\"", SmallestVersion(m, KV_BYTES_ONLY));
    }
}

TEST(RoundTrip, TooLongForVersionH) {
    kvtest::WriteSetup setup;
    const Bytes bytes(1479, 0xAB);  // 231, two length codewords, 1479 bytes
    const kvtest::RoundTrip trip = kvtest::WriteAndRead(bytes, setup);
    EXPECT_EQ(trip.status, KV_ERR_TOOLONG);
    EXPECT_TRUE(trip.untouched);
    const Bytes fits(1477, 0xAB);
    ExpectReadsBack(fits, setup, "1477 high bytes", kLastVersion);
}

// Random bytes near version H's limit, where the look-ahead's modes take
// more than 1,480 codewords and one Byte field does not: the automatic
// version falls back to the byte-only encoding rather than refuse a message
// that fits. Messages the modes fit keep their codewords; what neither fits
// is still refused. The size query agrees with the drawing call.
TEST(RoundTrip, AutomaticEncodingNeverRefusesWhatByteOnlyFits) {
    std::mt19937 rng(1477);
    for (const uint32_t flags : {0u, static_cast<uint32_t>(KV_APPEND)}) {
        const uint32_t append = flags != 0 ? 1u | 3u << 8 : 0u;
        int32_t fellBack = 0;
        for (int32_t length = 1470; length <= 1480; ++length) {
            Bytes message(static_cast<size_t>(length));
            for (uint8_t& b : message) b = static_cast<uint8_t>(rng());
            const std::string what = "length " + std::to_string(length) + (flags != 0 ? " with append" : "");
            Bytes modes(kCodewordBufferSize, 0), byteOnly(kCodewordBufferSize, 0);
            const int32_t modesCount = EncodeCodewords(modes.data(), message.data(), kAutoCapacity, length, flags, append);
            const int32_t byteOnlyCount =
                EncodeBytesOnly(byteOnly.data(), message.data(), KV_VERSION_AUTO, length, flags, append);
            const Encoding e = Encode(message, KV_VERSION_AUTO, flags, append);
            kvtest::WriteSetup setup;
            setup.flags = flags;
            setup.append = append;
            KvCodeOneTarget t{};
            t.dpiX = 300;
            KvCodeOneOptions o;
            KvCodeOneWriteInit(&o, sizeof o);
            o.data = message.data();
            o.dataLength = length;
            o.flags = flags;
            o.append = append;
            const LONG sized = KvCodeOneWriteGetSize(&t, &o);
            if (modesCount >= 0) {  // as before: the modes' codewords
                ASSERT_EQ(e.status, KV_OK) << what;
                EXPECT_EQ(e.count, modesCount) << what;
                EXPECT_TRUE(std::equal(modes.begin(), modes.begin() + modesCount, e.codewords.begin())) << what;
            } else if (byteOnlyCount >= 0) {  // refused before: now one Byte field
                ++fellBack;
                ASSERT_EQ(e.status, KV_OK) << what;
                EXPECT_EQ(e.count, byteOnlyCount) << what;
                EXPECT_TRUE(std::equal(byteOnly.begin(), byteOnly.begin() + byteOnlyCount, e.codewords.begin())) << what;
                ExpectReadsBack(message, setup, what, kLastVersion);
                ASSERT_EQ(sized, KV_OK) << what;
                EXPECT_EQ(o.width, 138 * 5) << what;
                EXPECT_EQ(o.height, 152 * 5) << what;
            } else {
                EXPECT_EQ(e.status, KV_ERR_TOOLONG) << what;
                EXPECT_EQ(sized, KV_ERR_TOOLONG) << what;
                const kvtest::RoundTrip trip = kvtest::WriteAndRead(message, setup);
                EXPECT_EQ(trip.status, KV_ERR_TOOLONG) << what;
                EXPECT_TRUE(trip.untouched) << what;
            }
        }
        // Some length that fits only as one field (these bytes: 1,478, or
        // 1,476 behind the append header) was refused before.
        EXPECT_GE(fellBack, 1) << (flags != 0 ? "with append" : "");
    }
}

struct AppendCase {
    uint32_t flags;
    int32_t position;
    int32_t total;
};

TEST(RoundTrip, StructuredAppendAndProgramming) {
    const AppendCase cases[] = {
        {KV_APPEND, 1, 2},    {KV_APPEND, 2, 2},     {KV_APPEND, 15, 15},  {KV_APPEND, 16, 15},
        {KV_APPEND, 5, 3},    {KV_APPEND, 16, 1},    {KV_APPEND, 3, 20},   {KV_APPEND, 17, 17},
        {KV_APPEND, 128, 128}, {KV_APPEND, 1, 128},  {KV_APPEND, 0, 0},
        {KV_APPEND | KV_PROGRAM, 1, 2}, {KV_APPEND | KV_PROGRAM, 3, 20}, {KV_APPEND | KV_PROGRAM, 0, 0},
        {KV_PROGRAM, 0, 0},
    };
    const Bytes messages[] = {Str("ABCDEFGHI"), {}, Digits(13), Str("abc"), Bytes{200, 201}};
    for (const AppendCase& c : cases) {
        for (const Bytes& m : messages) {
            for (uint32_t bytesOnly : {0u, static_cast<uint32_t>(KV_BYTES_ONLY)}) {
                kvtest::WriteSetup setup;
                setup.flags = c.flags | bytesOnly;
                setup.append = static_cast<uint32_t>(c.position) | static_cast<uint32_t>(c.total) << 8;
                const std::string what = "append " + std::to_string(c.position) + " of " + std::to_string(c.total) +
                                         " flags " + std::to_string(setup.flags) + " \"" + Show(m) + "\"";
                const Encoding e = Encode(m, 0, setup.flags, setup.append);
                ExpectReadsBack(m, setup, what, SmallestVersion(m, setup.flags, setup.append));
                const kvtest::RoundTrip trip = kvtest::WriteAndRead(m, setup);
                const DecodedMessage& read = trip.read.message;
                EXPECT_EQ(read.append, (c.flags & KV_APPEND) != 0) << what;
                EXPECT_EQ(read.appendPosition, c.position) << what << "\n  codewords " << ShowCodewords(e.codewords, e.count);
                EXPECT_EQ(read.appendTotal, c.total) << what << "\n  codewords " << ShowCodewords(e.codewords, e.count);
                EXPECT_EQ(read.program, (c.flags & KV_PROGRAM) != 0) << what;
            }
        }
    }
}

// Random messages from several alphabets and runs of them, from a fixed seed.
Bytes RandomMessage(std::mt19937& rng) {
    static const std::string alphabets[] = {
        "0123456789",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789",
        "abcdefghijklmnopqrstuvwxyz 0123456789",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 *>\r",
        "Aa0!~ \r*>",
        "0123456789ABC",
    };
    const int32_t kind = static_cast<int32_t>(rng() % 8);
    const int32_t length = static_cast<int32_t>(rng() % 4 == 0 ? rng() % 700 : rng() % 60);
    Bytes message;
    while (static_cast<int32_t>(message.size()) < length) {
        if (kind < 6) {
            const std::string& a = alphabets[kind];
            message.push_back(static_cast<uint8_t>(a[rng() % a.size()]));
        } else if (kind == 6) {
            message.push_back(static_cast<uint8_t>(rng()));
        } else {
            // A run of one class, then another; sometimes bytes 128 to 255.
            const std::string& a = alphabets[rng() % 6];
            const bool high = rng() % 5 == 0;
            for (uint32_t run = 1 + rng() % 16; run > 0 && static_cast<int32_t>(message.size()) < length; --run)
                message.push_back(high ? static_cast<uint8_t>(128 + rng() % 128)
                                       : static_cast<uint8_t>(a[rng() % a.size()]));
        }
    }
    return message;
}

// Each message reads back under automatic choice, which must be the smallest
// version that holds it, and in that version asked for by name: there the
// end of the message meets the end of the data codewords most often.
TEST(RoundTrip, RandomMessagesReadBack) {
    std::mt19937 rng(0x5EED);
    for (int32_t trial = 0; trial < 3000; ++trial) {
        const Bytes message = RandomMessage(rng);
        const std::string what = "trial " + std::to_string(trial) + " \"" + Show(message) + "\"";
        const int32_t smallest = SmallestVersion(message);
        ASSERT_NE(smallest, 0) << what;
        kvtest::WriteSetup setup;
        setup.bitsPerPixel = trial % 3 == 0 ? 1 : 8;
        ExpectReadsBack(message, setup, what, smallest);
        setup.version = smallest;
        ExpectReadsBack(message, setup, what + " in version " + std::to_string(smallest), smallest);
        if (HasFailure()) break;  // the first failing message is the one to look at
    }
}

// Encoded for the largest capacity, these end with codewords that a symbol
// filled to its last codeword leaves out (the unlatch 255 after C40 or Text,
// the end bits of Decimal); they still get the version they fill exactly.
TEST(RoundTrip, AutomaticChoiceTakesTheVersionAMessageFillsExactly) {
    for (const char* m : {"1111111111111111111111", "A432A968B7BA3", "t30zt9cizt1g3"}) {
        EXPECT_EQ(ChooseVersion(Encode(Str(m), KV_VERSION_AUTO).count), kFirstVersion + 1) << m;
        kvtest::WriteSetup setup;
        ExpectReadsBack(Str(m), setup, m, kFirstVersion);
    }
}

// Decimal ending in the last data codeword with nothing pending and no room
// for its end bits: a pad follows directly, which must not be taken for a
// 4-bit digit field.
TEST(RoundTrip, DecimalEndingRightBeforeAPad) {
    const Bytes message = Cat(Str("A"), Bytes(18, '1'));
    EXPECT_EQ(ShowCodewords(Encode(message, kFirstVersion).codewords, 10), "66,241,192,112,28,7,1,192,112,129");
    for (int32_t version : {0, 3}) {
        kvtest::WriteSetup setup;
        setup.version = version;
        ExpectReadsBack(message, setup, "version " + std::to_string(version), kFirstVersion);
    }
}

// Totals of 16 in the one-codeword header 15 (position - 1) + (total - 1)
// read as the next position of a total of 1: 1 of 16 gives 15, which is 2 of 1.
TEST(RoundTrip, AppendTotalOfSixteen) {
    for (int32_t position : {1, 2, 8, 15, 16}) {
        kvtest::WriteSetup setup;
        setup.flags = KV_APPEND;
        setup.append = static_cast<uint32_t>(position) | 16u << 8;
        const kvtest::RoundTrip trip = kvtest::WriteAndRead(Str("AB"), setup);
        ASSERT_EQ(trip.status, KV_OK);
        ASSERT_EQ(trip.read.status, ReadStatus::kOk);
        EXPECT_EQ(trip.read.message.appendPosition, position);
        EXPECT_EQ(trip.read.message.appendTotal, 16) << "position " << position;
    }
}

}  // namespace
}  // namespace kvcodeone::reader
