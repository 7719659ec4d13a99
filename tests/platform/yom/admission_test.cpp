// Admission, malformed traffic, departing peers and shut-down.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host_fixture.h"
#include "yom/directory.h"
#include "yom/error.h"
#include "yom/exchange.h"
#include "yom/message_reader.h"

namespace yomtest {
namespace {

class Admission : public ::testing::TestWithParam<const char*> {};

TEST_P(Admission, ConnectionIsClosedBeforeAnythingReachesAnObject) {
    EnsureMainExchange();
    ThreadHost host;
    std::vector<yu::SmartPtr<HostObject>> targets;
    for (int i = 0; i < 8; ++i) {
        targets.emplace_back(new HostObject("test::Target"));
        host.root->ManageObject(targets.back().get());
    }
    PeerProcess raw;
    EXPECT_EQ(raw.RunRaw(GetParam()), 0) << "the exchange kept the connection open";
    host.queue->PollNewMessages();
    for (auto& target : targets) {
        EXPECT_EQ(target->messages.load(), 0);
    }
    EXPECT_EQ(host.callback->pings.load(), 0);
    // A proper peer is still served.
    PeerProcess good;
    yu::SmartPtr<yom::ManagedObject> echo =
        good.Start(*host.root, std::string("after-") + GetParam());
    ASSERT_TRUE(echo);
    yom::MessageWriter writer = StartCall(*echo, kSleep);
    writer.PushInt32Value(0);
    EXPECT_EQ(Deliver(*echo, writer, true)->GetStatus(), yom::MessageStatus::Normal);
}

INSTANTIATE_TEST_SUITE_P(RawCases, Admission,
                         ::testing::Values("no-secret", "wrong-secret", "garbage", "oversized",
                                           "malformed"));

// Idle unadmitted connections, however many and however quickly renewed, cannot keep the
// launched child out.
TEST(AdmissionUnderLoad, LaunchedChildIsAdmittedPromptlyBesideIdleConnections) {
    EnsureMainExchange();
    ThreadHost host;
    PeerProcess flood;
    ASSERT_TRUE(flood.Launch({"-raw", "idle-flood"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto start = std::chrono::steady_clock::now();
    PeerProcess good;
    yu::SmartPtr<yom::ManagedObject> echo = good.Start(*host.root, "beside-idle");
    auto admitted = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(echo) << "the child was kept out";
    RecordProperty(
        "admission_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(admitted).count()));
    EXPECT_LT(admitted, std::chrono::seconds(4));
    yom::MessageWriter writer = StartCall(*echo, kSleep);
    writer.PushInt32Value(0);
    EXPECT_EQ(Deliver(*echo, writer, true)->GetStatus(), yom::MessageStatus::Normal);
}

// Linux lists a process's open descriptors, so the socket count is checked there.
#ifdef __linux__

// Starts a peer on each time-out and kills it on the next, from a thread in RunMessageLoop, which
// between time-outs reads every open connection, also the peer's.
class DepartingPeers : public HostObject {
  public:
    DepartingPeers() : HostObject("test::Departing") {}
    void HandleTimeoutEvent(std::int64_t) override {
        m_peer.reset();
        if (m_round < kPeers) {
            m_peer = std::make_unique<PeerProcess>();
            started += m_peer->Start(*this, "departing-" + std::to_string(m_round)) ? 1 : 0;
        }
        if (++m_round <= kPeers + 2) {
            AddSingleShotTimeout(100);
        } else {
            done.store(true);
        }
    }
    static constexpr int kPeers = 5;
    std::atomic<int> started{0};
    std::atomic<bool> done{false};

  private:
    std::unique_ptr<PeerProcess> m_peer;
    int m_round = 0;
};

// The sockets of peers that have gone must not stay open while the loop goes on serving.
TEST(ExchangeLife, PeersLeavingARunningMessageLoopLeaveNoSocketOpen) {
    EnsureMainExchange();
    yu::SmartPtr<yom::MessageQueue> serving;
    yu::SmartPtr<DepartingPeers> departing(new DepartingPeers());
    std::atomic<bool> started{false};
    std::thread loop([&] {
        ThreadHost own;
        own.root->ManageObject(departing.get());
        serving = own.queue;
        started.store(true);
        own.queue->RunMessageLoop();
    });
    while (!started.load()) {
        std::this_thread::yield();
    }
    const std::size_t before = OpenDescriptors();  // the loop thread's own are open by now
    departing->AddSingleShotTimeout(0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!departing->done.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(departing->started.load(), DepartingPeers::kPeers);
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (OpenDescriptors() > before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LE(OpenDescriptors(), before);
    serving->StopMessageLoop();
    loop.join();
}
#endif

// A peer whose main returns while one of its threads still serves its queue: the static objects
// of the process go while that thread works on, and the process must still end cleanly.
TEST(ExchangeLife, PeerLeavingMainWithoutShutdownEndsCleanly) {
    EnsureMainExchange();
    PeerProcess peer;
    ASSERT_TRUE(peer.Launch({"-exit-serving", "1"}));
    EXPECT_EQ(peer.Finish(30000), 0);
}

// A queue made while its peer was connected serves that exchange: its loop ends once the exchange
// has gone, also when that happened before the loop began.
TEST(ExchangeLife, ALoopBegunAfterItsExchangeWentEndsAtOnce) {
    EnsureMainExchange();
    for (const char* queue : {"plain", "windows"}) {
        SCOPED_TRACE(queue);
        PeerProcess peer;
        ASSERT_TRUE(peer.Launch({"-loop-after-shutdown", queue}));
        EXPECT_EQ(peer.Finish(30000), 0);
    }
}

TEST(ExchangeLife, ShutdownFailsPendingCallsAndAllowsANewConfiguration) {
    EnsureMainExchange();
    {
        ThreadHost host;
        PeerProcess peer;
        yu::SmartPtr<yom::ManagedObject> echo = peer.Start(*host.root, "shutdown");
        ASSERT_TRUE(echo);
        std::thread stopper([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            yom::Exchange::Shutdown();
        });
        yom::MessageWriter writer = StartCall(*echo, kSleep);
        writer.PushInt32Value(20000);
        try {
            Deliver(*echo, writer, true);
            ADD_FAILURE() << "the call returned";
        } catch (const yom::Error& error) {
            EXPECT_EQ(error.Kind(), yom::ErrorKind::NotActive) << error.what();
        }
        stopper.join();
        EXPECT_FALSE(yom::Exchange::ExchangeIsActive());
        EXPECT_TRUE(yom::Directory::Instance().GetPort().empty());
    }
    ASSERT_TRUE(yom::Exchange::ConfigureAsMainExchange(0));
    EXPECT_FALSE(yom::Exchange::ConfigureAsMainExchange(0)) << "already the main exchange";
    ThreadHost host;
    PeerProcess peer;
    yu::SmartPtr<yom::ManagedObject> echo = peer.Start(*host.root, "restarted");
    ASSERT_TRUE(echo);
    yom::MessageWriter writer = StartCall(*echo, kSleep);
    writer.PushInt32Value(0);
    EXPECT_EQ(Deliver(*echo, writer, true)->GetStatus(), yom::MessageStatus::Normal);
}

}  // namespace
}  // namespace yomtest
