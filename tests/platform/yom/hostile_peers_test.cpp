// Admitted peers that break the rules: a bad frame or a greedy peer costs its own connection,
// never the host, another peer's calls or another peer's names.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host_fixture.h"
#include "yom/directory.h"
#include "yom/error.h"
#include "yom/message_reader.h"

#ifdef __linux__
#include <unistd.h>

#include <fstream>
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// From the sanitizer's runtime (its header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define YOMTEST_ALLOCATOR_COUNTS 1
#endif

namespace yomtest {
namespace {

using Clock = std::chrono::steady_clock;

std::string NewName(const char* stem) {
    static int count = 0;
    return std::string(stem) + "-" + std::to_string(++count);
}

// A raw case as a test's name: "header-flood" gives "headerflood".
std::string RawCaseLabel(const ::testing::TestParamInfo<const char*>& info) {
    std::string label = info.param;
    label.erase(label.find('-'), 1);
    return label;
}

bool SleepCallSucceeds(yom::ManagedObject& echo) {
    yom::MessageWriter writer = StartCall(echo, kSleep);
    writer.PushInt32Value(0);
    return Deliver(echo, writer, true)->GetStatus() == yom::MessageStatus::Normal;
}

// The error that a two-way call to target ends with; none when it returns.
std::string CallError(yom::ManagedObject& target, yom::ErrorKind& kind) {
    try {
        yom::MessageWriter writer = StartCall(target, kIsPositive);
        writer.PushInt32Value(1);
        yom::MessageReader reader(Deliver(target, writer, true));
        std::int32_t forged = 0;
        return reader.GetInt32Value(forged) ? "answered with " + std::to_string(forged)
                                            : "answered";
    } catch (const yom::Error& error) {
        kind = error.Kind();
        return error.what();
    }
}

void SendBulk(yom::ManagedObject& target) {
    static const AllValues kBulk{std::string(64 * 1024, 'x'), 1, 2, 3, 'c', true, 4, 5, 6, 7};
    yom::MessageWriter writer = StartCall(target, kEchoAll);
    PushAllValues(writer, kBulk);
    Deliver(target, writer, false);
}

bool AwaitGone(yom::ManagedObject& context, const std::string& name) {
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (context.GetDistinguishedObject(kEchoInterface, name.c_str(), 0)) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

#ifdef __linux__
std::int64_t ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE) >> 20;
}

// What the program has allocated, where a sanitizer's allocator counts it (its quarantine and
// caches aside), else what is resident.
std::int64_t HeldMiB() {
#ifdef YOMTEST_ALLOCATOR_COUNTS
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes() >> 20);
#else
    return ResidentMiB();
#endif
}

// The memory that the process holds beyond what it held when this was made.
class MemoryGrowth {
  public:
    MemoryGrowth() : m_held(HeldMiB()), m_resident(ResidentMiB()) {}
    std::int64_t Held() const { return HeldMiB() - m_held; }
    // Both growths, as properties of the test.
    void Record() const {
        testing::Test::RecordProperty("held_mib", static_cast<int>(Held()));
        testing::Test::RecordProperty("resident_mib", static_cast<int>(ResidentMiB() - m_resident));
    }

  private:
    std::int64_t m_held;
    std::int64_t m_resident;
};

#endif

// A thread in RunMessageLoop of its own queue, which reads every open connection while it waits.
class LoopThread {
  public:
    LoopThread() {
        m_thread = std::thread([this] {
            ThreadHost own;
            m_queue = own.queue;
            m_root = own.root;
            m_ready.store(true);
            own.queue->RunMessageLoop();
            m_root = nullptr;
        });
        while (!m_ready.load()) {
            std::this_thread::yield();
        }
    }
    ~LoopThread() {
        m_queue->StopMessageLoop();
        m_thread.join();
    }
    // Lets the loop take the connections opened since it last looked.
    void Rescan() {
        int before = m_root->messages.load();
        yom::MessageWriter writer = m_root->StartNewMessage(0);
        writer.ClearNeedsReplyFlag();
        m_root->DeliverMessage(writer.FinaliseMessage());
        while (m_root->messages.load() == before) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

  private:
    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    yu::SmartPtr<yom::MessageQueue> m_queue;
    yu::SmartPtr<HostObject> m_root;
};

struct HugeReplyCase {
    const char* label;
    const char* rawCase;
    bool loopThreadReads;
};

void PrintTo(const HugeReplyCase& c, std::ostream* out) {
    *out << c.label;
}

// The host's thread with its objects, and a raw peer process (raw_client.h).
class HostilePeer : public ::testing::Test {
  protected:
    void SetUp() override { EnsureMainExchange(); }
    // Starts the raw peer in a case that publishes an object, and returns its proxy.
    yu::SmartPtr<yom::ManagedObject> LaunchRaw(const char* rawCase) {
        name = NewName(rawCase);
        return raw.Launch({"-raw", rawCase, "-name", name}) ? AwaitPublished(*host.root, name)
                                                            : nullptr;
    }

    ThreadHost host;
    PeerProcess raw;
    std::string name;
};

class HugeReply : public HostilePeer, public ::testing::WithParamInterface<HugeReplyCase> {};

// A reply of the largest frame cannot fit in the call's message: whichever thread reads it, the
// connection closes, its call fails, and the host and its other peers go on.
TEST_P(HugeReply, ClosesItsConnectionAndFailsOnlyItsCall) {
    PeerProcess good;
    yu::SmartPtr<yom::ManagedObject> echo = good.Start(*host.root, NewName("beside"));
    ASSERT_TRUE(echo);
    std::unique_ptr<LoopThread> loop;
    if (GetParam().loopThreadReads) {
        loop = std::make_unique<LoopThread>();
    }
    yu::SmartPtr<yom::ManagedObject> hostile = LaunchRaw(GetParam().rawCase);
    ASSERT_TRUE(hostile);
    if (loop) {
        loop->Rescan();
    }
    yom::ErrorKind kind = yom::ErrorKind::Misuse;
    std::string error = CallError(*hostile, kind);
    EXPECT_EQ(kind, yom::ErrorKind::ConnectionLost) << error;
    EXPECT_EQ(raw.Finish(20000), 0) << "the connection stayed open";
    EXPECT_TRUE(SleepCallSucceeds(*echo));
}

INSTANTIATE_TEST_SUITE_P(Readers, HugeReply,
                         ::testing::Values(HugeReplyCase{"Caller", "huge-reply", false},
                                           HugeReplyCase{"IoThread", "busy-huge-reply", false},
                                           HugeReplyCase{"MessageLoop", "huge-reply", true}),
                         [](const auto& test) { return std::string(test.param.label); });

// The peer answers calls that the host has not sent yet (they wait behind output that the peer
// does not read): no such answer may complete them.
TEST_F(HostilePeer, RepliesToCallsNotYetSentAreIgnored) {
    yu::SmartPtr<yom::ManagedObject> hostile = LaunchRaw("early-replies");
    ASSERT_TRUE(hostile);
    yom::ErrorKind kind = yom::ErrorKind::Misuse;
    EXPECT_EQ(CallError(*hostile, kind), "answered") << "the first call is answered as sent";
    for (int i = 0; i < 512; ++i) {
        SendBulk(*hostile);
    }
    std::string error = CallError(*hostile, kind);
    EXPECT_EQ(kind, yom::ErrorKind::ConnectionLost) << error;
    EXPECT_EQ(raw.Finish(20000), 0);
}

// A peer that reads nothing: once its output reaches the limit its connection closes, and what
// it held (buffers, descriptor, names) goes at once, while the peer is still there.
TEST_F(HostilePeer, PeerThatNeverReadsLosesItsConnectionAndAllItHeld) {
    yu::SmartPtr<yom::ManagedObject> hostile = LaunchRaw("never-reads");
    ASSERT_TRUE(hostile);
#ifdef __linux__
    const std::size_t descriptors = OpenDescriptors();  // the peer's socket among them
    const MemoryGrowth memory;
#endif
    int sent = 0;
    try {
        for (; sent < 8192; ++sent) {
            SendBulk(*hostile);
        }
    } catch (const yom::Error& error) {
        EXPECT_EQ(error.Kind(), yom::ErrorKind::ConnectionLost) << error.what();
    }
    EXPECT_LT(sent, 8192) << "the output had no limit";
    EXPECT_TRUE(AwaitGone(*host.root, name)) << "the peer's name outlived its connection";
#ifdef __linux__
    auto deadline = Clock::now() + std::chrono::seconds(3);
    while ((OpenDescriptors() >= descriptors || memory.Held() > 64) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    memory.Record();
    EXPECT_LT(OpenDescriptors(), descriptors) << "the peer's socket is still open";
    EXPECT_LE(memory.Held(), 64) << "MiB held after the connection closed";
#endif
    EXPECT_EQ(raw.Finish(0), -1) << "the peer itself is still running";
}

class GreedyPeer : public HostilePeer, public ::testing::WithParamInterface<const char*> {};

// Frame headers that announce large bodies, and selector tables of interfaces that the host does
// not know, cost the host no more memory than the bytes that actually arrive.
TEST_P(GreedyPeer, HoldsNoMoreThanItSent) {
#ifdef __linux__
    const MemoryGrowth memory;
#endif
    ASSERT_TRUE(LaunchRaw(GetParam()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
#ifdef __linux__
    memory.Record();
    EXPECT_LE(memory.Held(), 64) << "MiB held while the peer is connected";
#endif
    PeerProcess good;
    yu::SmartPtr<yom::ManagedObject> echo = good.Start(*host.root, NewName("after-greed"));
    ASSERT_TRUE(echo);
    EXPECT_TRUE(SleepCallSucceeds(*echo));
}

INSTANTIATE_TEST_SUITE_P(Floods, GreedyPeer, ::testing::Values("header-flood", "table-flood"),
                         RawCaseLabel);

// A name belongs to the exchange that published it: another peer, or the host itself, cannot
// take it over, and its holder keeps it once the other has gone.
TEST_F(HostilePeer, NamesBelongToTheirFirstPublisher) {
    PeerProcess good;
    name = NewName("held");
    ASSERT_TRUE(good.Start(*host.root, name));
    EXPECT_EQ(raw.RunRaw("hijack", name), 0) << "the directory gave the name to the hijacker";
    EXPECT_THROW(yom::Directory::Instance().RegisterDistinguishedObject(kEchoInterface, name,
                                                                        host.callback.get()),
                 yom::Error);
    yu::SmartPtr<yom::ManagedObject> echo =
        host.root->GetDistinguishedObject(kEchoInterface, name.c_str(), 0);
    ASSERT_TRUE(echo);
    EXPECT_TRUE(SleepCallSucceeds(*echo));
}

// A peer that publishes a held name waits behind its holder: the lookup gives the holder, the
// list gives both in order, each with its own process, and the later one holds the name once
// the holder has gone.
TEST_F(HostilePeer, ALaterPublisherWaitsBehindTheHolderUntilItLeaves) {
    PeerProcess first;
    PeerProcess second;
    name = NewName("shared");
    ASSERT_TRUE(first.Start(*host.root, name));
    ASSERT_TRUE(second.Launch({"-name", name}));
    std::vector<yu::SmartPtr<yom::ManagedObject>> all;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (all.size() < 2 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        all = host.root->GetDistinguishedObjects(kEchoInterface, name.c_str());
    }
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->GetPeerProcessId(), first.Id());
    EXPECT_EQ(all[1]->GetPeerProcessId(), second.Id());
    const auto holder = host.root->GetDistinguishedObject(kEchoInterface, name.c_str(), 0);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->GetPeerProcessId(), first.Id());
    first.Kill();
    ASSERT_NE(first.Finish(20000), -1);
    yu::SmartPtr<yom::ManagedObject> next;
    while (Clock::now() < deadline) {
        next = host.root->GetDistinguishedObject(kEchoInterface, name.c_str(), 0);
        if (next && next->GetPeerProcessId() == second.Id()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(next);
    EXPECT_EQ(next->GetPeerProcessId(), second.Id());
    EXPECT_TRUE(SleepCallSucceeds(*next));
    EXPECT_EQ(host.root->GetDistinguishedObjects(kEchoInterface, name.c_str()).size(), 1u);
}

class FalseProof : public HostilePeer, public ::testing::WithParamInterface<const char*> {};

// A peer cannot name a process for itself: one that answers the request for a proof with a wrong
// token, or not at all, has no process known (Windows), and the question neither hangs nor is
// asked again; where the socket names the process (Linux), no proof is asked for and it is the
// peer's own.
TEST_P(FalseProof, LeavesThePeerWithNoProcessButItsOwn) {
    const auto object = LaunchRaw(GetParam());
    ASSERT_TRUE(object);
#if defined(_WIN32)
    const std::uint32_t expected = 0;
#else
    const std::uint32_t expected = raw.Id();
#endif
    const auto asked = Clock::now();
    EXPECT_EQ(object->GetPeerProcessId(), expected);
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(5));
    const auto askedAgain = Clock::now();
    EXPECT_EQ(object->GetPeerProcessId(), expected);
    EXPECT_LT(Clock::now() - askedAgain, std::chrono::milliseconds(500));
    raw.Kill();
}

INSTANTIATE_TEST_SUITE_P(Answers, FalseProof, ::testing::Values("false-proof", "silent-proof"),
                         RawCaseLabel);

struct RingCase {
    const char* label;
    const char* rawCase;
};

void PrintTo(const RingCase& c, std::ostream* out) {
    *out << c.label;
}

bool HostSharesMemory() {
    const char* channel = std::getenv("YOM_CHANNEL");
    return channel == nullptr || std::string(channel) != "socket";
}

class HostileRing : public HostilePeer, public ::testing::WithParamInterface<RingCase> {};

// What a peer writes into its ring, or leaves there as it dies, is checked as what comes on the
// socket: garbage, an impossible position or a peer gone in the middle of a frame costs that
// connection, fails the call that waits on it within a second, and nothing else.
TEST_P(HostileRing, CostsOnlyItsConnection) {
    if (!HostSharesMemory()) {
        GTEST_SKIP() << "the host offers no shared memory";
    }
    PeerProcess good;
    yu::SmartPtr<yom::ManagedObject> echo = good.Start(*host.root, NewName("beside"));
    ASSERT_TRUE(echo);
    yu::SmartPtr<yom::ManagedObject> hostile = LaunchRaw(GetParam().rawCase);
    ASSERT_TRUE(hostile);
    yom::MessageWriter trigger = StartCall(*hostile, kRecord);
    trigger.PushInt32Value(1);
    Deliver(*hostile, trigger, false);
    auto start = Clock::now();
    yom::ErrorKind kind = yom::ErrorKind::Misuse;
    std::string error = CallError(*hostile, kind);
    EXPECT_EQ(kind, yom::ErrorKind::ConnectionLost) << error;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(raw.Finish(20000), 0) << "the connection stayed open";
    EXPECT_TRUE(SleepCallSucceeds(*echo));
}

INSTANTIATE_TEST_SUITE_P(Rings, HostileRing,
                         ::testing::Values(RingCase{"BadLength", "ring-bad-length"},
                                           RingCase{"BadTail", "ring-bad-tail"},
                                           RingCase{"BadHead", "ring-bad-head"},
                                           RingCase{"SocketGarbage", "ring-socket-garbage"},
                                           RingCase{"DiesInTheMiddleOfAFrame", "ring-half-reply"},
                                           RingCase{"DiesWhileTheHostWaits", "ring-dies"}),
                         [](const auto& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace yomtest
