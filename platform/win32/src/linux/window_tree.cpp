/*
 * Finds windows by handle in the shared UserState map and keeps the tree that their parent
 * pointers and raw child lists form. Index 0 of a child list is the top of the z-order. Linking,
 * moving and removing dereference the window's parent, so a root must not be passed to them.
 */
#include "window_tree.h"

#include <algorithm>

#include "timers.h"

namespace ywin32 {

Window* FindWindowLocked(HWND handle) {
    const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(handle);
    // A value above 32 bits counts as unknown without a lookup: 0x100000001 gives null.
    if (value > 0xFFFFFFFF) {
        return nullptr;
    }
    UserState& state = UserState::Get();
    const auto it = state.windows.find(value);
    return it == state.windows.end() ? nullptr : it->second.get();
}

Window* FindWindowOrFailLocked(HWND handle) {
    Window* window = FindWindowLocked(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return window;
}

bool IsRootWindow(const Window& window) {
    return window.parent == nullptr;
}

bool IsTopLevel(const Window& window) {
    return window.parent != nullptr && IsRootWindow(*window.parent);
}

Window* RootOf(Window* window) {
    // Stops one step below the root; a root passed in comes back unchanged.
    while (window->parent != nullptr && !IsRootWindow(*window->parent)) {
        window = window->parent;
    }
    return window;
}

bool IsSelfOrDescendant(const Window* window, const Window* ancestor) {
    for (; window != nullptr; window = window->parent) {
        if (window == ancestor) {
            return true;
        }
    }
    return false;
}

void LinkWindowLocked(Window* window) {
    std::vector<Window*>& siblings = window->parent->children;
    if (IsTopLevel(*window)) {
        siblings.insert(siblings.begin(), window);
    } else {
        siblings.push_back(window);
    }
}

void MoveInZOrderLocked(Window* window, HWND insert_after) {
    std::vector<Window*>& siblings = window->parent->children;
    // The window must already be linked, since erase needs a valid element. Positions are taken
    // only afterwards because erasing invalidates iterators.
    siblings.erase(std::find(siblings.begin(), siblings.end(), window));
    auto position = siblings.begin();
    if (insert_after == HWND_BOTTOM) {
        position = siblings.end();
    } else if (insert_after != HWND_TOP) {
        const auto after = std::find_if(siblings.begin(), siblings.end(),
                                        [&](const Window* w) { return w->handle == insert_after; });
        // With A, B, C, moving A after C leaves B, C and inserts at index 2, giving B, C, A. An
        // unknown handle, or the window's own, puts it first.
        position = after == siblings.end() ? siblings.begin() : after + 1;
    }
    siblings.insert(position, window);
}

void RemoveWindowLocked(Window* window) {
    // Each call erases the child from this list, so the loop takes the front afresh until none is
    // left.
    while (!window->children.empty()) {
        RemoveWindowLocked(window->children.front());
    }
    UserState& state = UserState::Get();
    // Owned windows outlive their owner here, so their pointers to it are cleared.
    for (auto& entry : state.windows) {
        if (entry.second->owner == window) {
            entry.second->owner = nullptr;
        }
    }
    std::vector<Window*>& siblings = window->parent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), window));
    if (window->queue) {
        const HWND handle = window->handle;
        window->queue->posted.remove_if([handle](const MSG& m) { return m.hwnd == handle; });
        RemoveWindowTimersLocked(*window->queue, handle);
    }
    window->window_class->windows -= 1;
    const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(window->handle);
    state.handles.Release(value);
    // Comes last because the entry holds the window's smart pointer, and erasing it may destroy
    // the window.
    state.windows.erase(value);
}

}  // namespace ywin32
