#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "connection.h"
#include "queued_message.h"
#include "yom/managed_object.h"
#include "yom/message.h"
#include "yu/smart_ptr.h"

namespace yom::detail {

class ExchangeCore;
class QueueCore;
class ThreadContext;

// Takes the frames that one thread reads, a read buffer at a time. A call for an object of the
// reader's own queues runs at once on the reader, unless that queue still holds earlier work;
// calls for other threads' queues are gathered and handed over when the buffer is done, or
// before a reply, under one lock and with one wake-up per queue. Replies complete the calls that
// wait for them.
class FrameRouter final : public FrameHandler {
  public:
    explicit FrameRouter(ThreadContext& reader);
    FrameRouter(const FrameRouter&) = delete;
    FrameRouter& operator=(const FrameRouter&) = delete;

    bool OnFrame(Connection& connection, const std::uint8_t* body, std::size_t size) override;
    void OnBufferEnd() override;
    void OnReadEnd() noexcept override;

  private:
    bool OnCall(Connection& connection, const std::uint8_t* body, std::size_t size);
    bool OnReply(Connection& connection, const std::uint8_t* body, std::size_t size);
    bool OnTable(Connection& connection, const std::uint8_t* body, std::size_t size);
    // The object with an id, or null; the router holds a reference on it (m_target).
    ManagedObject* Target(std::uint32_t id);
    void Route(QueueCore& queue, MessagePtr message);
    void HandOver();
    // Answers the gathered two-way calls as gone and forgets them all.
    void DropGathered() noexcept;
    // A message to fill: the one kept from the last call handled here, or a new one.
    MessagePtr FreshMessage();
    void Keep(MessagePtr& message) noexcept;

    ExchangeCore& m_core;
    ThreadContext& m_reader;
    // Consecutive calls mostly go to one object: it is looked up once per buffer.
    std::uint32_t m_targetId;
    yu::SmartPtr<ManagedObject> m_target;
    // A message that its handler let go, for the next call.
    MessagePtr m_spare;
    // Calls for other threads' queues, in arrival order, with their queues.
    std::vector<QueuedMessage> m_gathered;
    std::vector<QueueCore*> m_gatheredQueues;
};

}  // namespace yom::detail
