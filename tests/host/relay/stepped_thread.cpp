#include "stepped_thread.h"

#include <memory>
#include <stdexcept>

namespace relay_test {

namespace {

constexpr UINT kStepWork = WM_APP + 0x3F1;

}  // namespace

SteppedThread::SteppedThread() {
    std::promise<DWORD> started;
    std::future<DWORD> id = started.get_future();
    m_thread = std::thread([this, &started] { Loop(started); });
    m_id = id.get();
}

// Work without a function ends the loop.
SteppedThread::~SteppedThread() {
    PostThreadMessageA(m_id, kStepWork, 0, 0);
    m_thread.join();
}

void SteppedThread::RunAndServe(std::function<void()> work) {
    const HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto* posted = new std::function<void()>([&work, done] {
        work();
        SetEvent(done);
    });
    if (!PostThreadMessageA(m_id, kStepWork, 0, reinterpret_cast<LPARAM>(posted))) {
        delete posted;
        CloseHandle(done);
        throw std::runtime_error("PostThreadMessageA to the stepped thread failed");
    }
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG message;
        PeekMessageA(&message, nullptr, kStepWork, kStepWork, PM_NOREMOVE);
    }
    CloseHandle(done);
}

// Only the work message passes the filter, so no timer message is ever made; sent messages and
// the replies of SendMessageCallbackA are handled before the work that follows them.
void SteppedThread::Loop(std::promise<DWORD>& started) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    started.set_value(GetCurrentThreadId());
    while (GetMessageA(&message, nullptr, kStepWork, kStepWork) > 0 && message.lParam != 0) {
        std::unique_ptr<std::function<void()>> work(
            reinterpret_cast<std::function<void()>*>(message.lParam));
        (*work)();
    }
}

}  // namespace relay_test
