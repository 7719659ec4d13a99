#pragma once

#include "yom/windows_message_queue.h"

namespace lmplugin {

// The queue of the module session's actors: a yom::WindowsMessageQueue that drops a
// std::runtime_error (or an error derived from it, such as the one a proxy throws for a reply it
// cannot read) while it hands work to a handler, and then goes on as its base does. Every other
// exception passes out unchanged.
class ExceptionSafeQueue : public yom::WindowsMessageQueue {
  public:
    // The flag is not used.
    explicit ExceptionSafeQueue(bool unused);
    ~ExceptionSafeQueue() override;

    // The base's value; -1 when the base fails with a std::runtime_error.
    int CheckTimeRemaining() override;
    void ForwardShutdownToHandler(yom::ManagedObject& handler) override;
    void ForwardMessagesToHandler(yom::ManagedObject& handler,
                                  const yom::QueueEvent& event) override;
};

}  // namespace lmplugin
