/*
 * Runs a Windows message loop on its own thread and feeds it work as thread messages. Post sends
 * the address of a heap copy of the work, and Loop takes ownership, runs it and deletes it. The
 * constructor waits for the loop's thread id; the destructor posts WM_QUIT and joins.
 */
#include "host_thread.h"

#include <memory>
#include <stdexcept>

namespace host_test {

namespace {

constexpr UINT kRunWork = WM_APP + 0x3F1;
const wchar_t kWindowClass[] = L"QuarnTestHostWindow";

void RegisterWindowClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
}

}  // namespace

HostThread::HostThread() {
    std::promise<DWORD> started;
    std::future<DWORD> id = started.get_future();
    m_thread = std::thread([this, &started] { Loop(started); });
    m_id = id.get();
}

HostThread::~HostThread() {
    PostThreadMessageA(m_id, WM_QUIT, 0, 0);
    m_thread.join();
}

HWND HostThread::CreateWindowOnThread(HWND parent) {
    return Run([parent] {
        return CreateWindowExW(0, kWindowClass, L"host", parent ? WS_CHILD | WS_VISIBLE : 0, 0, 0,
                               640, 480, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    });
}

void HostThread::Post(std::function<void()> work) {
    auto posted = std::make_unique<std::function<void()>>(std::move(work));
    if (!PostThreadMessageA(m_id, kRunWork, 0, reinterpret_cast<LPARAM>(posted.get()))) {
        throw std::runtime_error("PostThreadMessageA to the host thread failed");
    }
    // The loop owns the work from here on; after a failed post the unique_ptr still frees it.
    posted.release();
}

void HostThread::Loop(std::promise<DWORD>& started) {
    MSG message;
    // Peeking creates the thread's message queue. It must come before set_value, as a post to a
    // thread without a queue fails.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    RegisterWindowClass();
    started.set_value(GetCurrentThreadId());
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kRunWork) {
            const std::unique_ptr<std::function<void()>> work(
                reinterpret_cast<std::function<void()>*>(message.lParam));
            (*work)();
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace host_test
