#include "reaper_thread.h"

#include <windows.h>

namespace yp::detail {
namespace {

struct Launch {
    void (*serve)();
    HMODULE module;
};

// The thread leaves through FreeLibraryAndExitThread: the library it runs in stays loaded until
// its last instruction has run, also when a host unloads it meanwhile.
DWORD WINAPI Serve(void* parameter) {
    const Launch launch = *static_cast<Launch*>(parameter);
    delete static_cast<Launch*>(parameter);
    launch.serve();
    FreeLibraryAndExitThread(launch.module, 0);
}

}  // namespace

bool ReaperThread::Start(void (*serve)()) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&Serve), &module)) {
        return false;
    }
    auto* launch = new Launch{serve, module};
    const HANDLE thread = CreateThread(nullptr, 0, &Serve, launch, 0, nullptr);
    if (thread == nullptr) {
        delete launch;
        FreeLibrary(module);
        return false;
    }
    CloseHandle(thread);
    return true;
}

void ReaperThread::Join() {}

}  // namespace yp::detail
