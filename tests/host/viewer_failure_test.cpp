// A viewer that cannot be started, or that dies at any step of the road: the host gets its
// terminating callback once, within a second of the cause, every later call gives its default
// at once, and the control still stops.

#include <chrono>
#include <filesystem>
#include <string>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "support/scoped_variable.h"
#include "support/test_installation.h"
#include "yp/environment.h"
#include "yp/trace_capture.h"
#include "yu/file_system.h"

namespace host_test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kWithinASecond = std::chrono::seconds(1);

void* const kCookie = reinterpret_cast<void*>(0x9090);

class ViewerGoneTest : public RoadTest {
  protected:
    std::string Terminating() const { return "QuarnTerminating " + CookieText(kCookie); }

    // The terminating callback comes within a second of since and never again; afterwards the
    // control's calls give their defaults without reaching any viewer, and it stops.
    void ExpectTheControlEnded(lmlib::QuarnManager* control, Clock::time_point since) {
        const auto left = kWithinASecond - (Clock::now() - since);
        EXPECT_TRUE(HostCallbacks::WaitFor(
            Terminating(), std::chrono::duration_cast<std::chrono::milliseconds>(left)))
            << "within a second of the cause";
        ASSERT_TRUE(HostCallbacks::WaitFor(Terminating(), kPatience));
        ASSERT_TRUE(ServeFor(std::chrono::seconds(2)));
        EXPECT_EQ(HostCallbacks::Count(Terminating()), 1) << "once";

        const auto asked = Clock::now();
        EXPECT_EQ(m_host.Run([control] { return ctrlGetNumOfViewables(control); }), -1);
        char* location = m_host.Run([control] { return ctrlGetViewLocation(control); });
        ASSERT_NE(location, nullptr);
        EXPECT_STREQ(location, "");
        ctrlFreeString(location);
        EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(500)) << "at once";
        EXPECT_TRUE(Stop(control));
        EXPECT_EQ(HostCallbacks::Count(Terminating()), 1) << "the stop adds none";
    }
};

// A launch that cannot start a viewer: no installation found, or none of its executable.
struct LaunchFailure {
    const char* name;
    bool installationFolder;  // QUARN_INSTALLATION names a folder without the viewer
    const char* reason;       // the launch utility's failure line
};

void PrintTo(const LaunchFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class LaunchFailureTest : public ViewerGoneTest,
                          public ::testing::WithParamInterface<LaunchFailure> {};

TEST_P(LaunchFailureTest, EndsTheControlAndIsTracedAsAFailure) {
    const LaunchFailure& failure = GetParam();
    const std::string empty = yu::FileSystem::MkTempDir("noviewer");
    ASSERT_FALSE(empty.empty());
    support::ScopedVariable configuration("XDG_CONFIG_HOME", empty);
    support::ScopedVariable installation("QUARN_INSTALLATION",
                                         failure.installationFolder ? empty : empty + "/absent");
    yp::ScopedTraceCapture trace("quarnif/QuarnManager:3;lmplugin/LmPluginUtil:3");
    lmlib::QuarnManager* control = StartControl(kCookie);
    ASSERT_NE(control, nullptr);
    const auto handedOver = Clock::now();
    HandOver(control);
    ExpectTheControlEnded(control, handedOver);
    const auto texts = trace->Texts("quarnif", "QuarnManager");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Couldn't start the viewer."), 1);
    const auto reasons = trace->Texts("lmplugin", "LmPluginUtil");
    EXPECT_NE(
        std::find_if(reasons.begin(), reasons.end(),
                     [&](const std::string& text) { return text.rfind(failure.reason, 0) == 0; }),
        reasons.end());
    yu::FileSystem::RemoveTree(empty);
}

INSTANTIATE_TEST_SUITE_P(
    Launches, LaunchFailureTest,
    ::testing::Values(LaunchFailure{"no installation", false,
                                    "Couldn't find quarn home in the environment or the registry."},
                      LaunchFailure{"no viewer in it", true, "Couldn't spawn process: "}));

// A viewer that crashes at one step: the step's own failure stays what it was (a failure behind
// the exception guard drops the plug-in manager, one inside the start-up's retries does not),
// and the viewer's end is noticed whatever the host does meanwhile.
struct CrashCase {
    const char* name;
    const char* rule;    // the scenario's rule that crashes
    bool loadCompletes;  // the host's load-complete callback comes all the same
};

void PrintTo(const CrashCase& crash, std::ostream* out) {
    *out << crash.name;
}

class ViewerCrashTest : public ViewerGoneTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(ViewerCrashTest, EndsTheControlOnceWithinASecond) {
    const CrashCase& crash = GetParam();
    support::LaunchEnvironment viewer(std::string("include default\n") + crash.rule);
    lmlib::QuarnManager* control = StartControl(kCookie);
    HandOver(control);
    ASSERT_TRUE(viewer.Log().WaitForLine(
        [](const support::LogLine& line) { return line.kind == "crash"; }, kPatience))
        << LogText(viewer.Log());
    ExpectTheControlEnded(control, Clock::now());
    EXPECT_EQ(HostCallbacks::Count("LoadComplete " + CookieText(kCookie)),
              crash.loadCompletes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, ViewerCrashTest,
    ::testing::Values(
        CrashCase{"GetRemoteInterface", "on kernel GetRemoteInterface\n    crash\nend\n", false},
        CrashCase{"RegisterProtocolHandler", "on loader RegisterProtocolHandler\n    crash\nend\n",
                  false},
        CrashCase{"GetEmbeddedControl", "on kernel GetEmbeddedControl\n    crash\nend\n", false},
        CrashCase{"GetWorld", "on control GetWorld\n    crash\nend\n", false},
        CrashCase{"CreateParentWindow", "on world CreateParentWindow__Im__IS__Ib\n    crash\nend\n",
                  false},
        CrashCase{"SetUsersName", "on world SetUsersName\n    crash\nend\n", false},
        CrashCase{"Initialise", "on control Initialise\n    crash\nend\n", false},
        CrashCase{"FileOpen", "on control FileOpen\n    crash\nend\n", false},
        CrashCase{"GetEmbedWindow", "on control GetEmbedWindow\n    crash\nend\n", true},
        CrashCase{"GetRendererProgress", "on view GetRendererProgress\n    crash\nend\n", true},
        CrashCase{"idle after the load",
                  "on view GetRendererProgress\n    wait 300\n    crash\nend\n", true}));

// Captures that the viewer had still to finish, or the host still to upload, when it died are
// reported failed before the control ends, and the files made for them go.
TEST_F(ViewerGoneTest, PendingCapturesReportTheirFailureWhenTheViewerDies) {
    support::LaunchEnvironment viewer(R"(include default
on view SaveImage
    keep capture $4
end
on control CaptureScreen
    wait 300
    crash
end
)");
    lmlib::QuarnManager* control = StartControl(kCookie);
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    m_host.Run([control] {
        ctrlCaptureView(control, "png", 64, 48, "http://upload", 42);
        ctrlCaptureScreen(control, "bmp", 64, 48);
    });
    const auto saved = viewer.Log().WaitForCall("SaveImage", kPatience);
    const auto screen = viewer.Log().WaitForCall("CaptureScreen", kPatience);
    ASSERT_TRUE(saved && screen) << LogText(viewer.Log());
    ASSERT_TRUE(viewer.Log().WaitForLine(
        [](const support::LogLine& line) { return line.kind == "crash"; }, kPatience));
    ExpectTheControlEnded(control, Clock::now());
    EXPECT_EQ(HostCallbacks::Count("CaptureView " + CookieText(kCookie) + " \"fail\" 42"), 1);
    EXPECT_EQ(HostCallbacks::Count("SaveScreenShot " + CookieText(kCookie) + " false \"\""), 1);
    const auto lines = HostCallbacks::Lines();
    const auto terminating = std::find(lines.begin(), lines.end(), Terminating());
    EXPECT_EQ(std::find_if(terminating, lines.end(),
                           [](const std::string& line) {
                               return line.rfind("CaptureView", 0) == 0 ||
                                      line.rfind("SaveScreenShot", 0) == 0;
                           }),
              lines.end())
        << "the failures come before the end";
    EXPECT_TRUE(Disappears(support::Unquote(saved->arguments[0])));
    EXPECT_TRUE(Disappears(support::Unquote(screen->arguments[3])));
}

}  // namespace
}  // namespace host_test
