#include "yom/message_queue.h"

#include "exchange_core.h"
#include "managed_access.h"
#include "message_access.h"
#include "queue_core.h"
#include "serve.h"
#include "thread_context.h"
#include "yom/managed_object.h"

namespace yom {
namespace {

// The loop ends when asked to, or when the exchange that it served goes away.
class LoopEnds : public detail::WaitCondition {
  public:
    explicit LoopEnds(detail::QueueCore& core)
        : m_core(core),
          m_served(core.ServesExchange(detail::ExchangeCore::Instance().IsActive())) {}
    bool Met() override {
        return m_core.TakeStop() || (m_served && !detail::ExchangeCore::Instance().IsActive());
    }

  private:
    detail::QueueCore& m_core;
    bool m_served;
};

}  // namespace

MessageQueue::MessageQueue() : m_core(nullptr) {
    detail::ThreadContext& owner = detail::ThreadContext::Current();
    m_core = new detail::QueueCore(*this, owner, detail::ExchangeCore::Instance().IsActive());
    owner.AddQueue(this);
}

MessageQueue::~MessageQueue() {
    // Needs the core for its owner, so it comes before the delete; the context should not list a
    // queue whose core is gone.
    m_core->Owner().RemoveQueue(this);
    m_core->Clear();
    delete m_core;
}

void MessageQueue::RunMessageLoop() {
    LoopEnds ends(*m_core);
    detail::ServeUntil(m_core->Owner(), nullptr, detail::Serving::Turns, ends);
}

void MessageQueue::QueueSpecificPreShutdown() {}

int MessageQueue::CheckTimeRemaining() {
    return m_core->TimeRemaining();
}

void MessageQueue::ForwardShutdownToHandler(ManagedObject& handler) {
    detail::ManagedAccess::ReleaseChildren(handler);
}

void MessageQueue::ForwardMessagesToHandler(ManagedObject& handler, const QueueEvent& event) {
    if (event.kind == QueueEvent::Kind::Timeout) {
        handler.HandleTimeoutEvent(event.timeoutId);
        return;
    }
    try {
        handler.HandleMessage(event.message);
    } catch (...) {
        // Only a status that is still Normal is replaced, so a more specific failure set earlier
        // survives. The exception then goes on to the caller.
        if (event.message && event.message->GetStatus() == MessageStatus::Normal) {
            detail::MessageAccess::SetStatus(*event.message, MessageStatus::HandlerFailed);
        }
        throw;
    }
}

void MessageQueue::OnWakeup() {
    PollNewMessages();
    QueueSpecificTimeoutWork();
}

bool MessageQueue::WaitForNewMessages(int timeoutMs) {
    detail::ThreadContext& owner = m_core->Owner();
    detail::Poller& poller = owner.GetPoller();
    owner.BeginWait();
    poller.Clear();
    poller.Add(owner.Wake());
    bool woken = poller.Wait(timeoutMs);
    // Uses up the signal, so that the next wait does not return at once for an old one.
    owner.Wake().Consume();
    return woken;
}

void MessageQueue::SignalNewMessages() {
    m_core->Owner().Wake().Signal();
}

bool MessageQueue::PollNewMessages() {
    return m_core->Poll();
}

void MessageQueue::QueueSpecificTimeoutWork() {
    // On the owner thread no signal is needed, since the thread to be woken is the one running
    // this.
    if (!m_core->OnOwnerThread()) {
        SignalNewMessages();
    }
}

void MessageQueue::QueueSpecificAddDebugInfo(std::string& info) const {
    info += GetDebugClassName();
    info += " of thread context ";
    info += std::to_string(m_core->Owner().Id());
}

const char* MessageQueue::GetDebugClassName() const {
    return "yom::MessageQueue";
}

void MessageQueue::StopMessageLoop() {
    // The request is recorded before the signal, so the owner finds it when it wakes.
    m_core->RequestStop();
    m_core->Owner().Wake().Signal();
}

}  // namespace yom
