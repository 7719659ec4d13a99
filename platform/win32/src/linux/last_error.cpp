/*
 * Keeps one error code per thread, so threads never overwrite each other's.
 */
#include "win32/windows_api.h"

namespace {
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

extern "C" {

DWORD WINAPI GetLastError() {
    return t_last_error;
}

void WINAPI SetLastError(DWORD error) {
    t_last_error = error;
}
}
