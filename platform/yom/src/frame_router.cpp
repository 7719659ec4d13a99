#include "frame_router.h"

#include <map>
#include <string>

#include "answer.h"
#include "exchange_core.h"
#include "frame.h"
#include "managed_access.h"
#include "message_access.h"
#include "method_tables.h"
#include "object_table.h"
#include "queue_core.h"
#include "thread_context.h"
#include "wire.h"

namespace yom::detail {

FrameRouter::FrameRouter(ThreadContext& reader)
    : m_core(ExchangeCore::Instance()), m_reader(reader), m_targetId(0) {}

bool FrameRouter::OnFrame(Connection& connection, const std::uint8_t* body, std::size_t size) {
    // Until admission is done, every frame goes to Admit whatever its kind, so no call or reply is
    // acted on before then.
    if (connection.GetState() == Connection::State::Admitting) {
        return m_core.Admit(connection, body, size);
    }
    switch (body[0]) {
        case frame::kCall:
            return OnCall(connection, body, size);
        case frame::kReply:
            return OnReply(connection, body, size);
        case frame::kTable:
            return OnTable(connection, body, size);
        case frame::kAttach:
            return m_core.AnswerAttach(connection, body, size);
        default:
            return false;
    }
}

void FrameRouter::OnBufferEnd() {
    HandOver();
    OnReadEnd();
}

// Drops the object remembered from the last call, so that it is not kept alive.
void FrameRouter::OnReadEnd() noexcept {
    m_target = nullptr;
    m_targetId = 0;
}

bool FrameRouter::OnCall(Connection& connection, const std::uint8_t* body, std::size_t size) {
    if (size < frame::kCallHeader) {
        return false;
    }
    std::uint32_t target = wire::Get32(body + 1);
    std::uint16_t tableIndex = wire::Get16(body + 5);
    std::uint16_t method = wire::Get16(body + 7);
    bool twoWay = (body[9] & frame::kFlagNeedsReply) != 0;
    std::uint32_t callId = wire::Get32(body + 10);
    std::uint32_t replyContext = wire::Get32(body + 14);
    // A two-way call must carry a nonzero id and a one-way call must carry 0. Flag set with id 0
    // compares true with true, flag clear with id 7 compares false with false, and both are
    // refused.
    if (twoWay == (callId == 0)) {
        return false;
    }
    const std::uint8_t* values = body + frame::kCallHeader;
    std::size_t valuesSize = size - frame::kCallHeader;
    if (target == frame::kExchangeObject) {
        m_core.OnServiceCall(connection, method, callId, replyContext, values, valuesSize);
        return true;
    }
    ManagedObject* object = Target(target);
    MessageQueue* queue = object != nullptr ? ManagedAccess::Queue(*object) : nullptr;
    if (queue == nullptr) {
        // A missing target is no protocol error: the caller is told, a one-way call is dropped,
        // and the connection stays open.
        if (twoWay) {
            m_core.SendReply(connection, callId, replyContext, MessageStatus::NoSuchObject, nullptr,
                             0);
        }
        return true;
    }
    MessagePtr message = FreshMessage();
    MessageAccess::Assign(*message, values, valuesSize);
    MessageAccess::SetMethod(*message, tableIndex, method);
    MessageAccess::SetNeedsReply(*message, twoWay);
    if (twoWay) {
        MessageAccess::SetOrigin(*message, &connection, callId, replyContext);
    }
    Route(QueueCore::Of(*queue), std::move(message));
    return true;
}

ManagedObject* FrameRouter::Target(std::uint32_t id) {
    if (id != m_targetId || !m_target) {
        m_target = ObjectTable::Instance().Find(id);
        m_targetId = id;
    }
    return m_target.get();
}

void FrameRouter::Route(QueueCore& queue, MessagePtr message) {
    // The item takes its own reference on the target, so the object outlives Forget until the
    // queue's thread gets to it.
    if (&queue.Owner() != &m_reader) {
        m_gathered.push_back({std::move(message), m_target});
        m_gatheredQueues.push_back(&queue);
        return;
    }
    if (queue.HoldsMessages()) {
        // Behind the work that the queue holds, which its own loop serves next.
        QueuedMessage item{std::move(message), m_target};
        queue.PushMessages(&item, 1);
        return;
    }
    // Earlier calls for other threads go out first; otherwise they would wait until this handler
    // returns.
    HandOver();
    // The router's reference keeps the target alive while it handles the message; a read nested
    // in the handler may look up another target meanwhile.
    std::uint32_t id = m_targetId;
    yu::SmartPtr<ManagedObject> target = std::move(m_target);
    m_targetId = 0;
    queue.Deliver(message, *target);
    // Restored only if no nested read has left a newer target in place.
    if (!m_target) {
        m_target = std::move(target);
        m_targetId = id;
    }
    Keep(message);
}

MessagePtr FrameRouter::FreshMessage() {
    if (m_spare) {
        return std::move(m_spare);
    }
    return MessagePtr(new Message());
}

void FrameRouter::Keep(MessagePtr& message) noexcept {
    // Only a message that nobody else holds (the handler kept no reference) is reused.
    if (!m_spare && message->GetReferenceCount() == 1) {
        // Only one spare is kept; with a spare already present, the message is simply left to its
        // holder.
        MessageAccess::Recycle(*message);
        m_spare = std::move(message);
    }
}

void FrameRouter::HandOver() {
    if (m_gathered.empty()) {
        return;
    }
    // However the hand-over ends, what was not handed over does not stay behind.
    struct Leftovers {
        FrameRouter& router;
        ~Leftovers() { router.DropGathered(); }
    } leftovers{*this};
    std::size_t count = m_gathered.size();
    // Pushes each run of neighbours with the same queue in one go, which keeps arrival order.
    // Queues A, A, B, A give three pushes: items 0 to 1, item 2, item 3.
    for (std::size_t first = 0; first < count;) {
        QueueCore* queue = m_gatheredQueues[first];
        std::size_t end = first + 1;
        while (end < count && m_gatheredQueues[end] == queue) {
            ++end;
        }
        queue->PushMessages(m_gathered.data() + first, end - first);
        first = end;
    }
}

void FrameRouter::DropGathered() noexcept {
    for (QueuedMessage& item : m_gathered) {
        // An item without a message has nothing left to answer.
        if (item.message) {
            MessageAccess::SetStatus(*item.message, MessageStatus::NoSuchObject);
            SendAnswer(*item.message);
        }
    }
    m_gathered.clear();
    m_gatheredQueues.clear();
}

bool FrameRouter::OnReply(Connection& connection, const std::uint8_t* body, std::size_t size) {
    if (size < frame::kReplyHeader || size - frame::kReplyHeader > frame::kMaxValues ||
        body[9] > static_cast<std::uint8_t>(MessageStatus::HandlerFailed)) {
        return false;
    }
    std::uint32_t callId = wire::Get32(body + 1);
    std::uint32_t contextId = wire::Get32(body + 5);
    auto status = static_cast<MessageStatus>(body[9]);
    const std::uint8_t* values = body + frame::kReplyHeader;
    std::size_t valuesSize = size - frame::kReplyHeader;
    // The calls that the peer sent before its reply reach their queues before the reply lets
    // the waiting thread go on.
    HandOver();
    if (contextId == m_reader.Id()) {
        m_reader.CompleteCall(connection, callId, status, values, valuesSize);
        return true;
    }
    yu::SmartPtr<ThreadContext> context = ThreadContext::Find(contextId);
    if (context && context->CompleteCall(connection, callId, status, values, valuesSize)) {
        context->Wake().Signal();
    }
    return true;
}

bool FrameRouter::OnTable(Connection& connection, const std::uint8_t* body, std::size_t size) {
    std::string interfaceName;
    std::map<std::string, std::uint16_t> table;
    bool known = false;
    if (!ReadTableValues(body + 1, size - 1, interfaceName, known, table)) {
        return false;
    }
    // A table that reads well but is not known is skipped, and the connection goes on.
    if (known) {
        connection.StoreTable(interfaceName, std::move(table));
    }
    return true;
}

}  // namespace yom::detail
