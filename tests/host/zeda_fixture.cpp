/*
 * Drives a control against a scripted viewer and reads back, in order, the 2D calls that the
 * viewer logged. StartLoaded launches the viewer, starts the control, hands it over and then marks
 * how far the log has grown. NextCalls and NextCallsAre read forward from that mark through the
 * IsZedaCall filter. Two positions are kept: m_firstCall counts raw log entries, while m_seen
 * counts filtered calls already given out.
 */
#include "zeda_fixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace host_test {

namespace {

void* const kCookie = reinterpret_cast<void*>(0x2d2d);

// The embedded control's methods that the 2D manager calls.
bool IsZedaCall(const support::CallRecord& call) {
    static const char* const kControlSelectors[] = {
        "GetWebInterface", "FileNew__IRlmkapp::AsyncEventIf", "SetZedaViewURLFragment__IS",
        "SetZedaViewRotAngle__Id", "FileOpen__IS__IS__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf"};
    if (call.object == "engine" || call.object == "api") {
        return true;
    }
    return call.object == "control" &&
           std::find(std::begin(kControlSelectors), std::end(kControlSelectors), call.selector) !=
               std::end(kControlSelectors);
}

}  // namespace

const char* const kEngineScenario =
    "object api lmkapp::PluginAPI\n"
    "object engine lmkapp::ZedaEngine\n"
    "answer control GetWebInterface -> @api\n"
    "answer api GetZedaEngine -> @engine\n";

// A test that stops the control itself must set m_control to null, or it is stopped a second time
// here. After StartWithoutViewer there is no m_viewer, and so no log to wait on.
void ZedaRoadTest::TearDown() {
    if (m_control != nullptr) {
        EXPECT_TRUE(Stop(m_control));
    }
    if (m_viewer) {
        EXPECT_TRUE(Log().WaitForLine(
            [](const support::LogLine& line) {
                return line.kind == "exit" || line.kind == "end" || line.kind == "crash";
            },
            kPatience));
    }
    m_viewer.reset();
}

void ZedaRoadTest::StartWithoutViewer() {
    m_control = StartControl(kCookie);
    ASSERT_NE(m_control, nullptr);
}

::testing::AssertionResult ZedaRoadTest::StartLoaded(const std::string& scenario) {
    m_viewer = std::make_unique<support::LaunchEnvironment>("include default\n" + scenario);
    m_control = StartControl(kCookie);
    if (m_control == nullptr) {
        return ::testing::AssertionFailure() << "no control";
    }
    HandOver(m_control);
    if (!LoadCompleted(kCookie)) {
        return ::testing::AssertionFailure() << "no load completion\n" << LogText(Log());
    }
    // Counts every logged call, not just the 2D ones, so whatever was called during loading stays
    // out of later results. m_seen restarts with it because it is relative to this point.
    m_firstCall = Log().Calls().size();
    m_seen = 0;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> ZedaRoadTest::NextCalls(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::vector<std::string> calls = ZedaCalls();
    // Calls beyond count are returned as well, and a timeout returns the few that came.
    while (calls.size() < m_seen + count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        calls = ZedaCalls();
    }
    // ZedaCalls rebuilds the whole list each time, so earlier calls are cut from the front: of 5
    // calls with m_seen 2, three remain and m_seen becomes 5.
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(m_seen));
    m_seen += calls.size();
    return calls;
}

::testing::AssertionResult ZedaRoadTest::NextCallsAre(const std::vector<std::string>& expected) {
    const std::vector<std::string> calls = NextCalls(expected.size());
    if (calls == expected) {
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure() << "the viewer received:\n";
    for (const std::string& call : calls) {
        failure << "    " << call << "\n";
    }
    failure << "expected:\n";
    for (const std::string& call : expected) {
        failure << "    " << call << "\n";
    }
    return failure;
}

std::vector<std::string> ZedaRoadTest::ZedaCalls() const {
    std::vector<std::string> calls;
    const auto all = Log().Calls();
    for (auto call = all.begin() + static_cast<std::ptrdiff_t>(m_firstCall); call != all.end();
         ++call) {
        if (IsZedaCall(*call)) {
            calls.push_back(support::CallText(*call));
        }
    }
    return calls;
}

}  // namespace host_test
