#pragma once

#include <cstdint>
#include <string>

#include "yom/api.h"
#include "yom/message.h"
#include "yu/common_allocated.h"
#include "yu/ref_counted.h"

namespace yom {

class ManagedObject;

namespace detail {
class QueueCore;
}

// One unit of work that a queue hands to one of its objects.
struct QueueEvent {
    enum class Kind { Message, Timeout };
    Kind kind;
    MessagePtr message;      // for Kind::Message
    std::int64_t timeoutId;  // for Kind::Timeout
};

// The queue that serves managed objects on the thread that created it: incoming messages,
// replies, time-outs and shut-down for its objects are handled on that thread, when the thread
// waits in RunMessageLoop or (WindowsMessageQueue) in the thread's Windows message loop; inside
// a two-way DeliverMessage only the incoming calls are.
class YOM_API MessageQueue : public yu::RefCounted, public yu::CommonAllocated {
  public:
    MessageQueue();
    ~MessageQueue() override;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Serves the queue until StopMessageLoop, or until the exchange is shut down or (in a peer)
    // loses its main exchange.
    virtual void RunMessageLoop();
    // Runs on the queue's thread before the queue shuts down.
    virtual void QueueSpecificPreShutdown();
    // Milliseconds until the next time-out is due: 0 when one is due, -1 when none is armed.
    virtual int CheckTimeRemaining();
    // Tells a root served by this queue that the queue shuts down: the default releases the
    // root's managed children.
    virtual void ForwardShutdownToHandler(ManagedObject& handler);
    // Hands one message or time-out to its object (HandleMessage, HandleTimeoutEvent).
    virtual void ForwardMessagesToHandler(ManagedObject& handler, const QueueEvent& event);
    // Runs on the queue's thread when it was woken for new work; the default polls.
    virtual void OnWakeup();
    // Blocks the queue's thread until new work may be there or timeoutMs passed (-1: no limit).
    virtual bool WaitForNewMessages(int timeoutMs);
    // Called (on any thread) after work was added for this queue.
    virtual void SignalNewMessages();
    // Handles the work that is there now: messages and due time-outs. True if any was handled.
    virtual bool PollNewMessages();
    // Runs after the set of armed time-outs changed (the Windows queue re-arms its timer).
    virtual void QueueSpecificTimeoutWork();
    virtual void QueueSpecificAddDebugInfo(std::string& info) const;

    const char* GetDebugClassName() const override;

    // Makes RunMessageLoop return; callable from any thread.
    void StopMessageLoop();

  private:
    friend class detail::QueueCore;
    detail::QueueCore* m_core;
};

}  // namespace yom
