// The paths that yu::FileSystem::RemoveAtExit was given and that are still to go when the
// library's statics go.
#include <mutex>
#include <set>
#include <string>

#include "yp/thread.h"
#include "yu/file_system.h"

namespace yu {
namespace {

class RemovalsAtExit {
  public:
    static RemovalsAtExit& Instance() {
        static RemovalsAtExit* const removals = new RemovalsAtExit();
        static RemoveAtTheEnd end;
        return *removals;
    }

    void Add(const std::string& path) {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_paths.insert(path);
    }
    void Forget(const std::string& path) {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_paths.erase(path);
    }

  private:
    // At the end of the process on Windows another thread may have held the lock when the
    // system ended it; no thread but this one runs then.
    struct RemoveAtTheEnd {
        ~RemoveAtTheEnd() {
            RemovalsAtExit& removals = Instance();
            std::set<std::string> paths;
            if (yp::Thread::ProcessIsEnding()) {
                paths.swap(removals.m_paths);
            } else {
                const std::lock_guard<std::mutex> lock(removals.m_lock);
                paths.swap(removals.m_paths);
            }
            for (const std::string& path : paths) {
                if (!FileSystem::RemoveTree(path)) {
                    FileSystem::Unlink(path, true);
                }
            }
        }
    };

    RemovalsAtExit() = default;

    std::mutex m_lock;
    std::set<std::string> m_paths;
};

}  // namespace

void FileSystem::RemoveAtExit(const std::string& path) {
    RemovalsAtExit::Instance().Add(path);
}

void FileSystem::KeepAtExit(const std::string& path) {
    RemovalsAtExit::Instance().Forget(path);
}

}  // namespace yu
