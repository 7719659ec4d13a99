// The relay in timer mode: the host's top-level window belongs to another process (a browser),
// so a poll timer on the host thread compares its place in the z-order with the viewer's own
// windows, and tells the viewer windows by sent messages whose replies it waits for. The
// browser, the host and the viewer are three processes under wine, three threads standing for
// them on Linux. Most cases register on a thread where the timer never ticks by itself and step
// the poll; one lets the system's timer run it.

#include "relay_fixture.h"
#include "stepped_thread.h"

namespace relay_test {
namespace {

class TimerModeTest : public RelayTest {
  protected:
    void SetUp() override {
        m_top = m_browser.CreateTopLevel();
        m_plugin = host_test::CreateHostWindow(m_host, m_top);
        m_viewerTop = m_viewer.CreateTopLevel();
        m_viewerWindow = m_viewer.CreateChild(m_plugin);
        ASSERT_NE(m_viewerWindow, nullptr);
        ASSERT_NE(m_viewerTop, nullptr);
    }

    void RegisterStepped(HWND viewer) {
        m_stepped.Run([viewer] { host::RelayRegisterWindow(viewer); });
    }
    void UnregisterStepped(HWND viewer) {
        m_stepped.Run([viewer] { host::RelayUnregisterWindow(viewer); });
    }
    // One tick of the poll of the browser's window. Its notices are sent: the viewer has taken
    // them before the answer to any later command. Unless the viewer holds its replies, the step
    // ends once it has answered them, what it does on a notice done: a viewer window may answer
    // a command while it raises its window on a notice.
    void Step() {
        m_stepped.Run([this] { host::RelayPollStep(m_top); });
        if (!m_holding) {
            EXPECT_TRUE(m_viewer.Settle(m_viewerTop));
        }
    }
    void HoldReplies(bool hold) {
        m_holding = hold;
        m_viewer.HoldReplies(hold);
    }
    int Told(HWND viewer) { return m_viewer.Notices(viewer); }

    WindowPeer m_browser;
    SteppedThread m_stepped;
    HWND m_top = nullptr;
    HWND m_plugin = nullptr;
    HWND m_viewerTop = nullptr;
    HWND m_viewerWindow = nullptr;
    bool m_holding = false;
};

TEST_F(TimerModeTest, TheViewerIsToldOnceTheTopLevelWindowHasComeAboveItsWindows) {
    RegisterStepped(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 0, 1}));
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 0) << "the viewer's window is on top";

    m_viewer.RaiseOnNotice(m_viewerTop);
    m_browser.Raise(m_top);
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 1);
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 1) << "the viewer came forward again";

    m_viewer.RaiseOnNotice(nullptr);
    m_browser.Raise(m_top);
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 2);
    m_browser.Lower(m_top);
    Step();
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 2) << "below the viewer it tells nothing";

    const host::RelayWatch watch = WatchOf(m_top);
    UnregisterStepped(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
    EXPECT_FALSE(RemoveWatch(watch)) << "the last window kills the timer";
    m_browser.Raise(m_top);
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 2);
}

TEST_F(TimerModeTest, NoFurtherNoticeIsSentUntilTheReplyOrTheViewerOnTopAgain) {
    RegisterStepped(m_viewerWindow);
    HoldReplies(true);
    m_browser.Raise(m_top);
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 1);
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 1) << "the reply is pending";

    m_browser.Lower(m_top);
    Step();
    m_browser.Raise(m_top);
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 2) << "the viewer was on top again, the reply still pending";

    HoldReplies(false);
    // The viewer answers the held notices before it takes a message posted later.
    ASSERT_TRUE(m_viewer.Settle(m_viewerTop));
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 3) << "replied to, and still below the top-level window";
}

TEST_F(TimerModeTest, EveryViewerWindowOfTheTopLevelWindowIsTold) {
    const HWND second = m_viewer.CreateChild(host_test::CreateHostWindow(m_host, m_top));
    RegisterStepped(m_viewerWindow);
    RegisterStepped(second);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 0, 1})) << "one record and timer for the window";

    m_viewer.RaiseOnNotice(m_viewerTop);
    m_browser.Raise(m_top);
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 1);
    EXPECT_EQ(Told(second), 1);
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 1) << "the viewer came forward";
    EXPECT_EQ(Told(second), 1);

    UnregisterStepped(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 0, 1}));
    m_browser.Raise(m_top);
    Step();
    EXPECT_EQ(Told(m_viewerWindow), 1);
    EXPECT_EQ(Told(second), 2);
}

TEST_F(TimerModeTest, AVanishedTopLevelWindowIsForgottenAtTheNextTick) {
    RegisterStepped(m_viewerWindow);
    const host::RelayWatch watch = WatchOf(m_top);
    m_browser.Destroy(m_top);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 0, 1}));
    Step();
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
    EXPECT_FALSE(RemoveWatch(watch));
}

// What the library's unload does: from a thread that is neither the hooked one nor the one of
// the timer, every hook and timer goes.
TEST_F(TimerModeTest, ReleaseAllLeavesNoHookAndNoTimerFromAnyThread) {
    support::LoopThread hookedThread;
    const HWND hostTop = host_test::CreateHostWindow(hookedThread);
    const HWND hookedViewer = m_viewer.CreateChild(host_test::CreateHostWindow(m_host, hostTop));
    RegisterStepped(m_viewerWindow);
    Register(hookedViewer);
    EXPECT_EQ(Counts(), (host::RelayCounts{2, 1, 1}));
    const host::RelayWatch timer = WatchOf(m_top);
    const host::RelayWatch hook = WatchOf(hostTop);

    EXPECT_EQ(host::RelayReleaseAll(), 0u) << "every hook and timer removed";
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
    EXPECT_FALSE(RemoveWatch(timer));
    EXPECT_FALSE(RemoveWatch(hook));
    hookedThread.Run([hostTop] {
        return SetWindowPos(hostTop, HWND_BOTTOM, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    });
    EXPECT_TRUE(m_viewer.Settle(hookedViewer));
    EXPECT_EQ(Told(hookedViewer), 0);
}

// The system's timer runs the poll on a host thread that serves its messages.
TEST_F(TimerModeTest, TheSystemsTimerTellsTheViewerOnceTheTopLevelWindowHasComeAbove) {
    const HWND second = m_viewer.CreateChild(host_test::CreateHostWindow(m_host, m_top));
    Register(m_viewerWindow);
    Register(second);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 0, 1}));
    const host::RelayWatch watch = WatchOf(m_top);

    m_viewer.RaiseOnNotice(m_viewerTop);
    m_browser.Raise(m_top);
    EXPECT_TRUE(m_viewer.WaitForNotices(m_viewerWindow, 1, kNoticeTimeoutMs));
    EXPECT_TRUE(m_viewer.WaitForNotices(second, 1, kNoticeTimeoutMs));

    Unregister(m_viewerWindow);
    Unregister(second);
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
    EXPECT_FALSE(RemoveWatch(watch)) << "the last window kills the timer";
}

}  // namespace
}  // namespace relay_test
