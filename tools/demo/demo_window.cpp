// The demo host's window and message loop. Windows has this API itself; on Linux it is the
// platform's subset, the one the library's messages arrive through.
#include "demo_window.h"

#include "win32/windows_api.h"

namespace {

// Registers one window class, makes the demo's top-level window from it and pumps the calling
// thread's messages until a flag is set or time runs out. Windows deliver their messages to the
// thread that created them, so creation and loop belong on the same thread.
const wchar_t kWindowClass[] = L"QuarnDemoHost";

bool RegisterWindowClass() {
    // The initialiser runs on the first call only; its result, failure included, is kept for later
    // calls.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    return registered;
}

}  // namespace

void* DemoCreateWindow(int width, int height) {
    if (!RegisterWindowClass()) {
        return nullptr;
    }
    return CreateWindowExW(0, kWindowClass, L"quarn demo", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                           0, 0, width, height, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

void DemoDestroyWindow(void* window) {
    DestroyWindow(static_cast<HWND>(window));
}

int DemoRunLoop(int milliseconds, const int* done) {
    const DWORD start = GetTickCount();
    while (*done == 0) {
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= static_cast<DWORD>(milliseconds)) {
            break;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(milliseconds) - elapsed,
                                  QS_ALLINPUT);
        MSG message;
        // Rechecking *done after each dispatch leaves later messages queued once a callback sets
        // it.
        while (*done == 0 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return *done != 0;
}
