// Sent messages: direct calls on the window's own thread, hand-over to the owner thread
// otherwise, and the processing of incoming sent messages while a thread looks at its queue or
// waits for a reply.
#pragma once

#include <functional>

#include "user_state.h"

namespace ywin32 {

// Calls the window procedure for a sent message, then the thread's WH_CALLWNDPROCRET hooks.
LRESULT CallWindowProcWithHooks(HWND window, WNDPROC proc, UINT message, WPARAM wParam,
                                LPARAM lParam);

// Handles every sent message, callback result and task waiting in the calling thread's queue.
// Must be called without the user lock.
void ProcessSentMessages(ThreadQueue& self);

// Runs `work` on the thread that owns `window` and returns its result: directly on that thread,
// else handed over and waited for, serving incoming sent messages meanwhile. 0 (with
// ERROR_INVALID_WINDOW_HANDLE) when there is no such window, 0 when its thread ends first.
LRESULT RunOnWindowThread(HWND window, const std::function<LRESULT()>& work);

// SendMessageA and SendMessageCallbackA.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SendToWindowWithCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              SENDASYNCPROC callback, ULONG_PTR data);

}  // namespace ywin32
