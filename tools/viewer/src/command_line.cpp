/*
 * Turns the argument list into a CommandLine by looking up each switch in a table that says which
 * member it fills. Errors stop the parse by exception, so a caller never gets a half-filled
 * result. The required switches are checked after the loop, which lets them come in any order.
 */
#include "command_line.h"

#include <set>

namespace viewer {
namespace {

// Each row sets exactly one of the two pointers; the parser tests flag first and otherwise uses
// text unchecked.
struct Switch {
    const char* name;
    std::string CommandLine::*text;  // null for a flag
    bool CommandLine::*flag;
};

const Switch kSwitches[] = {
    {"-id", &CommandLine::id, nullptr},
    {"-thumbnail", nullptr, &CommandLine::thumbnail},
    {"-nofontpreload", nullptr, &CommandLine::noFontPreload},
    {"-mode", &CommandLine::mode, nullptr},
    {"-embed", nullptr, &CommandLine::embed},
    {"-fileshost", &CommandLine::filesHost, nullptr},
    {"-temp", &CommandLine::tempDir, nullptr},
    {"-port", &CommandLine::port, nullptr},
    {"-log", &CommandLine::logPath, nullptr},
    {"-scenario", &CommandLine::scenarioPath, nullptr},
};

const Switch& FindSwitch(const std::string& name) {
    for (const Switch& candidate : kSwitches) {
        if (name == candidate.name) {
            return candidate;
        }
    }
    throw CommandLineError("unknown argument \"" + name + "\"");
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Switch& found = FindSwitch(arguments[i]);
        if (!seen.insert(found.name).second) {
            throw CommandLineError(std::string(found.name) + " given twice");
        }
        if (found.flag) {
            line.*found.flag = true;
            continue;
        }
        if (i + 1 == arguments.size()) {
            throw CommandLineError(std::string(found.name) + " needs a value");
        }
        // The next argument is taken as it stands, even if it looks like a switch: "-id -embed"
        // makes the id "-embed".
        line.*found.text = arguments[++i];
    }
    // An empty value given explicitly is refused here as well.
    if (line.id.empty()) {
        throw CommandLineError("-id is missing");
    }
    if (line.port.empty()) {
        throw CommandLineError("-port is missing");
    }
    return line;
}

}  // namespace viewer
