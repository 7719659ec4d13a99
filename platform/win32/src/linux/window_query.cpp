// Questions about windows: existence, visibility, parents, ancestors, z-order neighbours, styles
// and owner threads.
#include <algorithm>

#include "window_tree.h"

namespace ywin32 {
namespace {

// Lets the queries pass on a missing neighbour, parent or owner as a null handle.
HWND HandleOf(const Window* window) {
    return window == nullptr ? nullptr : window->handle;
}

// The sibling `offset` places from `window` in z-order (negative: towards the top).
const Window* Sibling(const Window& window, int offset) {
    if (window.parent == nullptr) {
        return nullptr;
    }
    const std::vector<Window*>& siblings = window.parent->children;
    const auto it = std::find(siblings.begin(), siblings.end(), &window);
    // With three siblings, offset 1 from the last gives index 3 and offset -1 from the first gives
    // -1; both are out of range and yield null. The index is signed for that reason.
    const auto index = (it - siblings.begin()) + offset;
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(siblings.size())) {
        return nullptr;
    }
    return siblings[static_cast<size_t>(index)];
}

// A parentless window is its own first and last sibling. Otherwise the list holds at least the
// window itself, so front and back are valid.
const Window* FirstOrLastSibling(const Window& window, bool last) {
    if (window.parent == nullptr) {
        return &window;
    }
    const std::vector<Window*>& siblings = window.parent->children;
    return last ? siblings.back() : siblings.front();
}

// Climbs to the top-level window, steps over to its owner, and climbs again until a top-level
// window has no owner. A dialog owned by a child of a main window thus leads to the main window.
const Window* RootOwner(Window* window) {
    Window* root = RootOf(window);
    while (root->owner != nullptr) {
        root = RootOf(root->owner);
    }
    return root;
}

}  // namespace
}  // namespace ywin32

extern "C" {

BOOL WINAPI IsWindow(HWND window) {
    ywin32::UserLock lock = ywin32::LockUser();
    return ywin32::FindWindowLocked(window) != nullptr ? TRUE : FALSE;
}

// True only if the window and all its ancestors up to the parentless root have WS_VISIBLE. An
// unknown handle never enters the loop and gives FALSE.
BOOL WINAPI IsWindowVisible(HWND window) {
    ywin32::UserLock lock = ywin32::LockUser();
    for (const ywin32::Window* w = ywin32::FindWindowLocked(window); w != nullptr; w = w->parent) {
        if ((w->style & WS_VISIBLE) == 0) {
            return FALSE;
        }
        if (w->parent == nullptr) {
            return TRUE;
        }
    }
    return FALSE;
}

// WS_CHILD is tested first, so a window with both bits reports its parent, not its owner. A window
// with neither bit gives null, even if it has an owner.
HWND WINAPI GetParent(HWND window) {
    ywin32::UserLock lock = ywin32::LockUser();
    const ywin32::Window* found = ywin32::FindWindowOrFailLocked(window);
    if (found == nullptr) {
        return nullptr;
    }
    if ((found->style & WS_CHILD) != 0) {
        return ywin32::HandleOf(found->parent);
    }
    if ((found->style & WS_POPUP) != 0) {
        return ywin32::HandleOf(found->owner);
    }
    return nullptr;
}

HWND WINAPI GetAncestor(HWND window, UINT flags) {
    ywin32::UserLock lock = ywin32::LockUser();
    ywin32::Window* found = ywin32::FindWindowOrFailLocked(window);
    // Root windows are turned away here because they have no parent for GA_PARENT to read.
    if (found == nullptr || ywin32::IsRootWindow(*found)) {
        return nullptr;
    }
    switch (flags) {
        // The parent in the tree, so a top-level window yields the desktop here, where GetParent
        // yields its owner or null.
        case GA_PARENT:
            return found->parent->handle;
        case GA_ROOT:
            return ywin32::RootOf(found)->handle;
        case GA_ROOTOWNER:
            return ywin32::RootOwner(found)->handle;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HWND WINAPI GetWindow(HWND window, UINT command) {
    ywin32::UserLock lock = ywin32::LockUser();
    const ywin32::Window* found = ywin32::FindWindowOrFailLocked(window);
    if (found == nullptr) {
        return nullptr;
    }
    // Siblings are stored topmost first: GW_HWNDNEXT goes down the z-order, GW_HWNDPREV goes up,
    // and GW_CHILD gives the topmost child. A missing neighbour is null without an error being set
    // here.
    switch (command) {
        case GW_HWNDFIRST:
            return ywin32::HandleOf(ywin32::FirstOrLastSibling(*found, false));
        case GW_HWNDLAST:
            return ywin32::HandleOf(ywin32::FirstOrLastSibling(*found, true));
        case GW_HWNDNEXT:
            return ywin32::HandleOf(ywin32::Sibling(*found, 1));
        case GW_HWNDPREV:
            return ywin32::HandleOf(ywin32::Sibling(*found, -1));
        case GW_OWNER:
            return ywin32::HandleOf(found->owner);
        case GW_CHILD:
            return found->children.empty() ? nullptr : found->children.front()->handle;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

// Only the two styles can be read. A result of 0 does not by itself mean failure, since a style
// may be 0.
LONG WINAPI GetWindowLongA(HWND window, int index) {
    ywin32::UserLock lock = ywin32::LockUser();
    const ywin32::Window* found = ywin32::FindWindowOrFailLocked(window);
    if (found == nullptr) {
        return 0;
    }
    switch (index) {
        case GWL_STYLE:
            return static_cast<LONG>(found->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(found->ex_style);
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

// An unknown window leaves *processId untouched.
DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    ywin32::UserLock lock = ywin32::LockUser();
    const ywin32::Window* found = ywin32::FindWindowOrFailLocked(window);
    if (found == nullptr) {
        return 0;
    }
    // The desktop and the message-only root have no queue, so both ids are 0 for them.
    const bool has_thread = static_cast<bool>(found->queue);
    if (processId != nullptr) {
        *processId = has_thread ? found->queue->process_id : 0;
    }
    return has_thread ? found->queue->thread_id : 0;
}
}
