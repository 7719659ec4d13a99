// The relay in hook mode: the host's top-level window belongs to this process and is watched by
// a hook on its own thread; the viewer windows under it, in the viewer's process, are told of
// its z-order changes by posted messages.

#include "relay_fixture.h"

namespace relay_test {
namespace {

// Position and size are kept, so the zeros passed with these flags are ignored and only the
// z-order changes.
constexpr UINT kReorder = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

class HookModeTest : public RelayTest {
  protected:
    // Each window needs the one before it as parent. The top-level window lives on a thread other
    // than the one that registers, so the hook has to reach across threads.
    void SetUp() override {
        m_top = host_test::CreateHostWindow(m_topThread);
        m_plugin = host_test::CreateHostWindow(m_host, m_top);
        m_viewerWindow = m_viewer.CreateChild(m_plugin);
        ASSERT_NE(m_viewerWindow, nullptr);
    }

    void Reorder(HWND top, HWND insertAfter) {
        m_topThread.Run([=] { return SetWindowPos(top, insertAfter, 0, 0, 0, 0, kReorder); });
    }
    // The notices the viewer window has had once everything posted to it has come.
    int Settled(HWND viewer) {
        // In this mode notices are posted, so the marker that Settle posts arrives behind them and
        // the count read next is complete.
        EXPECT_TRUE(m_viewer.Settle(viewer));
        return m_viewer.Notices(viewer);
    }

    // Being a member of the derived class, this thread is destroyed before the host thread and the
    // viewer in the base.
    support::LoopThread m_topThread;
    HWND m_top = nullptr;
    HWND m_plugin = nullptr;
    HWND m_viewerWindow = nullptr;
};

TEST_F(HookModeTest, ZOrderChangesOfTheTopLevelWindowArePostedToItsViewerWindow) {
    Register(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 1, 0}));

    Reorder(m_top, HWND_BOTTOM);
    const int lowered = Settled(m_viewerWindow);
    // One change may give more than one notice, so later checks compare with the earlier count
    // instead of a fixed number.
    EXPECT_GE(lowered, 1);
    Reorder(m_top, HWND_TOP);
    const int raised = Settled(m_viewerWindow);
    EXPECT_GT(raised, lowered);

    m_topThread.Run([this] { return MoveWindow(m_top, 40, 30, 300, 200, TRUE); });
    EXPECT_EQ(Settled(m_viewerWindow), raised) << "a move without a z-order change tells nothing";

    Unregister(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
    Reorder(m_top, HWND_BOTTOM);
    EXPECT_EQ(Settled(m_viewerWindow), raised);
}

TEST_F(HookModeTest, ASecondControlInTheSameTopLevelWindowSharesTheHook) {
    const HWND secondPlugin = host_test::CreateHostWindow(m_host, m_top);
    const HWND second = m_viewer.CreateChild(secondPlugin);
    Register(m_viewerWindow);
    Register(second);
    // Registering the same window again must add nothing: the counts stay at one, and the window
    // is not told twice per change.
    Register(second);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 1, 0}));

    Reorder(m_top, HWND_BOTTOM);
    const int first = Settled(m_viewerWindow);
    EXPECT_GE(first, 1);
    EXPECT_EQ(Settled(second), first) << "one hook, one notice per change for each";

    // The hook has to outlive the first removal because the second window still depends on it.
    Unregister(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 1, 0}));
    Reorder(m_top, HWND_TOP);
    EXPECT_EQ(Settled(m_viewerWindow), first);
    const int secondTold = Settled(second);
    EXPECT_GT(secondTold, first);

    Unregister(second);
    // The repeated removal finds no entry and leaves the counts at zero.
    Unregister(second);
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
    Reorder(m_top, HWND_BOTTOM);
    EXPECT_EQ(Settled(second), secondTold);
}

TEST_F(HookModeTest, ADestroyedTopLevelWindowIsForgottenAndItsLastEntryUnhooks) {
    const HWND otherTop = host_test::CreateHostWindow(m_topThread);
    const HWND otherPlugin = host_test::CreateHostWindow(m_host, otherTop);
    const HWND otherViewer = m_viewer.CreateChild(otherPlugin);
    Register(m_viewerWindow);
    Register(otherViewer);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 1, 0})) << "one record for the thread";

    // Destroying the window takes its child windows along, the viewer's included. The record stays
    // because the other top-level window on this thread still uses the hook.
    m_topThread.Run([this] { return DestroyWindow(m_top); });
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 1, 0}));
    const int before = Settled(otherViewer);
    Reorder(otherTop, HWND_BOTTOM);
    EXPECT_GT(Settled(otherViewer), before);

    m_topThread.Run([otherTop] { return DestroyWindow(otherTop); });
    // Nothing was unregistered and nothing is waited for, so the record must already be gone when
    // DestroyWindow returns.
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
}

TEST_F(HookModeTest, WhatCannotBeRegisteredOrIsUnknownChangesNothing) {
    // A handle that was once valid, to test a dead window as well as a null one.
    const HWND gone = host_test::CreateHostWindow(m_host, m_plugin);
    m_host.Run([gone] { return DestroyWindow(gone); });
    Register(nullptr);
    Register(gone);
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));

    Register(m_viewerWindow);
    Unregister(gone);
    Unregister(nullptr);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 1, 0}));
    Unregister(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
}

}  // namespace
}  // namespace relay_test
