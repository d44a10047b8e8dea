#include "base/large_alloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace korval;

// Each block readied ahead is given once, whole and writable, and no more than were asked for:
// the caller's own allocations count against them, so a bulk load never holds more than it
// needs. Blocks not taken are freed with the object (the sanitizer build sees a leak otherwise).
TEST(LargeBlocksAhead, GivesEachBlockOnceAndNoMoreThanAsked)
{
    constexpr std::size_t kBytes = std::size_t(2) << 20;
    for (std::size_t count : {0u, 1u, 5u}) {
        TLargeBlocksAhead ahead(kBytes, count);
        std::set<void*> taken;
        std::size_t own = 0;
        for (std::size_t i = 0; i < count + 3; ++i) {
            void* p = ahead.Take();
            if (!p) {
                ++own;
                continue;
            }
            EXPECT_TRUE(taken.insert(p).second);
            std::memset(p, 0x5A, kBytes);
        }
        EXPECT_LE(taken.size(), count);
        EXPECT_GE(own, 3u);
        for (void* p : taken)
            LargeFree(p);
    }
    TLargeBlocksAhead untouched(kBytes, 3);  // goes with its blocks still ready
}
