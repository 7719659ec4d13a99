/*
 * Runs one child process at a time and remembers how it ended. Run first lets go of the previous
 * child, then keeps the new one in m_child, which is null before a successful start and after a
 * failed one. WaitForExit stores the exit code, and the other methods read that stored state.
 * Letting go, also done by the destructor, either leaves the child running or kills it, as chosen
 * in Run.
 */
#include "yp/process.h"

#include "child_process.h"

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
    LetGo();
}

// Variables are kept for every later Run; a child that is already running does not see them.
void Process::SetEnvironment(const std::string& name, const std::string& value) {
    m_environment[name] = value;
}

bool Process::Run(const std::string& executable, const std::vector<std::string>& arguments,
                  const char* workingDirectory, bool waitForExit, bool inheritHandles,
                  bool leaveRunning) {
    LetGo();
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

// A child left running is reaped here only if it has already ended (Linux).
void Process::LetGo() {
    if (!m_child) {
        return;
    }
    if (m_child->leaveRunning) {
        WaitForExit(0);
    } else {
        Kill();
    }
    m_child.reset();
}

}  // namespace yp
