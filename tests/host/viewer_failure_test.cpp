// A viewer that crashes at any step of the road: the host thread never hangs, a failure behind
// the exception guard drops the plug-in manager for good, and the control still stops.

#include <chrono>
#include <string>
#include <thread>

#include "road_fixture.h"
#include "support/launch_environment.h"

namespace host_test {
namespace {

using Clock = std::chrono::steady_clock;

struct CrashCase {
    const char* object;
    const char* selector;
    bool guardFires;     // the failure reaches the facade's guard, which drops the manager
    bool loadCompletes;  // the host's load-complete callback comes all the same
};

// GoogleTest finds this function through the namespace of CrashCase and uses it to print the
// parameter, so a failing row shows its selector.
void PrintTo(const CrashCase& crash, std::ostream* out) {
    *out << crash.selector;
}

class ViewerCrashTest : public RoadTest, public ::testing::WithParamInterface<CrashCase> {
  protected:
    // The control is asked on the host thread, like every other use of it in these tests.
    bool ManagerPresent(lmlib::QuarnManager* control) {
        return m_host.Run([control] { return static_cast<bool>(control->GetLmPluginManager()); });
    }
};

TEST_P(ViewerCrashTest, LeavesTheHostResponsiveAndTheControlStoppable) {
    const CrashCase& crash = GetParam();
    // For the first row this gives "on kernel GetRemoteInterface", then "crash" and "end": the
    // viewer dies when that call reaches it.
    support::LaunchEnvironment viewer(std::string("include default\non ") + crash.object + " " +
                                      crash.selector + "\n    crash\nend\n");
    void* const cookie = reinterpret_cast<void*>(0x9090);
    lmlib::QuarnManager* control = StartControl(cookie);
    HandOver(control);
    ASSERT_TRUE(viewer.Log().WaitForLine(
        [](const support::LogLine& line) { return line.kind == "crash"; }, kPatience))
        << LogText(viewer.Log());
    const auto crashed = Clock::now();

    if (crash.guardFires) {
        // Polls for up to five seconds although the limit is one. A manager dropped after two
        // seconds then fails only the time check and is reported as late, not as never dropped.
        while (ManagerPresent(control) && Clock::now() - crashed < std::chrono::seconds(5)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(ManagerPresent(control)) << "the guard dropped the manager";
        EXPECT_LT(Clock::now() - crashed, std::chrono::seconds(1))
            << "the pending call failed promptly";
    } else {
        // That nothing happens cannot be waited for, so a manager wrongly dropped gets 300 ms to
        // show before the check.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(ManagerPresent(control)) << "the failure stays inside the start-up's retries";
    }
    if (crash.loadCompletes) {
        EXPECT_TRUE(LoadCompleted(cookie));
    } else {
        EXPECT_EQ(HostCallbacks::Count("LoadComplete " + CookieText(cookie)), 0);
    }
    // Stop runs on the host thread, so its return also shows that the thread is not stuck in a
    // call to the dead viewer.
    EXPECT_TRUE(Stop(control));
}

// The two flags are independent. A crash in FileOpen keeps the manager and yet brings no load
// callback, while one in GetEmbedWindow drops the manager and the callback still comes.
INSTANTIATE_TEST_SUITE_P(
    EachStep, ViewerCrashTest,
    ::testing::Values(CrashCase{"kernel", "GetRemoteInterface", false, false},
                      CrashCase{"loader", "RegisterProtocolHandler", false, false},
                      CrashCase{"kernel", "GetEmbeddedControl", false, false},
                      CrashCase{"control", "GetWorld", true, false},
                      CrashCase{"world", "CreateParentWindow__Im__IS__Ib", true, false},
                      CrashCase{"world", "SetUsersName", true, false},
                      CrashCase{"control", "Initialise", true, false},
                      CrashCase{"control", "FileOpen", false, false},
                      CrashCase{"control", "GetEmbedWindow", true, true},
                      CrashCase{"view", "GetRendererProgress", true, true}));

}  // namespace
}  // namespace host_test
