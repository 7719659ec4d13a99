#include "poller.h"

// Winsock comes before the other Windows headers.
#include <winsock2.h>

#include <windows.h>

namespace yom::detail {
namespace {

// Whether a connected socket can be read without blocking: it holds data, the peer closed it,
// or it failed. A listening or unconnected socket answers false.
bool HasInput(SOCKET socket) noexcept {
    char byte;
    int peeked = ::recv(socket, &byte, 1, MSG_PEEK);
    if (peeked >= 0) {
        return true;
    }
    int error = WSAGetLastError();
    return error != WSAEWOULDBLOCK && error != WSAENOTCONN && error != WSAEINVAL;
}

}  // namespace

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

// Several threads may wait on one socket's event, and WSAEnumNetworkEvents resets it and takes
// the one-shot records (FD_CLOSE, and FD_READ until the next recv) for whichever thread calls it
// first. So each caller signals the event again while the socket still has input or is closed,
// or when it took an FD_WRITE, so that no other waiter misses the edge. A waiter that leaves the
// socket to its reader wakes once more and then drops it from its set, as the callers do with
// sockets claimed by others or closed.
bool Poller::Wait(int timeoutMs) {
    m_scratch.resize(m_entries.size() * sizeof(HANDLE));
    auto* handles = reinterpret_cast<HANDLE*>(m_scratch.data());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        handles[i] = m_entries[i].handle;
    }
    WaitForMultipleObjects(static_cast<DWORD>(m_entries.size()), handles, FALSE,
                           timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    bool any = false;
    for (Entry& entry : m_entries) {
        entry.readable = entry.writable = false;
        if (!entry.isSocket) {
            entry.readable = WaitForSingleObject(entry.handle, 0) == WAIT_OBJECT_0;
        } else {
            auto socket = static_cast<SOCKET>(entry.socket);
            WSANETWORKEVENTS events{};
            if (WSAEnumNetworkEvents(socket, entry.handle, &events) != 0) {
                entry.readable = true;
                entry.writable = entry.wantWrite;
            } else {
                bool input = HasInput(socket);
                bool wrote = (events.lNetworkEvents & FD_WRITE) != 0;
                if (input || wrote) {
                    WSASetEvent(entry.handle);
                }
                entry.readable = input || (events.lNetworkEvents & (FD_CLOSE | FD_ACCEPT)) != 0;
                // FD_WRITE comes only after a send that would block, so try whenever asked.
                entry.writable = entry.wantWrite;
            }
        }
        any = any || entry.readable || entry.writable;
    }
    return any;
}

}  // namespace yom::detail
