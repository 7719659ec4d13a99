#pragma once

// A host's user-interface thread for the tests: it runs a Windows message loop, and work handed
// to it runs on it between its messages, as a host's own calls would.

#include <functional>
#include <future>
#include <thread>
#include <type_traits>

#include "win32/windows_api.h"

namespace host_test {

class HostThread {
  public:
    HostThread();
    ~HostThread();
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    // Runs work on the host thread and gives its result.
    template <typename Work>
    auto Run(Work work) -> std::invoke_result_t<Work> {
        using Result = std::invoke_result_t<Work>;
        std::packaged_task<Result()> task(std::move(work));
        std::future<Result> result = task.get_future();
        Post([&task] { task(); });
        return result.get();
    }

    // A plain top-level window of the host thread, and a child of a given window.
    HWND CreateWindowOnThread(HWND parent = nullptr);

  private:
    void Post(std::function<void()> work);
    void Loop(std::promise<DWORD>& started);

    DWORD m_id = 0;
    std::thread m_thread;
};

}  // namespace host_test
