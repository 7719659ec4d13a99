/*
 * Waits on kernel objects by polling their descriptors. A WaitSet turns handles into objects and
 * poll slots, PollUntil fills in the slots' revents, and FirstSignalled then asks the ready
 * objects whether the wait is satisfied. The slots carry the result from one step to the next, so
 * the handles must be resolved first and a poll must come before each check. WaitForSingleObject
 * repeats poll and check until the object is acquired or the deadline passes.
 */
#include "object_wait.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "kernel_handles.h"

namespace ywin32 {

bool WaitSet::Resolve(const HANDLE* handles, size_t handle_count) {
    count = handle_count;
    for (size_t i = 0; i < count; ++i) {
        objects[i] = FindKernelObject(handles[i]);
        if (!objects[i]) {
            return false;
        }
        slots[i] = pollfd{objects[i]->PollFd(), POLLIN, 0};
    }
    return true;
}

std::optional<size_t> WaitSet::FirstSignalled() {
    for (size_t i = 0; i < count; ++i) {
        // A ready descriptor is not enough: Acquire can still refuse, and the search then goes on
        // with the next object.
        if (slots[i].revents != 0 && objects[i]->Acquire(slots[i].revents)) {
            return i;
        }
    }
    return std::nullopt;
}

bool PollUntil(pollfd* fds, size_t count, const std::optional<TimePoint>& deadline) {
    for (size_t i = 0; i < count; ++i) {
        fds[i].revents = 0;
    }
    timespec timeout{};
    timespec* timeout_pointer = nullptr;
    if (deadline) {
        // A deadline already past gives zero, which polls once without blocking; ppoll would
        // reject a negative timeout.
        const auto remaining = std::max(*deadline - Now(), Clock::duration::zero());
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(remaining);
        timeout.tv_sec = static_cast<time_t>(nanoseconds.count() / 1000000000);
        timeout.tv_nsec = static_cast<long>(nanoseconds.count() % 1000000000);
        timeout_pointer = &timeout;
    }
    // An interrupted poll counts as success with the revents cleared above, so callers must check
    // their deadline and poll again.
    if (ppoll(fds, count, timeout_pointer, nullptr) < 0 && errno != EINTR) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

}  // namespace ywin32

extern "C" {

DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    ywin32::WaitSet set;
    if (!set.Resolve(&object, 1)) {
        return WAIT_FAILED;
    }
    std::optional<ywin32::TimePoint> deadline;
    if (milliseconds != INFINITE) {
        deadline = ywin32::After(ywin32::Now(), milliseconds);
    }
    for (;;) {
        if (!ywin32::PollUntil(set.slots.data(), 1, deadline)) {
            return WAIT_FAILED;
        }
        if (set.FirstSignalled()) {
            return WAIT_OBJECT_0;
        }
        if (deadline && ywin32::Now() >= *deadline) {
            return WAIT_TIMEOUT;
        }
    }
}
}
