#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "thread_context.h"
#include "yom/managed_object.h"
#include "yom/message.h"
#include "yu/smart_ptr.h"

namespace yom {
class MessageQueue;
}

namespace yom::detail {

// The work of one queue: incoming messages in arrival order and armed time-outs in order of due
// time, then of arming. Filled from any thread, drained on the queue's own thread.
class QueueCore {
  public:
    QueueCore(MessageQueue& queue, ThreadContext& owner);
    ~QueueCore();
    QueueCore(const QueueCore&) = delete;
    QueueCore& operator=(const QueueCore&) = delete;

    static QueueCore& Of(MessageQueue& queue) noexcept;

    ThreadContext& Owner() noexcept { return *m_owner; }
    bool OnOwnerThread() const noexcept { return m_owner->IsCurrent(); }

    // Any thread. Takes the message and a reference on its target.
    void PushMessage(MessagePtr message, yu::SmartPtr<ManagedObject> target);
    std::int64_t AddTimeout(yu::SmartPtr<ManagedObject> target, std::int32_t delayMs);
    // Owner thread: hands on the messages present now and the time-outs due now (not those
    // armed meanwhile). True if anything was handed on.
    bool Poll();
    int TimeRemaining();

    void AddRoot(ManagedObject* root);
    void RemoveRoot(ManagedObject* root) noexcept;
    // Asks for the shut-down notice to the roots on the owner thread's next poll.
    void RequestShutdown() noexcept { m_shutdownPending.store(true); }

    void RequestStop() noexcept { m_stop.store(true); }
    bool TakeStop() noexcept { return m_stop.exchange(false); }
    bool StopRequested() const noexcept { return m_stop.load(); }

    // Drops all pending work (the exchange shuts down with it unserved).
    void Clear();

  private:
    struct Incoming {
        MessagePtr message;
        yu::SmartPtr<ManagedObject> target;
    };
    struct Timeout {
        std::int64_t due;
        std::uint64_t sequence;
        std::int64_t id;
        yu::SmartPtr<ManagedObject> target;
    };
    struct Later {
        bool operator()(const Timeout& a, const Timeout& b) const noexcept {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };

    bool PopIncoming(Incoming& out);
    bool PopDueTimeout(std::int64_t now, std::uint64_t armedBefore, Timeout& out);
    void Deliver(Incoming& incoming);
    void DeliverShutdown();

    MessageQueue& m_queue;
    yu::SmartPtr<ThreadContext> m_owner;
    std::mutex m_lock;
    std::vector<Incoming> m_incoming;  // a ring: m_head is the oldest, m_count items
    std::size_t m_head;
    std::size_t m_count;
    std::vector<Timeout> m_timeouts;  // a heap
    std::uint64_t m_sequence;
    std::vector<ManagedObject*> m_roots;
    std::atomic<bool> m_shutdownPending;
    std::atomic<bool> m_stop;
};

// Milliseconds of a steady clock.
std::int64_t NowMs() noexcept;

}  // namespace yom::detail
