#pragma once

#include <atomic>
#include <thread>

namespace yom::detail {

// Tells the processor that this thread spins.
inline void CpuRelax() noexcept {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// A lock for critical sections of a few dozen instructions that two or three threads take at
// high rates (a connection's output buffer): it spins briefly and then yields, so that neither
// taking nor releasing it makes a system call. A BasicLockable, for std::lock_guard.
class SpinMutex {
  public:
    void lock() noexcept {
        int spins = 0;
        while (m_locked.exchange(true, std::memory_order_acquire)) {
            while (m_locked.load(std::memory_order_relaxed)) {
                if (++spins < kSpins) {
                    CpuRelax();
                } else {
                    std::this_thread::yield();
                }
            }
        }
    }
    void unlock() noexcept { m_locked.store(false, std::memory_order_release); }

  private:
    static constexpr int kSpins = 256;

    std::atomic<bool> m_locked{false};
};

}  // namespace yom::detail
