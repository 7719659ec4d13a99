#pragma once

#include <cstdint>

#include "yu/api.h"

namespace yp {

class YUTIL_API Thread {
  public:
    // The operating system's id of the calling thread.
    static std::uint32_t GetCurrentThreadId();
};

}  // namespace yp
