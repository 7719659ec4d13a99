// The window tree: lookup, parents, roots and z-order among siblings. Every function here
// requires the user lock.
#pragma once

#include "user_state.h"

namespace ywin32 {

// The window behind `handle`, or null.
Window* FindWindowLocked(HWND handle);

// Like FindWindowLocked, setting ERROR_INVALID_WINDOW_HANDLE when there is no such window.
Window* FindWindowOrFailLocked(HWND handle);

bool IsRootWindow(const Window& window);

// A window whose parent is the desktop or the message-only root.
bool IsTopLevel(const Window& window);

// The top-level window at the head of `window`'s parent chain (the window itself if top-level).
Window* RootOf(Window* window);

// Whether `window` is `ancestor` or lies below it.
bool IsSelfOrDescendant(const Window* window, const Window* ancestor);

// Links `window` among its parent's children: top-level windows on top, children at the bottom.
void LinkWindowLocked(Window* window);

// Moves `window` among its siblings to below `insert_after` (HWND_TOP: first, HWND_BOTTOM: last).
void MoveInZOrderLocked(Window* window, HWND insert_after);

// Removes `window` and everything below it without a message to any of them: handles freed,
// timers killed, posted messages dropped.
void RemoveWindowLocked(Window* window);

}  // namespace ywin32
