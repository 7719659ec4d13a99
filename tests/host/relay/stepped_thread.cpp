#include "stepped_thread.h"

#include <stdexcept>

namespace relay_test {

namespace {

constexpr UINT kStepWork = WM_APP + 0x3F1;

}  // namespace

SteppedThread::SteppedThread() : m_thread([this] { Serve(); }) {
    m_id = m_started.get_future().get();
}

// Work without a function ends the thread.
SteppedThread::~SteppedThread() {
    PostThreadMessageA(m_id, kStepWork, 0, 0);
    m_thread.join();
}

void SteppedThread::Hand(std::unique_ptr<std::function<void()>> work) {
    if (!PostThreadMessageA(m_id, kStepWork, 0, reinterpret_cast<LPARAM>(work.get()))) {
        throw std::runtime_error("PostThreadMessageA to the stepped thread failed");
    }
    work.release();
}

// Only the work message passes the filter, so no timer message is ever made; GetMessageA
// handles the sent messages and the replies of SendMessageCallbackA before it returns the work
// posted after them.
void SteppedThread::Serve() {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    m_started.set_value(GetCurrentThreadId());
    while (GetMessageA(&message, nullptr, kStepWork, kStepWork) > 0 && message.lParam != 0) {
        const std::unique_ptr<std::function<void()>> work(
            reinterpret_cast<std::function<void()>*>(message.lParam));
        (*work)();
    }
}

}  // namespace relay_test
