#include "child_reaper.h"

#include <algorithm>

#include "yp/thread.h"
#include "yu/file_system.h"

namespace yp::detail {
namespace {

// How often the children are looked at while some run.
constexpr auto kTurn = std::chrono::milliseconds(10);
// How long an ended child may take to be gone.
constexpr int kAfterEndMs = 2000;
// What a library that goes, or a process that ends normally, gives the children left.
constexpr auto kAtTheEnd = std::chrono::milliseconds(1000);

// At the end of the library or of the process, what was given up is finished.
struct FinishAtTheEnd {
    ~FinishAtTheEnd() { ChildReaper::Instance().Finish(kAtTheEnd); }
};

bool Ended(ChildProcess& child) {
    return child.Wait(0).has_value();
}

void EndAndReap(ChildProcess& child) {
    if (!Ended(child)) {
        child.Terminate();
        child.Wait(kAfterEndMs);
    }
}

}  // namespace

ChildReaper& ChildReaper::Instance() {
    static ChildReaper* const reaper = new ChildReaper();
    static FinishAtTheEnd finish;
    return *reaper;
}

void ChildReaper::Add(std::vector<std::unique_ptr<ChildProcess>> children,
                      std::optional<Clock::duration> endWithin, std::vector<std::string> paths) {
    auto group = std::make_shared<Group>();
    group->children = std::move(children);
    if (endWithin) {
        group->deadline = Clock::now() + *endWithin;
    }
    group->paths = std::move(paths);
    if (Thread::ProcessIsEnding()) {
        m_groups.push_back(std::move(group));
        EndNow();
        return;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_groups.push_back(std::move(group));
    if (m_serving) {
        m_changed.notify_all();
        return;
    }
    m_serving = m_thread.Start(&ServeInstance);
    if (!m_serving) {
        EndNow();
    }
}

void ChildReaper::Finish(Clock::duration within) {
    if (Thread::ProcessIsEnding()) {
        EndNow();
        return;
    }
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const Clock::time_point by = Clock::now() + within;
        m_finishBy = m_finishBy ? std::min(*m_finishBy, by) : by;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_serving; });
        m_finishBy.reset();
    }
    m_thread.Join();
}

void ChildReaper::ServeInstance() {
    Instance().Serve();
}

void ChildReaper::Serve() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        const Groups groups = m_groups;
        const std::optional<Clock::time_point> finishBy = m_finishBy;
        lock.unlock();
        std::vector<Group*> done;
        const Clock::time_point next = Turn(groups, finishBy, done);
        lock.lock();
        m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                      [&done](const std::shared_ptr<Group>& group) {
                                          return std::find(done.begin(), done.end(), group.get()) !=
                                                 done.end();
                                      }),
                       m_groups.end());
        if (m_groups.empty()) {
            m_serving = false;
            m_changed.notify_all();
            return;
        }
        const std::size_t known = m_groups.size();
        m_changed.wait_until(lock, next,
                             [&] { return m_groups.size() != known || m_finishBy != finishBy; });
    }
}

ChildReaper::Clock::time_point ChildReaper::Turn(const Groups& groups,
                                                 std::optional<Clock::time_point> finishBy,
                                                 std::vector<Group*>& done) {
    const Clock::time_point now = Clock::now();
    for (const auto& group : groups) {
        if (finishBy && !group->deadline) {
            done.push_back(group.get());  // left to run, as it was given up
            continue;
        }
        const std::optional<Clock::time_point> deadline =
            finishBy ? std::min(*group->deadline, *finishBy) : group->deadline;
        const bool overdue = deadline && now >= *deadline;
        bool running = false;
        for (const auto& child : group->children) {
            if (overdue) {
                EndAndReap(*child);
            } else if (!Ended(*child)) {
                running = true;
            }
        }
        if (!running) {
            RemovePaths(*group);
            done.push_back(group.get());
        }
    }
    return now + kTurn;
}

void ChildReaper::EndNow() {
    for (const auto& group : m_groups) {
        if (group->deadline) {
            for (const auto& child : group->children) {
                EndAndReap(*child);
            }
        }
        RemovePaths(*group);
    }
    m_groups.clear();
}

void ChildReaper::RemovePaths(const Group& group) {
    for (const std::string& path : group.paths) {
        if (!yu::FileSystem::RemoveTree(path)) {
            yu::FileSystem::Unlink(path, true);
        }
    }
}

}  // namespace yp::detail
