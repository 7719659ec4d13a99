#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace viewer {

// The embedding command line that the launch utility builds, and the stand-in's own options.
struct CommandLine {
    std::string id;              // -id: the window id, under which the kernel is published
    bool thumbnail = false;      // -thumbnail
    bool noFontPreload = false;  // -nofontpreload
    std::string mode;            // -mode: "lmmultiprint" or an edition
    bool embed = false;          // -embed
    std::string filesHost;       // -fileshost
    std::string tempDir;         // -temp
    std::string port;            // -port: the host's exchange
    std::string logPath;         // -log: the call log (else QUARN_VIEWER_LOG)
    std::string scenarioPath;    // -scenario: the scenario file (else QUARN_VIEWER_SCENARIO)
};

class CommandLineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// arguments without the program's name. Throws CommandLineError for an unknown switch, a switch
// given twice, a missing value, or a missing -id or -port.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace viewer
