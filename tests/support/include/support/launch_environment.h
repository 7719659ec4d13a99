#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/test_installation.h"
#include "support/viewer_log.h"

namespace support {

// Prepares this process's environment for the real launch path: the library's launch utility
// then finds the stand-in viewer in the test installation (QUARN_INSTALLATION), and the viewer it
// starts writes to this object's call log (QUARN_VIEWER_LOG) and plays its scenario
// (QUARN_VIEWER_SCENARIO; unset for the default scenario). The variables are restored when the
// object is destroyed, and its files removed: destroy it after the viewers it served have ended
// (Windows keeps a file that a process still holds open). Every viewer launched meanwhile
// appends to the same log.
class LaunchEnvironment {
  public:
    explicit LaunchEnvironment(const std::string& scenario = "");
    ~LaunchEnvironment();
    LaunchEnvironment(const LaunchEnvironment&) = delete;
    LaunchEnvironment& operator=(const LaunchEnvironment&) = delete;

    const ViewerLog& Log() const noexcept { return m_log; }

  private:
    struct Saved {
        const char* name;
        std::string value;
    };
    void Set(const char* name, const std::string& value);

    TemporaryFile m_logFile;
    std::unique_ptr<TemporaryFile> m_scenarioFile;
    ViewerLog m_log;
    std::vector<Saved> m_saved;
};

}  // namespace support
