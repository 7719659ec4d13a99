// MsgWaitForMultipleObjects: one poll() over the objects' descriptors and the queue's eventfd.
// Posted messages and timers wake it only when they arrived since the thread last looked at its
// queue (GetMessageA, PeekMessageA); pending sent messages always do.
#include <algorithm>
#include <optional>

#include "queue_wait.h"
#include "timers.h"

namespace ywin32 {
namespace {

// Requires the user lock. QS_POSTMESSAGE and QS_ALLPOSTMESSAGE are tested separately because a
// caller may ask for either one. Timers have no stored bit; whether one fell due is worked out
// from `now`.
bool QueueSignalledLocked(const ThreadQueue& queue, DWORD mask, TimePoint now) {
    return ((mask & QS_SENDMESSAGE) != 0 && !queue.sent.empty()) ||
           ((mask & QS_POSTMESSAGE) != 0 && (queue.changed_bits & QS_POSTMESSAGE) != 0) ||
           ((mask & QS_ALLPOSTMESSAGE) != 0 && (queue.changed_bits & QS_ALLPOSTMESSAGE) != 0) ||
           ((mask & QS_TIMER) != 0 && TimerChangedLocked(queue, now));
}

// An empty value means no limit, so the other one wins. The result is empty only when both are,
// and the wait is then endless.
std::optional<TimePoint> Earliest(const std::optional<TimePoint>& a,
                                  const std::optional<TimePoint>& b) {
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return std::min(*a, *b);
}

}  // namespace
}  // namespace ywin32

extern "C" {

DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                       DWORD milliseconds, DWORD wakeMask) {
    using namespace ywin32;
    // The queue takes the poll slot after the objects, so one of the MAXIMUM_WAIT_OBJECTS slots
    // has to stay free.
    if (count > MAXIMUM_WAIT_OBJECTS - 1 || (count > 0 && handles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (waitAll) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    WaitSet objects;
    if (!objects.Resolve(handles, count)) {
        return WAIT_FAILED;
    }
    ThreadQueue& self = *CurrentQueue();
    std::optional<TimePoint> deadline;
    if (milliseconds != INFINITE) {
        deadline = After(Now(), milliseconds);
    }
    for (;;) {
        UserLock lock = LockUser();
        const TimePoint now = Now();
        const bool queue_ready = QueueSignalledLocked(self, wakeMask, now);
        const bool expired = deadline && now >= *deadline;
        // Without objects there is nothing left to poll, so the answer is given here. Queue input
        // wins over an expired deadline.
        if ((queue_ready || expired) && count == 0) {
            return queue_ready ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
        }
        // When the answer is already known, a deadline of `now` makes the poll return at once. The
        // poll is still needed, because a signalled object takes precedence over the queue and
        // over the timeout.
        std::optional<TimePoint> wake_at = now;
        if (!queue_ready && !expired) {
            const bool timers = (wakeMask & QS_TIMER) != 0;
            wake_at = Earliest(deadline, timers ? NextTimerChangeLocked(self) : std::nullopt);
        }
        if (!WaitForWake(self, lock, wake_at, &objects)) {
            return WAIT_FAILED;
        }
        lock.unlock();
        if (const std::optional<size_t> index = objects.FirstSignalled()) {
            return WAIT_OBJECT_0 + static_cast<DWORD>(*index);
        }
        // Uses the value from before the poll; input that arrived during it is found in the next
        // round. With three objects the queue is reported as WAIT_OBJECT_0 + 3.
        if (queue_ready) {
            return WAIT_OBJECT_0 + count;
        }
        if (expired) {
            return WAIT_TIMEOUT;
        }
    }
}
}
