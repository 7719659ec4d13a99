#pragma once

// What the hosts of these tests that know the library through its header share: a plain window
// of the calling thread, and its message loop served until a condition holds.

#include <chrono>

#include "win32/windows_api.h"

namespace plain_host {

// A plain top-level window of the calling thread; null when none can be made.
inline HWND MakeWindow() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = L"QuarnPlainHost";
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered) {
        return nullptr;
    }
    return CreateWindowExW(0, L"QuarnPlainHost", L"host", WS_OVERLAPPED, 0, 0, 320, 240, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Serves the calling thread's messages until done() holds or the time is up; whether it holds.
template <class Done>
bool ServeUntil(Done done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return done();
}

}  // namespace plain_host
