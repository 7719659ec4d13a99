// The start-up's waits and retries and the viewer's termination notice.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "support/viewer_process.h"
#include "yp/trace_capture.h"

namespace host_test {
namespace {

using Clock = std::chrono::steady_clock;

void* const kCookie = reinterpret_cast<void*>(0x6161);

// Only whole texts of that component under quarnif count, so a trace line with anything added to
// it is missed.
int CountTexts(const yp::TraceCapture& capture, const char* component, const std::string& text) {
    const auto texts = capture.Texts("quarnif", component);
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// Counts what the log holds at this moment without waiting, so a caller first waits for an event
// by which the calls would have come. Selectors go through SelectorMatches rather than plain
// equality.
int CountCalls(const support::ViewerLog& log, const std::string& selector) {
    const auto calls = log.Calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& call) {
        return support::SelectorMatches(call.selector, selector);
    }));
}

// The default scenario, whose kernel and web-API module are published that long after the start.
std::string PublishingLate(int milliseconds) {
    // PublishingLate(400) gives a start block that waits 400, then publishes the kernel and after
    // it the web-API module. The {id} stays in the text for the scenario to fill in.
    return "include default\nat start\n    wait " + std::to_string(milliseconds) +
           "\n    publish kernel \"{id}\"\n    publish webapi \"WebApiModuleThread-{id}\"\nend\n";
}

// With these two parameters the control checks the window's parents before it starts the viewer.
const Params kChromePlugin = {{"useragent", "Mozilla/5.0 Chrome/99.0"}, {"pluginType", "npapi"}};

TEST_F(RoadTest, AChromePluginWindowNeverParentedIsCheckedTwentyTimesThenTheViewerStarts) {
    support::LaunchEnvironment viewer;
    yp::ScopedTraceCapture trace("quarnif/QuarnManager:all");
    lmlib::QuarnManager* control = StartControl(kCookie, kChromePlugin);
    // Taken before the window is handed over, so the measured span includes the whole wait and the
    // lower bound below holds however slow the viewer is.
    const auto handedOver = Clock::now();
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    // 20 checks, 50 ms apart, make at least 1000 ms. There is no upper bound, because launching
    // the viewer adds a time of its own.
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
    // The window handed over is a grandchild: browser, then frame, then plug-in window. The chain
    // is complete before HandOver, so the first check already finds it parented and no retry is
    // traced.
    const HWND browser = CreateHostWindow(m_host);
    const HWND frame = CreateHostWindow(m_host, browser);
    HandOver(control, CreateHostWindow(m_host, frame));
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    // The text is compared whole, so it has to stay letter for letter as the library traces it.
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
    support::LaunchEnvironment viewer(PublishingLate(400));
    yp::ScopedTraceCapture trace("quarnif/QuarnManager:all");
    lmlib::QuarnManager* control = StartControl(kCookie);
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    // Retries 50 ms apart fit about 8 times into the 400 ms delay; asking for 4 leaves room for
    // timers that fire late.
    EXPECT_GE(CountTexts(*trace, "QuarnManager", "HandleTimeoutEvent - ConnectToKernel"), 4);
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

// The refusals that the plug-in manager traced, as errors.
std::vector<std::string> Refusals(const yp::TraceCapture& capture) {
    // Needs a capture that covers LmPluginManager. A refusal traced at another level than Error is
    // left out, so the test also pins the level.
    std::vector<std::string> refusals;
    for (const auto& line : capture.Lines()) {
        if (line.component == "LmPluginManager" && line.type == yp::TraceType::Error &&
            line.text.rfind("Refused ", 0) == 0) {
            refusals.push_back(line.text);
        }
    }
    return refusals;
}

bool IsPublication(const support::LogLine& line) {
    return line.kind == "publish";
}

// Another process admitted to the exchange publishes a kernel and a web-API module under the
// control's window id before the launched viewer does: the manager takes neither (each refusal
// traced), and the road and the commands go to the launched viewer's own.
TEST_F(RoadTest, ObjectsOfAnotherProcessUnderTheWindowIdAreRefusedAndTheViewersAreTaken) {
    // The 2000 ms delay is the time in which the other process has to start and publish first.
    support::LaunchEnvironment viewer(PublishingLate(2000));
    yp::ScopedTraceCapture trace("lmplugin/LmPluginManager:all");
    lmlib::QuarnManager* control = StartControl(kCookie);
    HandOver(control);
    // The viewer's start line carries the window id in its second field, which the other process
    // needs in order to publish under the same id. The size check guards that index.
    const auto started = viewer.Log().WaitForLine(
        [](const support::LogLine& line) { return line.kind == "start"; }, kPatience);
    ASSERT_TRUE(started && started->fields.size() > 1);
    support::ViewerStart impostorStart;
    impostorStart.windowId = support::Unquote(started->fields[1]);
    impostorStart.scenario = "include default\n";  // not the launched viewer's, which waits
    support::ViewerProcess impostor(impostorStart);
    ASSERT_TRUE(impostor.Log().WaitForLine(IsPublication, kPatience)) << LogText(impostor.Log());
    // A zero timeout only looks at what is logged so far. Had the viewer published already, the
    // manager could have taken its objects without ever meeting the other ones, and the test would
    // prove nothing.
    EXPECT_FALSE(viewer.Log().WaitForLine(IsPublication, std::chrono::milliseconds(0)))
        << "the viewer published before the other process";

    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    // The load alone shows whose kernel was taken; this command shows that the web-API module is
    // the launched viewer's too.
    m_host.Run([control] { control->ZoomToAll(500); });
    EXPECT_TRUE(viewer.Log().WaitForCall("ZoomToAll", kPatience, 1, "webapi"));
    EXPECT_TRUE(impostor.Log().Calls().empty()) << LogText(impostor.Log());
    const auto refusals = Refusals(*trace);
    const std::string impostorProcess = std::to_string(impostor.Process().GetProcId());
    for (const char* refused : {"Refused lmkapp::Kernel ", "Refused webapi::WebApiModule "}) {
        EXPECT_TRUE(std::any_of(refusals.begin(), refusals.end(), [&](const std::string& text) {
            // The colon after the process id ends the number, so that process 123 is not found in
            // a line about process 1234.
            return text.rfind(refused, 0) == 0 &&
                   text.find(" of process " + impostorProcess + ":") != std::string::npos;
        })) << refused;
    }
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

// A viewer that hands out no loader interface or no embedded control leaves the start-up
// retrying that piece (50 apart) without ever making a second handler, and the control stops.
struct MissingPiece {
    // Scenario line added after the default one, which makes the viewer answer null for the piece.
    const char* answer;
    // Selector of the call that the start-up has to repeat.
    const char* retried;
    // Handler registrations expected: 0 when the loader interface never comes, 1 when the start-up
    // gets past it and lacks only the control.
    int registrations;
};

class MissingPieceTest : public RoadTest, public ::testing::WithParamInterface<MissingPiece> {};

TEST_P(MissingPieceTest, IsAskedForAgainWithoutASecondHandler) {
    support::LaunchEnvironment viewer(std::string("include default\n") + GetParam().answer + "\n");
    lmlib::QuarnManager* control = StartControl(kCookie);
    HandOver(control);
    // The fourth call means that three retries have already gone by, so a handler registered again
    // on each of them would show in the counts below.
    ASSERT_TRUE(viewer.Log().WaitForCall(GetParam().retried, kPatience, 4))
        << LogText(viewer.Log());
    EXPECT_EQ(CountCalls(viewer.Log(), "RegisterProtocolHandler"), GetParam().registrations);
    // RegisterPluginIf is a call on the embedded control, which neither case ever hands out.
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
    // The viewer sends both notices while the host's RegisterPluginIf call is being handled, thus
    // before the load is complete. The host must still see a single terminating callback for the
    // two.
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
    // The host thread goes on serving messages, so a second callback still on its way would arrive
    // before the count.
    ASSERT_TRUE(ServeFor(std::chrono::milliseconds(1500)));
    EXPECT_EQ(HostCallbacks::Count(terminating), 1);
    EXPECT_TRUE(Stop(control));
    // Stop sends no shutdown call to a viewer that has announced its end; the viewer then ends by
    // itself, which the last check waits for.
    EXPECT_EQ(CountCalls(viewer.Log(), "Shutdown__Il"), 0) << "the viewer is on its way out";
    EXPECT_TRUE(ViewerEnded(viewer.Log())) << "it ends with the exchange\n"
                                           << LogText(viewer.Log());
}

}  // namespace
}  // namespace host_test
