// The facade's use of the relay through the real road: the viewer's window (GetEmbedWindow) is
// registered at load completion when it lies inside the plug-in window, and unregistered when
// the host reports the plug-in window's destruction or stops the control.

#include <cstdint>
#include <string>

#include "host/relay/activation_relay.h"
#include "relay_fixture.h"
#include "road_fixture.h"
#include "support/launch_environment.h"

namespace relay_test {
namespace {

void* const kCookie = reinterpret_cast<void*>(0x4e1a);

// The default road, the viewer naming window as its embedded window.
std::string EmbedWindowScenario(HWND window) {
    return "include default\nanswer control GetEmbedWindow -> " +
           std::to_string(reinterpret_cast<std::uintptr_t>(window)) + "\n";
}

class FacadeRelayTest : public host_test::RoadTest {
  protected:
    void SetUp() override {
        RoadTest::SetUp();
        m_top = host_test::CreateHostWindow(m_host);
        m_plugin = host_test::CreateHostWindow(m_host, m_top);
    }
    void TearDown() override { host::RelayReleaseAll(); }

    // A control of the plug-in window up to its load completion, its viewer naming window.
    lmlib::QuarnManager* LoadWith(support::LaunchEnvironment& viewer) {
        lmlib::QuarnManager* control = StartControl(kCookie);
        EXPECT_NE(control, nullptr);
        HandOver(control, m_plugin);
        EXPECT_TRUE(LoadCompleted(kCookie)) << host_test::LogText(viewer.Log());
        return control;
    }

    WindowPeer m_viewer;
    HWND m_top = nullptr;
    HWND m_plugin = nullptr;
};

TEST_F(FacadeRelayTest, TheViewerWindowIsWatchedFromLoadCompletionUntilThePluginWindowGoes) {
    const HWND viewerWindow = m_viewer.CreateChild(m_plugin);
    support::LaunchEnvironment viewer(EmbedWindowScenario(viewerWindow));
    lmlib::QuarnManager* control = LoadWith(viewer);
    EXPECT_EQ(host::RelayCurrentCounts(), (host::RelayCounts{1, 1, 0}));

    m_host.Run([this] {
        return SetWindowPos(m_top, HWND_BOTTOM, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    });
    EXPECT_TRUE(m_viewer.WaitForNotices(viewerWindow, 1, kNoticeTimeoutMs));

    m_host.Run([control] { return control->OnWindowDestroy(); });
    EXPECT_EQ(host::RelayCurrentCounts(), (host::RelayCounts{0, 0, 0}));
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

TEST_F(FacadeRelayTest, TheStopUnregistersTheViewerWindow) {
    const HWND viewerWindow = m_viewer.CreateChild(m_plugin);
    support::LaunchEnvironment viewer(EmbedWindowScenario(viewerWindow));
    lmlib::QuarnManager* control = LoadWith(viewer);
    EXPECT_EQ(host::RelayCurrentCounts(), (host::RelayCounts{1, 1, 0}));

    EXPECT_TRUE(Stop(control));
    EXPECT_EQ(host::RelayCurrentCounts(), (host::RelayCounts{0, 0, 0}));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

// The viewer names its window; one outside the control's own window is neither watched nor told.
TEST_F(FacadeRelayTest, AWindowOutsideThePluginWindowIsNotRegistered) {
    const HWND elsewhere = m_viewer.CreateChild(host_test::CreateHostWindow(m_host));
    support::LaunchEnvironment viewer(EmbedWindowScenario(elsewhere));
    lmlib::QuarnManager* control = LoadWith(viewer);
    EXPECT_EQ(host::RelayCurrentCounts(), (host::RelayCounts{0, 0, 0}));
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

}  // namespace
}  // namespace relay_test
