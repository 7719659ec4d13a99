/*
 * Holds a queue's pending work behind one mutex and hands it to the MessageQueue's handlers on the
 * owner thread. Pushes fill a ring and AddTimeout fills a heap; Poll drains both, while PollCalls
 * takes just the calls out of the ring. Items are popped under m_lock and delivered after it is
 * released, since a handler may push, arm or poll again on the same queue and the mutex is not
 * recursive. Poll fixes its limits beforehand, so work that handlers add cannot keep one turn
 * going forever.
 */
#include "queue_core.h"

#include <algorithm>
#include <iterator>

#include "answer.h"
#include "message_access.h"
#include "now_ms.h"
#include "yom/error.h"
#include "yom/message_queue.h"

namespace yom::detail {
namespace {

// Must stay above zero: ring positions are taken modulo the size, and Reserve could never double
// its way up from nothing. Clear starts again from this size too.
constexpr std::size_t kInitialRing = 64;

}  // namespace

QueueCore::QueueCore(MessageQueue& queue, ThreadContext& owner, bool exchangeActive)
    : m_queue(queue),
      m_owner(&owner),
      m_incoming(kInitialRing),
      m_head(0),
      m_count(0),
      m_others(0),
      m_holdsMessages(false),
      m_sequence(0),
      m_shutdownPending(false),
      m_stop(false),
      m_madeUnderExchange(exchangeActive) {
    m_timeouts.reserve(16);
}

QueueCore::~QueueCore() = default;

void QueueCore::PushMessage(MessagePtr message, yu::SmartPtr<ManagedObject> target, bool call) {
    QueuedMessage item{std::move(message), std::move(target), call};
    PushMessages(&item, 1);
}

void QueueCore::PushMessages(QueuedMessage* items, std::size_t count) {
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        wasEmpty = m_count == 0;
        Reserve(m_count + count);
        for (std::size_t i = 0; i < count; ++i) {
            m_others += items[i].call ? 0 : 1;
            // Positions wrap: with 64 slots, m_head 62 and m_count 3, the first new item lands in
            // slot 65 % 64 = 1.
            m_incoming[(m_head + m_count + i) % m_incoming.size()] = std::move(items[i]);
        }
        SetCount(m_count + count);
    }
    // The owner thread may be running its own Windows message loop, which looks at the queue
    // only when told; messages joining a queue that is not empty were announced already.
    if (!OnOwnerThread() || wasEmpty) {
        m_queue.SignalNewMessages();
    }
}

// Lock held: makes the ring hold count messages.
void QueueCore::Reserve(std::size_t count) {
    if (count <= m_incoming.size()) {
        return;
    }
    // Doubles until the count fits: 64 slots asked to hold 200 go to 128, then 256. The move below
    // unrolls the ring, oldest first, which is why m_head can return to 0.
    std::size_t size = m_incoming.size() * 2;
    while (size < count) {
        size *= 2;
    }
    std::vector<QueuedMessage> larger(size);
    for (std::size_t i = 0; i < m_count; ++i) {
        larger[i] = std::move(m_incoming[(m_head + i) % m_incoming.size()]);
    }
    m_incoming.swap(larger);
    m_head = 0;
}

// Lock held.
void QueueCore::SetCount(std::size_t count) noexcept {
    m_count = count;
    m_holdsMessages.store(count != 0, std::memory_order_release);
}

std::int64_t QueueCore::AddTimeout(yu::SmartPtr<ManagedObject> target, std::int32_t delayMs) {
    std::int64_t id;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Ids start at 1 and equal the arming order, which breaks ties between equal due times.
        id = static_cast<std::int64_t>(++m_sequence);
        m_timeouts.push_back(
            {NowMs() + std::max<std::int32_t>(delayMs, 0), m_sequence, id, std::move(target)});
        std::push_heap(m_timeouts.begin(), m_timeouts.end(), Later());
    }
    if (OnOwnerThread()) {
        m_queue.QueueSpecificTimeoutWork();
    } else {
        m_queue.SignalNewMessages();
    }
    return id;
}

void QueueCore::CancelTimeouts(const ManagedObject& target) {
    // Declared outside the locked block so that dropping a last reference, and whatever destructor
    // that runs, happens with m_lock free.
    std::vector<Timeout> cancelled;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto kept =
            std::partition(m_timeouts.begin(), m_timeouts.end(),
                           [&target](const Timeout& t) { return t.target.get() != &target; });
        if (kept == m_timeouts.end()) {
            return;
        }
        cancelled.assign(std::make_move_iterator(kept), std::make_move_iterator(m_timeouts.end()));
        m_timeouts.erase(kept, m_timeouts.end());
        // The partition leaves the remaining entries in no heap order, so the heap is rebuilt
        // before front() is relied on again.
        std::make_heap(m_timeouts.begin(), m_timeouts.end(), Later());
    }
    if (OnOwnerThread()) {
        m_queue.QueueSpecificTimeoutWork();
    }
}

bool QueueCore::PopIncoming(QueuedMessage& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_count == 0) {
        return false;
    }
    out = std::move(m_incoming[m_head]);
    m_head = (m_head + 1) % m_incoming.size();
    m_others -= out.call ? 0 : 1;
    SetCount(m_count - 1);
    return true;
}

// The first call, taken from among the other messages, which keep their order.
bool QueueCore::PopCall(QueuedMessage& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::size_t size = m_incoming.size();
    std::size_t found = 0;
    while (found < m_count && !m_incoming[(m_head + found) % size].call) {
        ++found;
    }
    if (found == m_count) {
        return false;
    }
    out = std::move(m_incoming[(m_head + found) % size]);
    // Closes the gap by shifting the earlier messages one slot towards it, then moves the head
    // past the freed slot. With A, B, call, D queued from slot 0, found is 2: B goes to slot 2, A
    // to slot 1, and the ring reads A, B, D. m_others stays as it is, since what left was a call.
    for (std::size_t i = found; i > 0; --i) {
        m_incoming[(m_head + i) % size] = std::move(m_incoming[(m_head + i - 1) % size]);
    }
    m_head = (m_head + 1) % size;
    SetCount(m_count - 1);
    return true;
}

bool QueueCore::PopDueTimeout(std::int64_t now, std::uint64_t armedBefore, Timeout& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_timeouts.empty()) {
        return false;
    }
    const Timeout& first = m_timeouts.front();
    // The sequence test stops a chain of re-arming: with armedBefore 5, a handler that arms again
    // without delay gets sequence 6, which this Poll refuses.
    if (first.due > now || first.sequence > armedBefore) {
        return false;
    }
    std::pop_heap(m_timeouts.begin(), m_timeouts.end(), Later());
    out = std::move(m_timeouts.back());
    m_timeouts.pop_back();
    return true;
}

// Milliseconds until the earliest time-out, in the form that Poller::Wait takes: -1 when none is
// armed, 0 when one is already due, and capped at 0x7fffffff so that the cast to int cannot
// overflow.
int QueueCore::TimeRemaining() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_timeouts.empty()) {
        return -1;
    }
    std::int64_t remaining = m_timeouts.front().due - NowMs();
    if (remaining <= 0) {
        return 0;
    }
    return remaining > 0x7fffffff ? 0x7fffffff : static_cast<int>(remaining);
}

bool QueueCore::Poll() {
    if (m_shutdownPending.exchange(false)) {
        DeliverShutdown();
    }
    std::size_t present;
    std::uint64_t armedBefore;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        present = m_count;
        armedBefore = m_sequence;
    }
    bool any = DeliverPresent(present, false);
    // Read once, after the messages: time-outs that fell due while those were handled can still
    // fire, but ones falling due during the time-out handlers wait.
    std::int64_t now = NowMs();
    Timeout timeout;
    bool fired = false;
    while (PopDueTimeout(now, armedBefore, timeout)) {
        any = fired = true;
        yu::SmartPtr<ManagedObject> target = std::move(timeout.target);
        QueueEvent event{QueueEvent::Kind::Timeout, nullptr, timeout.id};
        m_queue.ForwardMessagesToHandler(*target, event);
    }
    if (fired) {
        m_queue.QueueSpecificTimeoutWork();
    }
    return any;
}

bool QueueCore::PollCalls() {
    std::size_t present;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        present = m_count - m_others;
    }
    return DeliverPresent(present, true);
}

// Hands on up to count messages (callsOnly: calls), in order; true if any.
bool QueueCore::DeliverPresent(std::size_t count, bool callsOnly) {
    bool any = false;
    QueuedMessage popped;
    for (std::size_t i = 0; i < count && (callsOnly ? PopCall(popped) : PopIncoming(popped)); ++i) {
        any = true;
        // Moving out of popped each round lets item release its references here, outside the lock;
        // otherwise the next pop would overwrite them while holding m_lock.
        QueuedMessage item = std::move(popped);
        Deliver(item.message, *item.target);
    }
    return any;
}

void QueueCore::Deliver(MessagePtr& message, ManagedObject& target) {
    QueueEvent event{QueueEvent::Kind::Message, std::move(message), 0};
    if (MessageAccess::Answered(*event.message)) {  // one-way: nothing to answer
        m_queue.ForwardMessagesToHandler(target, event);
    } else {
        AnswerGuard answer(*event.message);
        m_queue.ForwardMessagesToHandler(target, event);
    }
    message = std::move(event.message);
}

void QueueCore::AddRoot(ManagedObject* root) {
    m_roots.Add(root);
}

void QueueCore::RemoveRoot(ManagedObject* root) noexcept {
    m_roots.Remove(root);
}

void QueueCore::DeliverShutdown() {
    m_queue.QueueSpecificPreShutdown();
    std::vector<yu::SmartPtr<ManagedObject>> roots;
    // The handlers run over a copy that holds references, so the roots stay alive and the walk
    // stays valid if a handler adds or removes roots.
    m_roots.Snapshot(roots);
    for (auto& root : roots) {
        m_queue.ForwardShutdownToHandler(*root);
    }
}

void QueueCore::Clear() {
    std::vector<QueuedMessage> incoming(kInitialRing);
    std::vector<Timeout> timeouts;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        incoming.swap(m_incoming);
        timeouts.swap(m_timeouts);
        m_head = 0;
        m_others = 0;
        SetCount(0);
    }
    for (QueuedMessage& item : incoming) {
        // The whole ring is walked, and slots that hold no queued message are skipped. The answers
        // go out after the lock is released.
        if (item.message) {
            MessageAccess::SetStatus(*item.message, MessageStatus::NoSuchObject);
            SendAnswer(*item.message);
        }
    }
}

}  // namespace yom::detail
