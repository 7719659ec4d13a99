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

    // Runs work on the thread and waits for its result, serving the messages other threads send
    // to the calling thread meanwhile. Every reply that reached the thread before the call has
    // been handled there when work starts.
    template <typename Work>
    auto Run(Work work) -> std::invoke_result_t<Work> {
        using Result = std::invoke_result_t<Work>;
        std::packaged_task<Result()> task(std::move(work));
        std::future<Result> result = task.get_future();
        RunAndServe([&task] { task(); });
        return result.get();
    }

  private:
    void RunAndServe(std::function<void()> work);
    void Loop(std::promise<DWORD>& started);

    DWORD m_id = 0;
    std::thread m_thread;
};

}  // namespace relay_test
