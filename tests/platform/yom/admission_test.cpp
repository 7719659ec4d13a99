// Admission, malformed traffic and shut-down.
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
