// The start-up's waits and retries and the viewer's termination notice.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "yp/trace_capture.h"

namespace host_test {
namespace {

using Clock = std::chrono::steady_clock;

void* const kCookie = reinterpret_cast<void*>(0x6161);

int CountTexts(const yp::TraceCapture& capture, const char* component, const std::string& text) {
    const auto texts = capture.Texts("quarnif", component);
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

int CountCalls(const support::ViewerLog& log, const std::string& selector) {
    const auto calls = log.Calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& call) {
        return support::SelectorMatches(call.selector, selector);
    }));
}

const Params kChromePlugin = {{"useragent", "Mozilla/5.0 Chrome/99.0"}, {"pluginType", "npapi"}};

TEST_F(RoadTest, AChromePluginWindowNeverParentedIsCheckedTwentyTimesThenTheViewerStarts) {
    support::LaunchEnvironment viewer;
    yp::ScopedTraceCapture trace("quarnif/QuarnManager:all");
    lmlib::QuarnManager* control = StartControl(kCookie, kChromePlugin);
    const auto handedOver = Clock::now();
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    EXPECT_GE(Clock::now() - handedOver, std::chrono::milliseconds(20 * 50));
    EXPECT_EQ(CountTexts(*trace, "QuarnManager", "Wait for parent process"), 1);
    EXPECT_EQ(CountTexts(*trace, "QuarnManager",
                         "Plugin window not parented to the browser window, wait and try again"),
              20);
    EXPECT_EQ(CountTexts(*trace, "QuarnManager",
                         "Give up waiting for the plugin browser to be parented against the "
                         "browser window"),
              1);
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

TEST_F(RoadTest, AChromePluginWindowAlreadyParentedStartsTheViewerAtOnce) {
    support::LaunchEnvironment viewer;
    yp::ScopedTraceCapture trace("quarnif/QuarnManager:all");
    lmlib::QuarnManager* control = StartControl(kCookie, kChromePlugin);
    const HWND browser = CreateHostWindow(m_host);
    const HWND frame = CreateHostWindow(m_host, browser);
    HandOver(control, CreateHostWindow(m_host, frame));
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    EXPECT_EQ(CountTexts(*trace, "QuarnManager",
                         "Pluing window is now parented against the browser window"),
              1);
    EXPECT_EQ(CountTexts(*trace, "QuarnManager",
                         "Plugin window not parented to the browser window, wait and try again"),
              0);
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

TEST_F(RoadTest, AKernelPublishedLateIsFoundByTheRetries) {
    support::LaunchEnvironment viewer(R"(include default
at start
    wait 400
    publish kernel "{id}"
    publish webapi "WebApiModuleThread-{id}"
end
)");
    yp::ScopedTraceCapture trace("quarnif/QuarnManager:all");
    lmlib::QuarnManager* control = StartControl(kCookie);
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    EXPECT_GE(CountTexts(*trace, "QuarnManager", "HandleTimeoutEvent - ConnectToKernel"), 4);
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

// A viewer that hands out no loader interface or no embedded control leaves the start-up
// retrying that piece (50 apart) without ever making a second handler, and the control stops.
struct MissingPiece {
    const char* answer;
    const char* retried;
    int registrations;
};

class MissingPieceTest : public RoadTest, public ::testing::WithParamInterface<MissingPiece> {};

TEST_P(MissingPieceTest, IsAskedForAgainWithoutASecondHandler) {
    support::LaunchEnvironment viewer(std::string("include default\n") + GetParam().answer + "\n");
    lmlib::QuarnManager* control = StartControl(kCookie);
    HandOver(control);
    ASSERT_TRUE(viewer.Log().WaitForCall(GetParam().retried, kPatience, 4))
        << LogText(viewer.Log());
    EXPECT_EQ(CountCalls(viewer.Log(), "RegisterProtocolHandler"), GetParam().registrations);
    EXPECT_EQ(CountCalls(viewer.Log(), "RegisterPluginIf"), 0);
    EXPECT_EQ(HostCallbacks::Count("LoadComplete " + CookieText(kCookie)), 0);
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

INSTANTIATE_TEST_SUITE_P(Kernel, MissingPieceTest,
                         ::testing::Values(MissingPiece{"answer kernel GetRemoteInterface -> null",
                                                        "GetRemoteInterface", 0},
                                           MissingPiece{"answer kernel GetEmbeddedControl -> null",
                                                        "GetEmbeddedControl", 1}));

TEST_F(RoadTest, ATerminationNoticeDuringTheStartUpReachesTheHostOnceAndStopLeavesTheViewer) {
    support::LaunchEnvironment viewer(R"(include default
on control RegisterPluginIf
    keep plugin $0
    call plugin TavrinTerminating
    call plugin TavrinExiting
end
)");
    lmlib::QuarnManager* control = StartControl(kCookie);
    HandOver(control);
    const std::string terminating = "QuarnTerminating " + CookieText(kCookie);
    ASSERT_TRUE(HostCallbacks::WaitFor(terminating, kPatience)) << LogText(viewer.Log());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(HostCallbacks::Count(terminating), 1);
    EXPECT_TRUE(Stop(control));
    EXPECT_EQ(CountCalls(viewer.Log(), "Shutdown__Il"), 0) << "the viewer is on its way out";
    EXPECT_TRUE(ViewerEnded(viewer.Log())) << "it ends with the exchange\n"
                                           << LogText(viewer.Log());
}

}  // namespace
}  // namespace host_test
