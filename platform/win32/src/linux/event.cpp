// Events: an eventfd that is readable exactly while the event is signalled.
#include <mutex>

#include "kernel_handles.h"
#include "unique_fd.h"

namespace ywin32 {
namespace {

class Event final : public KernelObject {
  public:
    Event(bool manual_reset, bool signalled) : manual_reset_(manual_reset), fd_(MakeEventFd()) {
        if (signalled) {
            Set();
        }
    }

    int PollFd() const override { return fd_.get(); }

    bool Acquire(short /*revents*/) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!signalled_) {
            return false;
        }
        if (!manual_reset_) {
            Unsignal();
        }
        return true;
    }

    void Set() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!signalled_) {
            signalled_ = true;
            SignalEventFd(fd_.get());
        }
    }

    void Reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (signalled_) {
            Unsignal();
        }
    }

  private:
    void Unsignal() {
        signalled_ = false;
        DrainEventFd(fd_.get());
    }

    const bool manual_reset_;
    UniqueFd fd_;
    std::mutex mutex_;
    bool signalled_ = false;
};

std::shared_ptr<Event> FindEvent(HANDLE handle) {
    std::shared_ptr<Event> event = std::dynamic_pointer_cast<Event>(FindKernelObject(handle));
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return event;
}

}  // namespace
}  // namespace ywin32

extern "C" {

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES /*attributes*/, BOOL manualReset,
                           BOOL initialState, LPCSTR name) {
    if (name != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    std::shared_ptr<ywin32::Event> event;
    try {
        event = std::make_shared<ywin32::Event>(manualReset != FALSE, initialState != FALSE);
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HANDLE handle = ywin32::InsertKernelObject(std::move(event));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL WINAPI SetEvent(HANDLE event) {
    const std::shared_ptr<ywin32::Event> found = ywin32::FindEvent(event);
    if (!found) {
        return FALSE;
    }
    found->Set();
    return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE event) {
    const std::shared_ptr<ywin32::Event> found = ywin32::FindEvent(event);
    if (!found) {
        return FALSE;
    }
    found->Reset();
    return TRUE;
}
}
