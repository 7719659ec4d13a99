#pragma once

// The system's half of yp::Process: each platform's process.cpp defines StartChild and the child
// it returns; ../process.cpp holds what the two have in common.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace yp::detail {

// A started child as the system knows it.
class ChildProcess {
  public:
    virtual ~ChildProcess() = default;

    virtual std::uint32_t Id() const = 0;
    // Waits up to timeoutMilliseconds (negative: without limit). The exit code once the child
    // has ended; nothing while it still runs.
    virtual std::optional<int> Wait(int timeoutMilliseconds) = 0;
    // Ends the child at once; Wait then gives its code.
    virtual void Terminate() = 0;
};

// Starts executable itself (no shell, no path search) with arguments, in workingDirectory (null:
// the caller's), with the caller's environment and the variables of extra added or replaced.
// Null when the program cannot be started.
std::unique_ptr<ChildProcess> StartChild(const std::string& executable,
                                         const std::vector<std::string>& arguments,
                                         const char* workingDirectory, bool inheritHandles,
                                         const std::map<std::string, std::string>& extra);

}  // namespace yp::detail
