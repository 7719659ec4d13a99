#include "yp/process.h"

#include <chrono>
#include <optional>

#include "child_process.h"
#include "child_reaper.h"

namespace yp {

struct Process::Child {
    std::unique_ptr<detail::ChildProcess> process;
    bool ended = false;
    // Stays 0 until a wait has seen the child end, so GetExitCode means something only after
    // WaitForExit has returned true.
    int exitCode = 0;
    bool leaveRunning = true;
};

Process::Process() = default;

Process::~Process() {
    EndOrLetGo();
    LetGo(-1, {});
}

// Variables are kept for every later Run; a child that is already running does not see them.
void Process::SetEnvironment(const std::string& name, const std::string& value) {
    m_environment[name] = value;
}

bool Process::Run(const std::string& executable, const std::vector<std::string>& arguments,
                  const char* workingDirectory, bool waitForExit, bool inheritHandles,
                  bool leaveRunning) {
    EndOrLetGo();
    std::unique_ptr<detail::ChildProcess> started =
        detail::StartChild(executable, arguments, workingDirectory, inheritHandles, m_environment);
    if (!started) {
        return false;
    }
    m_child = std::make_unique<Child>();
    m_child->process = std::move(started);
    m_child->leaveRunning = leaveRunning;
    if (waitForExit) {
        WaitForExit(-1);
    }
    return true;
}

std::uint32_t Process::GetProcId() const {
    return m_child ? m_child->process->Id() : 0;
}

bool Process::WaitForExit(int timeoutMilliseconds) {
    if (!m_child) {
        return false;
    }
    // The child is waited for until its end is seen once; later calls answer from the stored
    // result, since a reaped process cannot be waited for again.
    if (!m_child->ended) {
        const std::optional<int> code = m_child->process->Wait(timeoutMilliseconds);
        if (!code) {
            return false;
        }
        m_child->ended = true;
        m_child->exitCode = *code;
    }
    return true;
}

int Process::GetExitCode() const {
    return m_child ? m_child->exitCode : 0;
}

bool Process::Kill() {
    if (m_child && !m_child->ended) {
        m_child->process->Terminate();
        // Waiting without a limit after the kill reaps the child and stores its exit code.
        WaitForExit(-1);
    }
    return true;
}

void Process::LetGo(int endWithinMilliseconds, std::vector<std::string> removeWhenEnded) {
    std::vector<std::unique_ptr<detail::ChildProcess>> children;
    for (auto& earlier : m_earlier) {
        children.push_back(std::move(earlier->process));
    }
    m_earlier.clear();
    if (m_child && !m_child->ended) {
        children.push_back(std::move(m_child->process));
    }
    m_child.reset();
    if (children.empty() && removeWhenEnded.empty()) {
        return;
    }
    std::optional<detail::ChildReaper::Clock::duration> endWithin;
    if (endWithinMilliseconds >= 0) {
        endWithin = std::chrono::milliseconds(endWithinMilliseconds);
    }
    detail::ChildReaper::Instance().Add(std::move(children), endWithin, std::move(removeWhenEnded));
}

void Process::FinishLetGo(int withinMilliseconds) {
    detail::ChildReaper::Instance().Finish(std::chrono::milliseconds(withinMilliseconds));
}

// The held child makes room for the next: killed when it was started to be, kept among the
// earlier ones while it runs on.
void Process::EndOrLetGo() {
    if (!m_child) {
        return;
    }
    if (!m_child->leaveRunning) {
        Kill();
    } else if (!WaitForExit(0)) {
        m_earlier.push_back(std::move(m_child));
    }
    m_child.reset();
}

}  // namespace yp
