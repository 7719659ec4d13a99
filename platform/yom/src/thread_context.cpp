/*
 * Gives each thread one context, reached through a thread-local pointer on its own thread and by
 * id through a process-wide registry from others. A waiting thread pushes a PendingCall from its
 * stack, and whoever brings the answer or the failure changes the call's state under that
 * context's m_lock. FailCalls takes the registry's lock first and a context's m_lock inside it, so
 * code that holds m_lock must not go for the registry. The reference taken in Current() is given
 * back by the pthread key's destructor as the thread ends.
 */
#include "thread_context.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "connection.h"
#include "message_access.h"
#include "queue_core.h"
#include "thread_key.h"
#include "yom/message_queue.h"

namespace yom::detail {
namespace {

struct Registry {
    // Guards contexts, whose pointers hold no reference: a context enters itself when constructed
    // and erases itself when destroyed. nextId is atomic and is used without the lock.
    std::mutex lock;
    std::unordered_map<std::uint32_t, ThreadContext*> contexts;
    std::atomic<std::uint32_t> nextId{1};
};

Registry& TheRegistry() {
    static Registry* registry = new Registry();  // outlives every thread's context
    return *registry;
}

// Only its address matters: it differs between living threads and so identifies the thread.
thread_local char t_threadMarker;
// The key's value, where the call path reads it without a key lookup (where thread_local is
// native).
thread_local ThreadContext* t_current = nullptr;

// The thread's reference on its context, released when the thread ends.
void ReleaseContext(void* context) {
    // Cleared before the release, because another holder's reference may keep the context alive
    // after this thread has given it up.
    t_current = nullptr;
    yu::ReleaseReference(static_cast<ThreadContext*>(context), &t_threadMarker);
}

pthread_key_t ContextKey() {
    static const pthread_key_t key = MakeThreadKey(ReleaseContext);
    return key;
}

}  // namespace

ThreadContext& ThreadContext::Current() {
    if (t_current == nullptr) {
        auto* context = new ThreadContext();
        context->AddReference(&t_threadMarker);
        pthread_setspecific(ContextKey(), context);
        t_current = context;
    }
    return *t_current;
}

ThreadContext* ThreadContext::IfAny() noexcept {
    return t_current;
}

yu::SmartPtr<ThreadContext> ThreadContext::Find(std::uint32_t id) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    auto found = registry.contexts.find(id);
    // A context whose last reference has gone stays listed until its destructor gets this lock; a
    // count of 0 keeps it from being handed out again.
    if (found == registry.contexts.end() || found->second->GetReferenceCount() == 0) {
        return nullptr;
    }
    return found->second;
}

void ThreadContext::FailCalls(const Connection* connection, ErrorKind failure, bool wakeAll) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    for (auto& entry : registry.contexts) {
        // Fail stands first so that it runs even with wakeAll. It has released m_lock by the time
        // of the signal, so the woken thread can read its call's state.
        if (entry.second->Fail(connection, failure) || wakeAll) {
            entry.second->m_wake.Signal();
        }
    }
}

ThreadContext::ThreadContext()
    : m_id(TheRegistry().nextId.fetch_add(1)), m_thread(&t_threadMarker), m_router(*this) {
    m_calls.reserve(16);
    m_claims.reserve(8);
    m_openCache.reserve(4);
    m_polled.reserve(8);
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    registry.contexts[m_id] = this;
}

ThreadContext::~ThreadContext() {
    // What runs on this thread while the members go finds no context.
    if (IfAny() == this) {
        // Keeps the key's destructor from getting this pointer again when the thread ends.
        pthread_setspecific(ContextKey(), nullptr);
        t_current = nullptr;
    }
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    registry.contexts.erase(m_id);
}

bool ThreadContext::IsCurrent() const noexcept {
    return m_thread == &t_threadMarker;
}

void ThreadContext::PushCall(PendingCall& call) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back(&call);
}

void ThreadContext::PopCall(PendingCall& call) noexcept {
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = std::find(m_calls.rbegin(), m_calls.rend(), &call);
    if (found != m_calls.rend()) {
        // base() of a reverse iterator points one element further on, hence the step: with calls
        // a, b, c and found at c, next(found).base() is c itself.
        m_calls.erase(std::next(found).base());
    }
}

PendingCall::State ThreadContext::CallState(const PendingCall& call) {
    std::lock_guard<std::mutex> lock(m_lock);
    return call.state;
}

bool ThreadContext::CompleteCall(Connection& from, std::uint32_t callId, MessageStatus status,
                                 const std::uint8_t* values, std::size_t size) {
    std::lock_guard<std::mutex> lock(m_lock);
    PendingCall* call = Waiting(callId);
    // The id alone is not enough: the answer must come over the connection that the call went out
    // on. On false the message is untouched.
    if (call == nullptr || call->connection != &from ||
        !from.HasSent(call->frameEnd.load(std::memory_order_acquire))) {
        return false;
    }
    // An error answer holds no values, whatever the peer sent with it.
    MessageAccess::Assign(*call->message, values, status == MessageStatus::Normal ? size : 0);
    MessageAccess::SetStatus(*call->message, status);
    // Set after the message is filled and under the same lock, so a waiter that sees Done in
    // CallState finds the whole reply. Waking the waiter is left to the caller.
    call->state = PendingCall::State::Done;
    return true;
}

bool ThreadContext::CompleteLocalCall(std::uint32_t callId, MessageStatus status) {
    std::lock_guard<std::mutex> lock(m_lock);
    PendingCall* call = Waiting(callId);
    if (call == nullptr) {
        return false;
    }
    MessageAccess::SetStatus(*call->message, status);
    call->state = PendingCall::State::Done;
    return true;
}

// Lock held: the waiting call with callId, the innermost first.
PendingCall* ThreadContext::Waiting(std::uint32_t callId) noexcept {
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it) {
        if ((*it)->callId == callId && (*it)->state == PendingCall::State::Waiting) {
            return *it;
        }
    }
    return nullptr;
}

bool ThreadContext::Fail(const Connection* connection, ErrorKind failure) {
    std::lock_guard<std::mutex> lock(m_lock);
    bool any = false;
    for (PendingCall* call : m_calls) {
        // With calls pending on A, on B and to a local object, null matches the first two and &A
        // only the first; calls already Done keep their result.
        bool matches =
            connection == nullptr ? call->connection != nullptr : call->connection == connection;
        if (matches && call->state == PendingCall::State::Waiting) {
            call->state = PendingCall::State::Failed;
            call->failure = failure;
            any = true;
        }
    }
    return any;
}

void ThreadContext::AddQueue(MessageQueue* queue) {
    m_queues.Add(queue);
}

void ThreadContext::RemoveQueue(MessageQueue* queue) noexcept {
    m_queues.Remove(queue);
}

bool ThreadContext::ServeQueues() {
    bool any = false;
    yu::SmartPtr<MessageQueue> queue;
    for (std::size_t i = 0; m_queues.At(i, queue); ++i) {
        // The poll comes before "|| any", so a queue is served even when an earlier one had work.
        any = (queue && queue->PollNewMessages()) || any;
    }
    return any;
}

bool ThreadContext::ServeCalls() {
    bool any = false;
    yu::SmartPtr<MessageQueue> queue;
    for (std::size_t i = 0; m_queues.At(i, queue); ++i) {
        any = (queue && QueueCore::Of(*queue).PollCalls()) || any;
    }
    return any;
}

int ThreadContext::TimeRemaining() {
    int nearest = -1;
    yu::SmartPtr<MessageQueue> queue;
    for (std::size_t i = 0; m_queues.At(i, queue); ++i) {
        int remaining = queue ? queue->CheckTimeRemaining() : -1;
        // Negative means no time-out: queues that answer 40, -1 and 15 give 40, 40 and then 15.
        if (remaining >= 0 && (nearest < 0 || remaining < nearest)) {
            nearest = remaining;
        }
    }
    return nearest;
}

}  // namespace yom::detail
