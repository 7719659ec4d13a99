#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "frame_router.h"
#include "guarded_list.h"
#include "poller.h"
#include "wake_event.h"
#include "yom/error.h"
#include "yom/message.h"
#include "yu/ref_counted.h"
#include "yu/smart_ptr.h"

namespace yom {
class MessageQueue;
}

namespace yom::detail {

class Connection;

// A two-way call that a thread waits for; lives on the waiting thread's stack.
struct PendingCall {
    enum class State { Waiting, Done, Failed };
    static constexpr std::uint64_t kNotWritten = ~std::uint64_t{0};
    std::uint32_t callId;
    Connection* connection;  // null for a call to an object of this process
    Message* message;
    State state;
    ErrorKind failure;
    // The connection's output position at the end of the call's frame: a reply counts only once
    // the socket has taken the whole call, when its sender no longer reads the message.
    std::atomic<std::uint64_t> frameEnd{kNotWritten};
};

// What the library keeps per thread: its wake event, its pending two-way calls, the queues that
// it serves, and the connections that it currently reads with the router of their frames.
class ThreadContext : public yu::RefCounted {
  public:
    // The calling thread's context, made on first use.
    static ThreadContext& Current();
    // The calling thread's context, or null when it has none (yet, or any more).
    static ThreadContext* IfAny() noexcept;
    // The context with an id, or null when its thread has ended.
    static yu::SmartPtr<ThreadContext> Find(std::uint32_t id);
    // Fails the calls waiting on connection (every connection's calls when null) and wakes their
    // threads; with wakeAll every thread is woken.
    static void FailCalls(const Connection* connection, ErrorKind failure, bool wakeAll);

    ThreadContext();
    ~ThreadContext() override;

    std::uint32_t Id() const noexcept { return m_id; }
    WakeEvent& Wake() noexcept { return m_wake; }
    Poller& GetPoller() noexcept { return m_poller; }
    // Numbers the waits that use the poller and the polled list, so that a wait can tell that a
    // nested one (in a handler that it ran) has reused them.
    std::uint64_t BeginWait() noexcept { return ++m_waits; }
    bool WaitReused(std::uint64_t wait) const noexcept { return m_waits != wait; }
    FrameRouter& Router() noexcept { return m_router; }
    bool IsCurrent() const noexcept;

    void PushCall(PendingCall& call);
    void PopCall(PendingCall& call) noexcept;
    PendingCall::State CallState(const PendingCall& call);
    // Puts a reply that came on connection from into the waiting call's message; false when no
    // such call went out there and waits for its answer.
    bool CompleteCall(Connection& from, std::uint32_t callId, MessageStatus status,
                      const std::uint8_t* values, std::size_t size);
    // Marks a call to an object of this process as answered (the reply is in its message).
    bool CompleteLocalCall(std::uint32_t callId, MessageStatus status);

    void AddQueue(MessageQueue* queue);
    void RemoveQueue(MessageQueue* queue) noexcept;
    // Handles the work of every queue of this thread; true if any was handled.
    bool ServeQueues();
    // Handles the incoming calls of every queue of this thread (QueueCore::PollCalls).
    bool ServeCalls();
    // Whether a queue of this thread has windows (WindowsMessageQueue): its waits then serve the
    // messages that other threads send to the thread's windows.
    void NoteWindows(bool added) noexcept { m_windowQueues.fetch_add(added ? 1 : -1); }
    bool HasWindows() const noexcept { return m_windowQueues.load() > 0; }
    // Milliseconds until a time-out of one of the queues is due, -1 for none.
    int TimeRemaining();

    // Connections this thread reads while it waits (one entry per claim taken).
    std::vector<yu::SmartPtr<Connection>>& Claims() noexcept { return m_claims; }
    // The open connections as last seen, and the exchange generation they belong to.
    std::vector<yu::SmartPtr<Connection>>& OpenCache() noexcept { return m_openCache; }
    std::uint64_t& OpenCacheGeneration() noexcept { return m_openGeneration; }
    // The connections of the wait in progress, in the order of their poller entries.
    std::vector<Connection*>& Polled() noexcept { return m_polled; }

  private:
    bool Fail(const Connection* connection, ErrorKind failure);
    PendingCall* Waiting(std::uint32_t callId) noexcept;

    const std::uint32_t m_id;
    const void* m_thread;
    WakeEvent m_wake;
    Poller m_poller;
    std::mutex m_lock;
    std::vector<PendingCall*> m_calls;
    GuardedList<MessageQueue> m_queues;
    std::vector<yu::SmartPtr<Connection>> m_claims;
    std::vector<yu::SmartPtr<Connection>> m_openCache;
    std::vector<Connection*> m_polled;
    std::uint64_t m_openGeneration = ~std::uint64_t{0};
    std::uint64_t m_waits = 0;
    std::atomic<int> m_windowQueues{0};
    FrameRouter m_router;
};

}  // namespace yom::detail
