#pragma once

#include <atomic>

namespace host {

// One process-wide host callback: written by its setter from any thread, read once per report.
// A report sees the earlier or the later function, never a mixture.
template <class Callback>
class CallbackSlot {
  public:
    // Stores the function; null keeps the earlier one and answers false.
    bool Store(Callback callback) {
        if (callback == nullptr) {
            return false;
        }
        m_callback.store(callback, std::memory_order_release);
        return true;
    }

    // Calls the stored function, when there is one.
    template <class... Values>
    void Call(Values... values) const {
        if (const Callback callback = m_callback.load(std::memory_order_acquire)) {
            callback(values...);
        }
    }

  private:
    std::atomic<Callback> m_callback{nullptr};
};

}  // namespace host
