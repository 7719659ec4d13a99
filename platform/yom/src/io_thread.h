#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "connection.h"
#include "poller.h"
#include "wake_event.h"
#include "yu/smart_ptr.h"

namespace yom::detail {

class ExchangeCore;

// The library's one I/O thread: it accepts and admits connections, sends the one-way calls that
// writers gathered, reads the connections that no waiting thread reads, and releases the socket
// and buffers of closed connections once no thread reads them any more. Nothing that a peer
// sends ends it: a connection whose frames fail is closed.
class IoThread {
  public:
    explicit IoThread(ExchangeCore& core);
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    void Start();
    void Stop();
    WakeEvent& Wake() noexcept { return m_wake; }
    // Takes a connection that has just closed, to release its transport.
    void Retire(yu::SmartPtr<Connection> connection);
    // Releases the transport of the retired connections that no thread reads now.
    void ReleaseRetired();
    // With the thread stopped: releases what it can and leaves the rest to close with the last
    // reference to it.
    void LetRetiredGo();

  private:
    void Loop();
    void Service(Poller& poller, FrameHandler& handler);
    // Reads a connection unless another thread holds its claim.
    void Read(Connection& connection, FrameHandler& handler);

    ExchangeCore& m_core;
    WakeEvent m_wake;
    std::thread m_thread;
    std::atomic<bool> m_stop;
    std::mutex m_retiredLock;
    std::vector<yu::SmartPtr<Connection>> m_retired;
    // The loop's own lists, kept for their storage.
    std::vector<yu::SmartPtr<Connection>> m_connections;
    std::vector<std::pair<yu::SmartPtr<Connection>, std::size_t>> m_watched;
    std::vector<yu::SmartPtr<Connection>> m_accepted;
};

}  // namespace yom::detail
