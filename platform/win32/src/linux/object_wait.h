// Waiting on kernel objects: one poll() over their descriptors.
#pragma once

#include <poll.h>

#include <array>
#include <memory>
#include <optional>

#include "clock.h"
#include "kernel_object.h"

namespace ywin32 {

// The objects of one wait, resolved from their handles, with a poll slot each and one spare slot
// for the calling thread's message queue.
struct WaitSet {
    static constexpr size_t kCapacity = MAXIMUM_WAIT_OBJECTS;

    size_t count = 0;
    std::array<std::shared_ptr<KernelObject>, kCapacity> objects;
    std::array<pollfd, kCapacity> slots{};

    // Resolves `handles`; false (with ERROR_INVALID_HANDLE) when one is not a waitable object.
    bool Resolve(const HANDLE* handles, size_t handle_count);

    // The index of the first object whose poll result satisfies its wait, if any.
    std::optional<size_t> FirstSignalled();
};

// poll() until one of `fds` is ready or the deadline passes (no deadline: wait for ever). False
// (with ERROR_NOT_ENOUGH_MEMORY set) when the system cannot poll.
bool PollUntil(pollfd* fds, size_t count, const std::optional<TimePoint>& deadline);

}  // namespace ywin32
