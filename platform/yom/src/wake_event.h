#pragma once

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
    // The file descriptor (Linux) or event handle (Windows).
    void* Handle() const noexcept { return m_handle; }
    int Descriptor() const noexcept { return m_descriptor; }

  private:
    void* m_handle;
    int m_descriptor;
};

}  // namespace yom::detail
