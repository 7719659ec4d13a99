// Linux-only extension: a thread of this process that stands for another process, so that one
// test process can hold the windows of a host, a browser and a viewer.
#pragma once

#if defined(_WIN32)
#error "win32/linux_process.h is for the Linux build only"
#endif

#include "win32/windows_api.h"

// From now on GetWindowThreadProcessId reports processId as the process of the calling thread's
// windows (0: this process again). Nothing else changes: hooks, sent messages and parents work
// between such threads as between any threads of one process.
extern "C" YWIN32_API void WINAPI ywin32_SetThreadProcessId(DWORD processId);
