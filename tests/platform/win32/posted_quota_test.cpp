// The documented limit of 10,000 posted messages per queue. The stand-in keeps it; wine does not,
// so this test runs on Linux only.
#include <gtest/gtest.h>

#include "win32/windows_api.h"

namespace {

constexpr int kQuota = 10000;

TEST(PostedQuotaTest, FullQueueRefusesPostsUntilItIsRead) {
    const DWORD me = GetCurrentThreadId();
    int posted = 0;
    while (posted <= kQuota && PostThreadMessageA(me, WM_APP, static_cast<WPARAM>(posted), 0)) {
        ++posted;
    }
    EXPECT_EQ(posted, kQuota);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u) << "the oldest first";
    EXPECT_TRUE(PostThreadMessageA(me, WM_APP, 0, 0));
    int drained = 0;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ++drained;
    }
    EXPECT_EQ(drained, kQuota);
}

}  // namespace
