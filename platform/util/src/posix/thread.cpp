#include "yp/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace yp {

std::uint32_t Thread::GetCurrentThreadId() {
    thread_local const std::uint32_t id = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    return id;
}

bool Thread::ProcessIsEnding() noexcept {
    return false;
}

}  // namespace yp
