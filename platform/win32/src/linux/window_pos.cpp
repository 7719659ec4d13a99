// ShowWindow, MoveWindow and SetWindowPos: marshalled to the window's thread, as the system does.
#include "window_pos.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "send_path.h"
#include "window_tree.h"

namespace ywin32 {
namespace {

// SWP_NOCLIENTSIZE and SWP_NOCLIENTMOVE: the client area kept its size or its place.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// Null for the topmost sibling. The window must be linked under a parent. Requires the user lock.
HWND SiblingAboveLocked(const Window& window) {
    const std::vector<Window*>& siblings = window.parent->children;
    const auto it = std::find(siblings.begin(), siblings.end(), &window);
    return it == siblings.begin() ? nullptr : (*(it - 1))->handle;
}

// Whether a change of `window`'s visibility shows on the screen: a child of a hidden window only
// flips its WS_VISIBLE bit.
bool ParentShowsLocked(const Window& window) {
    // Starts at the parent, so the window's own WS_VISIBLE bit plays no part.
    for (const Window* w = window.parent; w != nullptr; w = w->parent) {
        if ((w->style & WS_VISIBLE) == 0) {
            return false;
        }
    }
    return true;
}

// Changes the bit alone and sends no message; a window that has gone meanwhile is ignored.
void SetVisibleStyle(HWND window, bool visible) {
    UserLock lock = LockUser();
    if (Window* found = FindWindowLocked(window)) {
        if (visible) {
            found->style |= WS_VISIBLE;
        } else {
            found->style &= ~static_cast<DWORD>(WS_VISIBLE);
        }
    }
}

// A copy taken under the lock, so that the callers can send messages after releasing it.
struct Placement {
    int x;
    int y;
    int width;
    int height;
    DWORD style;
    bool parent_shows;
};

std::optional<Placement> PlacementOf(HWND window) {
    UserLock lock = LockUser();
    const Window* found = FindWindowOrFailLocked(window);
    if (found == nullptr) {
        return std::nullopt;
    }
    return Placement{found->x,      found->y,     found->width,
                     found->height, found->style, ParentShowsLocked(*found)};
}

// Applies `pos` and tells what changed, as the flags WM_WINDOWPOSCHANGED adds.
std::optional<UINT> ApplyLocked(Window& window, const WINDOWPOS& pos) {
    // Requires the user lock. Collects a "no" flag for each thing that stayed the same, even if
    // the caller asked for it: a move to the present position counts as not moved.
    UINT unchanged = 0;
    const bool moved = (pos.flags & SWP_NOMOVE) == 0 && (pos.x != window.x || pos.y != window.y);
    // Negative sizes are compared and stored as 0, so asking for a width of -5 on a window of
    // width 0 is no change.
    const bool sized = (pos.flags & SWP_NOSIZE) == 0 && (std::max(pos.cx, 0) != window.width ||
                                                         std::max(pos.cy, 0) != window.height);
    if (moved) {
        window.x = pos.x;
        window.y = pos.y;
    } else {
        unchanged |= SWP_NOMOVE | kNoClientMove;
    }
    if (sized) {
        window.width = std::max(pos.cx, 0);
        window.height = std::max(pos.cy, 0);
    } else {
        unchanged |= SWP_NOSIZE | kNoClientSize;
    }
    bool reordered = false;
    if ((pos.flags & SWP_NOZORDER) == 0) {
        // The order of the other siblings is not what counts here: the window has moved if a
        // different sibling, or none, is now above it. Raising the topmost window gives null
        // before and after, hence no change.
        const HWND above = SiblingAboveLocked(window);
        MoveInZOrderLocked(&window, pos.hwndInsertAfter);
        reordered = SiblingAboveLocked(window) != above;
    }
    if (!reordered) {
        unchanged |= SWP_NOZORDER;
    }
    const DWORD old_style = window.style;
    if ((pos.flags & SWP_SHOWWINDOW) != 0) {
        window.style |= WS_VISIBLE;
    }
    // Applied after SWP_SHOWWINDOW, so hiding wins when both flags are set.
    if ((pos.flags & SWP_HIDEWINDOW) != 0) {
        window.style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    // Showing a window that is already visible leaves the style equal and so does not count as a
    // change.
    if (!moved && !sized && !reordered && old_style == window.style) {
        return std::nullopt;
    }
    return unchanged;
}

}  // namespace

BOOL SetWindowPosOnOwnThread(HWND window, HWND insert_after, int x, int y, int width, int height,
                             UINT flags) {
    const std::optional<Placement> current = PlacementOf(window);
    if (!current) {
        return FALSE;
    }
    WINDOWPOS pos{window, insert_after, x, y, width, height, flags};
    // The window procedure is to see the real position and size in WM_WINDOWPOSCHANGING, not the
    // caller's unused arguments.
    if ((flags & SWP_NOMOVE) != 0) {
        pos.x = current->x;
        pos.y = current->y;
    }
    if ((flags & SWP_NOSIZE) != 0) {
        pos.cx = current->width;
        pos.cy = current->height;
    }
    // Sent without the lock. The procedure may edit pos, which is what gets applied, or destroy
    // the window, which is why it is looked up again below.
    SendToWindow(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    std::optional<UINT> unchanged;
    {
        UserLock lock = LockUser();
        Window* found = FindWindowOrFailLocked(window);
        if (found == nullptr) {
            return FALSE;
        }
        unchanged = ApplyLocked(*found, pos);
    }
    if (unchanged) {
        // After a pure move the procedure sees SWP_NOSIZE, kNoClientSize and SWP_NOZORDER added,
        // and neither SWP_NOMOVE nor kNoClientMove.
        pos.flags |= *unchanged;
        SendToWindow(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    }
    return TRUE;
}

// Returns whether the window was visible before, not whether the call worked: showing a hidden
// window gives FALSE. When the visibility would not change, it returns early and sends nothing.
BOOL ShowWindowOnOwnThread(HWND window, int command) {
    const std::optional<Placement> current = PlacementOf(window);
    if (!current) {
        return FALSE;
    }
    const bool was_visible = (current->style & WS_VISIBLE) != 0;
    const bool is_child = (current->style & WS_CHILD) != 0;
    UINT flags = SWP_NOSIZE | SWP_NOMOVE;
    bool show = true;
    switch (command) {
        case SW_HIDE:
            if (!was_visible) {
                return FALSE;
            }
            show = false;
            flags |= SWP_HIDEWINDOW;
            break;
        // These two show the window without activating it or changing its z-order, then share the
        // rest with the other show commands.
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            flags |= SWP_NOACTIVATE | SWP_NOZORDER;
            [[fallthrough]];
        case SW_SHOW:
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            if (was_visible) {
                return TRUE;
            }
            flags |= SWP_SHOWWINDOW;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
    // With SWP_NOZORDER the HWND_TOP passed below has no effect, so a child keeps its place among
    // its siblings.
    if (is_child) {
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    }
    SendToWindow(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // Uses the parents' visibility as it was before WM_SHOWWINDOW. Below a hidden parent only the
    // style bit changes, and no window position messages are sent.
    if (current->parent_shows) {
        SetWindowPosOnOwnThread(window, HWND_TOP, 0, 0, 0, 0, flags);
    } else {
        SetVisibleStyle(window, show);
    }
    return was_visible ? TRUE : FALSE;
}

}  // namespace ywin32

extern "C" {

// The BOOL travels through RunOnWindowThread as an LRESULT. The lambda captures its arguments by
// value.
BOOL WINAPI ShowWindow(HWND window, int command) {
    return static_cast<BOOL>(ywin32::RunOnWindowThread(window, [=] {
        return static_cast<LRESULT>(ywin32::ShowWindowOnOwnThread(window, command));
    }));
}

// SWP_NOZORDER makes HWND_TOP irrelevant. SWP_NOREDRAW is not read when the change is applied; it
// only reaches the window procedure in the WINDOWPOS flags.
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return static_cast<BOOL>(ywin32::RunOnWindowThread(window, [=] {
        return static_cast<LRESULT>(
            ywin32::SetWindowPosOnOwnThread(window, HWND_TOP, x, y, width, height, flags));
    }));
}

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                         UINT flags) {
    return static_cast<BOOL>(ywin32::RunOnWindowThread(window, [=] {
        return static_cast<LRESULT>(
            ywin32::SetWindowPosOnOwnThread(window, insertAfter, x, y, width, height, flags));
    }));
}
}
