/*
 * Checks that yu::Timer::SleepMilliSeconds does not return early, measured with the steady clock;
 * no upper limit is set.
 */
#include "yu/timer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(Timer, SleepBlocksForAtLeastTheGivenTime) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(yu::Timer::SleepMilliSeconds(100));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

}  // namespace
