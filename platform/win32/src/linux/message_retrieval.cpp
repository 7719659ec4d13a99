// GetMessageA and PeekMessageA: incoming sent messages are handled first, then the oldest posted
// message that passes the filter is taken, then a due timer.
#include <optional>

#include "queue_wait.h"
#include "send_path.h"
#include "timers.h"
#include "window_tree.h"

namespace ywin32 {
namespace {

std::optional<MSG> TakePostedLocked(ThreadQueue& queue, const MessageFilter& filter, bool remove) {
    for (size_t i = 0; i < queue.posted.size(); ++i) {
        const MSG& candidate = queue.posted.at(i);
        if (filter.MatchesMessage(candidate.message) && filter.MatchesWindow(candidate.hwnd)) {
            // Copied before the erase, which moves later messages into this slot and would change
            // what the reference shows.
            const MSG taken = candidate;
            if (remove) {
                queue.posted.erase(i);
            }
            return taken;
        }
    }
    return std::nullopt;
}

std::optional<MSG> TakeTimerLocked(ThreadQueue& queue, const MessageFilter& filter, bool remove,
                                   TimePoint now) {
    Timer* timer = FindDueTimerLocked(queue, filter, now);
    if (timer == nullptr) {
        return std::nullopt;
    }
    const MSG message{timer->window, WM_TIMER,   timer->id, reinterpret_cast<LPARAM>(timer->proc),
                      TickCount(),   POINT{0, 0}};
    if (remove) {
        // The next due time counts from now, not from the old due time, so missed periods collapse
        // into one message: a 100 ms timer due at 1000 but taken at 1350 is next due at 1450. A
        // look without removal leaves the timer due.
        timer->due = After(now, timer->elapse);
    }
    return message;
}

// Looks at the queue once: the caller has seen everything that arrived until now (only an
// unfiltered look clears QS_ALLPOSTMESSAGE).
std::optional<MSG> LookLocked(ThreadQueue& queue, const MessageFilter& filter, bool remove) {
    const TimePoint now = Now();
    const bool unfiltered = filter.window == nullptr && filter.first == 0 && filter.last == 0;
    // An unfiltered look clears all the bits; a filtered one keeps QS_ALLPOSTMESSAGE if it was
    // set, since posted messages outside the filter may remain unseen.
    queue.changed_bits &= unfiltered ? 0 : QS_ALLPOSTMESSAGE;
    queue.last_check = now;
    if (std::optional<MSG> posted = TakePostedLocked(queue, filter, remove)) {
        return posted;
    }
    return TakeTimerLocked(queue, filter, remove, now);
}

// False (with ERROR_INVALID_WINDOW_HANDLE) when the filter names no window.
bool MakeFilter(HWND window, UINT first, UINT last, MessageFilter& filter) {
    filter.window = window;
    filter.first = first;
    filter.last = last;
    // Null and -1 name no window object, so window_object stays null and Retrieve skips its lookup
    // for them.
    if (window == nullptr || window == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        return true;
    }
    UserLock lock = LockUser();
    filter.window_object = FindWindowOrFailLocked(window);
    return filter.window_object != nullptr;
}

// One message that passes `filter`, waiting for it when `wait` is set.
std::optional<MSG> Retrieve(const MessageFilter& filter, bool remove, bool wait) {
    ThreadQueue& self = *CurrentQueue();
    for (;;) {
        // Runs without the user lock, because it calls window procedures and callbacks.
        ProcessSentMessages(self);
        UserLock lock = LockUser();
        // A sent message may arrive between the end of ProcessSentMessages and the lock. Starting
        // over releases the lock and handles it before any posted message is taken.
        if (!self.sent.empty()) {
            continue;
        }
        MessageFilter current = filter;
        if (filter.window_object != nullptr) {
            // The pointer from MakeFilter may dangle by now, as the lock was released in between
            // and the window may have been destroyed. The handle is therefore looked up again on
            // each pass, and a window that is gone ends the retrieval.
            current.window_object = FindWindowLocked(filter.window);
            if (current.window_object == nullptr) {
                return std::nullopt;
            }
        }
        if (std::optional<MSG> message = LookLocked(self, current, remove)) {
            return message;
        }
        if (!wait) {
            return std::nullopt;
        }
        // The lock is held from the look until this call takes it over, so a post cannot slip in
        // unnoticed between the two. The deadline wakes the loop for the next timer that passes
        // the filter; with none, it sleeps until woken.
        WaitForWake(self, lock, NextTimerDueLocked(self, current, Now()));
    }
}

}  // namespace
}  // namespace ywin32

extern "C" {

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
    ywin32::MessageFilter filter;
    if (message == nullptr || !ywin32::MakeFilter(window, filterMin, filterMax, filter)) {
        return -1;
    }
    const std::optional<MSG> retrieved = ywin32::Retrieve(filter, true, true);
    if (!retrieved) {
        // With waiting on, Retrieve comes back empty only when the filter's window has vanished.
        // FindWindowLocked is not the variant that sets the error, so it is set here.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    *message = *retrieved;
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                         UINT removeFlags) {
    ywin32::MessageFilter filter;
    if (message == nullptr || !ywin32::MakeFilter(window, filterMin, filterMax, filter)) {
        return FALSE;
    }
    // Without waiting, an empty result means either that nothing matched or that the filter's
    // window is gone; both give FALSE and leave the caller's MSG untouched.
    const std::optional<MSG> retrieved =
        ywin32::Retrieve(filter, (removeFlags & PM_REMOVE) != 0, false);
    if (!retrieved) {
        return FALSE;
    }
    *message = *retrieved;
    return TRUE;
}
}
