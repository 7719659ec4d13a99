// A waitable kernel object: waits poll its descriptor and then ask the object whether the wait is
// satisfied (an auto-reset event is consumed by the one waiter that gets it).
#pragma once

namespace ywin32 {

class KernelObject {
  public:
    virtual ~KernelObject() = default;

    // The descriptor that polls readable while the object may be signalled.
    virtual int PollFd() const = 0;

    // Called after a poll reported `revents` on PollFd(): whether the wait is satisfied.
    virtual bool Acquire(short revents) = 0;
};

}  // namespace ywin32
