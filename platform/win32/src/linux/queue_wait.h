// Blocking the owner thread of a queue: one poll() over the queue's eventfd and any kernel
// objects of the wait.
#pragma once

#include <optional>

#include "object_wait.h"
#include "user_state.h"

namespace ywin32 {

// Waits until the queue is woken (ThreadQueue::WakeLocked), one of `objects` polls ready, or the
// deadline passes. Called and returns with `lock` held; the lock is released while waiting. False
// when the system could not poll.
bool WaitForWake(ThreadQueue& queue, UserLock& lock, const std::optional<TimePoint>& deadline,
                 WaitSet* objects = nullptr);

}  // namespace ywin32
