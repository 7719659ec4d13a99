// Timers: due timers are dispatched by the owning thread's loop, after posted messages.
#include <gtest/gtest.h>

#include <atomic>

#include "support/loop_thread.h"
#include "recording_window.h"

namespace ywin32_test {
namespace {

// Checks on which thread a timer procedure runs, how timer ids are handed out and replaced, and
// when WM_TIMER is delivered. CountTick publishes what it saw through these atomics, and the test
// thread polls them with WaitUntil while a LoopThread dispatches. They are shared by the whole
// process, so a test that counts ticks resets g_ticks before it starts its timer.
std::atomic<int> g_ticks{0};
std::atomic<DWORD> g_tick_thread{0};
std::atomic<UINT_PTR> g_tick_id{0};

void CALLBACK CountTick(HWND window, UINT message, UINT_PTR id, DWORD) {
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
    g_tick_thread = GetCurrentThreadId();
    g_tick_id = id;
    // Counted last, so that whoever sees the new count also sees the thread and id stored before
    // it.
    ++g_ticks;
}

bool WaitUntil(const std::atomic<int>& counter, int count, DWORD timeout_ms) {
    const DWORD start = GetTickCount();
    while (counter < count) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        if (GetTickCount() - start > timeout_ms) {
            return false;
        }
        Sleep(5);
    }
    return true;
}

TEST(TimerTest, TimerProcedureFiresOnItsThreadUntilKilled) {
    g_ticks = 0;
    support::LoopThread loop;
    // A timer without a window belongs to the thread that calls SetTimer, so it has to be set, and
    // later killed, inside the loop.
    const UINT_PTR id = loop.Run([] { return SetTimer(nullptr, 0, 20, CountTick); });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitUntil(g_ticks, 3, 5000));
    EXPECT_EQ(g_tick_thread.load(), loop.id());
    EXPECT_EQ(g_tick_id.load(), id);

    EXPECT_TRUE(loop.Run([id] { return KillTimer(nullptr, id); }));
    const int after_kill = g_ticks;
    // Over seven periods of 20 ms, enough for a surviving timer to show itself.
    Sleep(150);
    loop.Run([] { return 0; });
    EXPECT_EQ(g_ticks.load(), after_kill);
    EXPECT_FALSE(loop.Run([id] { return KillTimer(nullptr, id); })) << "already killed";
}

TEST(TimerTest, WindowlessTimerIsReplacedByItsId) {
    const UINT_PTR first = SetTimer(nullptr, 0, 1000, CountTick);
    const UINT_PTR second = SetTimer(nullptr, 0, 1000, CountTick);
    ASSERT_NE(first, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(SetTimer(nullptr, first, 2000, CountTick), first);
    EXPECT_TRUE(KillTimer(nullptr, first));
    EXPECT_TRUE(KillTimer(nullptr, second));
    EXPECT_FALSE(KillTimer(nullptr, first));
}

TEST(TimerTest, WindowTimerPostsWmTimerAfterPostedMessages) {
    MessageLog log;
    WindowGuard window(CreateRecordingWindow(log, WS_POPUP));
    EXPECT_EQ(SetTimer(window.get(), 42, 10, nullptr), 42u);
    // The 10 ms timer is due well before WM_APP is posted, yet WM_APP comes out first: WM_TIMER is
    // produced only when no posted message is waiting.
    Sleep(40);
    ASSERT_TRUE(PostMessageA(window.get(), WM_APP, 0, 0));

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_APP));
    ASSERT_TRUE(GetMessageA(&message, window.get(), 0, 0));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(message.wParam, 42u);
    // The timer has no procedure, so dispatching hands WM_TIMER to the window procedure, which
    // records it.
    DispatchMessageA(&message);
    ASSERT_EQ(log.Of(WM_TIMER).size(), 1u);

    EXPECT_TRUE(KillTimer(window.get(), 42));
    Sleep(30);
    EXPECT_FALSE(PeekMessageA(&message, window.get(), WM_TIMER, WM_TIMER, PM_REMOVE));
}

}  // namespace
}  // namespace ywin32_test
