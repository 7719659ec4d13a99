// WH_CALLWNDPROCRET hooks of the threads of this process.
#pragma once

#include "win32/windows_api.h"

namespace ywin32 {

// Runs the calling thread's WH_CALLWNDPROCRET chain for a sent message that a window procedure
// has just handled. Must be called without the user lock.
void RunCallWndProcRetHooks(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT result);

// Removes the hooks that `thread_id` installed or that watch it. Requires the user lock.
void RemoveThreadHooksLocked(DWORD thread_id);

}  // namespace ywin32
