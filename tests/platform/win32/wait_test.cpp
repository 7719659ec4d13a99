// Events and MsgWaitForMultipleObjects: waking on objects, on input, and on time-outs.
#include <gtest/gtest.h>

#include <thread>

#include "handle_guard.h"
#include "support/loop_thread.h"
#include "recording_window.h"

namespace ywin32_test {
namespace {

// Checks what ends WaitForSingleObject and MsgWaitForMultipleObjects and what their return values
// tell. The event tests cover auto-reset, manual-reset and closed handles; the MsgWaitTest cases
// add the calling thread's message queue, which the fixture empties first. Where the wake has to
// come from elsewhere, Later or a plain thread acts while the test thread blocks. This bound keeps
// a wake that fails to come from hanging the test run: the wait times out and the expectation
// fails.
constexpr DWORD kLong = 5000;

// Runs `work` on a helper thread after a short delay, while the test thread waits.
class Later {
  public:
    // The callable is copied into the thread, but what it captures by reference must outlive this
    // object.
    template <typename Work>
    explicit Later(Work work)
        : thread_([work] {
              // Gives the test thread time to enter its wait. The tests do not depend on it: an
              // event set early stays set and a message posted early stays queued.
              Sleep(30);
              work();
          }) {}
    // Joining here means that guards declared before a Later are still alive while its work runs,
    // since locals are destroyed in reverse order.
    ~Later() { thread_.join(); }
    Later(const Later&) = delete;
    Later& operator=(const Later&) = delete;

  private:
    std::thread thread_;
};

TEST(EventTest, AutoResetEventReleasesOneWaitManualResetStaysSet) {
    // The second argument chooses manual reset and the third the initial state: this event starts
    // unset, the next one starts set.
    HandleGuard automatic(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    HandleGuard manual(CreateEventA(nullptr, TRUE, TRUE, nullptr));
    ASSERT_NE(automatic.get(), nullptr);
    ASSERT_NE(manual.get(), nullptr);

    EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(SetEvent(automatic.get()));
    // A successful wait takes the signal of an auto-reset event, so the same wait repeated on the
    // next line times out.
    EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(manual.get()));
    EXPECT_EQ(WaitForSingleObject(manual.get(), 20), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(EventTest, WaitEndsWhenAnotherThreadSetsTheEvent) {
    HandleGuard event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    Later set([&] { SetEvent(event.get()); });
    EXPECT_EQ(WaitForSingleObject(event.get(), kLong), WAIT_OBJECT_0);
}

TEST(EventTest, ClosedHandleCannotBeWaitedFor) {
    const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    // Nothing is opened between closing and waiting, because a new object could be given the same
    // handle value.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(event));
}

class MsgWaitTest : public ::testing::Test {
  protected:
    // A message left in the queue by an earlier test would satisfy QS_ALLINPUT at once.
    void SetUp() override { PumpPending(); }
};

TEST_F(MsgWaitTest, WakesOnTheEventThatIsSet) {
    HandleGuard first(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    HandleGuard second(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    const HANDLE handles[] = {first.get(), second.get()};
    Later set([&] { SetEvent(second.get()); });
    // With two handles, the results 0 and 1 above WAIT_OBJECT_0 name a handle and 2 would mean
    // input, so this is the second event.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, kLong, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForSingleObject(second.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the wait consumed the auto-reset event";
}

TEST_F(MsgWaitTest, WakesOnAMessagePostedByAnotherThread) {
    HandleGuard event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    const HANDLE handles[] = {event.get()};
    const DWORD me = GetCurrentThreadId();
    Later post([me] { PostThreadMessageA(me, WM_APP, 1, 2); });
    // The same value as in the test before has another meaning here: with one handle, index 1
    // stands for input.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, FALSE, kLong, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_APP));
}

TEST_F(MsgWaitTest, InputAlreadySeenDoesNotWakeNewInputDoes) {
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0));
    // With no handles, input is reported as index 0, plain WAIT_OBJECT_0.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    MSG message{};
    // PM_NOREMOVE leaves the message queued but marks it as seen, so the next wait times out
    // although the queue is not empty.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT),
              static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_TIMER),
              static_cast<DWORD>(WAIT_TIMEOUT))
        << "posted messages do not match QS_TIMER";
    // Both posted messages are still queued, as nothing above removed them.
    PumpPending();
}

TEST_F(MsgWaitTest, WakesOnAMessageSentByAnotherThread) {
    // Declared before the guard so that it outlives the window, which still receives messages
    // while it is destroyed.
    MessageLog log;
    WindowGuard window(CreateRecordingWindow(log, WS_POPUP));
    std::thread sender([&] { SendMessageA(window.get(), WM_APP + 5, 0, 0); });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, kLong, QS_SENDMESSAGE), WAIT_OBJECT_0);
    // SendMessageA holds the sender until this thread has handled the message. Joining before
    // pumping would leave both threads waiting for each other.
    PumpPending();
    sender.join();
    EXPECT_EQ(log.Of(WM_APP + 5).size(), 1u);
}

TEST_F(MsgWaitTest, WakesForADueTimer) {
    MessageLog log;
    WindowGuard window(CreateRecordingWindow(log, WS_POPUP));
    ASSERT_NE(SetTimer(window.get(), 9, 30, nullptr), 0u);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, kLong, QS_TIMER), WAIT_OBJECT_0);
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    KillTimer(window.get(), 9);
}

// On a thread that has never had a window, where nothing can happen: a thread with windows also
// wakes for the display's own events (wine handles them inside the wait and reports input though
// no message results, such as late events of a window destroyed before).
TEST_F(MsgWaitTest, TimesOutWhenNothingHappens) {
    HandleGuard event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    DWORD result = 0;
    DWORD waited = 0;
    std::thread([&] {
        const HANDLE handles[] = {event.get()};
        const DWORD start = GetTickCount();
        result = MsgWaitForMultipleObjects(1, handles, FALSE, 50, QS_ALLINPUT);
        waited = GetTickCount() - start;
    }).join();
    EXPECT_EQ(result, static_cast<DWORD>(WAIT_TIMEOUT));
    // Less than the 50 ms asked for, because GetTickCount moves in coarse steps and can measure a
    // full wait as shorter.
    EXPECT_GE(waited, 40u);
}

}  // namespace
}  // namespace ywin32_test
