// ywin32_HandleFromFd: a descriptor as a waitable object, signalled while it is readable.
#include <poll.h>

#include "kernel_handles.h"
#include "win32/linux_wait.h"

namespace ywin32 {
namespace {

class ReadableFd final : public KernelObject {
  public:
    explicit ReadableFd(int fd) : fd_(fd) {}

    int PollFd() const override { return fd_; }

    // A descriptor closed under the handle counts as signalled too: a read would fail at once.
    bool Acquire(short revents) override {
        return (revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

  private:
    const int fd_;
};

}  // namespace
}  // namespace ywin32

extern "C" {

HANDLE WINAPI ywin32_HandleFromFd(int fd) {
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return ywin32::InsertKernelObject(std::make_shared<ywin32::ReadableFd>(fd));
}
}
