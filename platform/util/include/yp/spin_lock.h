#pragma once

#include <mutex>

#include "yu/api.h"

namespace yp {

// A lock that first spins (trying up to the spin count) before it blocks. Like a critical
// section it is re-entrant: the thread that holds it may take it again, and releases it after
// as many Unlock calls.
class YUTIL_API SpinLock {
  public:
    explicit SpinLock(unsigned spinCount);
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void Lock();
    void Unlock();

  private:
    unsigned m_spinCount;
    std::recursive_mutex m_mutex;
};

}  // namespace yp
