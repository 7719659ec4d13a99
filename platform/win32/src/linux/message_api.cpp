// Posting, sending and dispatching messages.
#include "send_path.h"
#include "timers.h"
#include "window_tree.h"

namespace ywin32 {
namespace {

// As on Windows, a queue holds at most this many posted messages.
constexpr size_t kPostedMessageQuota = 10000;

// Requires the user lock. The quota is checked before anything changes, so a refused post leaves
// the queue and its bits as they were.
BOOL PostLocked(ThreadQueue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (queue.posted.size() >= kPostedMessageQuota) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    queue.posted.push_back(MSG{window, message, wParam, lParam, TickCount(), POINT{0, 0}});
    queue.changed_bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    // WakeLocked writes to the eventfd only if the owner is marked as waiting, so a burst of posts
    // costs one write.
    queue.WakeLocked();
    return TRUE;
}

}  // namespace
}  // namespace ywin32

extern "C" {

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace ywin32;
    // Handed over before the lock is taken, because PostThreadMessageA locks the same
    // non-recursive mutex itself.
    if (window == nullptr) {
        return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
    }
    UserLock lock = LockUser();
    const Window* target = FindWindowOrFailLocked(window);
    if (target == nullptr) {
        return FALSE;
    }
    // The desktop and the message-only root have no queue; a post to them reports success and is
    // dropped.
    if (!target->queue) {
        return TRUE;
    }
    return PostLocked(*target->queue, window, message, wParam, lParam);
}

BOOL WINAPI PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace ywin32;
    // A thread may post to itself before it has a queue, so the queue is created here, ahead of
    // the lock that CurrentQueue must not be called under. Another thread without a queue gives
    // ERROR_INVALID_THREAD_ID.
    if (threadId == GetCurrentThreadId()) {
        CurrentQueue();
    }
    UserLock lock = LockUser();
    UserState& state = UserState::Get();
    const auto it = state.queues.find(threadId);
    if (it == state.queues.end()) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return PostLocked(*it->second, nullptr, message, wParam, lParam);
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ywin32::SendToWindow(window, message, wParam, lParam);
}

BOOL WINAPI SendMessageCallbackA(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 SENDASYNCPROC callback, ULONG_PTR data) {
    return ywin32::SendToWindowWithCallback(window, message, wParam, lParam, callback, data);
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
    using namespace ywin32;
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::shared_ptr<ThreadQueue>& self = CurrentQueue();
    // Here lParam is a raw procedure pointer taken from the message, which may have been posted by
    // hand or outlived its timer. It is called only if one of this queue's timers uses it;
    // otherwise the message is dropped with result 0.
    if (message->message == WM_TIMER && message->lParam != 0) {
        const auto proc = reinterpret_cast<TIMERPROC>(message->lParam);
        bool registered = false;
        {
            UserLock lock = LockUser();
            registered = IsTimerProcLocked(*self, proc);
        }
        if (registered) {
            proc(message->hwnd, WM_TIMER, message->wParam, TickCount());
        }
        return 0;
    }
    if (message->hwnd == nullptr) {
        return 0;
    }
    WNDPROC proc = nullptr;
    {
        UserLock lock = LockUser();
        const Window* target = FindWindowOrFailLocked(message->hwnd);
        if (target == nullptr) {
            return 0;
        }
        if (target->queue != self) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        // Copied out under the lock and called after its release: the procedure may destroy the
        // window or call functions that take the lock again.
        proc = target->proc;
    }
    return proc(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL WINAPI TranslateMessage(const MSG* message) {
    if (message == nullptr) {
        return FALSE;
    }
    switch (message->message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return TRUE;
        default:
            return FALSE;
    }
}
}
