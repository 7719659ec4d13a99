#include "queue_core.h"

#include <algorithm>
#include <chrono>

#include "answer.h"
#include "message_access.h"
#include "yom/error.h"
#include "yom/message_queue.h"

namespace yom::detail {

std::int64_t NowMs() noexcept {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QueueCore::QueueCore(MessageQueue& queue, ThreadContext& owner)
    : m_queue(queue),
      m_owner(&owner),
      m_incoming(64),
      m_head(0),
      m_count(0),
      m_sequence(0),
      m_shutdownPending(false),
      m_stop(false) {
    m_timeouts.reserve(16);
}

QueueCore::~QueueCore() = default;

QueueCore& QueueCore::Of(MessageQueue& queue) noexcept {
    return *queue.m_core;
}

void QueueCore::PushMessage(MessagePtr message, yu::SmartPtr<ManagedObject> target) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_count == m_incoming.size()) {
            std::vector<Incoming> larger(m_incoming.size() * 2);
            for (std::size_t i = 0; i < m_count; ++i) {
                larger[i] = std::move(m_incoming[(m_head + i) % m_incoming.size()]);
            }
            m_incoming.swap(larger);
            m_head = 0;
        }
        Incoming& slot = m_incoming[(m_head + m_count) % m_incoming.size()];
        slot.message = std::move(message);
        slot.target = std::move(target);
        ++m_count;
    }
    if (!OnOwnerThread()) {
        m_queue.SignalNewMessages();
    }
}

std::int64_t QueueCore::AddTimeout(yu::SmartPtr<ManagedObject> target, std::int32_t delayMs) {
    std::int64_t id;
    {
        std::lock_guard<std::mutex> lock(m_lock);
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

bool QueueCore::PopIncoming(Incoming& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_count == 0) {
        return false;
    }
    out = std::move(m_incoming[m_head]);
    m_head = (m_head + 1) % m_incoming.size();
    --m_count;
    return true;
}

bool QueueCore::PopDueTimeout(std::int64_t now, std::uint64_t armedBefore, Timeout& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_timeouts.empty()) {
        return false;
    }
    const Timeout& first = m_timeouts.front();
    if (first.due > now || first.sequence > armedBefore) {
        return false;
    }
    std::pop_heap(m_timeouts.begin(), m_timeouts.end(), Later());
    out = std::move(m_timeouts.back());
    m_timeouts.pop_back();
    return true;
}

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
    bool any = false;
    Incoming incoming;
    for (std::size_t i = 0; i < present && PopIncoming(incoming); ++i) {
        any = true;
        Deliver(incoming);
    }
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

void QueueCore::Deliver(Incoming& incoming) {
    MessagePtr message = std::move(incoming.message);
    yu::SmartPtr<ManagedObject> target = std::move(incoming.target);
    AnswerGuard answer(*message);
    QueueEvent event{QueueEvent::Kind::Message, message, 0};
    m_queue.ForwardMessagesToHandler(*target, event);
}

void QueueCore::AddRoot(ManagedObject* root) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_roots.push_back(root);
}

void QueueCore::RemoveRoot(ManagedObject* root) noexcept {
    std::lock_guard<std::mutex> lock(m_lock);
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), root), m_roots.end());
}

void QueueCore::DeliverShutdown() {
    m_queue.QueueSpecificPreShutdown();
    std::vector<yu::SmartPtr<ManagedObject>> roots;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (ManagedObject* root : m_roots) {
            if (root->GetReferenceCount() > 0) {
                roots.emplace_back(root);
            }
        }
    }
    for (auto& root : roots) {
        m_queue.ForwardShutdownToHandler(*root);
    }
}

void QueueCore::Clear() {
    std::vector<Incoming> incoming;
    std::vector<Timeout> timeouts;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        incoming.swap(m_incoming);
        timeouts.swap(m_timeouts);
        m_incoming.resize(64);
        m_head = m_count = 0;
    }
    for (Incoming& item : incoming) {
        if (item.message) {
            MessageAccess::SetStatus(*item.message, MessageStatus::NoSuchObject);
            SendAnswer(*item.message);
        }
    }
}

}  // namespace yom::detail
