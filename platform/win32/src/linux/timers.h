// Timer bookkeeping of a thread's queue. Every function here requires the user lock.
#pragma once

#include <optional>

#include "message_filter.h"
#include "thread_queue.h"

namespace ywin32 {

// The earliest timer that is due at `now` and passes `filter`.
Timer* FindDueTimerLocked(ThreadQueue& queue, const MessageFilter& filter, TimePoint now);

// When the next timer that passes `filter` falls due, if any is still to come.
std::optional<TimePoint> NextTimerDueLocked(const ThreadQueue& queue, const MessageFilter& filter,
                                            TimePoint now);

// Whether a timer fell due since the thread last looked at its queue, and when the next will.
bool TimerChangedLocked(const ThreadQueue& queue, TimePoint now);
std::optional<TimePoint> NextTimerChangeLocked(const ThreadQueue& queue);

void RemoveWindowTimersLocked(ThreadQueue& queue, HWND window);

// Whether `proc` is the procedure of one of the queue's timers.
bool IsTimerProcLocked(const ThreadQueue& queue, TIMERPROC proc);

}  // namespace ywin32
