// Identity of the process, its executable module and the calling thread.
#pragma once

#include "win32/windows_api.h"

namespace ywin32 {

// The executable's module handle, as GetModuleHandleA(NULL) gives it.
HINSTANCE ExecutableModule();

// Whether `thread_id` names a live thread of this process.
bool IsThreadOfThisProcess(DWORD thread_id);

}  // namespace ywin32
