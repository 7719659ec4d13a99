// CreateWindowExW: the window belongs to the calling thread, whoever owns its parent.
#include "send_path.h"
#include "window_classes.h"
#include "window_pos.h"
#include "window_tree.h"

namespace ywin32 {
namespace {

struct Placement {
    Window* parent = nullptr;
    Window* owner = nullptr;
};

// Where the new window goes: under `parent` when it is a child, else at the top level (owned by
// the top-level window of `parent` when one is given). False (with the error set) on a bad
// parent. Requires the user lock.
bool PlaceLocked(HWND parent, DWORD style, Placement& placement) {
    UserState& state = UserState::Get();
    if (parent == HWND_MESSAGE) {
        placement.parent = state.message_root;
        return true;
    }
    if (parent == nullptr) {
        if ((style & WS_CHILD) != 0) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return false;
        }
        placement.parent = state.desktop;
        return true;
    }
    Window* given = FindWindowOrFailLocked(parent);
    if (given == nullptr) {
        return false;
    }
    if ((style & WS_CHILD) != 0) {
        placement.parent = given;
    } else {
        placement.parent = state.desktop;
        placement.owner = RootOf(given);
    }
    return true;
}

// Top-level windows are always clipped against their siblings; overlapped ones get a caption.
DWORD EffectiveStyle(DWORD style) {
    if ((style & WS_CHILD) == 0) {
        style |= WS_CLIPSIBLINGS;
        if ((style & WS_POPUP) == 0) {
            style |= WS_CAPTION;
        }
    }
    return style & ~static_cast<DWORD>(WS_VISIBLE);
}

int OrZero(int value) {
    return value == CW_USEDEFAULT ? 0 : value;
}

HWND AddWindowLocked(const std::shared_ptr<WindowClass>& window_class, const Placement& placement,
                     DWORD style, DWORD ex_style, const CREATESTRUCTW& create) {
    UserState& state = UserState::Get();
    auto window = std::make_unique<Window>();
    const ULONG_PTR value = state.handles.Allocate();
    window->handle = reinterpret_cast<HWND>(value);
    window->queue = CurrentQueue();
    window->window_class = window_class;
    window->proc = window_class->proc;
    window->style = style;
    window->ex_style = ex_style;
    window->parent = placement.parent;
    window->owner = placement.owner;
    window->x = create.x;
    window->y = create.y;
    window->width = create.cx;
    window->height = create.cy;
    window_class->windows += 1;
    Window* raw = window.get();
    state.windows.emplace(value, std::move(window));
    LinkWindowLocked(raw);
    return raw->handle;
}

// WM_NCCREATE, WM_CREATE, then the first WM_SIZE and WM_MOVE. False when the window procedure
// refused the creation or destroyed the window.
bool RunCreationMessages(HWND window, CREATESTRUCTW& create) {
    const LPARAM create_param = reinterpret_cast<LPARAM>(&create);
    if (SendToWindow(window, WM_NCCREATE, 0, create_param) == FALSE ||
        SendToWindow(window, WM_CREATE, 0, create_param) == -1) {
        DestroyWindow(window);
        return false;
    }
    SendToWindow(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(create.cx, create.cy));
    SendToWindow(window, WM_MOVE, 0, MAKELPARAM(create.x, create.y));
    return IsWindow(window) != FALSE;
}

}  // namespace
}  // namespace ywin32

extern "C" {

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    using namespace ywin32;
    CurrentQueue();
    const DWORD effective_style = EffectiveStyle(style);
    CREATESTRUCTW create{param,      instance,       menu,
                         parent,     OrZero(height), OrZero(width),
                         OrZero(y),  OrZero(x),      static_cast<LONG>(effective_style),
                         windowName, className,      exStyle};
    // As on Windows, the height goes with a default width and y with a default x.
    if (width == CW_USEDEFAULT) {
        create.cy = 0;
    }
    if (x == CW_USEDEFAULT) {
        create.y = 0;
    }
    HWND window = nullptr;
    {
        UserLock lock = LockUser();
        const std::shared_ptr<WindowClass> window_class = FindClassLocked(className, instance);
        if (!window_class) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Placement placement;
        if (!PlaceLocked(parent, style, placement)) {
            return nullptr;
        }
        window = AddWindowLocked(window_class, placement, effective_style, exStyle, create);
    }
    if (!RunCreationMessages(window, create)) {
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0) {
        ShowWindowOnOwnThread(window, SW_SHOW);
    }
    return window;
}
}
