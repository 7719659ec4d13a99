// DestroyWindow: owned windows first, then the window is hidden, WM_DESTROY goes to it and down
// its children, WM_NCDESTROY comes back up, and the handles die.
#include <vector>

#include "send_path.h"
#include "window_pos.h"
#include "window_tree.h"

namespace ywin32 {
namespace {

// Holds handles, not Window pointers: the lock is released before they are used, and a window may
// be gone by then.
struct Snapshot {
    std::vector<HWND> owned;
    DWORD style = 0;
};

// Marks `window` as being destroyed and takes what its destruction must visit. Requires the
// user lock.
Snapshot BeginDestroyLocked(Window& window) {
    // Set under the lock, so that a nested DestroyWindow from one of the window's own messages
    // returns FALSE instead of starting over.
    window.destroying = true;
    Snapshot snapshot;
    snapshot.style = window.style;
    for (const auto& entry : UserState::Get().windows) {
        if (entry.second->owner == &window) {
            snapshot.owned.push_back(entry.second->handle);
        }
    }
    return snapshot;
}

bool IsOwnedByCallingThread(HWND window) {
    const std::shared_ptr<ThreadQueue>& self = CurrentQueue();
    UserLock lock = LockUser();
    const Window* found = FindWindowLocked(window);
    return found != nullptr && found->queue == self;
}

// DestroyWindow refuses a window of another thread, so such a window is destroyed by a call run on
// its own thread.
void DestroyAnywhere(HWND window) {
    if (IsOwnedByCallingThread(window)) {
        DestroyWindow(window);
    } else {
        RunOnWindowThread(window, [window] { return static_cast<LRESULT>(DestroyWindow(window)); });
    }
}

// Copies the handles so that the caller can send messages without the lock. An unknown window
// gives an empty list.
std::vector<HWND> ChildrenOf(HWND window) {
    UserLock lock = LockUser();
    std::vector<HWND> children;
    if (Window* found = FindWindowLocked(window)) {
        found->destroying = true;
        for (const Window* child : found->children) {
            children.push_back(child->handle);
        }
    }
    return children;
}

// For a parent P with a child C on the same thread the order is WM_DESTROY to P, WM_DESTROY to C,
// WM_NCDESTROY to C, WM_NCDESTROY to P.
void SendDestroyMessages(HWND window) {
    SendToWindow(window, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(window)) {
        if (IsOwnedByCallingThread(child)) {
            SendDestroyMessages(child);
        } else {
            DestroyAnywhere(child);
        }
    }
    SendToWindow(window, WM_NCDESTROY, 0, 0);
}

// A child goes through the ShowWindow path and gets WM_SHOWWINDOW; a top-level window gets only
// the window position messages.
void Hide(HWND window, DWORD style) {
    if ((style & WS_VISIBLE) == 0) {
        return;
    }
    if ((style & WS_CHILD) != 0) {
        ShowWindowOnOwnThread(window, SW_HIDE);
    } else {
        SetWindowPosOnOwnThread(
            window, nullptr, 0, 0, 0, 0,
            SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
}

}  // namespace
}  // namespace ywin32

extern "C" {

BOOL WINAPI DestroyWindow(HWND window) {
    using namespace ywin32;
    const std::shared_ptr<ThreadQueue>& self = CurrentQueue();
    Snapshot snapshot;
    {
        UserLock lock = LockUser();
        Window* found = FindWindowOrFailLocked(window);
        if (found == nullptr) {
            return FALSE;
        }
        if (found->queue != self) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (found->destroying) {
            return FALSE;
        }
        snapshot = BeginDestroyLocked(*found);
    }
    for (HWND owned : snapshot.owned) {
        DestroyAnywhere(owned);
    }
    Hide(window, snapshot.style);
    SendDestroyMessages(window);
    UserLock lock = LockUser();
    // Looked up again because the lock was free while the messages ran, so the earlier pointer may
    // no longer be valid.
    if (Window* found = FindWindowLocked(window)) {
        RemoveWindowLocked(found);
    }
    return TRUE;
}
}
