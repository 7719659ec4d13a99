/*
 * Runs callers' work on a thread with a Windows message loop. RunAndServe posts a heap-allocated
 * function to the loop, which runs and deletes it, while the caller waits on an event and still
 * answers sent messages.
 */
#include "support/loop_thread.h"

#include <stdexcept>

namespace support {
namespace {

constexpr UINT kRunWork = WM_APP + 0x3F0;

}  // namespace

LoopThread::LoopThread() {
    std::promise<DWORD> started;
    std::future<DWORD> id = started.get_future();
    thread_ = std::thread([this, &started] { Loop(started); });
    id_ = id.get();
}

LoopThread::~LoopThread() {
    PostThreadMessageA(id_, WM_QUIT, 0, 0);
    thread_.join();
}

void LoopThread::RunAndServe(std::function<void()> work) {
    const HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto* posted = new std::function<void()>([&work, done] {
        work();
        SetEvent(done);
    });
    // Ownership passes to the loop only if the post succeeds.
    if (!PostThreadMessageA(id_, kRunWork, 0, reinterpret_cast<LPARAM>(posted))) {
        delete posted;
        CloseHandle(done);
        throw std::runtime_error("PostThreadMessageA to the loop thread failed");
    }
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG message;
        // The peek is made for its side effect: it delivers pending sent messages. The filter and
        // PM_NOREMOVE leave posted ones queued.
        PeekMessageA(&message, nullptr, kRunWork, kRunWork, PM_NOREMOVE);
    }
    CloseHandle(done);
}

void LoopThread::Loop(std::promise<DWORD>& started) {
    MSG message;
    // Creates the thread's message queue before the id is handed out; posting to a thread without
    // one fails.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    started.set_value(GetCurrentThreadId());
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kRunWork) {
            std::unique_ptr<std::function<void()>> work(
                reinterpret_cast<std::function<void()>*>(message.lParam));
            (*work)();
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace support
