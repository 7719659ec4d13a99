/*
 * Tries the mutex up to m_spinCount times, giving way to other threads after each failed try, then
 * blocks on it. A count of 0 blocks at once.
 */
#include "yp/spin_lock.h"

#include <thread>

namespace yp {

SpinLock::SpinLock(unsigned spinCount) : m_spinCount(spinCount) {}

void SpinLock::Lock() {
    for (unsigned attempt = 0; attempt < m_spinCount; ++attempt) {
        if (m_mutex.try_lock()) {
            return;
        }
        std::this_thread::yield();
    }
    m_mutex.lock();
}

void SpinLock::Unlock() {
    m_mutex.unlock();
}

}  // namespace yp
