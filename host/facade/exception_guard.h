#pragma once

// The exception guard: the error boundary between a host's calls and a manager whose operations
// reach the viewer. The first exception ends the manager for good; from then on every guarded
// call gives its fallback without calling anything.

#include <exception>

#include "yp/tracer.h"
#include "yu/smart_ptr.h"

namespace host {

// Drops the manager that handle holds and shuts it down; a failure of that shutdown is traced
// and goes no further.
template <class Manager>
void ShutDownManager(yu::SmartPtr<Manager>& handle, const yp::LMTracer& tracer) noexcept {
    // Dropped before its shutdown, so that a report arriving meanwhile finds no manager.
    const yu::SmartPtr<Manager> manager = handle;
    handle = yu::SmartPtr<Manager>();
    if (!manager) {
        return;
    }
    try {
        manager->Shutdown();
    } catch (const std::exception& again) {
        tracer("exception in Shutdown: %s\n", again.what());
    } catch (...) {
        tracer("...exception in Shutdown\n");
    }
}

// Traces the failure ("exception: <what>", or "...shutdown exception" for one that is no
// std::exception), then shuts the manager down and drops it (ShutDownManager).
template <class Manager>
void DropManager(yu::SmartPtr<Manager>& handle, const std::exception* failure,
                 const yp::LMTracer& tracer) noexcept {
    if (failure != nullptr) {
        tracer("exception: %s\n", failure->what());
    } else {
        tracer("...shutdown exception\n");
    }
    ShutDownManager(handle, tracer);
}

// Runs call on the manager that handle holds and gives its result; without a manager, or when
// call throws, gives fallback, and the first exception drops the manager (DropManager).
template <class Manager, class Result, class Call>
Result RunGuarded(yu::SmartPtr<Manager>& handle, const yp::LMTracer& tracer, Result fallback,
                  Call&& call) {
    if (!handle) {
        return fallback;
    }
    // Held for the call: a report nested in it may drop the handle meanwhile.
    const yu::SmartPtr<Manager> manager = handle;
    try {
        return call(*manager);
    } catch (const std::exception& failure) {
        DropManager(handle, &failure, tracer);
    } catch (...) {
        DropManager(handle, nullptr, tracer);
    }
    return fallback;
}

}  // namespace host
