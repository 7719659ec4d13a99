#include "io_thread.h"

#include <chrono>
#include <cstdint>
#include <exception>

#include "exchange_core.h"
#include "frame_router.h"
#include "now_ms.h"
#include "poller.h"
#include "thread_context.h"

namespace yom::detail {
namespace {

constexpr int kGatherMicroseconds = 50;

}  // namespace

IoThread::IoThread(ExchangeCore& core) : m_core(core), m_stop(false) {}

void IoThread::Start() {
    m_stop.store(false);
    m_thread = std::thread([this] { Loop(); });
}

void IoThread::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    m_stop.store(true);
    m_wake.Signal();
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

void IoThread::Retire(yu::SmartPtr<Connection> connection) {
    {
        std::lock_guard<std::mutex> lock(m_retiredLock);
        m_retired.push_back(std::move(connection));
    }
    m_wake.Signal();
}

void IoThread::ReleaseRetired() {
    std::lock_guard<std::mutex> lock(m_retiredLock);
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        // The claim is kept: no thread reads the connection again.
        if ((*it)->TryClaim(this)) {
            (*it)->ReleaseTransport();
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
}

void IoThread::LetRetiredGo() {
    ReleaseRetired();
    std::vector<yu::SmartPtr<Connection>> rest;
    {
        std::lock_guard<std::mutex> lock(m_retiredLock);
        rest.swap(m_retired);
    }
}

void IoThread::Loop() {
    FrameRouter& router = ThreadContext::Current().Router();
    Poller poller;
    while (!m_stop.load()) {
        ReleaseRetired();
        std::size_t listener = SIZE_MAX;
        poller.Clear();
        poller.Add(m_wake);
        std::int64_t nearestDeadline = m_core.CollectIoConnections(m_connections, poller, listener);
        bool flushing = false;
        for (auto& connection : m_connections) {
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
        m_watched.clear();
        for (auto& connection : m_connections) {
            if (connection->TakeFlushRequest() && !connection->Flush()) {
                m_core.CloseConnection(*connection);
                continue;
            }
            again = again || connection->FlushRequested();
            if (connection->ExcludeIfClaimed(this)) {
                continue;
            }
            // What comes into a ring while this thread sleeps, its peer wakes it for.
            again = again || connection->Unfinished() || !connection->PrepareToSleep();
            m_watched.emplace_back(
                connection, poller.Add(connection->GetSocket(), connection->WantsWritable()));
        }
        int timeout = -1;
        if (again) {
            timeout = 0;
        } else if (nearestDeadline >= 0) {
            std::int64_t left = nearestDeadline - NowMs();
            timeout = left < 0 ? 0 : static_cast<int>(left);
        }
        poller.Wait(timeout);
        m_wake.Consume();
        if (m_stop.load()) {
            break;
        }
        Service(poller, router);
        // New connections after the known ones, whose Hello may be waiting; a new one's own
        // Hello is mostly there at once.
        if (listener != SIZE_MAX && poller.Readable(listener)) {
            m_core.AcceptPending(m_accepted);
            for (auto& connection : m_accepted) {
                Read(*connection, router);
            }
            m_accepted.clear();
        }
        m_core.ExpireAdmissions(NowMs());
    }
    m_connections.clear();
    m_watched.clear();
}

void IoThread::Service(Poller& poller, FrameHandler& handler) {
    for (auto& watched : m_watched) {
        Connection& connection = *watched.first;
        // Once a full socket or ring takes more, this thread sends what waits, also what was
        // written meanwhile: no flush request may be left for it. A ring's reader tells through
        // the socket's input.
        bool readable = poller.Readable(watched.second);
        if (readable) {
            connection.NoteReadable();
        }
        bool writable = poller.Writable(watched.second) ||
                        (connection.HasUnsentOutput() && (readable || connection.HasRingWork()));
        if (writable && !connection.Flush()) {
            m_core.CloseConnection(connection);
            continue;
        }
        if (readable || connection.Unfinished() || connection.HasRingWork()) {
            Read(connection, handler);
        }
    }
}

void IoThread::Read(Connection& connection, FrameHandler& handler) {
    if (!connection.TryClaim(this)) {
        connection.GetSocket().PassOnReadiness();  // the claim's holder reads it
        return;
    }
    try {
        m_core.Read(connection, handler);
    } catch (const std::exception&) {
        m_core.CloseConnection(connection);
    }
    connection.Release(this);
}

}  // namespace yom::detail
