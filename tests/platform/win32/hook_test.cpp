// WH_CALLWNDPROCRET hooks: they run on the hooked thread after each window procedure call of a
// sent message, newest first, and see the message and its result.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "support/loop_thread.h"
#include "recording_window.h"

namespace ywin32_test {
namespace {

// Lies in the range from WM_APP that is left to applications, so the system does not send it on
// its own and the counts below stay exact.
constexpr UINT kProbe = WM_APP + 11;

// One hook call, copied while the hook runs, because the structure behind its lParam is valid only
// during that call.
struct HookCall {
    char hook;
    int code;
    bool sent_by_this_thread;
    CWPRETSTRUCT details;
    DWORD thread;
    UINT pos_flags;  // of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED
};

// Guards g_calls: a hook runs on the hooked thread, which may be the loop thread, while the test
// reads from its own.
std::mutex g_mutex;
std::vector<HookCall> g_calls;

void Record(char hook, int code, WPARAM wParam, LPARAM lParam) {
    const auto& details = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    const bool positioned =
        details.message == WM_WINDOWPOSCHANGING || details.message == WM_WINDOWPOSCHANGED;
    // Read now and stored apart: details.lParam is copied as a bare pointer, and the WINDOWPOS
    // behind it may be gone when the test looks at the record.
    const UINT pos_flags =
        positioned ? reinterpret_cast<const WINDOWPOS*>(details.lParam)->flags : 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(HookCall{hook, code, wParam != 0, details, GetCurrentThreadId(), pos_flags});
}

// Returns 123 to show that a hook's return value does not replace the result of the message: the
// sender still gets 42.
LRESULT CALLBACK OlderHook(int code, WPARAM wParam, LPARAM lParam) {
    Record('o', code, wParam, lParam);
    CallNextHookEx(nullptr, code, wParam, lParam);
    return 123;
}

// Has to pass the call on, or the older hook would not run and the test would see one record
// instead of two.
LRESULT CALLBACK NewerHook(int code, WPARAM wParam, LPARAM lParam) {
    Record('n', code, wParam, lParam);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Returns copies made under the lock, in the order of the calls. A null window matches the message
// for every window.
std::vector<HookCall> CallsFor(UINT message, HWND window = nullptr) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<HookCall> found;
    for (const HookCall& call : g_calls) {
        if (call.details.message == message && (window == nullptr || call.details.hwnd == window)) {
            found.push_back(call);
        }
    }
    return found;
}

// Answers with wParam + 1, so 41 gives 42. An empty result leaves the message to the default
// window procedure.
std::optional<LRESULT> AnswerProbe(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == kProbe) {
        return static_cast<LRESULT>(wParam + 1);
    }
    return std::nullopt;
}

class HookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The records are global and would otherwise carry over from the previous test.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_calls.clear();
    }
};

TEST_F(HookTest, HookSeesSentMessagesWithTheirResultsButNotPostedOnes) {
    MessageLog log;
    log.SetHandler(AnswerProbe);
    WindowGuard window(CreateRecordingWindow(log, WS_POPUP));
    const HHOOK older =
        SetWindowsHookExA(WH_CALLWNDPROCRET, OlderHook, nullptr, GetCurrentThreadId());
    const HHOOK newer =
        SetWindowsHookExA(WH_CALLWNDPROCRET, NewerHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);

    // The window procedure answers 42 first. Then NewerHook records the call and hands it to
    // OlderHook, so both see the finished result.
    EXPECT_EQ(SendMessageA(window.get(), kProbe, 41, -5), 42);
    const std::vector<HookCall> calls = CallsFor(kProbe);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].hook, 'n') << "the newest hook runs first";
    EXPECT_EQ(calls[1].hook, 'o') << "CallNextHookEx reaches the older one";
    for (const HookCall& call : calls) {
        EXPECT_EQ(call.code, HC_ACTION);
        EXPECT_TRUE(call.sent_by_this_thread);
        EXPECT_EQ(call.details.hwnd, window.get());
        EXPECT_EQ(call.details.wParam, 41u);
        EXPECT_EQ(call.details.lParam, -5);
        EXPECT_EQ(call.details.lResult, 42);
    }

    ASSERT_TRUE(PostMessageA(window.get(), kProbe, 0, 0));
    PumpPending();
    // Still the two records of the sent probe; the posted one added none although the window
    // procedure handled it.
    EXPECT_EQ(CallsFor(kProbe).size(), 2u) << "dispatched messages pass no hook";

    EXPECT_TRUE(UnhookWindowsHookEx(newer));
    EXPECT_TRUE(UnhookWindowsHookEx(older));
    SendMessageA(window.get(), kProbe, 0, 0);
    EXPECT_EQ(CallsFor(kProbe).size(), 2u);
    // Cleared first, so that the error read below must come from the second removal of the same
    // hook.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(UnhookWindowsHookEx(older));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_HANDLE));
}

TEST_F(HookTest, HookOnAnotherThreadRunsThereForMessagesSentToItsWindows) {
    support::LoopThread loop;
    MessageLog log;
    log.SetHandler(AnswerProbe);
    // A window belongs to the thread that creates it, so it has to be made on the loop thread for
    // its messages, and the hook, to run there.
    const HWND window = loop.Run([&] { return CreateRecordingWindow(log, WS_POPUP); });
    const HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, NewerHook, nullptr, loop.id());
    ASSERT_NE(hook, nullptr);

    EXPECT_EQ(SendMessageA(window, kProbe, 1, 0), 2);
    // Can be read without waiting, since the hook has run by the time the send returns.
    const std::vector<HookCall> calls = CallsFor(kProbe);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].thread, loop.id());
    EXPECT_EQ(calls[0].details.lResult, 2);

    // The messages the system sends on its own pass the hook too: what the relay watches.
    loop.Run([window] { return ShowWindow(window, SW_SHOW); });
    const std::vector<HookCall> moving = CallsFor(WM_WINDOWPOSCHANGING, window);
    ASSERT_FALSE(moving.empty());
    // Showing the window sets SWP_SHOWWINDOW and leaves SWP_NOZORDER clear, so the change may also
    // move the window in the Z order.
    EXPECT_NE(moving.front().pos_flags & SWP_SHOWWINDOW, 0u);
    EXPECT_EQ(moving.front().pos_flags & SWP_NOZORDER, 0u);
    EXPECT_FALSE(CallsFor(WM_WINDOWPOSCHANGED, window).empty());
    // DestroyWindow works only on the thread that created the window.
    loop.Run([window] { return DestroyWindow(window); });
    EXPECT_EQ(CallsFor(WM_DESTROY, window).size(), 1u);

    EXPECT_TRUE(UnhookWindowsHookEx(hook));
}

TEST_F(HookTest, HookForEveryThreadNeedsAModule) {
    SetLastError(ERROR_SUCCESS);
    // Thread id 0 asks for a hook on every thread, which needs a module handle to load the
    // procedure from.
    EXPECT_EQ(SetWindowsHookExA(WH_CALLWNDPROCRET, NewerHook, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOOK_NEEDS_HMOD));
}

}  // namespace
}  // namespace ywin32_test
