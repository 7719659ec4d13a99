// The monotonic clock behind GetTickCount, message times and timers.
#pragma once

#include <chrono>

#include "win32/windows_api.h"

namespace ywin32 {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

inline TimePoint Now() {
    return Clock::now();
}

inline TimePoint After(TimePoint start, DWORD milliseconds) {
    return start + std::chrono::milliseconds(milliseconds);
}

inline DWORD TickCount() {
    const auto since_start = Now().time_since_epoch();
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

}  // namespace ywin32
