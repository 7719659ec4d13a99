// The stand-in viewer: a test peer that plays the viewer's side of the wire (see README.md).

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "call_log.h"
#include "command_line.h"
#include "scenario_parser.h"
#include "scenario_player.h"
#include "yom/error.h"
#include "yom/exchange.h"
#include "yp/environment.h"
#include "yp/process.h"

namespace viewer {
namespace {

// Exit codes of the stand-in.
constexpr int kExitNormal = 0;         // the host shut it down, or its connection closed
constexpr int kExitUnreachable = 1;    // the host's exchange could not be reached
constexpr int kExitBadInvocation = 2;  // a bad command line, log path or scenario

// The call log's path and the scenario's file, when the command line does not name them.
constexpr const char* kLogVariable = "QUARN_VIEWER_LOG";
constexpr const char* kScenarioVariable = "QUARN_VIEWER_SCENARIO";

std::string OptionOrVariable(const std::string& option, const char* variable) {
    return option.empty() ? yp::Environment::Get(variable) : option;
}

Scenario LoadScenario(const CommandLine& line) {
    const std::string path = OptionOrVariable(line.scenarioPath, kScenarioVariable);
    if (path.empty()) {
        return ParseScenario(DefaultScenarioText(), "default");
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file) {
        throw ScenarioError("cannot read the scenario \"" + path + "\"");
    }
    return ParseScenario(text.str(), path);
}

int Play(const ScenarioPlan& plan, const CommandLine& line, CallLog& log) {
    try {
        yom::Exchange::ConnectToMain(yu::Symbol(line.port));
    } catch (const yom::Error& error) {
        log.Write(ErrorLine(std::string("cannot connect: ") + error.what()));
        return kExitUnreachable;
    }
    const yu::SmartPtr<yom::MessageQueue> queue(new yom::MessageQueue());
    int code = kExitNormal;
    {
        ScenarioPlayer player(plan, line.id, log);
        player.Start(*queue);
        queue->RunMessageLoop();
        if (!player.ExitRequested()) {
            log.Write(EndLine("the connection closed"));
        }
        code = player.ExitCode();
    }
    yom::Exchange::Shutdown();
    return code;
}

// The whole stand-in: reads the command line (without the program's name), the call log's path
// and the scenario, connects to the host's exchange and plays the scenario until an "exit" step,
// a "crash" step or the end of the connection. Returns the process's exit code.
int RunViewer(const std::vector<std::string>& arguments) {
    std::unique_ptr<CallLog> log;
    CommandLine line;
    try {
        line = ParseCommandLine(arguments);
        const std::string logPath = OptionOrVariable(line.logPath, kLogVariable);
        log = logPath.empty() ? std::make_unique<CallLog>() : std::make_unique<CallLog>(logPath);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "quarn: %s\n", error.what());
        return kExitBadInvocation;
    }
    log->Write(StartLine(arguments));
    try {
        const ScenarioPlan plan(LoadScenario(line));
        return Play(plan, line, *log);
    } catch (const ScenarioError& error) {
        log->Write(ErrorLine(error.what()));
        std::fprintf(stderr, "quarn: %s\n", error.what());
        return kExitBadInvocation;
    }
}

}  // namespace
}  // namespace viewer

int main(int argc, char** argv) {
    return viewer::RunViewer(yp::ProgramArguments(argc, argv));
}
