#pragma once

#include "yu/api.h"

namespace yu {

class YUTIL_API Timer {
  public:
    // Blocks the calling thread for the given time; true once it has passed.
    static bool SleepMilliSeconds(unsigned milliseconds);
};

}  // namespace yu
