// ywin32_SetThreadProcessId: a thread's windows report the process that the thread stands for.
#include <gtest/gtest.h>

#include "recording_window.h"
#include "support/loop_thread.h"
#include "win32/linux_process.h"

namespace ywin32_test {
namespace {

TEST(LinuxProcessTest, WindowsOfAThreadReportTheProcessItStandsFor) {
    // Must differ from the real process id, or the checks could not tell the two apart.
    constexpr DWORD kStandIn = 0x40000001;
    MessageLog log;
    WindowGuard own(CreateRecordingWindow(log, WS_POPUP));
    support::LoopThread other;
    // Created before the identity is set, to show that the change also reaches windows that
    // already exist.
    const HWND before = other.Run([&] { return CreateRecordingWindow(log, WS_POPUP); });
    const HWND child = other.Run([&] {
        // Runs on the loop thread, because the call takes no thread argument and changes the
        // thread that makes it.
        ywin32_SetThreadProcessId(kStandIn);
        return CreateRecordingWindow(log, WS_CHILD, own.get());
    });

    DWORD process = 0;
    EXPECT_EQ(GetWindowThreadProcessId(child, &process), other.id());
    EXPECT_EQ(process, kStandIn);
    EXPECT_EQ(GetWindowThreadProcessId(before, &process), other.id());
    EXPECT_EQ(process, kStandIn) << "the identity is the thread's, for all its windows";
    // The test's own thread keeps the real process id, even though its window is the parent of the
    // other thread's child.
    EXPECT_EQ(GetWindowThreadProcessId(own.get(), &process), GetCurrentThreadId());
    EXPECT_EQ(process, GetCurrentProcessId());
    EXPECT_EQ(GetParent(child), own.get());

    other.Run([] {
        ywin32_SetThreadProcessId(0);
        return 0;
    });
    EXPECT_EQ(GetWindowThreadProcessId(before, &process), other.id());
    EXPECT_EQ(process, GetCurrentProcessId());
    other.Run([&] { return DestroyWindow(before); });
}

}  // namespace
}  // namespace ywin32_test
