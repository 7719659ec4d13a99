// Position, size, z-order and visibility changes, made on the window's own thread.
#pragma once

#include "win32/windows_api.h"

namespace ywin32 {

// What SetWindowPos does, on the calling thread, which must own the window: WM_WINDOWPOSCHANGING
// (whose WINDOWPOS the window procedure may change), the change, and WM_WINDOWPOSCHANGED with the
// flags of what did not change added (nothing changed: no WM_WINDOWPOSCHANGED).
BOOL SetWindowPosOnOwnThread(HWND window, HWND insert_after, int x, int y, int width, int height,
                             UINT flags);

// What ShowWindow does, on the thread that owns the window.
BOOL ShowWindowOnOwnThread(HWND window, int command);

}  // namespace ywin32
