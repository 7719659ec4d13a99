// The I/O thread: accepts and admits connections, flushes gathered one-way calls, and reads the
// connections that no waiting thread reads.
#include <chrono>
#include <cstdint>

#include "exchange_core.h"
#include "now_ms.h"
#include "poller.h"
#include "thread_context.h"

namespace yom::detail {
namespace {

constexpr int kGatherMicroseconds = 50;

}  // namespace

void ExchangeCore::StartIo() {
    // Cleared before the thread starts, so that the flag left by an earlier StopIo does not end
    // the new loop at once.
    m_ioStop.store(false);
    m_io = std::thread([this] { IoLoop(); });
}

void ExchangeCore::StopIo() {
    if (!m_io.joinable()) {
        return;
    }
    m_ioStop.store(true);
    // The flag is set before the signal: a loop woken from a wait without limit must find it set,
    // or it would go back to waiting.
    m_ioWake.Signal();
    // A thread cannot join itself. A stop called from within the I/O thread therefore detaches it,
    // and the loop ends once control is back in it.
    if (m_io.get_id() == std::this_thread::get_id()) {
        m_io.detach();
    } else {
        m_io.join();
    }
}

void ExchangeCore::IoLoop() {
    FrameRouter& router = ThreadContext::Current().Router();
    Poller poller;
    while (!m_ioStop.load()) {
        std::size_t listener = SIZE_MAX;
        poller.Clear();
        poller.Add(m_ioWake);
        std::int64_t nearestDeadline = CollectIoConnections(poller, listener);
        bool flushing = false;
        for (auto& connection : m_ioConnections) {
            if (connection->FlushRequested()) {
                connection->BeginGather();
                flushing = true;
            }
        }
        if (flushing) {
            // Let the writers of one-way calls gather a batch.
            std::this_thread::sleep_for(std::chrono::microseconds(kGatherMicroseconds));
        }
        bool again = false;  // a connection to look at again without waiting
        for (auto& connection : m_ioConnections) {
            if (connection->TakeFlushRequest() && !connection->Flush()) {
                CloseConnection(*connection);
                continue;
            }
            // A request made after TakeFlushRequest is still set here and keeps the coming wait
            // from blocking, so the next pass sends it.
            again = again || connection->FlushRequested();
            if (connection->ExcludeIfClaimed(this)) {
                continue;
            }
            again = again || connection->Unfinished();
            m_ioWatched.emplace_back(
                connection, poller.Add(connection->GetSocket(), connection->HasUnsentOutput()));
        }
        // -1 stands for no deadline. With the nearest deadline at 5000, a clock of 4800 gives a
        // wait of 200 ms; a clock of 5100 gives -100, which is raised to 0 so that a passed
        // deadline is not taken for none.
        int timeout = -1;
        if (again) {
            timeout = 0;
        } else if (nearestDeadline >= 0) {
            std::int64_t left = nearestDeadline - NowMs();
            timeout = left < 0 ? 0 : static_cast<int>(left);
        }
        poller.Wait(timeout);
        m_ioWake.Consume();
        if (m_ioStop.load()) {
            break;
        }
        if (listener != SIZE_MAX && poller.Readable(listener)) {
            AcceptPending();
        }
        for (auto& watched : m_ioWatched) {
            Connection& connection = *watched.first;
            // Once a full socket takes more, this thread sends what waits, also what was written
            // meanwhile: no flush request may be left for it.
            if (poller.Writable(watched.second) && !connection.Flush()) {
                CloseConnection(connection);
                continue;
            }
            if (!poller.Readable(watched.second) && !connection.Unfinished()) {
                continue;
            }
            // Another thread may have claimed the connection since the watch list was built, so
            // the claim is tried again right before reading.
            if (connection.TryClaim(this)) {
                Read(connection, router);
                connection.Release(this);
            } else {
                connection.GetSocket().PassOnReadiness();  // the claim's holder reads it
            }
        }
        ExpireAdmissions(NowMs());
    }
    m_ioConnections.clear();
    m_ioWatched.clear();
}

std::int64_t ExchangeCore::CollectIoConnections(Poller& poller, std::size_t& listener) {
    m_ioConnections.clear();
    m_ioWatched.clear();
    std::int64_t nearestDeadline = -1;
    // The lock covers only the copying. The smart pointers in m_ioConnections keep each connection
    // alive while the loop works on it without the lock, even if it leaves the maps meanwhile.
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& entry : m_byExchange) {
        m_ioConnections.push_back(entry.second);
    }
    for (auto& entry : m_admitting) {
        m_ioConnections.push_back(entry.first);
        // Keeps the earliest deadline: 900, 700 and 800 give 700, and with nothing in m_admitting
        // the result stays -1.
        if (nearestDeadline < 0 || entry.second < nearestDeadline) {
            nearestDeadline = entry.second;
        }
    }
    if (m_isMain && m_endpoint.listener.Valid()) {
        listener = poller.Add(m_endpoint.listener, false);
    }
    return nearestDeadline;
}

}  // namespace yom::detail
