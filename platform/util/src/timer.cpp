/*
 * Blocks the calling thread for at least the given number of milliseconds, then returns true.
 */
#include "yu/timer.h"

#include <chrono>
#include <thread>

namespace yu {

bool Timer::SleepMilliSeconds(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
}

}  // namespace yu
