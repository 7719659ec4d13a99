// The session's queue on a thread that runs a Windows message loop (GetMessage/DispatchMessage).

#include "session/events/exception_safe_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/loop_thread.h"
#include "yom/error.h"
#include "yom/managed_object.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"
#include "yu/smart_ptr.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a handler does with one message or time-out.
enum class Outcome : std::int32_t {
    Record,
    RuntimeError,
    DerivedError,  // a std::runtime_error by inheritance, as the messaging errors are
    // This one and the two below do not derive from std::runtime_error, so the queue must let them
    // through.
    BadAlloc,
    LogicError,
    NonStandard,
};

// Only Record returns, so in Worker::Handle the code after this call runs for that outcome alone.
void Act(Outcome outcome) {
    switch (outcome) {
        case Outcome::Record:
            return;
        case Outcome::RuntimeError:
            throw std::runtime_error("the handler failed");
        case Outcome::DerivedError:
            throw yom::Error(yom::ErrorKind::ConnectionLost, "a reply that cannot be read");
        case Outcome::BadAlloc:
            throw std::bad_alloc();
        case Outcome::LogicError:
            throw std::logic_error("a fault");
        case Outcome::NonStandard:
            // An int is outside the std::exception hierarchy, so a handler for std::exception does
            // not catch it.
            throw 42;
    }
}

// Messages carry (outcome, number); time-outs are armed with theirs. A handler that does not
// throw records its number and answers a two-way message with it.
class Worker : public yom::ManagedObject {
  public:
    // The values are read in the order Message writes them, outcome first. Handle runs before a
    // reply is started, so a handler that throws leaves the message without one.
    void HandleMessage(const yom::MessagePtr& message) override {
        yom::MessageReader reader(message);
        std::int32_t outcome = 0;
        std::int32_t number = 0;
        reader.GetInt32Value(outcome);
        reader.GetInt32Value(number);
        Handle(static_cast<Outcome>(outcome), number);
        if (!message->GetNeedsReplyFlag()) {
            return;
        }
        yom::MessageWriter reply;
        reply.StartMessageReply(message);
        reply.PushInt32Value(number);
    }
    void HandleTimeoutEvent(std::int64_t timeoutId) override {
        // Using at() makes an unknown id throw std::out_of_range, a std::logic_error, which the
        // queue does not drop. A time-out that Arm did not register thus fails loudly.
        const auto [outcome, number] = m_timeouts.at(timeoutId);
        Handle(outcome, number);
    }

    // On the queue's thread.
    std::int64_t Arm(std::int32_t delayMs, Outcome outcome, int number) {
        // The id is known only after arming. Even with a delay of 0 the entry is there in time,
        // because the time-out is handled on this same thread, after Arm has returned.
        const std::int64_t id = AddSingleShotTimeout(delayMs);
        m_timeouts[id] = {outcome, number};
        return id;
    }

    // Returns a copy made under the lock, since the test's thread polls while the loop thread
    // inserts.
    std::set<int> Recorded() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_recorded;
    }
    bool RanOnlyOn(std::thread::id thread) const {
        std::lock_guard<std::mutex> lock(m_lock);
        // The sets must be equal, so this is also false when no handler has run yet.
        return m_threads == std::set<std::thread::id>{thread};
    }

  private:
    void Handle(Outcome outcome, int number) {
        {
            // The thread is noted before Act, so handlers that throw count for RanOnlyOn too. The
            // inner block releases the mutex before it is locked again below; std::mutex must not
            // be locked twice by one thread.
            std::lock_guard<std::mutex> lock(m_lock);
            m_threads.insert(std::this_thread::get_id());
        }
        Act(outcome);
        std::lock_guard<std::mutex> lock(m_lock);
        m_recorded.insert(number);
    }

    // Used on the loop thread alone, by Arm and the time-out handler, and therefore not covered by
    // the lock.
    std::map<std::int64_t, std::pair<Outcome, int>> m_timeouts;
    // Guards the two sets below, which the test's thread reads. It is mutable so that the const
    // readers can lock it.
    mutable std::mutex m_lock;
    std::set<int> m_recorded;
    std::set<std::thread::id> m_threads;
};

// Builds a message in the form Worker::HandleMessage reads. The reply flag is set or cleared
// explicitly before the message is finalised, and decides whether the worker answers.
yom::MessagePtr Message(Worker& worker, Outcome outcome, int number, bool twoWay) {
    yom::MessageWriter writer = worker.StartNewMessage(0);
    writer.PushInt32Value(static_cast<std::int32_t>(outcome));
    writer.PushInt32Value(number);
    if (twoWay) {
        writer.MarkNeedsReplyFlag();
    } else {
        writer.ClearNeedsReplyFlag();
    }
    return writer.FinaliseMessage();
}

// A queue and its worker, made, served and destroyed on the loop thread.
class ExceptionSafeQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_loopThread = m_loop.Run([this] {
            m_queue = new lmplugin::ExceptionSafeQueue(false);
            m_worker = new Worker();
            m_worker->ManageSelf(m_queue.get(), "worker", 1);
            return std::this_thread::get_id();
        });
    }
    void TearDown() override {
        // The worker is released before the queue that manages it, and both on the thread that
        // made them.
        m_loop.Run([this] {
            m_worker = nullptr;
            m_queue = nullptr;
        });
    }

    // Waits until the worker has recorded every number of expected, or a while.
    std::set<int> WaitForRecorded(const std::set<int>& expected) const {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
        // Returns what was recorded last, even after the deadline of 20 seconds, so that a failed
        // comparison in the test prints the real set. The sets must match exactly: an unexpected
        // number keeps the loop waiting until the deadline.
        std::set<int> recorded = m_worker->Recorded();
        while (recorded != expected && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            recorded = m_worker->Recorded();
        }
        return recorded;
    }

    // Declared before the queue and the worker, so it is destroyed after them.
    support::LoopThread m_loop;
    std::thread::id m_loopThread;
    yu::SmartPtr<lmplugin::ExceptionSafeQueue> m_queue;
    yu::SmartPtr<Worker> m_worker;
};

TEST_F(ExceptionSafeQueueTest, HandlersThatFailWithRuntimeErrorsDoNotStopLaterWork) {
    // Each failing time-out is due no later than a recording one: 10 is armed before 11 with the
    // same delay, and 12 is due at 30 ms before 13 at 60 ms. If a failure ended the loop, the
    // later numbers would be missing.
    m_loop.Run([this] {
        m_worker->Arm(0, Outcome::RuntimeError, 10);
        m_worker->Arm(0, Outcome::Record, 11);
        m_worker->Arm(30, Outcome::DerivedError, 12);
        m_worker->Arm(60, Outcome::Record, 13);
    });
    const struct {
        Outcome outcome;
        int number;
    } messages[] = {{Outcome::RuntimeError, 1},
                    {Outcome::Record, 2},
                    {Outcome::DerivedError, 3},
                    {Outcome::Record, 4}};
    for (const auto& m : messages) {
        // Sent one-way from the test's thread, so a failure reaches no caller and shows only as a
        // number that is not recorded: 1 and 3 here, 10 and 12 among the time-outs.
        m_worker->DeliverMessage(Message(*m_worker, m.outcome, m.number, false));
    }
    EXPECT_EQ(WaitForRecorded({2, 4, 11, 13}), (std::set<int>{2, 4, 11, 13}));
    EXPECT_TRUE(m_worker->RanOnlyOn(m_loopThread));
}

TEST_F(ExceptionSafeQueueTest, ATwoWayCallerOfAFailedHandlerGetsAnErrorAndTheNextCallItsReply) {
    const yom::MessagePtr failing = Message(*m_worker, Outcome::RuntimeError, 1, true);
    m_worker->DeliverMessage(failing);
    // The status can be read at once because a two-way delivery returns only when the message has
    // been answered. The answer is placed in the same message object, which is why the reader
    // below is built on next.
    EXPECT_EQ(failing->GetStatus(), yom::MessageStatus::HandlerFailed);
    const yom::MessagePtr next = Message(*m_worker, Outcome::Record, 2, true);
    m_worker->DeliverMessage(next);
    yom::MessageReader reader(next);
    std::int32_t answer = 0;
    ASSERT_TRUE(reader.GetInt32Value(answer));
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(m_worker->RanOnlyOn(m_loopThread));
}

// Which exception left the queue's forwarding: "" for none.
template <class Forward>
std::string Escaped(Forward forward) {
    // The specific types are caught before std::exception, their common base, which would
    // otherwise take them. A std::runtime_error that got out would end in that general branch, and
    // its text would make the comparison fail.
    try {
        forward();
        return "";
    } catch (const std::bad_alloc&) {
        return "std::bad_alloc";
    } catch (const std::logic_error&) {
        return "std::logic_error";
    } catch (const std::exception& other) {
        return std::string("another standard exception: ") + other.what();
    } catch (int) {
        return "int";
    }
}

TEST_F(ExceptionSafeQueueTest, OnlyRuntimeErrorsAreDropped) {
    const struct {
        Outcome outcome;
        const char* escapes;
    } cases[] = {
        {Outcome::Record, ""},
        {Outcome::RuntimeError, ""},
        {Outcome::DerivedError, ""},
        {Outcome::BadAlloc, "std::bad_alloc"},
        {Outcome::LogicError, "std::logic_error"},
        {Outcome::NonStandard, "int"},
    };
    // The events are built by hand and forwarded directly on the loop thread, so that an exception
    // comes out here and not in the message loop.
    m_loop.Run([&] {
        int number = 0;
        for (const auto& c : cases) {
            // The delay of 60 seconds keeps the time-out from firing by itself during the test. It
            // is armed only to get an id under which the worker finds the outcome.
            const yom::QueueEvent timeout{yom::QueueEvent::Kind::Timeout, nullptr,
                                          m_worker->Arm(60000, c.outcome, ++number)};
            EXPECT_EQ(Escaped([&] { m_queue->ForwardMessagesToHandler(*m_worker, timeout); }),
                      c.escapes)
                << "time-out " << number;
            const yom::QueueEvent message{yom::QueueEvent::Kind::Message,
                                          Message(*m_worker, c.outcome, ++number, false), 0};
            EXPECT_EQ(Escaped([&] { m_queue->ForwardMessagesToHandler(*m_worker, message); }),
                      c.escapes)
                << "message " << number;
        }
    });
    // Each case uses two numbers, the time-out's and then the message's: 1 and 2 for Record, 3 and
    // 4 for RuntimeError, up to 12. Only the first case records.
    EXPECT_EQ(m_worker->Recorded(), (std::set<int>{1, 2}));
}

TEST_F(ExceptionSafeQueueTest, CheckTimeRemainingGivesTheBasesValue) {
    m_loop.Run([this] {
        EXPECT_EQ(m_queue->CheckTimeRemaining(), -1) << "nothing armed";
        m_worker->Arm(60000, Outcome::Record, 1);
        const int remaining = m_queue->CheckTimeRemaining();
        // Some time may pass between arming and asking, so the value is checked as a range, not as
        // exactly 60000.
        EXPECT_GT(remaining, 0);
        EXPECT_LE(remaining, 60000);
        // This code occupies the loop thread, so the time-out that is due cannot be handled before
        // the next check sees it.
        m_worker->Arm(0, Outcome::Record, 2);
        EXPECT_EQ(m_queue->CheckTimeRemaining(), 0) << "one is due";
    });
    // Once the loop is free, the due time-out runs, while the one of 60 seconds must not have been
    // recorded.
    EXPECT_EQ(WaitForRecorded({2}), std::set<int>{2});
}

}  // namespace
