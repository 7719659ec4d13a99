// Parents, owners, ancestors, z-order, styles and owner threads of windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "recording_window.h"
#include "support/loop_thread.h"

namespace ywin32_test {
namespace {

// Checks how windows hang together: parent, owner and ancestor links, visibility through the
// chain, z-order among siblings, and the thread a window belongs to. Tests build small trees with
// CreateRecordingWindow and read them back through GetParent, GetAncestor, GetWindow and Walk.
// Where threads matter, windows are created inside LoopThread::Run, because a window belongs to
// the thread that made it and has to be destroyed there. Children are mostly kept as bare handles,
// since they go away with their top-level window.
constexpr DWORD kChildStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// GetWindowLongA returns a signed value while the style constants are unsigned, and WS_POPUP is
// the top bit; the cast keeps masks and comparisons unsigned.
DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

class WindowTreeTest : public ::testing::Test {
  protected:
    // A member of the fixture, so it outlives the guards inside a test body, whose windows still
    // record messages while they are destroyed.
    MessageLog log_;
};

TEST_F(WindowTreeTest, ParentAndAncestorChains) {
    WindowGuard top(CreateRecordingWindow(log_, WS_POPUP));
    ASSERT_NE(top.get(), nullptr);
    const HWND child = CreateRecordingWindow(log_, kChildStyle, top.get());
    const HWND grandchild = CreateRecordingWindow(log_, kChildStyle, child);
    ASSERT_NE(grandchild, nullptr);

    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_EQ(GetParent(child), top.get());
    // GetParent reports no parent for an unowned top-level window, whereas GA_PARENT further down
    // yields the desktop.
    EXPECT_EQ(GetParent(top.get()), nullptr);
    EXPECT_EQ(GetAncestor(grandchild, GA_PARENT), child);
    EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top.get());
    EXPECT_EQ(GetAncestor(top.get(), GA_ROOT), top.get());

    // A top-level window's parent is the desktop, the same for every top-level window.
    WindowGuard other(CreateRecordingWindow(log_, WS_POPUP));
    const HWND desktop = GetAncestor(top.get(), GA_PARENT);
    EXPECT_NE(desktop, nullptr);
    EXPECT_EQ(GetAncestor(other.get(), GA_PARENT), desktop);
    EXPECT_EQ(GetAncestor(desktop, GA_PARENT), nullptr);

    // The facade's parent check: a child's parent has a parent, a top-level window has none.
    EXPECT_NE(GetAncestor(GetParent(child), GA_PARENT), nullptr);
    // The inner GetParent gives null here, and GetAncestor of null is null again, so the check
    // needs no separate test for a missing parent.
    EXPECT_EQ(GetAncestor(GetParent(top.get()), GA_PARENT), nullptr);
}

TEST_F(WindowTreeTest, PopupCreatedOverAChildIsOwnedByItsTopLevelWindow) {
    WindowGuard top(CreateRecordingWindow(log_, WS_POPUP));
    const HWND child = CreateRecordingWindow(log_, kChildStyle, top.get());
    // An owner has to be a top-level window, so the system climbs from the child passed here to
    // its root and takes that.
    WindowGuard popup(CreateRecordingWindow(log_, WS_POPUP, child));
    // Guards run in reverse order, so both owned windows are destroyed before their owner, which
    // would otherwise take them along.
    WindowGuard overlapped(CreateRecordingWindow(log_, WS_OVERLAPPED, child));

    EXPECT_EQ(GetParent(popup.get()), top.get());
    EXPECT_EQ(GetWindow(popup.get(), GW_OWNER), top.get());
    // Being owned does not make the popup a child: in the tree it sits beside its owner, under the
    // desktop.
    EXPECT_EQ(GetAncestor(popup.get(), GA_PARENT), GetAncestor(top.get(), GA_PARENT));
    // Only popups report their owner as parent.
    EXPECT_EQ(GetParent(overlapped.get()), nullptr);
    EXPECT_EQ(GetWindow(overlapped.get(), GW_OWNER), top.get());
}

TEST_F(WindowTreeTest, StylesAndVisibility) {
    WindowGuard top(CreateRecordingWindow(log_, WS_POPUP));
    const HWND child = CreateRecordingWindow(log_, kChildStyle, top.get());

    // With WS_VISIBLE in the mask, one comparison shows that the three child styles are set and
    // that the window starts hidden.
    EXPECT_EQ(StyleOf(child) & (kChildStyle | WS_VISIBLE), kChildStyle);
    // Top-level windows always clip their siblings.
    EXPECT_NE(StyleOf(top.get()) & WS_CLIPSIBLINGS, 0u);

    // The result is the earlier visibility, so false is expected for each first showing.
    EXPECT_FALSE(ShowWindow(child, SW_SHOWNA));
    EXPECT_NE(StyleOf(child) & WS_VISIBLE, 0u);
    EXPECT_FALSE(IsWindowVisible(child)) << "its parent is still hidden";
    EXPECT_FALSE(ShowWindow(top.get(), SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top.get(), SW_SHOW)) << "was already visible";
    EXPECT_TRUE(ShowWindow(top.get(), SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top.get()));
    // Hiding the parent leaves the child's own WS_VISIBLE bit set, but a window counts as visible
    // only if its ancestors are too.
    EXPECT_FALSE(IsWindowVisible(child));
}

TEST_F(WindowTreeTest, TopLevelWindowsShownLastAreOnTop) {
    WindowGuard a(CreateRecordingWindow(log_, WS_POPUP));
    WindowGuard b(CreateRecordingWindow(log_, WS_POPUP));
    WindowGuard c(CreateRecordingWindow(log_, WS_POPUP));
    const std::vector<HWND> ours{a.get(), b.get(), c.get()};

    // New top-level windows go on top.
    EXPECT_EQ(Walk(c.get(), GW_HWNDNEXT, ours), (std::vector<HWND>{c.get(), b.get(), a.get()}));

    ShowWindow(c.get(), SW_SHOW);
    ShowWindow(a.get(), SW_SHOW);
    ShowWindow(b.get(), SW_SHOW);
    // Each showing raises the window, so showing c, a, b in turn leaves b on top, then a, then c.
    // Walking backwards from c gives the same order reversed.
    EXPECT_EQ(Walk(b.get(), GW_HWNDNEXT, ours), (std::vector<HWND>{b.get(), a.get(), c.get()}));
    EXPECT_EQ(Walk(c.get(), GW_HWNDPREV, ours), (std::vector<HWND>{c.get(), a.get(), b.get()}));
}

// SetWindowPos from another thread runs on the window's own thread: z-order requests reach the
// window procedure without SWP_NOZORDER, a move with it leaves the order alone.
TEST_F(WindowTreeTest, SetWindowPosReordersOnTheWindowsThread) {
    support::LoopThread loop;
    const std::vector<HWND> ours = loop.Run([this] {
        std::vector<HWND> windows;
        for (int i = 0; i < 3; ++i) {
            windows.push_back(CreateRecordingWindow(log_, WS_POPUP));
        }
        return windows;
    });
    const HWND a = ours[0];
    const HWND b = ours[1];
    const HWND c = ours[2];
    // The first two flags make the zero position and size of the calls below be ignored, so that
    // these calls change the order alone.
    const UINT reorder = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    // Starts at the topmost sibling, whichever window that is, so the result does not depend on
    // where a stands.
    const auto order = [&] { return Walk(GetWindow(a, GW_HWNDFIRST), GW_HWNDNEXT, ours); };
    ASSERT_EQ(order(), (std::vector<HWND>{c, b, a}));

    log_.Clear();
    EXPECT_TRUE(SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, reorder));
    EXPECT_EQ(order(), (std::vector<HWND>{a, c, b}));
    const std::vector<RecordedMessage> changing = log_.Of(WM_WINDOWPOSCHANGING);
    ASSERT_FALSE(changing.empty());
    EXPECT_EQ(changing.front().window, a);
    EXPECT_EQ(changing.front().thread, loop.id());
    EXPECT_EQ(changing.front().pos.flags & SWP_NOZORDER, 0u);

    EXPECT_TRUE(SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, reorder));
    EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));
    // The second argument is the window that will lie directly above the moved one: putting c
    // after b turns c, b, a into b, c, a.
    EXPECT_TRUE(SetWindowPos(c, b, 0, 0, 0, 0, reorder));
    EXPECT_EQ(order(), (std::vector<HWND>{b, c, a}));

    log_.Clear();
    // SWP_NOZORDER overrides HWND_TOP, and SWP_NOSIZE the zero size, which leaves just the move to
    // 7, 9.
    EXPECT_TRUE(SetWindowPos(c, HWND_TOP, 7, 9, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_EQ(order(), (std::vector<HWND>{b, c, a}));
    const std::vector<RecordedMessage> changed = log_.Of(WM_WINDOWPOSCHANGED);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back().window, c);
    EXPECT_NE(changed.back().pos.flags & SWP_NOZORDER, 0u);
    EXPECT_EQ(changed.back().pos.x, 7);
    EXPECT_EQ(changed.back().pos.y, 9);

    // Has to run on the loop's thread, since DestroyWindow refuses a window of another thread.
    loop.Run([&] {
        for (HWND window : ours) {
            DestroyWindow(window);
        }
        return 0;
    });
}

TEST_F(WindowTreeTest, ChildrenKeepTheOrderOfTheirCreation) {
    WindowGuard top(CreateRecordingWindow(log_, WS_POPUP));
    const HWND first = CreateRecordingWindow(log_, kChildStyle, top.get());
    const HWND second = CreateRecordingWindow(log_, kChildStyle, top.get());
    const HWND third = CreateRecordingWindow(log_, kChildStyle, top.get());

    // Children differ from top-level windows in two ways: a new child goes below its siblings, and
    // showing one does not raise it. So the order stays first, second, third although third is
    // shown first.
    ShowWindow(third, SW_SHOW);
    ShowWindow(second, SW_SHOWNORMAL);
    EXPECT_EQ(GetWindow(top.get(), GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDPREV), nullptr);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), third);
    EXPECT_EQ(GetWindow(third, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(third, GW_HWNDPREV), second);
}

TEST_F(WindowTreeTest, MessageOnlyWindowsAreNeverVisibleNorAmongTopLevelWindows) {
    WindowGuard top(CreateRecordingWindow(log_, WS_POPUP));
    // HWND_MESSAGE as parent makes a message-only window, which can receive messages but is not
    // part of the desktop.
    WindowGuard message_only(CreateRecordingWindow(log_, 0, HWND_MESSAGE));
    ASSERT_NE(message_only.get(), nullptr);

    ShowWindow(message_only.get(), SW_SHOW);
    EXPECT_FALSE(IsWindowVisible(message_only.get()));
    EXPECT_EQ(GetParent(message_only.get()), nullptr);
    EXPECT_NE(GetAncestor(message_only.get(), GA_PARENT), GetAncestor(top.get(), GA_PARENT));
    // Starts at the topmost top-level window, so an empty result means that the walk over its
    // siblings did not meet the message-only one.
    EXPECT_TRUE(
        Walk(GetWindow(top.get(), GW_HWNDFIRST), GW_HWNDNEXT, {message_only.get()}).empty());
}

TEST_F(WindowTreeTest, WindowBelongsToTheThreadThatCreatedIt) {
    WindowGuard top(CreateRecordingWindow(log_, WS_POPUP));
    support::LoopThread loop;
    const HWND child =
        loop.Run([&] { return CreateRecordingWindow(log_, kChildStyle, top.get()); });
    ASSERT_NE(child, nullptr);

    DWORD process = 0;
    EXPECT_EQ(GetWindowThreadProcessId(child, &process), loop.id());
    EXPECT_EQ(process, GetCurrentProcessId());
    // Cleared so that the value from the first call cannot satisfy the second check.
    process = 0;
    EXPECT_EQ(GetWindowThreadProcessId(top.get(), &process), GetCurrentThreadId());
    EXPECT_EQ(process, GetCurrentProcessId());
    EXPECT_NE(loop.id(), GetCurrentThreadId());

    // Only the owner thread may destroy it.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(DestroyWindow(child));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(child));
}

TEST_F(WindowTreeTest, DestroyingAParentTakesChildrenOfAnyThreadWithIt) {
    // Kept as a bare handle because the test destroys it itself.
    const HWND top = CreateRecordingWindow(log_, WS_POPUP);
    const HWND own_child = CreateRecordingWindow(log_, kChildStyle, top);
    support::LoopThread loop;
    const HWND foreign_child =
        loop.Run([&] { return CreateRecordingWindow(log_, kChildStyle, top); });

    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(own_child));
    // The other thread destroys its child when it handles the request.
    const DWORD start = GetTickCount();
    // The child's destruction finishes on the other thread in its own time, so this polls, for 5
    // seconds at most, and does not expect it right after DestroyWindow returns.
    while (IsWindow(foreign_child) && GetTickCount() - start < 5000) {
        Sleep(5);
    }
    EXPECT_FALSE(IsWindow(foreign_child));
    // WM_DESTROY reaches the procedure before the window ceases to exist, so its record is in the
    // log once IsWindow turns false. The copy is named to keep the iterator below valid.
    const std::vector<RecordedMessage> destroyed = log_.Of(WM_DESTROY);
    const auto foreign = std::find_if(destroyed.begin(), destroyed.end(),
                                      [&](const auto& m) { return m.window == foreign_child; });
    ASSERT_NE(foreign, destroyed.end());
    EXPECT_EQ(foreign->thread, loop.id());

    // Null is also the answer for a valid window without a parent; the last error is what tells a
    // dead handle apart, so it must start clean.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetParent(own_child), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTreeTest, ChildWithoutParentIsRefused) {
    SetLastError(ERROR_SUCCESS);
    // Creation fails before any window exists, so there is nothing to guard, and the error has to
    // come through CreateRecordingWindow unchanged.
    EXPECT_EQ(CreateRecordingWindow(log_, WS_CHILD, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
}

}  // namespace
}  // namespace ywin32_test
