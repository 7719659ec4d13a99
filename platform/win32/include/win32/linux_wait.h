// Linux-only extension: a file descriptor as a waitable object.
#pragma once

#if defined(_WIN32)
#error "win32/linux_wait.h is for the Linux build only"
#endif

#include "win32/windows_api.h"

// A handle that is signalled while `fd` is readable (or at end of file or in error), usable in
// WaitForSingleObject and MsgWaitForMultipleObjects. CloseHandle releases the handle and leaves the
// descriptor open. Returns NULL with ERROR_INVALID_HANDLE for a negative descriptor.
extern "C" YWIN32_API HANDLE WINAPI ywin32_HandleFromFd(int fd);
