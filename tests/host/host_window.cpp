/*
 * Creates plain windows on a test's loop thread: a hidden top-level one without a parent, a
 * visible child with one.
 */
#include "host_window.h"

namespace host_test {

namespace {

const wchar_t kWindowClass[] = L"QuarnTestHostWindow";

void RegisterWindowClass() {
    // The local static registers the class once, even when threads race here; registering the same
    // name again would fail.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    static_cast<void>(registered);
}

}  // namespace

HWND CreateHostWindow(support::LoopThread& thread, HWND parent) {
    RegisterWindowClass();
    return thread.Run([parent] {
        return CreateWindowExW(0, kWindowClass, L"host", parent ? WS_CHILD | WS_VISIBLE : 0, 0, 0,
                               640, 480, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    });
}

}  // namespace host_test
