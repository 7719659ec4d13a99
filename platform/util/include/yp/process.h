#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "yu/api.h"

namespace yp {

// A child process started directly (no shell): every argument reaches the child intact.
class YUTIL_API Process {
  public:
    Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // A child started with leaveRunning false is killed here; one started with leaveRunning
    // true keeps running.
    ~Process();

    // Adds (or replaces) a variable in the environment of the children that later Run calls
    // start; the caller's own environment does not change. Use it for what only the child may
    // see, such as a secret that a command line would show to every user.
    void SetEnvironment(const std::string& name, const std::string& value);

    // Starts executable (a path, not searched for) with arguments (the program's own name is
    // not among them). workingDirectory null: the caller's. waitForExit: return only when the
    // child has ended. inheritHandles: the child inherits the caller's inheritable handles
    // (Linux: open descriptors); otherwise it inherits none (Linux: only standard input, output
    // and error).
    // A Process that already holds a child lets it go first, as its destructor would.
    // True when the child was started; GetProcId then gives its id.
    bool Run(const std::string& executable, const std::vector<std::string>& arguments,
             const char* workingDirectory, bool waitForExit, bool inheritHandles,
             bool leaveRunning);

    // The child's process id; 0 when none was started.
    std::uint32_t GetProcId() const;

    // Waits up to timeoutMilliseconds (negative: without limit) for the child to end.
    // True once it has ended (also when it had ended before), false while it still runs or
    // when there is no child.
    bool WaitForExit(int timeoutMilliseconds);
    // The ended child's exit code (Linux: 128 + signal number for a child ended by a signal).
    int GetExitCode() const;
    // Ends a running child at once and waits for it. True when no child runs afterwards.
    bool Kill();

  private:
    struct Child;
    void LetGo();

    std::map<std::string, std::string> m_environment;
    std::unique_ptr<Child> m_child;
};

// The arguments this program was started with, its own name left out, as UTF-8 texts: on
// Windows read from the process's wide command line (argv holds them in the system's code page,
// which cannot hold every character), elsewhere argv's.
YUTIL_API std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace yp
