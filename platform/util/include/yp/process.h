#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "yu/api.h"

namespace yp {

// A child process started directly (no shell): every argument reaches the child intact. A child
// that outlives its Process is reaped by the process's reaper once it ends, off the caller's
// thread, so that it never stays a zombie (Linux).
class YUTIL_API Process {
  public:
    Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // A child started with leaveRunning false is killed here; one started with leaveRunning
    // true keeps running and is given up to the reaper.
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
    // A Process that already holds a child kills it first when it was started with leaveRunning
    // false; one that runs on stays this object's until the object lets its children go.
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

    // Gives every child of this object (the last started and the earlier ones that run on) up to
    // the reaper, which waits for them off the calling thread: a child still running
    // endWithinMilliseconds from now (negative: never) is ended then. Once none of them runs,
    // the paths are removed, folders with everything in them. Never blocks; afterwards the
    // object holds no child.
    void LetGo(int endWithinMilliseconds, std::vector<std::string> removeWhenEnded);

    // For the end of the library or of the process: every child given up with a deadline gets
    // at most withinMilliseconds more and is ended then, and its paths are removed; those given
    // up without one are left to run. Blocks until that is done.
    static void FinishLetGo(int withinMilliseconds);

  private:
    struct Child;
    void EndOrLetGo();

    std::map<std::string, std::string> m_environment;
    std::unique_ptr<Child> m_child;
    // Children of earlier Run calls that run on.
    std::vector<std::unique_ptr<Child>> m_earlier;
};

// The arguments this program was started with, its own name left out, as UTF-8 texts: on
// Windows read from the process's wide command line (argv holds them in the system's code page,
// which cannot hold every character), elsewhere argv's.
YUTIL_API std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace yp
