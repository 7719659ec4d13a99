#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/test_installation.h"
#include "support/viewer_log.h"
#include "yp/process.h"

namespace support {

// How a test starts the stand-in viewer directly.
struct ViewerStart {
    std::string windowId = "0000BEEF_1";
    // The scenario's text; empty: the default scenario.
    std::string scenario;
    // Switches placed between "-embed" and "-port", e.g. {"-thumbnail", "-nofontpreload"}.
    std::vector<std::string> switches;
};

// The stand-in viewer started directly from the test installation against this process's main
// exchange (which must be active), with a call log and a scenario file of its own.
class ViewerProcess {
  public:
    explicit ViewerProcess(const ViewerStart& start = ViewerStart());
    // Ends the viewer if it still runs; removes its files.
    ~ViewerProcess();
    ViewerProcess(const ViewerProcess&) = delete;
    ViewerProcess& operator=(const ViewerProcess&) = delete;

    const ViewerLog& Log() const noexcept { return m_log; }
    yp::Process& Process() noexcept { return m_process; }
    // Waits up to milliseconds for the viewer to end; its exit code, or -1 while it runs.
    int WaitForExit(int milliseconds);

  private:
    TemporaryFile m_logFile;
    std::unique_ptr<TemporaryFile> m_scenarioFile;
    ViewerLog m_log;
    yp::Process m_process;
};

}  // namespace support
