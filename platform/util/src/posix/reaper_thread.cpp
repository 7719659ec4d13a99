#include "reaper_thread.h"

#include <system_error>
#include <thread>

namespace yp::detail {
namespace {

std::thread& TheThread() {
    static std::thread* const thread = new std::thread();
    return *thread;
}

}  // namespace

bool ReaperThread::Start(void (*serve)()) {
    Join();
    try {
        TheThread() = std::thread(serve);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ReaperThread::Join() {
    if (TheThread().joinable()) {
        TheThread().join();
    }
}

}  // namespace yp::detail
