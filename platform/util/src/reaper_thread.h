#pragma once

// The system's half of the reaper's thread (child_reaper.h): started when there is work, it ends
// on its own once there is none.

namespace yp::detail {

class ReaperThread {
  public:
    ReaperThread() = default;
    ReaperThread(const ReaperThread&) = delete;
    ReaperThread& operator=(const ReaperThread&) = delete;

    // Runs serve on a new thread, once the thread started before has ended; false when none can
    // be started. On Windows the thread holds this library loaded until it ends.
    bool Start(void (*serve)());
    // Waits for the thread started last to end (Linux; a Windows thread ends on its own).
    void Join();
};

}  // namespace yp::detail
