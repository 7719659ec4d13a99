#include "poller.h"

// Winsock comes before the other Windows headers.
#include <winsock2.h>

#include <windows.h>

namespace yom::detail {

void Poller::Clear() noexcept {
    m_entries.clear();
}

std::size_t Poller::Add(const WakeEvent& event) {
    m_entries.push_back({-1, event.Handle(), 0, false, false, false, false});
    return m_entries.size() - 1;
}

std::size_t Poller::Add(const Socket& socket, bool wantWrite) {
    m_entries.push_back({-1, socket.Event(), socket.Native(), true, wantWrite, false, false});
    return m_entries.size() - 1;
}

bool Poller::Wait(int timeoutMs) {
    m_scratch.resize(m_entries.size() * sizeof(HANDLE));
    auto* handles = reinterpret_cast<HANDLE*>(m_scratch.data());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        handles[i] = m_entries[i].handle;
    }
    DWORD result = WaitForMultipleObjects(static_cast<DWORD>(m_entries.size()), handles, FALSE,
                                          timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    bool any = false;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        entry.readable = entry.writable = false;
        if (!entry.isSocket) {
            entry.readable = WaitForSingleObject(entry.handle, 0) == WAIT_OBJECT_0;
        } else {
            WSANETWORKEVENTS events{};
            if (WSAEnumNetworkEvents(static_cast<SOCKET>(entry.socket), entry.handle, &events) !=
                0) {
                entry.readable = true;
            } else {
                entry.readable = (events.lNetworkEvents & (FD_READ | FD_CLOSE | FD_ACCEPT)) != 0;
                entry.writable = (events.lNetworkEvents & FD_WRITE) != 0;
            }
            // Events taken by an earlier wait may have left data or room behind: look anyway.
            entry.readable = true;
            entry.writable = entry.wantWrite;
        }
        any = any || entry.readable || entry.writable;
    }
    return result != WAIT_TIMEOUT && any;
}

}  // namespace yom::detail
