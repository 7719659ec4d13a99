#include "session/events/exception_safe_queue.h"

#include <stdexcept>

namespace lmplugin {

ExceptionSafeQueue::ExceptionSafeQueue(bool /*unused*/) {}

ExceptionSafeQueue::~ExceptionSafeQueue() = default;

int ExceptionSafeQueue::CheckTimeRemaining() {
    try {
        return yom::WindowsMessageQueue::CheckTimeRemaining();
    } catch (const std::runtime_error&) {
        return -1;
    }
}

void ExceptionSafeQueue::ForwardShutdownToHandler(yom::ManagedObject& handler) {
    try {
        yom::WindowsMessageQueue::ForwardShutdownToHandler(handler);
    } catch (const std::runtime_error&) {
        // Dropped: the actor's other roots still hear of the shutdown.
    }
}

void ExceptionSafeQueue::ForwardMessagesToHandler(yom::ManagedObject& handler,
                                                  const yom::QueueEvent& event) {
    try {
        yom::WindowsMessageQueue::ForwardMessagesToHandler(handler, event);
    } catch (const std::runtime_error&) {
        // Dropped: a two-way caller has its error answer already, later work still arrives.
    }
}

}  // namespace lmplugin
