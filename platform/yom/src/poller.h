#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "socket.h"
#include "wake_event.h"

namespace yom::detail {

// Waits until one of a set of wake events and sockets is ready, or a time-out passes.
class Poller {
  public:
    void Clear() noexcept;
    std::size_t Add(const WakeEvent& event);
    std::size_t Add(const Socket& socket, bool wantWrite);
    // timeoutMs -1 waits without limit. False on time-out.
    bool Wait(int timeoutMs);
    // Instead of a wait, when the caller knows where its work is: nothing counts as ready.
    void MarkNoneReady() noexcept {
        for (Entry& entry : m_entries) {
            entry.readable = entry.writable = false;
        }
    }
    // For a wait made elsewhere (window_wait.h): what an entry waits on, a descriptor (Linux) or
    // an event handle (Windows), and whether it waits for room to write too.
    std::intptr_t Waitable(std::size_t index) const noexcept {
        return m_entries[index].handle != nullptr
                   ? reinterpret_cast<std::intptr_t>(m_entries[index].handle)
                   : m_entries[index].descriptor;
    }
    bool WantsWrite(std::size_t index) const noexcept { return m_entries[index].wantWrite; }
    bool Readable(std::size_t index) const noexcept { return m_entries[index].readable; }
    bool Writable(std::size_t index) const noexcept { return m_entries[index].writable; }
    std::size_t Size() const noexcept { return m_entries.size(); }

  private:
    struct Entry {
        int descriptor;
        void* handle;
        NativeSocket socket;
        bool isSocket;
        bool wantWrite;
        bool readable;
        bool writable;
    };
    std::vector<Entry> m_entries;
    std::vector<char> m_scratch;
};

}  // namespace yom::detail
