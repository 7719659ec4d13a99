#pragma once

// A control on the real road for the command tests: its viewer plays the default scenario and
// then the test's own lines, each command runs on the host thread, and what the command sent
// and what the host received are read back in order.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "support/report_line.h"

namespace host_test {

// One command of a table: what it returns (written as ReportValue writes values, empty for
// none) and the calls that the viewer receives, as CommandRoad::NewCalls writes them.
struct CommandCase {
    std::string name;
    std::function<std::string(lmlib::QuarnManager&)> command;
    std::vector<std::string> calls;
    std::string result;
};

// A command whose result a case checks; a result given as a std::string is taken as it is.
template <class Work>
std::function<std::string(lmlib::QuarnManager&)> Returns(Work work) {
    return [work](lmlib::QuarnManager& control) {
        const auto result = work(control);
        if constexpr (std::is_same_v<std::decay_t<decltype(result)>, std::string>) {
            return result;
        } else {
            return support::ReportValue(result);
        }
    };
}

// A command without a result.
template <class Work>
std::function<std::string(lmlib::QuarnManager&)> Does(Work work) {
    return [work](lmlib::QuarnManager& control) {
        work(control);
        return std::string();
    };
}

class CommandRoad : public RoadTest {
  protected:
    void TearDown() override { Close(); }

    // Starts the control, hands it a window and waits for its load-complete callback and the
    // viewer's start-up calls. Scenario lines follow the default scenario's.
    ::testing::AssertionResult Open(const std::string& scenario);
    // Stops the control and waits for its viewer to end.
    void Close();

    // Runs work with the control on the host thread; its result.
    template <class Work>
    auto Command(Work work) {
        return m_host.Run([this, &work] { return work(*m_control); });
    }

    // Runs the cases in order: each one's result and calls.
    void ExpectCases(const std::vector<CommandCase>& cases);

    // The calls that the viewer received since the last NewCalls (or Open), as
    // "object Selector value...". A two-way call sent after them makes sure that one-way calls
    // have arrived.
    std::vector<std::string> NewCalls();

    // The control's host callbacks since the last ClearReports, without the cookie:
    // "ViewState \"Front\" \"VIEW_STATE\"".
    static std::vector<std::string> Reports();
    static void ClearReports() { HostCallbacks::Clear(); }
    // Waits for a report (as Reports writes it) to have come count times.
    static bool WaitForReport(const std::string& report, int count = 1);

    const support::ViewerLog& Log() const { return m_viewer->Log(); }

    static void* const kCookie;

  private:
    std::unique_ptr<support::LaunchEnvironment> m_viewer;
    lmlib::QuarnManager* m_control = nullptr;
    int m_lastCall = 0;
};

}  // namespace host_test
