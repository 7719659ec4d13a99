// The relay in hook mode: the host's top-level window belongs to this process and is watched by
// a hook on its own thread; the viewer windows under it, in the viewer's process, are told of
// its z-order changes by posted messages. Most cases hand the hook one returned message at a
// step; one moves the real window and lets the system run the hook.

#include <atomic>

#include "relay_fixture.h"

namespace relay_test {
namespace {

// Position and size are kept, so the zeros passed with these flags are ignored and only the
// z-order changes.
constexpr UINT kReorder = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

bool IsZOrderChange(const CWPRETSTRUCT& returned) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(returned.lParam);
    return (returned.message == WM_WINDOWPOSCHANGING || returned.message == WM_WINDOWPOSCHANGED) &&
           pos != nullptr && (pos->flags & SWP_NOZORDER) == 0;
}

std::atomic<HWND> g_counted{nullptr};
std::atomic<int> g_zOrderChanges{0};

LRESULT CALLBACK CountZOrderChanges(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && lParam != 0) {
        const auto& returned = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (returned.hwnd == g_counted && IsZOrderChange(returned)) {
            ++g_zOrderChanges;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A hook of the test's own beside the relay's: how many z-order changes of window the system
// has handed the hooks of thread.
class ZOrderChangeCount {
  public:
    ZOrderChangeCount(HWND window, DWORD thread) {
        g_counted = window;
        g_zOrderChanges = 0;
        m_hook = SetWindowsHookExA(WH_CALLWNDPROCRET, CountZOrderChanges, nullptr, thread);
    }
    ~ZOrderChangeCount() { UnhookWindowsHookEx(m_hook); }
    ZOrderChangeCount(const ZOrderChangeCount&) = delete;
    ZOrderChangeCount& operator=(const ZOrderChangeCount&) = delete;

    bool Installed() const { return m_hook != nullptr; }
    int Changes() const { return g_zOrderChanges; }

  private:
    HHOOK m_hook = nullptr;
};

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

    // One step of the hook on the hooked thread: window's procedure has returned from message,
    // whose WINDOWPOS is pos.
    void Step(HWND window, UINT message, const WINDOWPOS* pos) {
        m_topThread.Run([=] {
            host::RelayHookStep(CWPRETSTRUCT{0, reinterpret_cast<LPARAM>(pos), 0, message, window});
        });
    }
    void StepZOrderChange(HWND window) {
        const WINDOWPOS pos{window, HWND_BOTTOM, 0, 0, 0, 0, kReorder};
        Step(window, WM_WINDOWPOSCHANGED, &pos);
    }
    // The notices the viewer window has had once everything posted to it has come.
    int Settled(HWND viewer) {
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

enum class From { TopLevel, Child, OtherTopLevel };

struct ReturnedMessage {
    const char* what;
    From window;
    UINT message;
    // The flags of the message's WINDOWPOS; kNoPos: the message carries none.
    UINT flags;
    int notices;
};

constexpr UINT kNoPos = ~0u;

const ReturnedMessage kReturnedMessages[] = {
    {"a z-order change being made", From::TopLevel, WM_WINDOWPOSCHANGING, kReorder, 1},
    {"a z-order change made", From::TopLevel, WM_WINDOWPOSCHANGED, kReorder, 1},
    {"a move or resize", From::TopLevel, WM_WINDOWPOSCHANGED, SWP_NOZORDER | SWP_NOACTIVATE, 0},
    {"a position change without its WINDOWPOS", From::TopLevel, WM_WINDOWPOSCHANGED, kNoPos, 0},
    {"another message", From::TopLevel, WM_SIZE, kReorder, 0},
    {"a child window's z-order change", From::Child, WM_WINDOWPOSCHANGED, kReorder, 0},
    {"an unregistered top-level window's", From::OtherTopLevel, WM_WINDOWPOSCHANGED, kReorder, 0},
};

TEST_F(HookModeTest, EachZOrderChangeOfTheTopLevelWindowIsPostedOnceToEachViewerWindow) {
    const HWND second = m_viewer.CreateChild(host_test::CreateHostWindow(m_host, m_top));
    const HWND otherTop = host_test::CreateHostWindow(m_topThread);
    Register(m_viewerWindow);
    Register(second);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 1, 0}));

    int told = 0;
    for (const ReturnedMessage& returned : kReturnedMessages) {
        const HWND window = returned.window == From::TopLevel ? m_top
                            : returned.window == From::Child  ? m_plugin
                                                              : otherTop;
        const WINDOWPOS pos{window, HWND_BOTTOM, 0, 0, 0, 0, returned.flags};
        Step(window, returned.message, returned.flags == kNoPos ? nullptr : &pos);
        told += returned.notices;
        EXPECT_EQ(Settled(m_viewerWindow), told) << returned.what;
        EXPECT_EQ(Settled(second), told) << returned.what;
    }
}

TEST_F(HookModeTest, ASecondControlInTheSameTopLevelWindowSharesTheHook) {
    const HWND second = m_viewer.CreateChild(host_test::CreateHostWindow(m_host, m_top));
    Register(m_viewerWindow);
    Register(second);
    Register(second);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 1, 0}));
    const host::RelayWatch watch = WatchOf(m_top);

    StepZOrderChange(m_top);
    EXPECT_EQ(Settled(m_viewerWindow), 1);
    EXPECT_EQ(Settled(second), 1) << "registered twice, told once";

    Unregister(m_viewerWindow);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 1, 0}));
    StepZOrderChange(m_top);
    EXPECT_EQ(Settled(m_viewerWindow), 1);
    EXPECT_EQ(Settled(second), 2);

    Unregister(second);
    Unregister(second);
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
    EXPECT_FALSE(RemoveWatch(watch)) << "the last window removes the hook";
    StepZOrderChange(m_top);
    EXPECT_EQ(Settled(second), 2);
}

TEST_F(HookModeTest, ADestroyedTopLevelWindowIsForgottenAndItsLastEntryUnhooks) {
    const HWND otherTop = host_test::CreateHostWindow(m_topThread);
    const HWND otherViewer = m_viewer.CreateChild(host_test::CreateHostWindow(m_host, otherTop));
    Register(m_viewerWindow);
    Register(otherViewer);
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 1, 0})) << "one record for the thread";
    const host::RelayWatch watch = WatchOf(m_top);

    Step(m_plugin, WM_DESTROY, nullptr);
    StepZOrderChange(m_top);
    EXPECT_EQ(Settled(m_viewerWindow), 1) << "a child window's destruction forgets nothing";

    m_topThread.Run([this] { return DestroyWindow(m_top); });
    EXPECT_EQ(Counts(), (host::RelayCounts{1, 1, 0}));
    StepZOrderChange(otherTop);
    EXPECT_EQ(Settled(otherViewer), 1);

    m_topThread.Run([otherTop] { return DestroyWindow(otherTop); });
    EXPECT_EQ(Counts(), (host::RelayCounts{0, 0, 0}));
    EXPECT_FALSE(RemoveWatch(watch));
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

// The system runs the hook: the real window's every z-order change reaches the viewer window,
// and a move does not.
TEST_F(HookModeTest, TheSystemsHookTellsTheViewerWindowOfTheWindowsZOrderChanges) {
    Register(m_viewerWindow);
    const ZOrderChangeCount changes(m_top, m_topThread.id());
    ASSERT_TRUE(changes.Installed());

    m_topThread.Run([this] { return SetWindowPos(m_top, HWND_BOTTOM, 0, 0, 0, 0, kReorder); });
    EXPECT_TRUE(m_viewer.WaitForNotices(m_viewerWindow, 1, kNoticeTimeoutMs));
    EXPECT_EQ(Settled(m_viewerWindow), changes.Changes());

    m_topThread.Run([this] { return MoveWindow(m_top, 40, 30, 300, 200, TRUE); });
    EXPECT_EQ(Settled(m_viewerWindow), changes.Changes()) << "a move tells nothing";

    Unregister(m_viewerWindow);
    const int told = Settled(m_viewerWindow);
    m_topThread.Run([this] { return SetWindowPos(m_top, HWND_TOP, 0, 0, 0, 0, kReorder); });
    EXPECT_EQ(Settled(m_viewerWindow), told);
}

}  // namespace
}  // namespace relay_test
