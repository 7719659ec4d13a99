#pragma once

#include <atomic>

namespace yom::detail {

// An event that one thread waits for (through Poller) and any thread signals. A signal given
// before the wait is not lost.
class WakeEvent {
  public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void Signal() noexcept;
    // Clears the signal; the waiter calls it before looking for work.
    void Consume() noexcept;
    // Whether a signal waits, without a system call (for a waiter that spins).
    bool Signalled() const noexcept { return m_signalled.load(std::memory_order_acquire); }
    // The file descriptor (Linux) or event handle (Windows).
    void* Handle() const noexcept { return m_handle; }
    int Descriptor() const noexcept { return m_descriptor; }

  private:
    void* m_handle;
    int m_descriptor;
    std::atomic<bool> m_signalled{false};
};

}  // namespace yom::detail
