// What a thread waiting in a two-way call serves: the incoming calls (and the replies of the
// calls that they make) and the messages that other threads send to its windows. Its time-outs
// and its own one-way messages wait for the queue's next turn.
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host_fixture.h"
#include "win32/windows_api.h"
#include "yom/helper.h"
#include "yom/message_reader.h"
#include "yom/windows_message_queue.h"

namespace yomtest {
namespace {

std::string UniqueName() {
    static int count = 0;
    return "waiting-" + std::to_string(++count);
}

class TimedObject : public yom::ManagedObject {
  public:
    void HandleTimeoutEvent(std::int64_t) override { ++fired; }
    int fired = 0;
};

// Asks the peer to call callback back count times before it answers; the calls answered.
std::int32_t CallBack(yom::ManagedObject& echo, yom::ManagedObject& context,
                      const yu::SmartPtr<yom::ManagedObject>& callback, std::int32_t count) {
    yom::Helper helper{yu::SmartPtr<yom::ManagedObject>(&context)};
    yom::MessageWriter writer = StartCall(echo, kCallBack);
    helper.PushHandleValue(callback, 0, writer);
    writer.PushInt32Value(count);
    yom::MessageReader reader(Deliver(echo, writer, true));
    std::int32_t answered = -1;
    EXPECT_TRUE(reader.GetInt32Value(answered));
    return answered;
}

// One turn of the queue, as the thread's own loop gives it: its poll, or the Windows messages
// that are there.
void Turn(yom::MessageQueue& queue, bool windows) {
    if (!windows) {
        queue.PollNewMessages();
        return;
    }
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&message);
    }
}

struct QueueKind {
    const char* name;
    bool windows;
};

void PrintTo(const QueueKind& kind, std::ostream* out) {
    *out << kind.name;
}

class TwoWayWait : public ::testing::TestWithParam<QueueKind> {
  protected:
    void SetUp() override { EnsureMainExchange(); }
};

TEST_P(TwoWayWait, ServesIncomingCallsAndLeavesTimeoutsAndPostsToTheNextTurn) {
    const bool windows = GetParam().windows;
    yu::SmartPtr<yom::MessageQueue> queue(windows ? new yom::WindowsMessageQueue()
                                                  : new yom::MessageQueue());
    yu::SmartPtr<HostObject> root(new HostObject("test::Root"));
    ASSERT_TRUE(root->ManageSelf(queue.get(), "waiting", 1));
    yu::SmartPtr<Callback> callback(new Callback());
    yu::SmartPtr<TimedObject> timed(new TimedObject());
    yu::SmartPtr<HostObject> posted(new HostObject("test::Posted"));
    root->ManageObject(callback.get());
    root->ManageObject(timed.get());
    root->ManageObject(posted.get());
    PeerProcess peer;
    const yu::SmartPtr<yom::ManagedObject> echo = peer.Start(*root, UniqueName());
    ASSERT_TRUE(echo);
    Turn(*queue, windows);

    timed->AddSingleShotTimeout(0);
    yom::MessageWriter post = posted->StartNewMessage(0);
    post.ClearNeedsReplyFlag();
    posted->DeliverMessage(post.FinaliseMessage());
    EXPECT_EQ(CallBack(*echo, *root, callback, 3), 3) << "the peer's calls were served";
    EXPECT_EQ(callback->pings.load(), 3);
    EXPECT_EQ(timed->fired, 0) << "the time-out waits for the queue's turn";
    EXPECT_EQ(posted->messages.load(), 0) << "the one-way message waits for the queue's turn";

    Turn(*queue, windows);
    EXPECT_EQ(timed->fired, 1);
    EXPECT_EQ(posted->messages.load(), 1);
    queue->ForwardShutdownToHandler(*root);
}

INSTANTIATE_TEST_SUITE_P(BothQueues, TwoWayWait,
                         ::testing::Values(QueueKind{"Plain", false}, QueueKind{"Windows", true}),
                         [](const ::testing::TestParamInfo<QueueKind>& kind) {
                             return std::string(kind.param.name);
                         });

constexpr UINT kProbe = WM_APP + 0x51;

// The window of the waiting thread: counts the probes that other threads send it, each of which
// it answers after a two-way call of its own to the peer, made inside the wait.
std::atomic<int> g_probes{0};
yom::ManagedObject* g_peer = nullptr;

LRESULT CALLBACK ProbeWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kProbe) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    yom::MessageWriter writer = StartCall(*g_peer, kIsPositive);
    writer.PushInt32Value(1);
    yom::MessageReader reader(Deliver(*g_peer, writer, true));
    bool positive = false;
    if (reader.GetBooleanValue(positive) && positive) {
        ++g_probes;
    }
    return 1;
}

void CALLBACK ProbeAnswered(HWND, UINT, ULONG_PTR done, LRESULT) {
    reinterpret_cast<std::atomic<bool>*>(done)->store(true);
}

// "test::Callback" on a thread of its own: a Ping sends a probe to a window of the thread that
// waits for the peer, and is answered true once that window has handled it.
class ProbingCallback : public yom::ManagedObject {
  public:
    explicit ProbingCallback(HWND window) : m_window(window) {}
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? yu::Symbol(kCallbackInterface) : yu::Symbol::EMPTY;
    }
    void HandleMessage(const yom::MessagePtr& message) override {
        std::atomic<bool> done{false};
        SendMessageCallbackA(m_window, kProbe, 0, 0, ProbeAnswered,
                             reinterpret_cast<ULONG_PTR>(&done));
        // A window that never handles it fails the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done.load() && std::chrono::steady_clock::now() < deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG ignored;
            PeekMessageA(&ignored, nullptr, 0, 0, PM_NOREMOVE);
        }
        yom::MessageWriter reply;
        reply.StartMessageReply(message);
        reply.PushBooleanValue(done.load());
    }

  private:
    HWND m_window;
};

// The prober's thread, serving its own queue until it is stopped. Its loop is a Windows one,
// which reads no connection: the reply of the window's own call must not wait for the prober.
class ProberThread {
  public:
    explicit ProberThread(HWND window) {
        std::promise<yu::SmartPtr<yom::ManagedObject>> made;
        auto future = made.get_future();
        m_thread = std::thread([this, window, &made] {
            yu::SmartPtr<yom::MessageQueue> queue(new yom::WindowsMessageQueue());
            yu::SmartPtr<HostObject> root(new HostObject("test::Root"));
            root->ManageSelf(queue.get(), "prober", 1);
            yu::SmartPtr<ProbingCallback> probing(new ProbingCallback(window));
            root->ManageObject(probing.get());
            m_queue = queue.get();
            made.set_value(probing);
            queue->RunMessageLoop();
            queue->ForwardShutdownToHandler(*root);
        });
        callback = future.get();
    }
    ~ProberThread() {
        m_queue.load()->StopMessageLoop();
        m_thread.join();
    }
    ProberThread(const ProberThread&) = delete;
    ProberThread& operator=(const ProberThread&) = delete;

    yu::SmartPtr<yom::ManagedObject> callback;

  private:
    std::atomic<yom::MessageQueue*> m_queue{nullptr};
    std::thread m_thread;
};

// The peer answers only once another thread's message to the waiting thread's window has been
// handled: a wait that kept it waiting would wait for ever.
TEST(TwoWayWaitOfAWindowsQueue, HandlesTheMessagesThatOtherThreadsSendToItsWindows) {
    EnsureMainExchange();
    yu::SmartPtr<yom::MessageQueue> queue(new yom::WindowsMessageQueue());
    yu::SmartPtr<HostObject> root(new HostObject("test::Root"));
    ASSERT_TRUE(root->ManageSelf(queue.get(), "sent to", 1));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ProbeWindowProcedure;
    windowClass.lpszClassName = L"yomProbeWindow";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, L"yomProbeWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    PeerProcess peer;
    const yu::SmartPtr<yom::ManagedObject> echo = peer.Start(*root, UniqueName());
    ASSERT_TRUE(echo);
    {
        ProberThread prober(window);
        g_probes.store(0);
        g_peer = echo.get();
        EXPECT_EQ(CallBack(*echo, *root, prober.callback, 2), 2);
        EXPECT_EQ(g_probes.load(), 2) << "handled while the call waited";
        g_peer = nullptr;
    }
    DestroyWindow(window);
    UnregisterClassW(L"yomProbeWindow", nullptr);
    queue->ForwardShutdownToHandler(*root);
}

}  // namespace
}  // namespace yomtest
