// GS1 element strings and ECI messages through the public operations: every
// version and every entry point paints a symbol that reads back to the
// message with its GS1 flag or ECI segments; the refused forms paint nothing
// and the size query refuses them alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/read/reader.h"
#include "support/api_fixture.h"
#include "support/gs1_eci_vectors.h"
#include "support/read_back.h"

namespace {

using kvcodeone::reader::EciSegment;
using kvcodeone::reader::ReadResult;
using kvcodeone::reader::ReadStatus;

// One message in two forms, what the caller passes and what the reader must return, because ECI
// escapes are consumed on the way.
struct Message {
    const char* name;
    std::string bytes;   // as given to the library
    uint32_t flags;
    std::string read;    // DecodedMessage::bytes
    // Offsets count bytes of read, not of the escaped input. An ECI of -1 marks text that precedes
    // the first designator.
    std::vector<std::pair<int32_t, size_t>> segments;  // ECI and where it begins
};

// The ASCII group separator, which ends a GS1 element of variable length when another follows. As
// a std::string it can be joined to literals with +.
const std::string kGs = "\x1d";

// In the ECI rows a backslash with six digits switches the ECI and a doubled backslash stands for
// one. "EciSeveral" reads back as ABC at offset 0 without an ECI, X\Y at offset 3 under ECI 3, and
// two bytes at offset 6 under ECI 899. In the GS1 rows separators come back as data; the first row
// needs none, since its only variable-length element is last.
const Message kMessages[] = {
    {"Gs1", "0109501101530003" "17140704" "10AB-123", KV_GS1, "0109501101530003" "17140704" "10AB-123", {}},
    {"Gs1Separators", "10ABC123" + kGs + "21xyz" + kGs + "3103000189", KV_GS1,
     "10ABC123" + kGs + "21xyz" + kGs + "3103000189", {}},
    {"EciOne", "\\000026caf\xc3\xa9 \\\\o/", KV_ECI, "caf\xc3\xa9 \\o/", {{26, 0}}},
    {"EciSeveral", "ABC\\000003X\\\\Y\\000899\xe9\xe8", KV_ECI, "ABCX\\Y\xe9\xe8", {{-1, 0}, {3, 3}, {899, 6}}},
};

bool SegmentsAre(const std::vector<EciSegment>& got, const std::vector<std::pair<int32_t, size_t>>& want) {
    // Comparing the sizes first keeps the indexing into want within its bounds.
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].eci != want[i].first || got[i].begin != want[i].second) return false;
    return true;
}

void ExpectMessage(const ReadResult& r, const Message& m, const std::string& where) {
    // A failed ASSERT leaves only this helper. The message fields are then not compared, but the
    // calling test carries on with its next step.
    ASSERT_EQ(r.status, ReadStatus::kOk) << where;
    EXPECT_EQ(std::string(r.message.bytes.begin(), r.message.bytes.end()), m.read) << where;
    EXPECT_EQ(r.message.gs1, (m.flags & KV_GS1) != 0) << where;
    EXPECT_EQ(r.message.eci, (m.flags & KV_ECI) != 0) << where;
    // Segments are compared only for ECI messages; for GS1 rows the cleared eci flag is the check.
    if (m.flags & KV_ECI) {
        EXPECT_TRUE(SegmentsAre(r.message.eciSegments, m.segments)) << where;
    }
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Gs1Eci, EveryVersionReadsBack) {
    for (const Message& m : kMessages) {
        // Three variants: the plain flag, the flag combined with structured append and the program
        // marker, and the flag with bytes-only encoding.
        for (uint32_t extra : {0u, KV_APPEND | KV_PROGRAM, KV_BYTES_ONLY}) {
            if ((extra & KV_BYTES_ONLY) && (m.flags & KV_GS1)) continue;  // refused, below
            bool fitted = false;
            // After 0 the loop jumps to 3, because versions 1 and 2 are refused; it then counts up
            // to 10.
            for (int32_t version = KV_VERSION_AUTO; version <= 10; version = version == 0 ? 3 : version + 1) {
                kvtest::WriteSetup setup;
                setup.version = version;
                setup.flags = m.flags | extra;
                // The low byte is the symbol's position and the high byte the total, so 0x0302
                // means symbol 2 of 3, as checked below.
                setup.append = (extra & KV_APPEND) ? 0x0302 : 0;
                const kvtest::RoundTrip t = kvtest::WriteAndRead(Bytes(m.bytes), setup);
                const std::string where = std::string(m.name) + " version " + std::to_string(version) + " flags " +
                                          std::to_string(setup.flags);
                // The smaller versions may not hold the message; every larger one does.
                if (t.status == KV_ERR_TOOLONG && version != KV_VERSION_AUTO && !fitted) continue;
                // KV_ERR_TOOLONG fails here for the automatic version, and for a fixed version
                // once a smaller one has held the message.
                ASSERT_EQ(t.status, KV_OK) << where;
                // The automatic choice does not count as a fit, since it runs first and would
                // forbid the small versions from being too small.
                fitted = fitted || version != KV_VERSION_AUTO;
                EXPECT_TRUE(t.guardsIntact) << where;
                ExpectMessage(t.read, m, where);
                if (extra & KV_APPEND) {
                    EXPECT_EQ(t.read.message.appendPosition, 2) << where;
                    EXPECT_EQ(t.read.message.appendTotal, 3) << where;
                    EXPECT_TRUE(t.read.message.program) << where;
                }
            }
            // Without this, a message refused as too long by each fixed version would pass
            // unnoticed.
            EXPECT_TRUE(fitted) << m.name;
        }
    }
}

// Each worked example's input, painted in the example's version and found in
// the image, reads back to the example's content.
TEST(Gs1Eci, TheWorkedExamplesReadBack) {
    const auto& vectors = kvtest::Gs1EciVectors();
    // An empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(vectors.empty());
    for (size_t i = 0; i < vectors.size(); ++i) {
        const kvtest::Gs1EciVector& v = vectors[i];
        // GS1 data goes in as it stands, while ECI segments must first be joined into the escaped
        // form the library parses.
        const std::string input = v.gs1 ? v.data : kvtest::EciProtocolForm(v.segments);
        kvtest::WriteSetup setup;
        setup.version = v.version;
        setup.flags = v.gs1 ? KV_GS1 : KV_ECI;
        setup.locate = true;
        // Alternates the surface format by index: even entries use 24 bits per pixel, odd ones 1.
        setup.bitsPerPixel = static_cast<uint16_t>(i % 2 ? 1 : 24);
        const kvtest::RoundTrip t = kvtest::WriteAndRead(Bytes(input), setup);
        const std::string where = "line " + std::to_string(i + 1) + ", " + v.kind;
        ASSERT_EQ(t.status, KV_OK) << where;
        ASSERT_EQ(t.read.status, ReadStatus::kOk) << where;
        EXPECT_EQ(std::string(t.read.message.bytes.begin(), t.read.message.bytes.end()), v.data) << where;
        EXPECT_EQ(t.read.message.gs1, v.gs1) << where;
        if (!v.gs1) {
            // Has to be an ASSERT, because the loop after it indexes the read segments by the
            // expected count.
            ASSERT_EQ(t.read.message.eciSegments.size(), v.segments.size()) << where;
            for (size_t k = 0; k < v.segments.size(); ++k)
                EXPECT_EQ(t.read.message.eciSegments[k].eci, v.segments[k].eci) << where << " segment " << k;
        }
    }
}

// The options point into m.bytes without copying, so the Message must outlive them and stay
// unchanged; the static table satisfies that.
KvCodeOneOptions OptionsFor(const Message& m) {
    KvCodeOneOptions o;
    // Must come before the assignments, since Init overwrites the whole record with defaults.
    KvCodeOneWriteInit(&o, sizeof o);
    o.data = reinterpret_cast<const BYTE*>(m.bytes.data());
    // The explicit length means the message does not depend on a terminating zero.
    o.dataLength = static_cast<LONG>(m.bytes.size());
    o.flags = m.flags;
    return o;
}

TEST(Gs1Eci, ThroughTheBitmapAndDibEntryPoints) {
    constexpr int32_t kSide = 200;
    for (const Message& m : kMessages) {
        // A bitmap handle at 8 bits per pixel.
        HBITMAP bitmap = CreateBitmap(kSide, kSide, 1, 8, nullptr);
        ASSERT_NE(bitmap, nullptr);
        // A bitmap created without initial bits has undefined contents, so it is painted white
        // first. At 8 bits a row is 200 bytes, already even, so the tight buffer matches the
        // bitmap's rows.
        std::vector<uint8_t> white(kSide * kSide, 0xFF);
        SetBitmapBits(bitmap, static_cast<DWORD>(white.size()), white.data());
        // Only the resolution and record size are set; the surface's geometry has to come from the
        // bitmap handle.
        KvCodeOneTarget t{};
        t.dpiX = 300;
        t.recordSize = sizeof t;
        KvCodeOneOptions o = OptionsFor(m);
        ASSERT_EQ(KvCodeOneWriteBitmap(&t, &o, bitmap), KV_OK) << m.name;
        // The bitmap's own row length is asked for, as the bits copied out below are laid out by
        // it.
        BITMAP bm{};
        GetObject(bitmap, sizeof bm, &bm);
        std::vector<uint8_t> bits(static_cast<size_t>(bm.bmWidthBytes) * kSide);
        GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
        DeleteObject(bitmap);
        ExpectMessage(kvcodeone::reader::FindAndReadSymbol(kvtest::Rows(bits, bm.bmWidthBytes, kSide, 8), kSide), m,
                      std::string(m.name) + " bitmap");

        // A packed 24-bit DIB, top-down.
        BITMAPINFOHEADER h{};
        h.biSize = sizeof h;
        h.biWidth = kSide;
        // A negative height stores the top row first, so the buffer can be read with a positive
        // row length.
        h.biHeight = -kSide;
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = BI_RGB;
        // DIB rows are rounded up to 4 bytes. For 200 pixels of 3 bytes that is (600 + 3) / 4 * 4
        // = 600, so no padding is added here.
        const int32_t rowBytes = (kSide * 3 + 3) / 4 * 4;
        std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * kSide, 0xFF);
        KvCodeOneTarget d{};
        d.bmBits = pixels.data();
        d.dpiX = 300;
        d.recordSize = sizeof d;
        // Rebuilt so that nothing the bitmap call may have stored in the record carries over to
        // this one.
        o = OptionsFor(m);
        ASSERT_EQ(KvCodeOneWriteDIB(&d, &o, &h), KV_OK) << m.name;
        ExpectMessage(kvcodeone::reader::FindAndReadSymbol(kvtest::Rows(pixels, rowBytes, kSide, 24), kSide), m,
                      std::string(m.name) + " DIB");
    }
}

TEST(Gs1Eci, SizeQueryAgreesWithTheDrawing) {
    for (const Message& m : kMessages) {
        KvCodeOneTarget q{};
        q.dpiX = 300;
        q.recordSize = sizeof q;
        KvCodeOneOptions o = OptionsFor(m);
        // On success the query stores the symbol's size in o.width and o.height, which set the
        // canvas sizes below.
        ASSERT_EQ(KvCodeOneWriteGetSize(&q, &o), KV_OK) << m.name;
        // Exactly that surface holds it, one pixel less does not.
        kvtest::Canvas fits(o.width, o.height, 8, 0x11);
        KvCodeOneTarget t = fits.Target();
        // A fresh record is needed: in o, width and height now hold the result and would be taken
        // as a requested box.
        KvCodeOneOptions w = OptionsFor(m);
        EXPECT_EQ(KvCodeOneWrite(&t, &w), KV_OK) << m.name;
        kvtest::Canvas narrow(o.width - 1, o.height, 8, 0x11);
        t = narrow.Target();
        EXPECT_EQ(KvCodeOneWrite(&t, &w), KV_ERR_FITX) << m.name;
        EXPECT_TRUE(narrow.Untouched(0x11));
    }
}

TEST(Gs1Eci, RefusedFormsPaintNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t flags;
        LONG status;
    };
    // "Gs1AndEci" shows that the GS1 status wins when both flags are set. "EciLoneBackslash" ends
    // right after the escape character, and "EciFiveDigits" has a letter where the sixth digit
    // belongs.
    const Case cases[] = {
        {"Gs1Empty", "", KV_GS1, KV_ERR_GS1},
        {"Gs1SeparatorFirst", kGs + "10A", KV_GS1, KV_ERR_GS1},
        {"Gs1SeparatorLast", "10A" + kGs, KV_GS1, KV_ERR_GS1},
        {"Gs1SeparatorsDoubled", "10A" + kGs + kGs + "21B", KV_GS1, KV_ERR_GS1},
        {"Gs1BytesOnly", "10A", KV_GS1 | KV_BYTES_ONLY, KV_ERR_GS1},
        {"Gs1AndEci", "10A", KV_GS1 | KV_ECI, KV_ERR_GS1},
        {"EciLoneBackslash", "A\\", KV_ECI, KV_ERR_ECI},
        {"EciFiveDigits", "\\00003A", KV_ECI, KV_ERR_ECI},
        {"EciBytesOnly", "\\x", KV_ECI | KV_BYTES_ONLY, KV_ERR_ECI},
    };
    for (const Case& c : cases) {
        // The refusal must be the same whether the library picks the version or the caller fixes
        // it.
        for (int32_t version : {KV_VERSION_AUTO, 5}) {
            kvtest::Canvas canvas(220, 220, 8, 0x5A);
            KvCodeOneTarget t = canvas.Target();
            KvCodeOneOptions o;
            KvCodeOneWriteInit(&o, sizeof o);
            o.data = reinterpret_cast<const BYTE*>(c.bytes.data());
            o.dataLength = static_cast<LONG>(c.bytes.size());
            o.flags = c.flags;
            o.version = version;
            EXPECT_EQ(KvCodeOneWrite(&t, &o), c.status) << c.name;
            EXPECT_TRUE(canvas.Untouched(0x5A)) << c.name;
            // The query works on a copy, so o keeps the width from before the call for the
            // comparison below.
            KvCodeOneOptions q = o;
            EXPECT_EQ(KvCodeOneWriteGetSize(&t, &q), c.status) << c.name;
            EXPECT_EQ(q.width, o.width) << c.name;  // nothing returned
        }
    }
    // The same bytes without the flag are an ordinary message.
    kvtest::Canvas canvas(220, 220, 8, 0x5A);
    KvCodeOneTarget t = canvas.Target();
    // Without KV_ECI a backslash is plain data, so the input refused as "EciLoneBackslash" is
    // drawn.
    KvCodeOneOptions o = kvtest::Options("A\\");
    EXPECT_EQ(KvCodeOneWrite(&t, &o), KV_OK);
}

}  // namespace
