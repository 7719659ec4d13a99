#pragma once

#include <cstdint>

#include "yu/api.h"

namespace yp {

class YUTIL_API Thread {
  public:
    // The operating system's id of the calling thread.
    static std::uint32_t GetCurrentThreadId();
    // Whether the process is ending after the system has ended its other threads (Windows, as
    // a library's statics go at exit): a lock that one of them held stays held. False on
    // Linux, where the statics go at exit while every thread still runs.
    static bool ProcessIsEnding() noexcept;
};

}  // namespace yp
