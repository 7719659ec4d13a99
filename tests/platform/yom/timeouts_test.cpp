// Time-outs: order, zero delay, delivery on the queue's own thread, and queue overrides.
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host_fixture.h"
#include "yom/windows_message_queue.h"

namespace yomtest {
namespace {

// Records each firing before it calls onFire, so the callback already finds the current one
// counted in fired, even if it then throws. Entries of fired and threads with the same index
// belong together.
class TimedObject : public yom::ManagedObject {
  public:
    void HandleTimeoutEvent(std::int64_t id) override {
        fired.push_back(id);
        threads.push_back(std::this_thread::get_id());
        // Calling an empty std::function would throw, so a test without a callback just leaves it
        // unset.
        if (onFire) {
            onFire(id);
        }
    }
    std::vector<std::int64_t> fired;
    std::vector<std::thread::id> threads;
    std::function<void(std::int64_t)> onFire;
};

// A queue that drops std::runtime_error from handlers, as the session's queue does.
class DroppingQueue : public yom::WindowsMessageQueue {
  public:
    void ForwardMessagesToHandler(yom::ManagedObject& handler,
                                  const yom::QueueEvent& event) override {
        try {
            // Only std::runtime_error is swallowed and counted; any other exception still leaves
            // the handler.
            yom::WindowsMessageQueue::ForwardMessagesToHandler(handler, event);
        } catch (const std::runtime_error&) {
            ++dropped;
        }
    }
    int dropped = 0;
};

using QueueMaker = yom::MessageQueue* (*)();

// The parameter is a function that makes a queue, so each test gets a fresh one of either kind.
class Timeouts : public ::testing::TestWithParam<QueueMaker> {};

TEST_P(Timeouts, RunInOrderOfDueTimeThenOfArmingOnTheQueuesThread) {
    yu::SmartPtr<yom::MessageQueue> queue(GetParam()());
    yu::SmartPtr<TimedObject> object(new TimedObject());
    ASSERT_TRUE(object->ManageSelf(queue.get(), "timed", 1));
    // Armed out of order on purpose: the delays 60, 20, 40, 0, 0 must fire as 0, 0, 20, 40, 60.
    std::int64_t late = object->AddSingleShotTimeout(60);
    std::int64_t early = object->AddSingleShotTimeout(20);
    std::int64_t middle = object->AddSingleShotTimeout(40);
    std::int64_t zeroA = object->AddSingleShotTimeout(0);
    std::int64_t zeroB = object->AddSingleShotTimeout(0);
    EXPECT_TRUE(object->fired.empty()) << "a zero delay waits for the next turn";
    object->onFire = [&](std::int64_t id) {
        if (id == zeroA) {
            object->AddSingleShotTimeout(0);  // armed during a turn: runs on a later one
        }
        // Five time-outs armed up front and one from the callback make six, and the last of them
        // stops the loop.
        if (object->fired.size() == 6) {
            queue->StopMessageLoop();
        }
    };
    queue->RunMessageLoop();
    ASSERT_EQ(object->fired.size(), 6u);
    // Index 2 is left to the zero delay armed during the turn, which ran after zeroB but ahead of
    // the 20.
    EXPECT_EQ(object->fired[0], zeroA);
    EXPECT_EQ(object->fired[1], zeroB);
    EXPECT_EQ(object->fired[3], early);
    EXPECT_EQ(object->fired[4], middle);
    EXPECT_EQ(object->fired[5], late);
    for (auto id : object->threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    queue->ForwardShutdownToHandler(*object);
}

// The plus sign turns each captureless lambda into the plain function pointer that QueueMaker
// names.
INSTANTIATE_TEST_SUITE_P(BothQueues, Timeouts,
                         ::testing::Values(
                             +[]() -> yom::MessageQueue* { return new yom::MessageQueue(); },
                             +[]() -> yom::MessageQueue* {
                                 return new yom::WindowsMessageQueue();
                             }));

TEST(TimeoutThreads, ArmedFromAnotherThreadRunOnTheQueuesThread) {
    yu::SmartPtr<TimedObject> object(new TimedObject());
    std::thread::id served;
    std::atomic<bool> managed{false};
    std::thread owner([&] {
        yu::SmartPtr<yom::MessageQueue> queue(new yom::WindowsMessageQueue());
        object->ManageSelf(queue.get(), "owner", 1);
        served = std::this_thread::get_id();
        object->onFire = [&](std::int64_t) { queue->StopMessageLoop(); };
        object->AddSingleShotTimeout(10000);  // keeps the loop waiting for the foreign one
        // Set only after the object is managed and its callback is in place, so the main thread
        // cannot arm its time-out too early.
        managed.store(true);
        queue->RunMessageLoop();
        // The callback refers to this thread's local queue, while the object outlives the thread,
        // so it is cleared before the queue pointer goes.
        object->onFire = nullptr;
    });
    while (!managed.load()) {
        std::this_thread::yield();
    }
    object->AddSingleShotTimeout(10);
    // The vectors and served have no lock; the join orders the thread's writes before the reads
    // below.
    owner.join();
    ASSERT_EQ(object->threads.size(), 1u);
    EXPECT_EQ(object->threads[0], served);
}

// Cancelled time-outs never run and give their references back at once; other objects' keep
// theirs, and the object may arm new ones afterwards.
TEST_P(Timeouts, CancelledOnesNeverRunAndHoldTheObjectNoLonger) {
    yu::SmartPtr<yom::MessageQueue> queue(GetParam()());
    yu::SmartPtr<TimedObject> root(new TimedObject());
    ASSERT_TRUE(root->ManageSelf(queue.get(), "root", 1));
    auto* cancelled = new TimedObject();
    ASSERT_TRUE(root->ManageObject(cancelled));
    // Counted with root and child both alive, so releasing the child must lower it by exactly one.
    // A time-out still holding a reference would keep the count up.
    const std::size_t live = yom::ManagedObject::LiveObjects();
    cancelled->AddSingleShotTimeout(0);
    cancelled->AddSingleShotTimeout(30);
    cancelled->AddSingleShotTimeout(1000000);
    const std::int64_t last = root->AddSingleShotTimeout(60);
    cancelled->CancelTimeouts();
    root->CancelTimeouts();
    ASSERT_TRUE(root->ReleaseObject(cancelled));
    EXPECT_EQ(yom::ManagedObject::LiveObjects(), live - 1) << "no time-out held the child";

    const std::int64_t again = root->AddSingleShotTimeout(10);
    root->onFire = [&](std::int64_t) { queue->StopMessageLoop(); };
    queue->RunMessageLoop();
    // Had the cancelled time-out of 60 survived, its id could show up here; only the one armed
    // after the cancellation may fire.
    EXPECT_EQ(root->fired, std::vector<std::int64_t>{again});
    EXPECT_NE(again, last);
    root->onFire = nullptr;
    queue->ForwardShutdownToHandler(*root);
}

TEST(TimeoutThreads, QueueThatDropsErrorsKeepsDelivering) {
    yu::SmartPtr<DroppingQueue> queue(new DroppingQueue());
    yu::SmartPtr<TimedObject> object(new TimedObject());
    object->ManageSelf(queue.get(), "dropping", 1);
    object->onFire = [&](std::int64_t) {
        // The first firing throws and the second stops the loop. Two firings with one drop show
        // that the loop went on after the error.
        if (object->fired.size() == 1) {
            throw std::runtime_error("handler failed");
        }
        queue->StopMessageLoop();
    };
    object->AddSingleShotTimeout(0);
    object->AddSingleShotTimeout(5);
    queue->RunMessageLoop();
    EXPECT_EQ(queue->dropped, 1);
    EXPECT_EQ(object->fired.size(), 2u);
    object->onFire = nullptr;
}

}  // namespace
}  // namespace yomtest
