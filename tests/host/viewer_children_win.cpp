/*
 * Counts the viewers by walking a snapshot of the system's processes for children of this one
 * named quarn.exe; suspending is not supported here and reports false.
 */
#include <windows.h>

#include <tlhelp32.h>

#include <cwchar>

#include "viewer_children.h"

namespace host_test {

ViewerChildren CountViewerChildren() {
    ViewerChildren children;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return children;
    }
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == GetCurrentProcessId() &&
            _wcsicmp(entry.szExeFile, L"quarn.exe") == 0) {
            ++children.running;
        }
    }
    CloseHandle(snapshot);
    return children;
}

bool SuspendViewer(const std::string&) {
    return false;
}

}  // namespace host_test
