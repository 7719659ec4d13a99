#include "yp/thread.h"

#include <windows.h>

namespace yp {

std::uint32_t Thread::GetCurrentThreadId() {
    return ::GetCurrentThreadId();
}

// The loader knows: RtlDllShutdownInProgress is true while the process's libraries are detached
// at its end.
bool Thread::ProcessIsEnding() noexcept {
    using ShutdownInProgress = BOOLEAN(WINAPI*)();
    const auto query = reinterpret_cast<ShutdownInProgress>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress")));
    return query != nullptr && query() != FALSE;
}

}  // namespace yp
