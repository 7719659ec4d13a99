/*
 * Polls the queue's eventfd in the slot behind the objects, without the user lock, and takes the
 * lock again before returning.
 */
#include "queue_wait.h"

namespace ywin32 {

bool WaitForWake(ThreadQueue& queue, UserLock& lock, const std::optional<TimePoint>& deadline,
                 WaitSet* objects) {
    pollfd own_slot{};
    pollfd* slots = &own_slot;
    size_t count = 0;
    if (objects != nullptr) {
        slots = objects->slots.data();
        count = objects->count;
    }
    slots[count] = pollfd{queue.wake_fd.get(), POLLIN, 0};
    // Set before the unlock: WakeLocked writes to the eventfd only while this is true, so a
    // wake-up just before the poll is not lost.
    queue.waiting = true;
    lock.unlock();
    const bool polled = PollUntil(slots, count + 1, deadline);
    if (polled && (slots[count].revents & POLLIN) != 0) {
        DrainEventFd(queue.wake_fd.get());
    }
    lock.lock();
    queue.waiting = false;
    return polled;
}

}  // namespace ywin32
