// Per-thread queues: posted, sent and callback messages within and across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "handle_guard.h"
#include "support/loop_thread.h"
#include "recording_window.h"

namespace ywin32_test {
namespace {

constexpr UINT kPing = WM_APP + 1;
constexpr UINT kPong = WM_APP + 2;
constexpr UINT kNote = WM_APP + 3;

// Answers kPing with twice its wParam.
std::optional<LRESULT> DoublePings(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == kPing) {
        return static_cast<LRESULT>(wParam * 2);
    }
    return std::nullopt;
}

// Thread and result of each callback, with the matching data values in g_callback_data. There is
// no lock, because callbacks run on the sending thread, which here is the test's own.
std::vector<std::pair<DWORD, LRESULT>> g_callbacks;
std::vector<ULONG_PTR> g_callback_data;

void CALLBACK RecordCallback(HWND, UINT message, ULONG_PTR data, LRESULT result) {
    EXPECT_EQ(message, kPing);
    g_callback_data.push_back(data);
    g_callbacks.emplace_back(GetCurrentThreadId(), result);
}

// Gives each test a window owned by another thread. The window writes into remote_log_, so
// TearDown destroys it before the members go.
class MessageQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_callbacks.clear();
        g_callback_data.clear();
        remote_log_.SetHandler(DoublePings);
        remote_ = loop_.Run([this] { return CreateRecordingWindow(remote_log_, WS_POPUP); });
        ASSERT_NE(remote_, nullptr);
    }
    void TearDown() override {
        // Has to run on the loop thread, as only the creating thread may destroy a window.
        loop_.Run([this] { return DestroyWindow(remote_); });
    }

    support::LoopThread loop_;
    MessageLog remote_log_;
    HWND remote_ = nullptr;
};

TEST_F(MessageQueueTest, PostedMessageIsDispatchedOnTheOwnerThreadsLoop) {
    ASSERT_TRUE(PostMessageA(remote_, kNote, 7, -9));
    // Posting returns before the message is handled, so the test waits for the log before reading
    // it.
    ASSERT_TRUE(remote_log_.WaitFor(kNote));
    const RecordedMessage note = remote_log_.Of(kNote).front();
    EXPECT_EQ(note.thread, loop_.id());
    EXPECT_EQ(note.wParam, 7u);
    EXPECT_EQ(note.lParam, -9);
}

TEST_F(MessageQueueTest, SentMessageRunsOnTheOwnerThreadAndReturnsItsResult) {
    // The send returns after the remote handler has answered 21 * 2 = 42, so the log can be read
    // without waiting.
    EXPECT_EQ(SendMessageA(remote_, kPing, 21, 0), 42);
    const std::vector<RecordedMessage> pings = remote_log_.Of(kPing);
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(pings.front().thread, loop_.id());
}

// The two threads call into each other: kPing goes to the loop thread, whose handler sends kPong
// back while this thread waits in SendMessageA. If the waiting sender did not serve kPong, both
// would block forever. The answers add up to 5 + 1 = 6.
TEST_F(MessageQueueTest, WaitingSenderServesMessagesSentBackToIt) {
    MessageLog local_log;
    WindowGuard local(CreateRecordingWindow(local_log, WS_POPUP));
    local_log.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return message == kPong ? std::optional<LRESULT>(5) : std::nullopt;
    });
    // Replaces DoublePings. The handler refers to local, so no kPing may reach remote_ once this
    // test body has ended.
    remote_log_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == kPing) {
            return SendMessageA(local.get(), kPong, 0, 0) + 1;
        }
        return std::nullopt;
    });

    EXPECT_EQ(SendMessageA(remote_, kPing, 0, 0), 6);
    const std::vector<RecordedMessage> pongs = local_log.Of(kPong);
    ASSERT_EQ(pongs.size(), 1u);
    EXPECT_EQ(pongs.front().thread, GetCurrentThreadId());
}

TEST_F(MessageQueueTest, SendingToAWindowOfTheSameThreadIsADirectCall) {
    MessageLog local_log;
    local_log.SetHandler(DoublePings);
    WindowGuard local(CreateRecordingWindow(local_log, WS_POPUP));
    // This thread runs no loop here, so the answer 8 can come only from calling the window
    // procedure directly.
    EXPECT_EQ(SendMessageA(local.get(), kPing, 4, 0), 8);
    EXPECT_EQ(local_log.Of(kPing).size(), 1u);
}

TEST_F(MessageQueueTest, CallbackOfAnotherThreadsWindowRunsWhenTheSenderPumps) {
    ASSERT_TRUE(SendMessageCallbackA(remote_, kPing, 10, 0, RecordCallback, 77));
    // Waits on the log without pumping messages, so kPing is handled remotely while its callback
    // is still held back.
    ASSERT_TRUE(remote_log_.WaitFor(kPing));
    EXPECT_TRUE(g_callbacks.empty()) << "the result waits for the sender to look at its queue";
    const DWORD start = GetTickCount();
    // One wait may return before the result has arrived, so the loop repeats for up to five
    // seconds. The unsigned subtraction stays right when the tick count wraps around.
    while (g_callbacks.empty() && GetTickCount() - start < 5000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        PumpPending();
    }
    ASSERT_EQ(g_callbacks.size(), 1u);
    EXPECT_EQ(g_callbacks.front().first, GetCurrentThreadId());
    EXPECT_EQ(g_callbacks.front().second, 20);
    // The data value 77 comes back unchanged beside the result 10 * 2 = 20.
    EXPECT_EQ(g_callback_data, (std::vector<ULONG_PTR>{77}));
}

TEST_F(MessageQueueTest, CallbackOfTheSameThreadsWindowRunsAtOnce) {
    MessageLog local_log;
    local_log.SetHandler(DoublePings);
    WindowGuard local(CreateRecordingWindow(local_log, WS_POPUP));
    ASSERT_TRUE(SendMessageCallbackA(local.get(), kPing, 3, 0, RecordCallback, 5));
    ASSERT_EQ(g_callbacks.size(), 1u) << "called before SendMessageCallbackA returns";
    EXPECT_EQ(g_callbacks.front(), std::make_pair(GetCurrentThreadId(), LRESULT{6}));
}

// Queues three messages in the order kNote without a window, kPing for the child and kPong for the
// thread, then takes them out of order with filters. Each step depends on what the one before it
// left in the queue.
TEST(ThreadMessageTest, PostedMessagesComeInOrderThroughFilters) {
    MessageLog log;
    WindowGuard top(CreateRecordingWindow(log, WS_POPUP));
    // Needs no guard of its own, since destroying the parent destroys its children.
    const HWND child = CreateRecordingWindow(log, WS_CHILD, top.get());
    ASSERT_TRUE(PostMessageA(nullptr, kNote, 1, 0));
    ASSERT_TRUE(PostMessageA(child, kPing, 2, 0));
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kPong, 3, 0));

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, kNote) << "PM_NOREMOVE leaves it in place";
    // Skips the older kNote, which has no window and so does not match the filter.
    ASSERT_TRUE(PeekMessageA(&message, top.get(), 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, child) << "a window filter takes its children's messages";
    EXPECT_FALSE(PeekMessageA(&message, nullptr, kPing, kPing, PM_REMOVE));
    // The message range picks kPong although kNote is older and still queued.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, kPong, kPong, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
    // The window value -1 selects messages that have no window, which now leaves kNote.
    ASSERT_TRUE(GetMessageA(&message, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0));
    EXPECT_EQ(message.message, kNote);
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST(ThreadMessageTest, QuitEndsGetMessage) {
    // GetMessageA returns 0 for WM_QUIT and -1 on error, so -2 shows that it has not returned yet.
    std::atomic<BOOL> result{-2};
    std::thread reader([&] {
        MSG message;
        // Makes the system create this thread's message queue; without one the post below could be
        // refused.
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        const DWORD me = GetCurrentThreadId();
        // Joined at once, so WM_QUIT is already queued when GetMessageA is called.
        std::thread([me] { PostThreadMessageA(me, WM_QUIT, 0, 0); }).join();
        result = GetMessageA(&message, nullptr, 0, 0);
    });
    reader.join();
    EXPECT_EQ(result.load(), FALSE);
}

// The idle thread calls no function that needs a message queue, so it has none and the post is
// refused.
TEST(ThreadMessageTest, ThreadWithoutQueueRejectsPostedMessages) {
    std::atomic<DWORD> quiet{0};
    std::promise<void> done;
    std::thread idle([&] {
        quiet = GetCurrentThreadId();
        // Keeps the thread alive, so that its id is still valid when the post is tried.
        done.get_future().wait();
    });
    // Zero is not a valid thread id, so it can stand for "not started yet".
    while (quiet == 0) {
        std::this_thread::yield();
    }
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PostThreadMessageA(quiet.load(), kNote, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    done.set_value();
    idle.join();
}

TEST(ThreadMessageTest, ThreadThatEndsTakesItsWindowsAndAnswersPendingSends) {
    MessageLog log;
    HandleGuard release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    std::promise<HWND> made;
    std::thread owner([&] {
        made.set_value(CreateRecordingWindow(log, WS_POPUP));
        // A plain wait serves no sent messages, so kPing stays pending until the thread ends.
        WaitForSingleObject(release.get(), INFINITE);
    });
    const HWND window = made.get_future().get();
    std::atomic<LRESULT> answer{-1};
    std::thread sender([&] { answer = SendMessageA(window, kPing, 1, 0); });
    // Gives the sender time to reach its wait; the -1 then shows that no answer has come.
    Sleep(50);
    EXPECT_EQ(answer.load(), -1) << "the owner does not pump, so the sender waits";

    SetEvent(release.get());
    owner.join();
    sender.join();
    // The sender is released with 0. The empty log confirms that the window procedure did not
    // produce that answer.
    EXPECT_EQ(answer.load(), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(log.Of(kPing).empty());
}

TEST(ThreadMessageTest, DestroyedWindowTakesNoMessages) {
    MessageLog log;
    const HWND window = CreateRecordingWindow(log, WS_POPUP);
    // Accepted while the window exists, but dropped from the queue with it, so the pump below
    // finds nothing to deliver.
    ASSERT_TRUE(PostMessageA(window, kNote, 0, 0));
    ASSERT_TRUE(DestroyWindow(window));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PostMessageA(window, kNote, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageA(window, kNote, 0, 0), 0);
    PumpPending();
    EXPECT_TRUE(log.Of(kNote).empty());
}

}  // namespace
}  // namespace ywin32_test
