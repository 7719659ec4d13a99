/*
 * Waits with poll() on the descriptors gathered by Add. A caller clears the set, adds to it,
 * waits, and then asks for readiness by the index that Add returned, which holds until the next
 * Clear. Each Wait writes its results into the entries.
 */
#include "poller.h"

#include <poll.h>

#include <cerrno>

namespace yom::detail {

void Poller::Clear() noexcept {
    m_entries.clear();
}

std::size_t Poller::Add(const WakeEvent& event) {
    m_entries.push_back({event.Descriptor(), nullptr, -1, false, false, false, false});
    return m_entries.size() - 1;
}

std::size_t Poller::Add(const Socket& socket, bool wantWrite) {
    m_entries.push_back({socket.Native(), nullptr, socket.Native(), true, wantWrite, false, false});
    return m_entries.size() - 1;
}

bool Poller::Wait(int timeoutMs) {
    // The buffer is kept between waits, so a set that does not grow needs no new allocation.
    m_scratch.resize(m_entries.size() * sizeof(pollfd));
    auto* fds = reinterpret_cast<pollfd*>(m_scratch.data());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        short events = POLLIN;
        if (m_entries[i].wantWrite) {
            events |= POLLOUT;
        }
        fds[i] = pollfd{m_entries[i].descriptor, events, 0};
    }
    int ready;
    do {
        ready = ::poll(fds, m_entries.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // Hang-ups and errors count as readable too, so that the owner tries to read and learns of
        // the failure.
        m_entries[i].readable = (fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
        m_entries[i].writable = (fds[i].revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
    }
    return ready > 0;
}

}  // namespace yom::detail
