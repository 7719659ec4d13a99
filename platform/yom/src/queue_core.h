#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "guarded_list.h"
#include "queued_message.h"
#include "thread_context.h"
#include "yom/managed_object.h"
#include "yom/message.h"
#include "yom/message_queue.h"
#include "yu/smart_ptr.h"

namespace yom::detail {

// The work of one queue: incoming messages in arrival order and armed time-outs in order of due
// time, then of arming. Filled from any thread, drained on the queue's own thread.
class QueueCore {
  public:
    // exchangeActive: whether an exchange is active as the queue is made.
    QueueCore(MessageQueue& queue, ThreadContext& owner, bool exchangeActive);
    ~QueueCore();
    QueueCore(const QueueCore&) = delete;
    QueueCore& operator=(const QueueCore&) = delete;

    static QueueCore& Of(MessageQueue& queue) noexcept { return *queue.m_core; }

    ThreadContext& Owner() noexcept { return *m_owner; }
    bool OnOwnerThread() const noexcept { return m_owner->IsCurrent(); }

    // Any thread. Takes the message and a reference on its target; call as for QueuedMessage.
    void PushMessage(MessagePtr message, yu::SmartPtr<ManagedObject> target, bool call);
    // Any thread: moves count messages in behind those queued, under one lock and with one
    // wake-up of the owner.
    void PushMessages(QueuedMessage* items, std::size_t count);
    // Any thread: whether messages wait (a message pushed meanwhile may not show yet).
    bool HoldsMessages() const noexcept { return m_holdsMessages.load(std::memory_order_acquire); }
    // Owner thread: hands one message to its object now, and answers it if it is a two-way call.
    // The message is lent to the handler and is back in message when it returns.
    void Deliver(MessagePtr& message, ManagedObject& target);
    std::int64_t AddTimeout(yu::SmartPtr<ManagedObject> target, std::int32_t delayMs);
    // Any thread: drops the target's armed time-outs; their references go outside the lock.
    void CancelTimeouts(const ManagedObject& target);
    // Owner thread: hands on the messages present now and the time-outs due now (not those
    // armed meanwhile). True if anything was handed on.
    bool Poll();
    // Owner thread, waiting in a two-way call: hands on the calls present now, in order, and
    // leaves the other messages, the time-outs and the shut-down notice to Poll. True if any.
    bool PollCalls();
    int TimeRemaining();

    void AddRoot(ManagedObject* root);
    void RemoveRoot(ManagedObject* root) noexcept;
    // Asks for the shut-down notice to the roots on the owner thread's next poll.
    void RequestShutdown() noexcept { m_shutdownPending.store(true); }

    // Whether the queue's loop ends once no exchange is active: one was active when the queue
    // was made or is now. That holds also for an exchange that went before the loop began.
    bool ServesExchange(bool activeNow) const noexcept { return m_madeUnderExchange || activeNow; }

    void RequestStop() noexcept { m_stop.store(true); }
    bool TakeStop() noexcept { return m_stop.exchange(false); }
    bool StopRequested() const noexcept { return m_stop.load(); }

    // Drops all pending work (the exchange shuts down with it unserved).
    void Clear();

  private:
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

    void Reserve(std::size_t count);
    void SetCount(std::size_t count) noexcept;
    bool PopIncoming(QueuedMessage& out);
    bool PopCall(QueuedMessage& out);
    bool DeliverPresent(std::size_t count, bool callsOnly);
    bool PopDueTimeout(std::int64_t now, std::uint64_t armedBefore, Timeout& out);
    void DeliverShutdown();

    MessageQueue& m_queue;
    yu::SmartPtr<ThreadContext> m_owner;
    std::mutex m_lock;
    std::vector<QueuedMessage> m_incoming;  // a ring: m_head is the oldest, m_count items
    std::size_t m_head;
    std::size_t m_count;
    std::size_t m_others;               // of them, those that are no calls
    std::atomic<bool> m_holdsMessages;  // m_count != 0, for readers without the lock
    std::vector<Timeout> m_timeouts;    // a heap
    std::uint64_t m_sequence;
    GuardedList<ManagedObject> m_roots;
    std::atomic<bool> m_shutdownPending;
    std::atomic<bool> m_stop;
    const bool m_madeUnderExchange;
};

}  // namespace yom::detail
