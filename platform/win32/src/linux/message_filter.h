// The window and message-range filter of GetMessageA and PeekMessageA.
#pragma once

#include "win32/windows_api.h"

namespace ywin32 {

struct Window;

struct MessageFilter {
    // NULL: any window of the thread and thread messages; (HWND)-1: thread messages only;
    // otherwise messages for that window or a window below it.
    HWND window = nullptr;
    const Window* window_object = nullptr;
    UINT first = 0;
    UINT last = 0;

    bool MatchesMessage(UINT message) const {
        return (first == 0 && last == 0) || (message >= first && message <= last) ||
               message == WM_QUIT;
    }

    // Requires the user lock.
    bool MatchesWindow(HWND target) const;
};

}  // namespace ywin32
