/*
 * Checks that yp::Thread gives a thread the same nonzero id each time and another thread a
 * different one.
 */
#include "yp/thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Thread, IdsAreStablePerThreadAndDifferBetweenThreads) {
    const std::uint32_t mine = yp::Thread::GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(yp::Thread::GetCurrentThreadId(), mine);
    std::uint32_t other = 0;
    std::thread([&other] { other = yp::Thread::GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

}  // namespace
