// A host thread on which the relay's poll timers never tick by themselves: it runs the work
// handed to it and serves the messages sent to it, the replies to the relay's notices among
// them, but takes no timer message from its queue. A poll registered there runs only when a
// test steps it.
#pragma once

#include <functional>
#include <future>
#include <thread>
#include <type_traits>

#include "win32/windows_api.h"

namespace relay_test {

class SteppedThread {
  public:
    SteppedThread();
    ~SteppedThread();
    SteppedThread(const SteppedThread&) = delete;
    SteppedThread& operator=(const SteppedThread&) = delete;

    // Runs work on the thread and waits for its result. Every message sent to the thread before
    // the call, and every reply that reached it, has been handled there when work starts. Work
    // must not send to the calling thread: it serves nothing while it waits.
    template <typename Work>
    auto Run(Work work) -> std::invoke_result_t<Work> {
        std::packaged_task<std::invoke_result_t<Work>()> task(std::move(work));
        auto result = task.get_future();
        Hand(std::make_unique<std::function<void()>>([&task] { task(); }));
        return result.get();
    }

  private:
    void Hand(std::unique_ptr<std::function<void()>> work);
    void Serve();

    std::promise<DWORD> m_started;
    std::thread m_thread;
    DWORD m_id = 0;
};

}  // namespace relay_test
