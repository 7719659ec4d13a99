#pragma once

// The process's reaper: the children that their Process objects gave up, waited for off their
// callers' threads, each reaped once it has ended and ended itself when it outlives its
// deadline, and the paths that go with them removed once none of them runs.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "reaper_thread.h"

namespace yp::detail {

class ChildReaper {
  public:
    using Clock = std::chrono::steady_clock;

    // The one reaper; never destroyed, so that it serves also at the end of the process.
    static ChildReaper& Instance();

    // Takes the children; endWithin: how long they may run on before they are ended (none:
    // they are left to run). The paths go once every child has ended (at once without one).
    void Add(std::vector<std::unique_ptr<ChildProcess>> children,
             std::optional<Clock::duration> endWithin, std::vector<std::string> paths);
    // Every child with a deadline gets at most within from now; those without one are given up
    // untracked. Returns once the rest has been reaped and the paths removed.
    void Finish(Clock::duration within);

  private:
    struct Group {
        std::vector<std::unique_ptr<ChildProcess>> children;
        std::optional<Clock::time_point> deadline;
        std::vector<std::string> paths;
    };
    using Groups = std::vector<std::shared_ptr<Group>>;

    ChildReaper() = default;

    static void ServeInstance();
    // The thread's work: turns until nothing is left to wait for.
    void Serve();
    // Reaps what has ended, ends what is overdue and removes the paths of the groups that are
    // done, which it gives back in done. The time of the next turn.
    static Clock::time_point Turn(const Groups& groups, std::optional<Clock::time_point> finishBy,
                                  std::vector<Group*>& done);
    // For the end of the process on Windows, where the thread is gone with its lock, and for
    // when no thread can be started: ends every child that has a deadline at once and removes
    // the paths.
    void EndNow();
    static void RemovePaths(const Group& group);

    std::mutex m_lock;
    std::condition_variable m_changed;
    Groups m_groups;
    std::optional<Clock::time_point> m_finishBy;
    bool m_serving = false;
    ReaperThread m_thread;
};

}  // namespace yp::detail
