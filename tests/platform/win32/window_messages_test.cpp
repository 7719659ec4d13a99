// The messages a window procedure receives when its window is created, moved, shown and destroyed.
#include <gtest/gtest.h>

#include <vector>

#include "recording_window.h"

namespace ywin32_test {
namespace {

// Drives windows through Win32 calls, then reads from one shared log which messages arrived, in
// what order and with which position flags. The fixture gives each test a hidden top-level parent,
// and the windows a test adds record into the same log. Tests that look at a single call clear the
// log just before it, because creation sends messages of its own. Received narrows the log to one
// window, and IndexOf shows order by searching on from an earlier hit. All windows live on the
// test thread, so the log is complete when a call returns.
constexpr DWORD kChildStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

class WindowMessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Created without WS_VISIBLE, so it stays hidden until a test shows it; the tests on
        // showing children depend on this.
        parent_ = CreateRecordingWindow(log_, WS_POPUP, nullptr, 0, 0, 1000, 800);
        ASSERT_NE(parent_, nullptr);
    }
    // Panes still under the parent are destroyed with it, so tests leave theirs alone. The log
    // must still exist here, since destruction is recorded too.
    void TearDown() override { DestroyWindow(parent_); }

    // The messages `window` received since the log was last cleared.
    std::vector<RecordedMessage> Received(HWND window, UINT message) const {
        std::vector<RecordedMessage> found;
        for (const RecordedMessage& m : log_.Of(message)) {
            if (m.window == window) {
                found.push_back(m);
            }
        }
        return found;
    }

    MessageLog log_;
    HWND parent_ = nullptr;
};

TEST_F(WindowMessagesTest, CreationParameterAndGeometryReachTheProcedure) {
    const HWND pane =
        CreateRecordingWindow(log_, kChildStyle, parent_, 10, 20, 300, 400, WS_EX_NOPARENTNOTIFY);
    ASSERT_NE(pane, nullptr);
    const std::vector<UINT> ids = log_.IdsFor(pane);
    const int nccreate = IndexOf(ids, WM_NCCREATE);
    const int create = IndexOf(ids, WM_CREATE, nccreate);
    ASSERT_GE(nccreate, 0);
    ASSERT_GT(create, nccreate);
    // IndexOf gives -1 if no such message follows, so one comparison catches both a missing
    // message and one that came too early.
    EXPECT_GT(IndexOf(ids, WM_SIZE, create), create);
    EXPECT_GT(IndexOf(ids, WM_MOVE, create), create);

    // Cannot pass by running zero times: the order check above already proved that WM_CREATE
    // arrived.
    for (const RecordedMessage& m : Received(pane, WM_CREATE)) {
        EXPECT_EQ(m.create.lpCreateParams, &log_);
        EXPECT_EQ(m.create.hwndParent, parent_);
        EXPECT_EQ(m.create.x, 10);
        EXPECT_EQ(m.create.y, 20);
        EXPECT_EQ(m.create.cx, 300);
        EXPECT_EQ(m.create.cy, 400);
        // Masked, because the system may add style bits of its own.
        EXPECT_EQ(static_cast<DWORD>(m.create.style) & kChildStyle, kChildStyle);
        EXPECT_EQ(m.create.dwExStyle, static_cast<DWORD>(WS_EX_NOPARENTNOTIFY));
    }
    const std::vector<RecordedMessage> sizes = Received(pane, WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    // The low word is the width and the high word the height of the client area: 300 and 400 make
    // 0x0190012C. The pane has no border, so this equals the window size.
    EXPECT_EQ(sizes.front().lParam, MAKELPARAM(300, 400));
}

TEST_F(WindowMessagesTest, MoveWindowSendsPositionAndSizeMessages) {
    const HWND pane = CreateRecordingWindow(log_, kChildStyle, parent_, 0, 0, 100, 100);
    log_.Clear();

    ASSERT_TRUE(MoveWindow(pane, 500, 0, 501, 600, FALSE));
    const std::vector<UINT> ids = log_.IdsFor(pane);
    const int changing = IndexOf(ids, WM_WINDOWPOSCHANGING);
    const int changed = IndexOf(ids, WM_WINDOWPOSCHANGED, changing);
    ASSERT_GE(changing, 0);
    ASSERT_GT(changed, changing);
    // WM_MOVE and WM_SIZE are sent by the default procedure while it handles WM_WINDOWPOSCHANGED.
    // A handler that answered that message itself would keep both from arriving.
    EXPECT_GT(IndexOf(ids, WM_MOVE, changed), changed);
    EXPECT_GT(IndexOf(ids, WM_SIZE, changed), changed);
    const RecordedMessage after = Received(pane, WM_WINDOWPOSCHANGED).front();
    EXPECT_EQ(after.pos.x, 500);
    EXPECT_EQ(after.pos.cx, 501);
    EXPECT_EQ(after.pos.cy, 600);
    // MoveWindow does not touch the z-order, and the flag says so to the procedure.
    EXPECT_NE(after.pos.flags & SWP_NOZORDER, 0u);
    EXPECT_EQ(Received(pane, WM_SIZE).back().lParam, MAKELPARAM(501, 600));
    EXPECT_EQ(Received(pane, WM_MOVE).back().lParam, MAKELPARAM(500, 0));

    // The same place again changes nothing; a new size alone moves nothing.
    log_.Clear();
    ASSERT_TRUE(MoveWindow(pane, 500, 0, 501, 600, FALSE));
    EXPECT_TRUE(Received(pane, WM_SIZE).empty());
    EXPECT_TRUE(Received(pane, WM_MOVE).empty());
    ASSERT_TRUE(MoveWindow(pane, 500, 0, 200, 600, TRUE));
    // The log was not cleared between the two calls, so the single WM_SIZE belongs to the second,
    // which narrows the pane from 501 to 200.
    EXPECT_EQ(Received(pane, WM_SIZE).size(), 1u);
    EXPECT_TRUE(Received(pane, WM_MOVE).empty());
}

// The activation relay tells z-order changes from moves by SWP_NOZORDER.
TEST_F(WindowMessagesTest, ShowingATopLevelWindowChangesZOrderMovingItDoesNot) {
    WindowGuard top(CreateRecordingWindow(log_, WS_POPUP));
    // Created later and therefore on top, so showing the first window really has to raise it.
    WindowGuard above(CreateRecordingWindow(log_, WS_POPUP));
    log_.Clear();
    // ShowWindow returns whether the window was visible before, not whether the call worked; false
    // is right for a hidden window.
    ASSERT_FALSE(ShowWindow(top.get(), SW_SHOW));
    ASSERT_FALSE(Received(top.get(), WM_SHOWWINDOW).empty());
    EXPECT_EQ(Received(top.get(), WM_SHOWWINDOW).front().wParam, static_cast<WPARAM>(TRUE));
    for (UINT message : {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}) {
        const std::vector<RecordedMessage> shown = Received(top.get(), message);
        ASSERT_FALSE(shown.empty()) << message;
        EXPECT_NE(shown.front().pos.flags & SWP_SHOWWINDOW, 0u) << message;
        // The flag is a negative: its absence means that the z-order is to change, or, in
        // WM_WINDOWPOSCHANGED, that it did.
        EXPECT_EQ(shown.front().pos.flags & SWP_NOZORDER, 0u) << message;
    }
    EXPECT_EQ(Walk(top.get(), GW_HWNDNEXT, {top.get(), above.get()}),
              (std::vector<HWND>{top.get(), above.get()}));

    // Showing the window that is on top already (the newest) asks for a z-order change but
    // makes none; under wine another process's new window may have come on top meanwhile.
    WindowGuard newest(CreateRecordingWindow(log_, WS_POPUP));
    log_.Clear();
    // Read before showing, as the call itself may change what lies above. Null means that nothing
    // does.
    const bool onTop = GetWindow(newest.get(), GW_HWNDPREV) == nullptr;
    ASSERT_FALSE(ShowWindow(newest.get(), SW_SHOW));
    ASSERT_FALSE(Received(newest.get(), WM_WINDOWPOSCHANGED).empty());
    EXPECT_EQ(Received(newest.get(), WM_WINDOWPOSCHANGING).front().pos.flags & SWP_NOZORDER, 0u);
    // The request carries no SWP_NOZORDER either way; the flag is added to the final message only
    // if the window had no place to rise to.
    if (onTop) {
        EXPECT_NE(Received(newest.get(), WM_WINDOWPOSCHANGED).front().pos.flags & SWP_NOZORDER, 0u);
    }

    log_.Clear();
    ASSERT_TRUE(MoveWindow(top.get(), 5, 5, 50, 50, TRUE));
    const std::vector<RecordedMessage> moving = Received(top.get(), WM_WINDOWPOSCHANGING);
    ASSERT_FALSE(moving.empty());
    EXPECT_NE(moving.front().pos.flags & SWP_NOZORDER, 0u);
}

TEST_F(WindowMessagesTest, ShowingAChildLeavesZOrderAlone) {
    // Under a hidden parent the pane would get no position messages at all, as the next test
    // shows.
    ShowWindow(parent_, SW_SHOW);
    const HWND pane = CreateRecordingWindow(log_, kChildStyle, parent_);
    log_.Clear();
    ASSERT_FALSE(ShowWindow(pane, SW_SHOWNA));
    const std::vector<RecordedMessage> changing = Received(pane, WM_WINDOWPOSCHANGING);
    ASSERT_FALSE(changing.empty());
    EXPECT_NE(changing.front().pos.flags & SWP_NOZORDER, 0u);
    EXPECT_NE(changing.front().pos.flags & SWP_SHOWWINDOW, 0u);
}

TEST_F(WindowMessagesTest, ChildOfAHiddenWindowIsShownWithoutPositionMessages) {
    const HWND pane = CreateRecordingWindow(log_, kChildStyle, parent_);
    log_.Clear();
    ASSERT_FALSE(ShowWindow(pane, SW_SHOWNA));
    EXPECT_EQ(Received(pane, WM_SHOWWINDOW).size(), 1u);
    EXPECT_TRUE(Received(pane, WM_WINDOWPOSCHANGING).empty());
    // Reads the style bit, because IsWindowVisible would be false as long as the parent is hidden.
    EXPECT_NE(static_cast<DWORD>(GetWindowLongA(pane, GWL_STYLE)) & WS_VISIBLE, 0u);
}

TEST_F(WindowMessagesTest, DestroyGoesDownTheTreeWhileTheWindowsStillExist) {
    const HWND pane = CreateRecordingWindow(log_, kChildStyle, parent_);
    const HWND inner = CreateRecordingWindow(log_, kChildStyle, pane);
    log_.Clear();
    ASSERT_TRUE(DestroyWindow(pane));

    std::vector<HWND> destroy_order;
    std::vector<HWND> ncdestroy_order;
    // Goes through the whole log and not through Received, since the order between two windows is
    // what counts.
    for (const RecordedMessage& m : log_.All()) {
        if (m.message == WM_DESTROY) {
            destroy_order.push_back(m.window);
            // Recorded while the procedure ran; asking IsWindow now would give false for both
            // windows.
            EXPECT_TRUE(m.windowAlive);
        }
        if (m.message == WM_NCDESTROY) {
            ncdestroy_order.push_back(m.window);
        }
    }
    // WM_DESTROY goes from the parent down, WM_NCDESTROY from the innermost window up, so a
    // procedure can still reach its children in the first but not in the second.
    EXPECT_EQ(destroy_order, (std::vector<HWND>{pane, inner}));
    EXPECT_EQ(ncdestroy_order, (std::vector<HWND>{inner, pane}));
    EXPECT_FALSE(IsWindow(pane));
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_EQ(GetWindow(parent_, GW_CHILD), nullptr);
}

}  // namespace
}  // namespace ywin32_test
