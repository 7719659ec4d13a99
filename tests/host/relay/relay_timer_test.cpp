// The relay in timer mode: the host's top-level window belongs to another process (a browser),
// so a poll timer on the host thread compares its place in the z-order with the viewer's own
// windows, and tells the viewer windows by sent messages whose replies it waits for. The
// browser, the host and the viewer are three processes under wine, three threads standing for
// them on Linux.

#include "relay_fixture.h"

namespace relay_test {
namespace {

// The stand-in keeps one exact z-order. Under wine the order of three processes' windows follows
// the X server and is not exact at every poll, so a poll after the lowering may still find the
// top-level window above the viewer's and rightly tell it once more.
#if defined(_WIN32)
constexpr bool kExactZOrder = false;
#else
constexpr bool kExactZOrder = true;
#endif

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

    // How many notices the window has after a quiet time in which more would have come.
    int NoticesAfterQuiet(HWND viewer) {
        Sleep(kQuietMs);
        return m_viewer.Notices(viewer);
    }

    WindowPeer m_browser;
    HWND m_top = nullptr;
    HWND m_plugin = nullptr;
    HWND m_viewerTop = nullptr;
    HWND m_viewerWindow = nullptr;
};

TEST_F(TimerModeTest, TheViewerIsToldOnceTheTopLevelWindowHasComeAboveItsWindows) {
    Register(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 0, 1}));
    EXPECT_EQ(NoticesAfterQuiet(m_viewerWindow), 0) << "the viewer's window is on top";

    m_viewer.RaiseOnNotice(m_viewerTop);
    m_browser.Raise(m_top);
    EXPECT_TRUE(m_viewer.WaitForNotices(m_viewerWindow, 1, kNoticeTimeoutMs));
    EXPECT_EQ(NoticesAfterQuiet(m_viewerWindow), 1) << "the viewer came forward again";

    m_browser.Raise(m_top);
    EXPECT_TRUE(m_viewer.WaitForNotices(m_viewerWindow, 2, kNoticeTimeoutMs));
    m_browser.Lower(m_top);
    const int told = NoticesAfterQuiet(m_viewerWindow);
    if (kExactZOrder) {
        EXPECT_EQ(told, 2) << "below the viewer it tells nothing";
    } else {
        EXPECT_GE(told, 2);
    }

    Unregister(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0})) << "the last window kills the timer";
    const int settled = NoticesAfterQuiet(m_viewerWindow);
    m_browser.Raise(m_top);
    EXPECT_EQ(NoticesAfterQuiet(m_viewerWindow), settled);
}

TEST_F(TimerModeTest, NoFurtherNoticeIsSentUntilTheReplyHasCome) {
    Register(m_viewerWindow);
    m_viewer.HoldReplies(true);
    m_browser.Raise(m_top);
    EXPECT_TRUE(m_viewer.WaitForNotices(m_viewerWindow, 1, kNoticeTimeoutMs));
    EXPECT_EQ(NoticesAfterQuiet(m_viewerWindow), 1) << "the reply is pending";

    m_viewer.HoldReplies(false);
    EXPECT_TRUE(m_viewer.WaitForNotices(m_viewerWindow, 2, kNoticeTimeoutMs))
        << "replied to, and still below the top-level window: told again";
    m_viewer.RaiseOnNotice(m_viewerTop);
    Unregister(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
}

TEST_F(TimerModeTest, EveryViewerWindowOfTheTopLevelWindowIsTold) {
    const HWND secondPlugin = host_test::CreateHostWindow(m_host, m_top);
    const HWND second = m_viewer.CreateChild(secondPlugin);
    Register(m_viewerWindow);
    Register(second);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 0, 1})) << "one record and timer for the window";

    m_viewer.RaiseOnNotice(m_viewerTop);
    m_browser.Raise(m_top);
    EXPECT_TRUE(m_viewer.WaitForNotices(m_viewerWindow, 1, kNoticeTimeoutMs));
    EXPECT_TRUE(m_viewer.WaitForNotices(second, 1, kNoticeTimeoutMs));
    EXPECT_EQ(NoticesAfterQuiet(m_viewerWindow), 1);
    EXPECT_EQ(m_viewer.Notices(second), 1);

    Unregister(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 0, 1}));
    m_browser.Raise(m_top);
    EXPECT_TRUE(m_viewer.WaitForNotices(second, 2, kNoticeTimeoutMs));
    EXPECT_EQ(NoticesAfterQuiet(m_viewerWindow), 1);
    Unregister(second);
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
}

TEST_F(TimerModeTest, AVanishedTopLevelWindowIsForgottenAtTheNextTick) {
    Register(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 0, 1}));
    m_browser.Destroy(m_top);
    EXPECT_TRUE(WaitForCounts({0, 0, 0}, kNoticeTimeoutMs)) << Counts();
}

// What the library's unload does: from a thread that is neither the hooked one nor the one of
// the timer, every hook and timer goes.
TEST_F(TimerModeTest, ReleaseAllLeavesNoHookAndNoTimerFromAnyThread) {
    support::LoopThread hookedThread;
    const HWND hostTop = host_test::CreateHostWindow(hookedThread);
    const HWND hostPlugin = host_test::CreateHostWindow(m_host, hostTop);
    const HWND hookedViewer = m_viewer.CreateChild(hostPlugin);
    Register(m_viewerWindow);
    Register(hookedViewer);
    EXPECT_EQ(Counts(), (host::RelayCounts{2, 1, 1}));

    EXPECT_EQ(host::RelayReleaseAll(), 0u) << "every hook and timer removed";
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
    m_browser.Raise(m_top);
    hookedThread.Run([hostTop] {
        return SetWindowPos(hostTop, HWND_BOTTOM, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    });
    EXPECT_TRUE(m_viewer.Settle(hookedViewer));
    EXPECT_EQ(m_viewer.Notices(hookedViewer), 0);
    EXPECT_EQ(NoticesAfterQuiet(m_viewerWindow), 0);
}

}  // namespace
}  // namespace relay_test
