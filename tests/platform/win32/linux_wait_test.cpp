// ywin32_HandleFromFd: a readable descriptor wakes the message loop's wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "handle_guard.h"
#include "win32/linux_wait.h"

namespace ywin32_test {
namespace {

// Owns both ends of a pipe. If pipe() fails, both are -1 and the later close calls just return an
// error.
class Pipe {
  public:
    Pipe() {
        if (pipe(fds_) != 0) {
            fds_[0] = fds_[1] = -1;
        }
    }
    ~Pipe() {
        close(fds_[0]);
        close(fds_[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int reader() const { return fds_[0]; }
    void Write() const { ASSERT_EQ(write(fds_[1], "x", 1), 1); }
    // Takes back the one byte that a Write put in. On an empty pipe it would block, so each call
    // needs a Write before it.
    void Read() const {
        char byte = 0;
        ASSERT_EQ(read(fds_[0], &byte, 1), 1);
    }

  private:
    int fds_[2];
};

TEST(FdHandleTest, SignalledWhileReadable) {
    Pipe pipe;
    HandleGuard readable(ywin32_HandleFromFd(pipe.reader()));
    ASSERT_NE(readable.get(), nullptr);
    // A timeout of 0 polls the state without waiting.
    EXPECT_EQ(WaitForSingleObject(readable.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    pipe.Write();
    EXPECT_EQ(WaitForSingleObject(readable.get(), 0), WAIT_OBJECT_0);
    // Waiting does not use up the signal, unlike an auto-reset event; it lasts as long as the byte
    // is in the pipe.
    EXPECT_EQ(WaitForSingleObject(readable.get(), 0), WAIT_OBJECT_0) << "until it is read";
    pipe.Read();
    EXPECT_EQ(WaitForSingleObject(readable.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(FdHandleTest, WakesMsgWaitBeforeInputAndAfterOtherHandles) {
    Pipe pipe;
    // Manual reset, so the event stays signalled after a wait until ResetEvent.
    HandleGuard event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HandleGuard readable(ywin32_HandleFromFd(pipe.reader()));
    const HANDLE handles[] = {event.get(), readable.get()};
    std::thread writer([&] {
        // Gives the main thread time to enter the wait, so that the write has to wake it.
        Sleep(30);
        pipe.Write();
    });
    // The descriptor is at index 1, hence WAIT_OBJECT_0 + 1. The 5000 ms limit turns a missed
    // wake-up into a failure instead of a hang.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    writer.join();

    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    // The pipe still holds its byte, so event, descriptor and queue are all ready here and index 0
    // is reported.
    SetEvent(event.get());
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0)
        << "the lowest signalled index wins, the queue comes last";
    ResetEvent(event.get());
    pipe.Read();
    // With both handles quiet only the posted message is left, reported as the handle count, 2.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 2);
    MSG message;
    // Empties the queue, which belongs to the thread and would carry the message into later tests.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(FdHandleTest, ClosingTheHandleLeavesTheDescriptorOpen) {
    Pipe pipe;
    // The handle does not own the descriptor. Pipe closes it later, so closing it here as well
    // would close it twice.
    ASSERT_TRUE(CloseHandle(ywin32_HandleFromFd(pipe.reader())));
    EXPECT_NE(fcntl(pipe.reader(), F_GETFD), -1);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(ywin32_HandleFromFd(-1), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace ywin32_test
