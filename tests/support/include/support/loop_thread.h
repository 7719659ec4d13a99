// A thread that runs a message loop; work handed to it runs on it, between its messages.
#pragma once

#include <functional>
#include <future>
#include <thread>
#include <type_traits>

#include "win32/windows_api.h"

namespace support {

class LoopThread {
  public:
    LoopThread();
    ~LoopThread();
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;

    DWORD id() const { return id_; }

    // Runs `work` on the loop thread and waits for its result, serving the messages other threads
    // send to the calling thread meanwhile (as a thread waiting in SendMessageA does).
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

    DWORD id_ = 0;
    std::thread thread_;
};

}  // namespace support
