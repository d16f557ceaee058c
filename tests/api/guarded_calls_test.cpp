// Every entry point on memory that ends, and begins, at an inaccessible
// page: surfaces in every format with both stride signs and rows without
// padding, messages of explicit length, zero-terminated and by handle, short
// options records and DIB headers with their colour tables. One byte read or
// written outside faults at once, in every build.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/api/adapters.h"
#include "src/read/placement.h"
#include "src/read/reader.h"
#include "support/api_fixture.h"
#include "support/guarded_memory.h"

namespace {

namespace rd = kvcodeone::reader;
using kvtest::FencedSurface;
using kvtest::GuardedBlock;
using kvtest::GuardSide;

const uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};
const GuardSide kSides[] = {GuardSide::kAfter, GuardSide::kBefore};
const char kMessage[] = "Guarded 0123456789";

std::string Read(const kvcodeone::Surface& s, int32_t width, int32_t left, int32_t top, int32_t w, int32_t h) {
    rd::SymbolPlacement placement;
    if (!rd::PlacementFromRect(left, top, w, h, 5, placement)) return "no version of that size";
    const rd::ReadResult r = rd::ReadSymbol(s, width, placement);
    if (r.status != rd::ReadStatus::kOk) return std::string("unreadable: ") + rd::ReadStatusName(r.status);
    return std::string(r.message.bytes.begin(), r.message.bytes.end());
}

// The symbol's size in pixels at 300 dpi and 5-pixel modules.
void SymbolSize(const char* message, int32_t& width, int32_t& height) {
    KvCodeOneTarget t{};
    t.dpiX = 300;
    KvCodeOneOptions o = kvtest::Options(message);
    ASSERT_EQ(KvCodeOneWriteGetSize(&t, &o), KV_OK);
    width = o.width;
    height = o.height;
}

// Surfaces exactly one pixel larger than the symbol each way, with rows of
// exactly the bytes their pixels take, the symbol aligned to the far corner:
// its last row and column lie against the memory's end (top-down) or its
// start (bottom-up), on the guarded side.
TEST(GuardedSurface, EveryFormatAndStrideSignInRowsWithoutPadding) {
    int32_t w = 0, h = 0;
    SymbolSize(kMessage, w, h);
    for (uint16_t bpp : kDepths) {
        for (bool bottomUp : {false, true}) {
            for (GuardSide side : kSides) {
                for (uint32_t corner : {KV_ALIGN_RIGHT | KV_ALIGN_BOTTOM, 0u}) {
                    SCOPED_TRACE(std::to_string(bpp) + " bpp" + (bottomUp ? ", bottom-up" : "") +
                                 (side == GuardSide::kAfter ? ", guard after" : ", guard before") +
                                 (corner ? ", far corner" : ", near corner"));
                    FencedSurface surface(w + 1, h + 1, bpp, bottomUp, side, 0x00);
                    ASSERT_TRUE(surface.block.ok());
                    KvCodeOneTarget t = surface.Target();
                    KvCodeOneOptions o = kvtest::Options(kMessage);
                    o.flags = corner;
                    ASSERT_EQ(KvCodeOneWrite(&t, &o), KV_OK);
                    const kvcodeone::Surface s{surface.bits(), surface.stride, surface.rows, bpp, 0};
                    const int32_t at = corner ? 1 : 0;
                    EXPECT_EQ(Read(s, surface.width, at, at, w, h), kMessage);
                }
            }
        }
    }
}

// The same surfaces by handle need the block to hold them; the stand-in's
// blocks are exact, so the address sanitizer sees any byte beyond.
TEST(GuardedSurface, ByHandleInEveryFormatAndStrideSign) {
    int32_t w = 0, h = 0;
    SymbolSize(kMessage, w, h);
    for (uint16_t bpp : kDepths) {
        for (bool bottomUp : {false, true}) {
            SCOPED_TRACE(std::to_string(bpp) + " bpp" + (bottomUp ? ", bottom-up" : ""));
            const int32_t rowBytes = kvtest::TightRowBytes(w + 1, bpp);
            const size_t bytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(h + 1);
            std::vector<uint8_t> zeros(bytes, 0);
            HGLOBAL pixels = kvtest::Block(zeros.data(), bytes);
            ASSERT_NE(pixels, nullptr);
            KvCodeOneTarget t{};
            t.bmWidth = w + 1;
            t.bmHeight = h + 1;
            t.bmWidthBytes = bottomUp ? -rowBytes : rowBytes;
            t.bmPlanes = 1;
            t.bmBitsPixel = bpp;
            t.bitsHandle = pixels;
            t.dpiX = 300;
            KvCodeOneOptions o = kvtest::Options(kMessage);
            o.flags = KV_ALIGN_RIGHT | KV_ALIGN_BOTTOM;
            ASSERT_EQ(KvCodeOneWrite(&t, &o), KV_OK);
            auto* block = static_cast<uint8_t*>(GlobalLock(pixels));
            const kvcodeone::Surface s{bottomUp ? block + static_cast<size_t>(rowBytes) * h : block,
                                       t.bmWidthBytes, h + 1, bpp, 0};
            EXPECT_EQ(Read(s, w + 1, 1, 1, w, h), kMessage);
            GlobalUnlock(pixels);
            GlobalFree(pixels);
        }
    }
}

// A packed DIB: the header and its colour table end at the guard, and so do
// the pixels, stored in either row order, by pointer and by handle.
TEST(GuardedSurface, DibHeaderTableAndPixels) {
    int32_t w = 0, h = 0;
    SymbolSize(kMessage, w, h);
    for (uint16_t bpp : kDepths) {
        for (bool topDown : {false, true}) {
            for (GuardSide side : kSides) {
                SCOPED_TRACE(std::to_string(bpp) + " bpp" + (topDown ? ", top-down" : ", bottom-up") +
                             (side == GuardSide::kAfter ? ", guard after" : ", guard before"));
                const size_t entries = bpp == 1 ? 2 : bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
                GuardedBlock header(sizeof(BITMAPINFOHEADER) + entries * sizeof(RGBQUAD), side);
                ASSERT_TRUE(header.ok());
                BITMAPINFOHEADER bi{};
                bi.biSize = sizeof bi;
                bi.biWidth = w;
                bi.biHeight = topDown ? -h : h;
                bi.biPlanes = 1;
                bi.biBitCount = bpp;
                std::memcpy(header.data(), &bi, sizeof bi);
                // Black first, white last, greys between.
                for (size_t i = 0; i < entries; ++i) {
                    const auto grey = static_cast<uint8_t>(i * 255 / (entries - 1));
                    RGBQUAD q{grey, grey, grey, 0};
                    std::memcpy(header.data() + sizeof bi + i * sizeof q, &q, sizeof q);
                }
                const int32_t rowBytes = static_cast<int32_t>(kvcodeone::DibRowBytes(w, bpp));
                const size_t bytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(h);
                GuardedBlock pixels(bytes, side, 0x00);
                ASSERT_TRUE(pixels.ok());
                KvCodeOneTarget t{};
                t.bmBits = pixels.data();
                t.dpiX = 300;
                KvCodeOneOptions o = kvtest::Options(kMessage);
                ASSERT_EQ(KvCodeOneWriteDIB(&t, &o, header.data()), KV_OK);
                const kvcodeone::Surface s{topDown ? pixels.data() : pixels.data() + static_cast<size_t>(rowBytes) * (h - 1),
                                           topDown ? rowBytes : -rowBytes, h, bpp, 0};
                EXPECT_EQ(Read(s, w, 0, 0, w, h), kMessage);

                // The same pixels by handle.
                std::vector<uint8_t> zeros(bytes, 0);
                HGLOBAL block = kvtest::Block(zeros.data(), bytes);
                t.bmBits = nullptr;
                t.bitsHandle = block;
                ASSERT_EQ(KvCodeOneWriteDIB(&t, &o, header.data()), KV_OK);
                EXPECT_EQ(kvtest::LockCount(block), 0u);
                auto* p = static_cast<uint8_t*>(GlobalLock(block));
                EXPECT_EQ(std::memcmp(p, pixels.data(), bytes), 0);
                GlobalUnlock(block);
                GlobalFree(block);
            }
        }
    }
}

// A 40-byte header that declares fewer colours than its bit count holds is
// followed by only those: the search reads no further.
TEST(GuardedSurface, DibWithAShortColourTable) {
    for (DWORD used : {1u, 2u, 3u}) {
        GuardedBlock header(sizeof(BITMAPINFOHEADER) + used * sizeof(RGBQUAD));
        ASSERT_TRUE(header.ok());
        BITMAPINFOHEADER bi{};
        bi.biSize = sizeof bi;
        bi.biWidth = 120;
        bi.biHeight = 110;
        bi.biPlanes = 1;
        bi.biBitCount = 8;
        bi.biClrUsed = used;
        std::memcpy(header.data(), &bi, sizeof bi);
        const RGBQUAD table[3] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}};
        std::memcpy(header.data() + sizeof bi, table, used * sizeof(RGBQUAD));
        std::vector<uint8_t> pixels(120 * 110, 0x77);
        KvCodeOneTarget t{};
        t.bmBits = pixels.data();
        t.dpiX = 300;
        KvCodeOneOptions o = kvtest::Options("A");
        EXPECT_EQ(KvCodeOneWriteDIB(&t, &o, header.data()), KV_OK) << used;
    }
}

// Messages that end at the guard: explicit length without a zero byte,
// zero-terminated with the zero as the last byte, and by handle with no zero
// byte at all, through every call that takes a message.
TEST(GuardedMessage, EveryFormThroughEveryEntryPoint) {
    const size_t n = sizeof kMessage - 1;
    for (GuardSide side : kSides) {
        GuardedBlock exact(n, side);
        GuardedBlock terminated(n + 1, side);
        ASSERT_TRUE(exact.ok());
        ASSERT_TRUE(terminated.ok());
        std::memcpy(exact.data(), kMessage, n);
        std::memcpy(terminated.data(), kMessage, n + 1);
        HGLOBAL handle = kvtest::Block(kMessage, n);
        ASSERT_NE(handle, nullptr);

        struct Form {
            const char* name;
            const BYTE* data;
            HGLOBAL handle;
            LONG length;
        };
        const Form forms[] = {
            {"explicit length", exact.data(), nullptr, static_cast<LONG>(n)},
            {"zero-terminated", terminated.data(), nullptr, 0},
            {"by handle, explicit length", nullptr, handle, static_cast<LONG>(n)},
            {"by handle, to the end of its block", nullptr, handle, 0},
        };
        for (const Form& f : forms) {
            SCOPED_TRACE(std::string(f.name) + (side == GuardSide::kAfter ? ", guard after" : ", guard before"));
            KvCodeOneOptions o = kvtest::Options(nullptr);
            o.data = f.data;
            o.dataHandle = f.handle;
            o.dataLength = f.length;

            KvCodeOneTarget query{};
            query.dpiX = 300;
            KvCodeOneOptions q = o;
            ASSERT_EQ(KvCodeOneWriteGetSize(&query, &q), KV_OK);

            kvtest::Canvas canvas(q.width, q.height, 8, 0x11);
            KvCodeOneTarget t = canvas.Target();
            ASSERT_EQ(KvCodeOneWrite(&t, &o), KV_OK);
            const kvcodeone::Surface s{canvas.pixels.data(), canvas.stride, canvas.height, 8, 0};
            EXPECT_EQ(Read(s, canvas.width, 0, 0, q.width, q.height), kMessage);

            BITMAPINFOHEADER bi{};
            bi.biSize = sizeof bi;
            bi.biWidth = q.width;
            bi.biHeight = -q.height;
            bi.biPlanes = 1;
            bi.biBitCount = 24;
            std::vector<uint8_t> dibPixels(kvcodeone::DibRowBytes(q.width, 24) * q.height, 0x11);
            KvCodeOneTarget dt{};
            dt.bmBits = dibPixels.data();
            dt.dpiX = 300;
            ASSERT_EQ(KvCodeOneWriteDIB(&dt, &o, &bi), KV_OK);
            const kvcodeone::Surface ds{dibPixels.data(), static_cast<int32_t>(kvcodeone::DibRowBytes(q.width, 24)),
                                        q.height, 24, 0};
            EXPECT_EQ(Read(ds, q.width, 0, 0, q.width, q.height), kMessage);

            HBITMAP bitmap = CreateBitmap(q.width, q.height, 1, 32, nullptr);
            ASSERT_NE(bitmap, nullptr);
            KvCodeOneTarget bt{};
            bt.dpiX = 300;
            ASSERT_EQ(KvCodeOneWriteBitmap(&bt, &o, bitmap), KV_OK);
            std::vector<uint8_t> bits(static_cast<size_t>(q.width) * 4 * q.height);
            ASSERT_NE(GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data()), 0);
            const kvcodeone::Surface bs{bits.data(), q.width * 4, q.height, 32, 0};
            EXPECT_EQ(Read(bs, q.width, 0, 0, q.width, q.height), kMessage);
            DeleteObject(bitmap);
            EXPECT_EQ(kvtest::LockCount(handle), 0u);
        }
        GlobalFree(handle);
    }
}

// Options records that end at the guard, shorter than the whole: every
// entry point reads them only as far as their size, so a record without the
// message's fields has no message.
TEST(GuardedOptions, ShortRecordsThroughEveryEntryPoint) {
    const size_t align = alignof(KvCodeOneOptions);
    const DWORD holdsMessage = static_cast<DWORD>(offsetof(KvCodeOneOptions, data) + sizeof(const BYTE*));
    const DWORD sizes[] = {sizeof(DWORD), 24, 32, static_cast<DWORD>(offsetof(KvCodeOneOptions, foreColor))};
    for (DWORD size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        GuardedBlock block((size + align - 1) / align * align);
        ASSERT_TRUE(block.ok());
        KvCodeOneOptions whole = kvtest::Options("HELLO");
        std::memcpy(block.data(), &whole, size);
        auto* o = reinterpret_cast<KvCodeOneOptions*>(block.data());
        o->size = size;
        const LONG expected = size >= holdsMessage ? KV_OK : KV_ERR_NODATA;

        KvCodeOneTarget query{};
        query.dpiX = 300;
        EXPECT_EQ(KvCodeOneWriteGetSize(&query, o), expected);

        kvtest::Canvas canvas(120, 110, 8);
        KvCodeOneTarget t = canvas.Target();
        EXPECT_EQ(KvCodeOneWrite(&t, o), expected);

        BITMAPINFOHEADER bi{};
        bi.biSize = sizeof bi;
        bi.biWidth = 120;
        bi.biHeight = 110;
        bi.biPlanes = 1;
        bi.biBitCount = 32;
        std::vector<uint8_t> dibPixels(120 * 4 * 110);
        KvCodeOneTarget dt{};
        dt.bmBits = dibPixels.data();
        dt.dpiX = 300;
        EXPECT_EQ(KvCodeOneWriteDIB(&dt, o, &bi), expected);

        HBITMAP bitmap = CreateBitmap(120, 110, 1, 32, nullptr);
        ASSERT_NE(bitmap, nullptr);
        KvCodeOneTarget bt{};
        bt.dpiX = 300;
        EXPECT_EQ(KvCodeOneWriteBitmap(&bt, o, bitmap), expected);
        DeleteObject(bitmap);
    }
}

}  // namespace
