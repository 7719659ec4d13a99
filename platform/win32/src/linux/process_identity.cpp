/*
 * Answers which module, process and thread the caller runs in. The module handle is a fixed value,
 * while process and thread ids come from the kernel. ywin32_SetThreadProcessId changes only the id
 * stored in the calling thread's queue, not what GetCurrentProcessId returns.
 */
#include "process_identity.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "user_state.h"
#include "win32/linux_process.h"

namespace ywin32 {

HINSTANCE ExecutableModule() {
    constexpr ULONG_PTR kImageBase = 0x00400000;
    return reinterpret_cast<HINSTANCE>(kImageBase);
}

bool IsThreadOfThisProcess(DWORD thread_id) {
    if (thread_id == 0) {
        return false;
    }
    // Linux has an entry such as /proc/self/task/4711 only while thread 4711 belongs to this
    // process.
    const std::string task = "/proc/self/task/" + std::to_string(thread_id);
    return access(task.c_str(), F_OK) == 0;
}

}  // namespace ywin32

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return ywin32::ExecutableModule();
}

DWORD WINAPI GetCurrentThreadId() {
    // Cached per thread, so only the first call on a thread enters the kernel.
    thread_local const DWORD t_id = static_cast<DWORD>(syscall(SYS_gettid));
    return t_id;
}

DWORD WINAPI GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

void WINAPI ywin32_SetThreadProcessId(DWORD processId) {
    // Fetched before locking, since creating the queue takes the user lock itself.
    const std::shared_ptr<ywin32::ThreadQueue>& self = ywin32::CurrentQueue();
    ywin32::UserLock lock = ywin32::LockUser();
    self->process_id = processId != 0 ? processId : GetCurrentProcessId();
}
}
