// Calls between this process and a real peer process.
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host_fixture.h"
#include "yom/error.h"
#include "yom/exchange.h"
#include "yom/helper.h"
#include "yom/message_reader.h"
#include "yom/proxy_object.h"
#include "yom/windows_message_queue.h"

namespace yomtest {
namespace {

// The count lasts as long as the process, so successive fixtures look up echo-1, echo-2 and so on,
// and none meets a name that an earlier test used.
std::string UniqueName() {
    static int count = 0;
    return "echo-" + std::to_string(++count);
}

// Gives each test its own peer process, a host for the test's thread and a proxy to the peer's
// echo object. Calls are built with StartCall, filled value by value in the order the peer reads
// them, and handed to Deliver, whose last argument tells whether to wait for a reply.
class RemoteCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureMainExchange();
        host = std::make_unique<ThreadHost>();
        echo = peer.Start(*host->root, UniqueName());
        // A fatal failure in SetUp keeps the test body from running, so the tests may use echo
        // without checking it.
        ASSERT_TRUE(echo);
    }
    // The proxy goes before the host through whose root it was obtained.
    void TearDown() override {
        echo = nullptr;
        host.reset();
    }

    yom::MessagePtr CallWithInt(int tag, std::int32_t value) {
        yom::MessageWriter writer = StartCall(*echo, tag);
        writer.PushInt32Value(value);
        return Deliver(*echo, writer, true);
    }
    yom::MessagePtr CallWithHandle(int tag, const yu::SmartPtr<yom::ManagedObject>& object,
                                   std::int32_t count) {
        yom::Helper helper(host->root);
        yom::MessageWriter writer = StartCall(*echo, tag);
        helper.PushHandleValue(object, 0, writer);
        writer.PushInt32Value(count);
        return Deliver(*echo, writer, true);
    }

    // Asks the peer to send the observer its three notifications; true when the peer found it.
    bool Notify(yom::Observer& observer) {
        std::int32_t first = 0;
        std::int32_t second = 0;
        // The observer travels as the two numbers of its identity and not as a handle.
        observer.GetIdentity(first, second);
        yom::MessageWriter writer = StartCall(*echo, kNotify);
        writer.PushInt32Value(first);
        writer.PushInt32Value(second);
        yom::MessageReader reader(Deliver(*echo, writer, true));
        bool found = false;
        // Both must hold: the reply carries a Boolean, and that Boolean is true.
        return reader.GetBooleanValue(found) && found;
    }

    // The notice starting with 3 is expected ahead of 2, so comparing with this list checks the
    // order as well as the arrival. Its size also tells the failing-handler test when to stop
    // polling.
    const std::vector<std::string> kNotices{"1", "3:front:2", "2"};
    PeerProcess peer;
    std::unique_ptr<ThreadHost> host;
    yu::SmartPtr<yom::ManagedObject> echo;
};

// Takes the target as a parameter because tests also send it to objects other than the fixture's
// echo.
yom::MessagePtr EchoAll(yom::ManagedObject& echo, const AllValues& v) {
    yom::MessageWriter writer = StartCall(echo, kEchoAll);
    PushAllValues(writer, v);
    return Deliver(echo, writer, true);
}

TEST_F(RemoteCalls, EveryValueTypeTravelsBothWays) {
    // Three kinds of trouble: empty and zero values, the extremes of the types, and a long text
    // with a zero byte inside. That last text has 100000 + 1 + 4 = 100005 bytes, so treating it as
    // a C string would cut it at 100000.
    const AllValues cases[] = {
        {"", 0, 0, 0, '\0', false, 0.0, 0.0f, 0, 0},
        {"h\xC3\xA9llo", std::numeric_limits<std::int32_t>::min(),
         std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::int16_t>::min(),
         '\xFF', true, -1.5e300, 3.25e-30f, std::numeric_limits<std::int64_t>::min(),
         std::numeric_limits<std::uint64_t>::max()},
        {std::string(100000, 'x') + std::string(1, '\0') + "tail", -1, 1u << 31, 32767, 'z', true,
         std::numeric_limits<double>::infinity(), -0.0f, std::numeric_limits<std::int64_t>::max(),
         1},
    };
    for (const AllValues& expected : cases) {
        yom::MessagePtr reply = EchoAll(*echo, expected);
        yom::MessageReader reader(reply);
        AllValues got{};
        // The text comes first, so this read must fail, and it must fail without consuming
        // anything, or GetAllValues on the next line would start at the wrong place.
        ASSERT_FALSE(reader.GetInt32Value(got.i32)) << "a string is not an Int32";
        ASSERT_TRUE(GetAllValues(reader, got));
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_FALSE(reader.GetBooleanValue(got.b)) << "nothing after the last value";
        EXPECT_EQ(got.text, expected.text);
        EXPECT_EQ(got.i32, expected.i32);
        EXPECT_EQ(got.u32, expected.u32);
        EXPECT_EQ(got.i16, expected.i16);
        EXPECT_EQ(got.c, expected.c);
        EXPECT_EQ(got.b, expected.b);
        EXPECT_EQ(got.d, expected.d);
        EXPECT_EQ(got.f, expected.f);
        // -0.0f compares equal to 0.0f, so only the sign bit shows whether the minus survived.
        EXPECT_EQ(std::signbit(got.f), std::signbit(expected.f));
        EXPECT_EQ(got.i64, expected.i64);
        EXPECT_EQ(got.u64, expected.u64);
    }
}

TEST_F(RemoteCalls, OneWayCallsArriveInTheOrderSent) {
    constexpr int kCalls = 5000;
    for (int i = 0; i < kCalls; ++i) {
        yom::MessageWriter writer = StartCall(*echo, kRecord);
        writer.PushInt32Value(i);
        Deliver(*echo, writer, false);
    }
    // This two-way call is sent after all the one-way ones, so its answer covers the 5000 records;
    // the peer itself judges whether they came in order.
    yom::MessageWriter writer = StartCall(*echo, kGetRecorded);
    yom::MessagePtr reply = Deliver(*echo, writer, true);
    yom::MessageReader reader(reply);
    std::int32_t count = 0;
    bool inOrder = false;
    ASSERT_TRUE(reader.GetInt32Value(count));
    ASSERT_TRUE(reader.GetBooleanValue(inOrder));
    EXPECT_EQ(count, kCalls);
    EXPECT_TRUE(inOrder);
}

// A thread on its own Windows message loop waits in no call, so only the I/O thread sends what a
// full socket held back, and also what was written meanwhile; the last one-way call, a call
// back, must leave without another write behind it.
TEST_F(RemoteCalls, OutputHeldBackByAFullSocketLeavesOnceTheSocketTakesMore) {
    // Starts at -1 so that a thread that never reached the end differs from one that counted no
    // ping.
    int pings = -1;
    std::chrono::steady_clock::duration waited{};
    std::thread owner([&] {
        yu::SmartPtr<yom::MessageQueue> queue(new yom::WindowsMessageQueue());
        yu::SmartPtr<HostObject> root(new HostObject("test::Root"));
        root->ManageSelf(queue.get(), "windowed", 1);
        yu::SmartPtr<LoopEndingCallback> callback(new LoopEndingCallback(*queue));
        root->ManageObject(callback.get());
        // The limit lies beyond the 8 seconds allowed below, so a loop that ends only by this
        // timeout fails the test.
        callback->AddSingleShotTimeout(10000);

        yom::MessageWriter sleep = StartCall(*echo, kSleep);
        sleep.PushInt32Value(300);  // the peer reads nothing meanwhile
        Deliver(*echo, sleep, false);
        const AllValues bulk{std::string(64 * 1024, 'x'), 1, 2, 3, 'c', true, 4.0, 5.0f, 6, 7};
        // The texts alone come to 200 * 65536 = 13107200 bytes, written while the peer sleeps, so
        // that the socket fills up. The calls are one-way: waiting for a reply would let this
        // thread help with the sending.
        for (int i = 0; i < 200; ++i) {
            yom::MessageWriter writer = StartCall(*echo, kEchoAll);
            PushAllValues(writer, bulk);
            Deliver(*echo, writer, false);
        }
        yom::Helper helper(root);
        yom::MessageWriter callBack = StartCall(*echo, kCallBack);
        helper.PushHandleValue(callback, 0, callBack);
        callBack.PushInt32Value(1);
        Deliver(*echo, callBack, false);

        // The clock starts after the last Deliver, so it measures only the wait inside the message
        // loop.
        auto start = std::chrono::steady_clock::now();
        queue->RunMessageLoop();
        waited = std::chrono::steady_clock::now() - start;
        pings = callback->pings.load();
        queue->ForwardShutdownToHandler(*root);
    });
    // The join also makes pings and waited readable here without a lock.
    owner.join();
    EXPECT_EQ(pings, 1);
    EXPECT_LT(waited, std::chrono::seconds(8));
}

// The peer sends a one-way call and shuts its exchange down at once: the call still arrives.
TEST_F(RemoteCalls, OneWayCallWrittenJustBeforeAShutdownArrives) {
    yu::SmartPtr<LoopEndingCallback> callback(new LoopEndingCallback(*host->queue));
    host->root->ManageObject(callback.get());
    // Bounds the loop below, so a lost call shows as 0 pings and not as a test that hangs.
    callback->AddSingleShotTimeout(5000);
    yom::Helper helper(host->root);
    yom::MessageWriter writer = StartCall(*echo, kPingAndLeave);
    helper.PushHandleValue(callback, 0, writer);
    Deliver(*echo, writer, false);
    host->queue->RunMessageLoop();
    EXPECT_EQ(callback->pings.load(), 1);
}

TEST_F(RemoteCalls, PeerCallsBackIntoTheWaitingThreadBeforeAnswering) {
    constexpr int kCallbacks = 10000;
    // This thread is blocked in Deliver while the pings come in, so Deliver itself has to serve
    // them; the counts below show that the peer got each answer and that no ping ran on another
    // thread.
    yom::MessagePtr reply = CallWithHandle(kCallBack, host->callback, kCallbacks);
    yom::MessageReader reader(reply);
    std::int32_t answered = 0;
    ASSERT_TRUE(reader.GetInt32Value(answered));
    EXPECT_EQ(answered, kCallbacks);
    EXPECT_EQ(host->callback->pings.load(), kCallbacks);
    EXPECT_EQ(host->callback->foreignThreadPings.load(), 0);
}

TEST_F(RemoteCalls, TwoThreadsWithTheirOwnQueuesAreServedOnTheirOwnThreads) {
    auto work = [this](int* failures) {
        // Built inside the thread, so that its queue and callback belong to this thread and not to
        // the fixture's. Only the echo proxy is shared by the two threads.
        ThreadHost own;
        yom::Helper helper(own.root);
        for (int round = 0; round < 5; ++round) {
            yom::MessageWriter writer = StartCall(*echo, kCallBack);
            helper.PushHandleValue(own.callback, 0, writer);
            writer.PushInt32Value(200);
            yom::MessageReader reader(Deliver(*echo, writer, true));
            std::int32_t answered = 0;
            if (!reader.GetInt32Value(answered) || answered != 200) {
                ++*failures;
            }
        }
        // 5 rounds of 200 pings make 1000; a ping served by the other thread would show up as
        // foreign.
        if (own.callback->pings.load() != 1000 || own.callback->foreignThreadPings.load() != 0) {
            ++*failures;
        }
    };
    // Each thread writes its own counter, and both are read only after the joins, so plain ints
    // are enough.
    int failures[2] = {0, 0};
    std::thread first(work, &failures[0]);
    std::thread second(work, &failures[1]);
    first.join();
    second.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
}

TEST_F(RemoteCalls, DistinguishedObjectFoundOnceThePeerPublishesIt) {
    // The name must be unknown at first, or finding it later would prove nothing.
    EXPECT_FALSE(host->root->GetDistinguishedObject(kEchoInterface, "late", 0));
    yom::MessageWriter writer = StartCall(*echo, kPublishLater);
    writer.PushInt32Value(300);
    Deliver(*echo, writer, false);
    yu::SmartPtr<yom::ManagedObject> late;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The object appears at a moment this side is not told of, so the look-up is repeated every 50
    // ms for up to 10 seconds.
    while (!late && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        late = host->root->GetDistinguishedObject(kEchoInterface, "late", 0);
    }
    ASSERT_TRUE(late);
    EXPECT_EQ(EchoAll(*late, {"late", 1, 2, 3, 'c', true, 1.0, 2.0f, 4, 5})->GetStatus(),
              yom::MessageStatus::Normal);
}

TEST_F(RemoteCalls, TheProcessBehindAProxyIsThePeersAndAnObjectOfThisProcessHasNone) {
    EXPECT_EQ(echo->GetPeerProcessId(), peer.Id());
    EXPECT_EQ(echo->GetPeerProcessId(), peer.Id()) << "asked again";
    EXPECT_EQ(host->callback->GetPeerProcessId(), 0u);
}

TEST_F(RemoteCalls, HandlesArriveAsProxiesOrAsTheReceiversOwnObjects) {
    struct Case {
        std::int32_t which;
        bool proxy;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    // For 0 and 2 the reply still holds a readable handle, but it yields no object; only 1 yields
    // a proxy. That is why the read and the object are checked separately.
    for (const Case& c : cases) {
        yom::MessageReader reader(CallWithInt(kReturnHandle, c.which));
        yu::SmartPtr<yom::ManagedObject> object;
        yom::Helper helper(host->root);
        ASSERT_TRUE(helper.GetHandleValue(object, kEchoInterface, reader)) << c.which;
        ASSERT_EQ(static_cast<bool>(object), c.proxy) << c.which;
        if (c.proxy) {
            EXPECT_NE(dynamic_cast<yom::ProxyObject*>(object.get()), nullptr);
            EXPECT_EQ(object->GetBaseClass(0), kEchoInterface);
            yom::MessageReader echoed(EchoAll(*object, {"child", 7, 7, 7, 'q', false, 7, 7, 7, 7}));
            yu::Symbol text;
            // The text is the first value of the echo, so it can be read without the others.
            EXPECT_TRUE(echoed.GetStringValue(text));
            EXPECT_EQ(text, "child");
        }
    }
    yom::Helper helper(host->root);
    yom::MessageWriter writer = StartCall(*echo, kEchoHandle);
    helper.PushHandleValue(host->callback, 0, writer);
    yom::MessageReader reader(Deliver(*echo, writer, true));
    yu::SmartPtr<yom::ManagedObject> back;
    ASSERT_TRUE(helper.GetHandleValue(back, kCallbackInterface, reader));
    // The same pointer has to come back: a handle to this process's own object resolves to the
    // object and not to a proxy for it.
    EXPECT_EQ(back.get(), host->callback.get());
}

TEST_F(RemoteCalls, RefusedCallsReturnWithTheirErrorStatus) {
    auto* proxy = dynamic_cast<yom::ProxyObject*>(echo.get());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->Rebind(kOnlyOnHost), yom::RebindTable::kUnknownMethod);
    EXPECT_EQ(proxy->Rebind(kEchoAll), kEchoAll + kPeerTagOffset);

    // The call returns with the error status and none of its values.
    auto expectError = [&](yom::MessageWriter writer, yom::MessageStatus status,
                           yom::ManagedObject& target) {
        const yom::MessagePtr answer = Deliver(target, writer, true);
        EXPECT_EQ(answer->GetStatus(), status);
        EXPECT_EQ(answer->Size(), 0u);
    };
    yom::MessageWriter unknown = StartCall(*echo, kOnlyOnHost);
    unknown.PushInt32Value(7);
    expectError(std::move(unknown), yom::MessageStatus::BadTag, *echo);
    yom::MessageWriter mismatched = StartCall(*echo, kEchoAll);
    mismatched.PushInt32Value(7);
    expectError(std::move(mismatched), yom::MessageStatus::BadTag, *echo);
    yom::MessageWriter badTable = StartCall(*echo, kGetRecorded);
    badTable.FinaliseMessage()->SetMethodTableIndex(1);
    expectError(std::move(badTable), yom::MessageStatus::BadTable, *echo);
    const yu::SmartPtr<yom::ManagedObject> missing = host->root->GetObjectByIdentity(
        static_cast<std::int32_t>(echo->GetExchangeId()), 0x7ffffff0);
    ASSERT_TRUE(missing);
    yom::MessageWriter gone = missing->StartNewMessage(0);
    gone.PushInt32Value(7);
    expectError(std::move(gone), yom::MessageStatus::NoSuchObject, *missing);
    // The connection still serves calls.
    EXPECT_EQ(CallWithInt(kSleep, 0)->GetStatus(), yom::MessageStatus::Normal);
}

TEST_F(RemoteCalls, ObserverReceivesNotificationsThroughItsIdentity) {
    yu::SmartPtr<RecordingObserver> observer(new RecordingObserver());
    ASSERT_TRUE(host->root->ManageObject(observer.get()));
    std::int32_t first = 0;
    std::int32_t second = 0;
    observer->GetIdentity(first, second);
    EXPECT_NE(second, 0);
    EXPECT_TRUE(Notify(*observer));
    // Serves the notifications that were not already handled while Notify waited for its reply.
    host->queue->PollNewMessages();
    EXPECT_EQ(observer->notices, kNotices);
}

TEST_F(RemoteCalls, MessagesKeptByTheirHandlerStayIntact) {
    yu::SmartPtr<RecordingObserver> observer(new RecordingObserver());
    ASSERT_TRUE(host->root->ManageObject(observer.get()));
    EXPECT_TRUE(Notify(*observer));
    host->queue->PollNewMessages();
    // Reads the messages again after their handler has returned, so the observer must still hold
    // intact contents and not a buffer that was reused meanwhile.
    EXPECT_EQ(observer->KeptNotices(), kNotices);
}

TEST_F(RemoteCalls, MessagesReadAfterAFailingHandlerAreStillDelivered) {
    yu::SmartPtr<RecordingObserver> observer(new RecordingObserver(true));
    ASSERT_TRUE(host->root->ManageObject(observer.get()));
    // The handler's error leaves the call (the notifications are served while it waits) or the
    // poll that serves them; the notifications after it must arrive all the same.
    int failures = 0;
    // Runs one step and counts the handler's error, checking its text so that another
    // runtime_error is not mistaken for it.
    auto serve = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::runtime_error& error) {
            ++failures;
            EXPECT_STREQ(error.what(), "the first notification fails");
        }
    };
    // The result of Notify is not checked, because the handler's error may leave the call before
    // there is one.
    serve([&] { Notify(*observer); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (observer->notices.size() < kNotices.size() &&
           std::chrono::steady_clock::now() < deadline) {
        serve([&] { host->queue->PollNewMessages(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The handler fails exactly once, yet all three notices are expected, the first included: the
    // observer notes it before it throws, and it is not delivered a second time.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(observer->notices, kNotices);
    EXPECT_EQ(CallWithInt(kSleep, 0)->GetStatus(), yom::MessageStatus::Normal);
}

TEST_F(RemoteCalls, KilledPeerFailsTheWaitingCallPromptly) {
    auto killedAt = std::make_shared<std::chrono::steady_clock::time_point>();
    std::thread killer([&] {
        // Gives the main thread time to be waiting in the call before the peer dies.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        *killedAt = std::chrono::steady_clock::now();
        peer.Kill();
    });
    try {
        // Asks for a sleep far longer than the 300 ms before the kill, so the call can end early
        // only through the lost connection.
        CallWithInt(kSleep, 20000);
        ADD_FAILURE() << "the call returned";
    } catch (const yom::Error& error) {
        EXPECT_EQ(error.Kind(), yom::ErrorKind::ConnectionLost) << error.what();
    }
    // Taken before the join, so that waiting for the killer thread does not count; the join then
    // makes killedAt readable without a lock.
    auto failedAt = std::chrono::steady_clock::now();
    killer.join();
    EXPECT_LT(failedAt - *killedAt, std::chrono::seconds(1));
    // Once the connection is lost, later calls must fail too, including the one-way call below,
    // which has no reply to wait for.
    EXPECT_THROW(CallWithInt(kSleep, 0), yom::Error);
    EXPECT_THROW(
        {
            yom::MessageWriter writer = StartCall(*echo, kRecord);
            writer.PushInt32Value(1);
            Deliver(*echo, writer, false);
        },
        yom::Error);
}

// Waits until the condition holds (what the I/O thread does once a peer's end shows); false when
// it still does not after 20 s.
template <class Condition>
bool Eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Peer after peer, each with its rebind table: once a peer has gone and its proxies with it,
// nothing of it stays, however many came before. A peer's table is only looked at while a proxy
// holds its connection; once that has gone its host gets the table of no peer.
TEST(PeerRecords, NothingOfAPeerStaysOnceItHasGone) {
    EnsureMainExchange();
    ThreadHost host;
    TableFactory& factory = EchoFactory();
    constexpr std::uint32_t kNoHost = 0xFFFFFFF0u;
    const yom::RebindTable* const unchanged = factory.GetRebindTableForHost(kNoHost);
    // Those of earlier tests may still be going.
    const std::size_t connectionsBefore = yom::Exchange::LiveConnections();
    std::vector<std::uint32_t> gone;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        {
            PeerProcess peer;
            yu::SmartPtr<yom::ManagedObject> echo = peer.Start(*host.root, UniqueName());
            ASSERT_TRUE(echo);
            const std::uint32_t peerHost = factory.LastHost();
            EXPECT_EQ(factory.GetRebindTableForHost(peerHost)->Map(kEchoAll),
                      kEchoAll + kPeerTagOffset);
            yom::MessageWriter writer = StartCall(*echo, kSleep);
            writer.PushInt32Value(0);
            EXPECT_EQ(Deliver(*echo, writer, true)->GetStatus(), yom::MessageStatus::Normal);
            echo = nullptr;
            ASSERT_TRUE(peer.Kill());
            EXPECT_TRUE(Eventually([&] {
                return factory.GetRebindTableForHost(peerHost) == unchanged;
            })) << "the rebind table went with the connection";
            gone.push_back(peerHost);
        }
        for (const std::uint32_t peerHost : gone) {
            EXPECT_EQ(factory.GetRebindTableForHost(peerHost), unchanged);
        }
        EXPECT_TRUE(Eventually([&] {
            return yom::Exchange::LiveConnections() <= connectionsBefore;
        })) << yom::Exchange::LiveConnections()
            << " connections alive";
    }
}

}  // namespace
}  // namespace yomtest
