/*
 * Runs the viewer from its arguments to its exit code. The log is opened first, then the scenario
 * is loaded and turned into a plan, and only then is the connection made and the message loop run.
 * Problems before the log exists go to stderr alone; scenario errors after that go to both.
 */
#include "viewer_run.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "call_log.h"
#include "command_line.h"
#include "default_scenario.h"
#include "log_lines.h"
#include "scenario_parser.h"
#include "scenario_player.h"
#include "yom/error.h"
#include "yom/exchange.h"
#include "yp/environment.h"

namespace viewer {
namespace {

// The call log's path and the scenario's file, when the command line does not name them.
constexpr const char* kLogVariable = "QUARN_VIEWER_LOG";
constexpr const char* kScenarioVariable = "QUARN_VIEWER_SCENARIO";

// An option given as empty text counts as not given, so the variable decides then too.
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
    // A failed open marks the file stream. An empty file marks only the text stream, so it passes
    // this test and reaches the parser as empty text.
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
        // The inner block ends the player's life before Shutdown and while the queue still exists;
        // its exit code therefore has to be copied out first.
        ScenarioPlayer player(plan, line.id, log);
        player.Start(*queue);
        queue->RunMessageLoop();
        // The loop can also end without the scenario asking for it, and the end line is written
        // here only in that case.
        if (!player.ExitRequested()) {
            log.Write(EndLine("the connection closed"));
        }
        code = player.ExitCode();
    }
    yom::Exchange::Shutdown();
    return code;
}

}  // namespace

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
        // Building the plan before Play means that a scenario refused at this stage never leads to
        // a connection.
        const ScenarioPlan plan(LoadScenario(line));
        return Play(plan, line, *log);
    } catch (const ScenarioError& error) {
        log->Write(ErrorLine(error.what()));
        std::fprintf(stderr, "quarn: %s\n", error.what());
        return kExitBadInvocation;
    }
}

}  // namespace viewer
