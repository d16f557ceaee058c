// What only our stand-ins promise: refusal of unknown and freed handles
// without touching memory, the failure hooks, and thread safety.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kvcodeone.h"
#include "src/platform/test_hooks.h"

namespace {

// A freed handle must fail in the way of each call: null from GlobalLock, zero from GlobalSize,
// the invalid flag from GlobalFlags, and the handle handed back by GlobalFree.
TEST(StandInMemory, FreedAndMadeUpHandlesAreRefused) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalFree(h), h);

    // The address of a local is readable memory that GlobalAlloc did not hand out, so being
    // readable must not be enough for a handle to pass.
    int local = 0;
    HGLOBAL bogus = &local;
    EXPECT_EQ(GlobalLock(bogus), nullptr);
    EXPECT_FALSE(GlobalUnlock(bogus));
}

// Each hook fails one call and is then spent. A lock that fails must leave the count at zero, or
// the later unlock would not balance it.
TEST(StandInMemory, FailureHooksAffectOnlyTheNextCall) {
    kvcodeone::platform::FailNextAllocation();
    EXPECT_EQ(GlobalAlloc(GHND, 8), nullptr);
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_NE(h, nullptr);

    kvcodeone::platform::FailNextLock();
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    EXPECT_NE(GlobalLock(h), nullptr);
    GlobalUnlock(h);
    GlobalFree(h);
}

// Four threads lock and unlock one shared block while they allocate and free their own. An update
// lost between threads would leave the shared count off zero after the joins.
TEST(StandInMemory, ConcurrentUseKeepsCountsExact) {
    HGLOBAL shared = GlobalAlloc(GHND, 16);
    ASSERT_NE(shared, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < 2000; ++i) {
                HGLOBAL own = GlobalAlloc(GHND, 32);
                if (GlobalLock(own)) GlobalUnlock(own);
                GlobalFree(own);
                if (GlobalLock(shared)) GlobalUnlock(shared);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(GlobalFlags(shared) & GMEM_LOCKCOUNT, 0u);
    GlobalFree(shared);
}

// Zero width, two planes and 3 bits per pixel are refused at creation. A buffer one byte short of
// a BITMAP gets nothing.
TEST(StandInBitmaps, UnknownHandlesAndBadArguments) {
    EXPECT_EQ(CreateBitmap(0, 1, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(1, 1, 2, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(1, 1, 1, 3, nullptr), nullptr);
    HBITMAP bm = CreateBitmap(4, 4, 1, 8, nullptr);
    ASSERT_NE(bm, nullptr);
    BITMAP d{};
    EXPECT_EQ(GetObject(bm, sizeof d - 1, &d), 0);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_FALSE(DeleteObject(bm));
    EXPECT_EQ(GetObject(bm, sizeof d, &d), 0);
    unsigned char buf[16];
    EXPECT_EQ(GetBitmapBits(bm, sizeof buf, buf), 0);
}

}  // namespace
#endif
