// SetTimer and KillTimer; due timers become WM_TIMER messages when the owning thread looks at its
// queue and no posted message is waiting.
#include "timers.h"

#include <algorithm>

#include "window_tree.h"

namespace ywin32 {
namespace {

bool TimerPasses(const Timer& timer, const MessageFilter& filter) {
    return filter.MatchesMessage(WM_TIMER) && filter.MatchesWindow(timer.window);
}

// Keeps the interval within the two limits, so an elapse of 0 is raised to USER_TIMER_MINIMUM.
DWORD ClampElapse(UINT elapse) {
    return std::clamp<DWORD>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
}

// The pointer leads into the vector and must not be kept once a timer is added or removed.
Timer* FindTimer(ThreadQueue& queue, HWND window, UINT_PTR id) {
    const auto it = std::find_if(queue.timers.begin(), queue.timers.end(),
                                 [&](const Timer& t) { return t.window == window && t.id == id; });
    return it == queue.timers.end() ? nullptr : &*it;
}

// Looks through every registered queue, not just the caller's, and so requires the user lock.
bool IsWindowlessTimerIdInUse(UINT_PTR id) {
    for (const auto& entry : UserState::Get().queues) {
        if (FindTimer(*entry.second, nullptr, id) != nullptr) {
            return true;
        }
    }
    return false;
}

// Ids of timers without a window are unique in the process, counting down from 0x7FFF.
UINT_PTR NewWindowlessTimerId() {
    UserState& state = UserState::Get();
    for (;;) {
        const UINT_PTR id = state.next_timer_id;
        // Steps 3, 2, 1 and then back to 0x7FFF, skipping 0, which SetTimer returns for failure.
        state.next_timer_id = id == 1 ? 0x7FFF : id - 1;
        if (!IsWindowlessTimerIdInUse(id)) {
            return id;
        }
    }
}

}  // namespace

// Picks the timer that has been due longest among those the filter lets through; of two with the
// same due time, the earlier one in the vector wins.
Timer* FindDueTimerLocked(ThreadQueue& queue, const MessageFilter& filter, TimePoint now) {
    Timer* earliest = nullptr;
    for (Timer& timer : queue.timers) {
        if (timer.due <= now && TimerPasses(timer, filter) &&
            (earliest == nullptr || timer.due < earliest->due)) {
            earliest = &timer;
        }
    }
    return earliest;
}

// Counterpart of FindDueTimerLocked for timers still to come: those already due are left out, and
// the result is empty when no other passes the filter.
std::optional<TimePoint> NextTimerDueLocked(const ThreadQueue& queue, const MessageFilter& filter,
                                            TimePoint now) {
    std::optional<TimePoint> next;
    for (const Timer& timer : queue.timers) {
        if (timer.due > now && TimerPasses(timer, filter) && (!next || timer.due < *next)) {
            next = timer.due;
        }
    }
    return next;
}

// A timer counts only if it fell due after the last look and no later than `now`. With last_check
// 100 and now 150, one due at 120 counts, one due at 90 does not, and one due at 160 is still to
// come.
bool TimerChangedLocked(const ThreadQueue& queue, TimePoint now) {
    return std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer& timer) {
        return timer.due > queue.last_check && timer.due <= now;
    });
}

// Uses the same lower bound as TimerChangedLocked. If a timer due before last_check were included,
// a wait would end at once, find nothing changed and start again without ever blocking.
std::optional<TimePoint> NextTimerChangeLocked(const ThreadQueue& queue) {
    std::optional<TimePoint> next;
    for (const Timer& timer : queue.timers) {
        if (timer.due > queue.last_check && (!next || timer.due < *next)) {
            next = timer.due;
        }
    }
    return next;
}

void RemoveWindowTimersLocked(ThreadQueue& queue, HWND window) {
    queue.timers.erase(std::remove_if(queue.timers.begin(), queue.timers.end(),
                                      [&](const Timer& t) { return t.window == window; }),
                       queue.timers.end());
}

bool IsTimerProcLocked(const ThreadQueue& queue, TIMERPROC proc) {
    return std::any_of(queue.timers.begin(), queue.timers.end(),
                       [&](const Timer& t) { return t.proc == proc; });
}

}  // namespace ywin32

extern "C" {

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
    using namespace ywin32;
    const std::shared_ptr<ThreadQueue>& self = CurrentQueue();
    UserLock lock = LockUser();
    if (window != nullptr) {
        const Window* owner = FindWindowOrFailLocked(window);
        if (owner == nullptr) {
            return 0;
        }
        // Only the thread that owns the window may set its timers. The timer therefore goes into
        // the calling thread's own queue, and no other thread has to be woken.
        if (owner->queue != self) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    const TimePoint due = After(Now(), ClampElapse(elapse));
    // Without a window, id 0 asks for a new timer. A nonzero windowless id that is not found also
    // gets a newly generated id, not the one passed in.
    Timer* existing = (window != nullptr || id != 0) ? FindTimer(*self, window, id) : nullptr;
    if (existing != nullptr) {
        existing->elapse = ClampElapse(elapse);
        existing->proc = timerProc;
        // Setting an existing timer again restarts its interval from now.
        existing->due = due;
        // The timer itself keeps id 0, but a returned 0 would mean failure, so the caller gets 1.
        return window != nullptr && id == 0 ? 1 : id;
    }
    const UINT_PTR timer_id = window != nullptr ? id : NewWindowlessTimerId();
    self->timers.push_back(Timer{window, timer_id, ClampElapse(elapse), timerProc, due});
    return window != nullptr && timer_id == 0 ? 1 : timer_id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
    using namespace ywin32;
    const std::shared_ptr<ThreadQueue>& self = CurrentQueue();
    UserLock lock = LockUser();
    ThreadQueue* queue = self.get();
    if (window != nullptr) {
        const Window* owner = FindWindowOrFailLocked(window);
        if (owner == nullptr) {
            return FALSE;
        }
        // Unlike in SetTimer this may be another thread's queue. It is null for a window without a
        // thread, which then fails like an unknown timer.
        queue = owner->queue.get();
    }
    Timer* timer = queue != nullptr ? FindTimer(*queue, window, id) : nullptr;
    if (timer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Turns the pointer back into an index: for the third timer, the difference is 2.
    queue->timers.erase(queue->timers.begin() + (timer - queue->timers.data()));
    return TRUE;
}
}
