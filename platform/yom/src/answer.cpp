/*
 * Carries the outcome of a handled two-way message back to its caller: as a reply frame when it
 * came over a connection, else straight into the calling thread's context in this process.
 */
#include "answer.h"

#include "exchange_core.h"
#include "message_access.h"
#include "thread_context.h"

namespace yom::detail {

void SendAnswer(Message& message) noexcept {
    if (MessageAccess::Answered(message)) {
        return;
    }
    std::uint32_t callId = MessageAccess::CallId(message);
    std::uint32_t replyContext = MessageAccess::ReplyContext(message);
    auto* origin = static_cast<Connection*>(MessageAccess::Origin(message));
    bool hasReply =
        MessageAccess::ReplyStarted(message) && message.GetStatus() == MessageStatus::Normal;
    if (origin != nullptr) {
        yu::SmartPtr<Connection> connection(origin);
        MessageAccess::MarkAnswered(message);
        try {
            ExchangeCore::Instance().SendReply(
                *connection, callId, replyContext, message.GetStatus(),
                hasReply ? message.Data() : nullptr, hasReply ? message.Size() : 0);
        } catch (const std::exception&) {
            ExchangeCore::Instance().CloseConnection(*connection);
        }
        return;
    }
    if (!hasReply) {
        MessageAccess::Clear(message);
    }
    MessageAccess::MarkAnswered(message);
    yu::SmartPtr<ThreadContext> context = ThreadContext::Find(replyContext);
    // A thread that completed a call of its own is running already, so only another thread is
    // signalled.
    if (context && context->CompleteLocalCall(callId, message.GetStatus()) &&
        !context->IsCurrent()) {
        context->Wake().Signal();
    }
}

AnswerGuard::~AnswerGuard() {
    // The count is compared with the one at construction: a guard made during an unwinding starts
    // at 1 and still sees 1, so its handler did not throw. An error status already set stays.
    if (std::uncaught_exceptions() > m_exceptions &&
        m_message.GetStatus() == MessageStatus::Normal) {
        MessageAccess::SetStatus(m_message, MessageStatus::HandlerFailed);
    }
    SendAnswer(m_message);
}

}  // namespace yom::detail
