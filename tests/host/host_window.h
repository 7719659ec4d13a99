#pragma once

#include "support/loop_thread.h"
#include "win32/windows_api.h"

namespace host_test {

// A plain window of the host thread: a top-level one, or a child of parent.
HWND CreateHostWindow(support::LoopThread& thread, HWND parent = nullptr);

}  // namespace host_test
