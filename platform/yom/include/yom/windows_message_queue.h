#pragma once

#include "yom/api.h"
#include "yom/message_queue.h"

namespace yom {

namespace detail {
class WindowBinding;
}

// A queue served by its thread's Windows message loop: new work posts a message to a
// message-only window of the queue's thread and time-outs run on a Windows timer of that window,
// so that GetMessage/DispatchMessage in the thread's own loop delivers everything.
class YOM_API WindowsMessageQueue : public MessageQueue {
  public:
    WindowsMessageQueue();
    ~WindowsMessageQueue() override;

    // A GetMessage/DispatchMessage loop that ends with StopMessageLoop or the exchange.
    void RunMessageLoop() override;
    void QueueSpecificPreShutdown() override;
    void SignalNewMessages() override;
    void QueueSpecificTimeoutWork() override;
    const char* GetDebugClassName() const override;

  private:
    detail::WindowBinding* m_binding;
};

}  // namespace yom
