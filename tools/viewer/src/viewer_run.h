#pragma once

#include <string>
#include <vector>

namespace viewer {

// Exit codes of the stand-in.
constexpr int kExitNormal = 0;         // the host shut it down, or its connection closed
constexpr int kExitUnreachable = 1;    // the host's exchange could not be reached
constexpr int kExitBadInvocation = 2;  // a bad command line, log path or scenario

// The whole stand-in: reads the command line (without the program's name), the call log's path
// and the scenario, connects to the host's exchange and plays the scenario until an "exit" step,
// a "crash" step or the end of the connection. Returns the process's exit code.
int RunViewer(const std::vector<std::string>& arguments);

}  // namespace viewer
