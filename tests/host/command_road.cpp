/*
 * Drives one control against a scripted viewer and reads back both sides. Open starts the pair and
 * throws away the start-up traffic, Command runs work on the host thread, NewCalls returns what
 * reached the viewer, and Reports returns what reached the host. The highest call number handed
 * out so far is the state that separates one command's calls from the next. Open must succeed
 * before a command runs, because Command dereferences the control.
 */
#include "command_road.h"

#include <gmock/gmock.h>

namespace host_test {

namespace {

// A two-way call of the embedded control that no command of these tests sends.
constexpr const char* kFence = "control GetNumberOfSheets";

// A crash counts as gone too, so a true result does not mean that the viewer ended in good order.
bool ViewerGone(const support::ViewerLog& log) {
    return log
        .WaitForLine(
            [](const support::LogLine& line) {
                return line.kind == "exit" || line.kind == "end" || line.kind == "crash";
            },
            kPatience)
        .has_value();
}

std::string CallText(const support::CallRecord& call) {
    std::string text = call.object + " " + call.selector;
    for (const auto& argument : call.arguments) {
        text += " " + argument;
    }
    return text;
}

}  // namespace

void* const CommandRoad::kCookie = reinterpret_cast<void*>(0x17B0);

::testing::AssertionResult CommandRoad::Open(const std::string& scenario) {
    m_viewer = std::make_unique<support::LaunchEnvironment>("include default\n" + scenario);
    m_lastCall = 0;
    m_control = StartControl(kCookie);
    if (m_control == nullptr) {
        return ::testing::AssertionFailure() << "no control";
    }
    HandOver(m_control);
    // The load's last step asks for the active view.
    if (!LoadCompleted(kCookie) || !Log().WaitForCall("GetActiveView", kPatience)) {
        return ::testing::AssertionFailure() << "the control did not load\n" << LogText(Log());
    }
    // Reading the calls moves m_lastCall past the start-up ones, so the first case sees its own
    // calls alone.
    NewCalls();
    ClearReports();
    return ::testing::AssertionSuccess();
}

void CommandRoad::Close() {
    // A test may close early and TearDown then closes again: the null control makes the second
    // call do nothing.
    if (m_control != nullptr) {
        Stop(m_control);
        m_control = nullptr;
        EXPECT_TRUE(ViewerGone(Log())) << LogText(Log());
    }
    // Last, because ViewerGone still reads the log through the viewer.
    m_viewer.reset();
}

void CommandRoad::ExpectCases(const std::vector<CommandCase>& cases) {
    for (const CommandCase& command : cases) {
        SCOPED_TRACE(command.name);
        EXPECT_EQ(Command(command.command), command.result);
        EXPECT_THAT(NewCalls(), ::testing::ElementsAreArray(command.calls));
    }
}

std::vector<std::string> CommandRoad::NewCalls() {
    Command([](lmlib::QuarnManager& control) { return control.GetNumberOfSheets(); });
    std::vector<std::string> calls;
    for (const auto& call : Log().Calls()) {
        if (call.number > m_lastCall) {
            calls.push_back(CallText(call));
            m_lastCall = call.number;
        }
    }
    if (!calls.empty() && calls.back() == kFence) {
        calls.pop_back();
    }
    return calls;
}

std::vector<std::string> CommandRoad::Reports() {
    const std::string cookie = CookieText(kCookie);
    std::vector<std::string> reports;
    for (const auto& line : HostCallbacks::Lines()) {
        const auto first = line.find(' ');
        const auto second = line.find(' ', first + 1);
        // With no second space the length wraps to a huge number and substr runs to the end of the
        // line. A line without a space is dropped.
        if (first != std::string::npos && line.substr(first + 1, second - first - 1) == cookie) {
            reports.push_back(line.substr(0, first) +
                              (second == std::string::npos ? "" : line.substr(second)));
        }
    }
    return reports;
}

bool CommandRoad::WaitForReport(const std::string& report, int count) {
    const auto space = report.find(' ');
    const std::string kind = report.substr(0, space);
    // The values keep their leading space, so the cookie fits between the two parts without
    // another one.
    const std::string values = space == std::string::npos ? "" : report.substr(space);
    return HostCallbacks::WaitFor(kind + " " + CookieText(kCookie) + values, kPatience, count);
}

}  // namespace host_test
