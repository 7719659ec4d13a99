/*
 * Runs the viewer executable as a child process for a test: the constructor builds the command
 * line and starts it, and the destructor ends it.
 */
#include "support/viewer_process.h"

#include <stdexcept>

#include "yom/directory.h"
#include "yom/exchange.h"

namespace support {

ViewerProcess::ViewerProcess(const ViewerStart& start)
    : m_logFile("quarnlog", "log"), m_log(m_logFile.Path()) {
    std::vector<std::string> arguments = {"-id", start.windowId, "-embed"};
    arguments.insert(arguments.end(), start.switches.begin(), start.switches.end());
    arguments.insert(arguments.end(), {"-log", m_logFile.Path()});
    if (!start.scenario.empty()) {
        // Held in a member because the viewer is given only the path, so the file object must
        // outlive this block.
        m_scenarioFile = std::make_unique<TemporaryFile>("quarnscenario", "txt", start.scenario);
        arguments.insert(arguments.end(), {"-scenario", m_scenarioFile->Path()});
    }
    arguments.insert(arguments.end(), {"-port", yom::Directory::Instance().GetPort().str()});
    yom::Exchange::AdmitChild(m_process);
    if (!m_process.Run(ViewerExecutable(), arguments, nullptr, false, false, false)) {
        throw std::runtime_error("cannot start " + ViewerExecutable());
    }
}

ViewerProcess::~ViewerProcess() {
    // A wait of zero only asks whether the child has ended; one still running is killed.
    if (!m_process.WaitForExit(0)) {
        m_process.Kill();
    }
}

int ViewerProcess::WaitForExit(int milliseconds) {
    // -1 means the time ran out with the viewer still running.
    return m_process.WaitForExit(milliseconds) ? m_process.GetExitCode() : -1;
}

}  // namespace support
