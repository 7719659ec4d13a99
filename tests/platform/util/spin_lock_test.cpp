/*
 * Checks that yp::SpinLock, used directly and through yp::ObjectLevelLockable, keeps other threads
 * out, lets its holder lock again, and is free only after as many unlocks as locks.
 */
#include "yp/spin_lock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "yp/object_level_lockable.h"

namespace {

class Counter : public yp::ObjectLevelLockable<Counter*> {
  public:
    void Increment() {
        Lock lock(*this);
        // Reading, yielding and writing apart invites other threads in between; without the lock,
        // increments would be lost.
        const long seen = m_value;
        std::this_thread::yield();
        m_value = seen + 1;
    }
    // Takes the lock again while holding it, as a nested start inside a start would.
    void IncrementTwiceNested() {
        Lock lock(*this);
        Increment();
        Increment();
    }
    long Value() {
        Lock lock(*this);
        return m_value;
    }

  private:
    long m_value = 0;
};

TEST(SpinLock, ExcludesOtherThreadsAndLetsItsHolderIn) {
    Counter counter;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&counter] {
            for (int i = 0; i < 500; ++i) {
                counter.IncrementTwiceNested();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 6 threads, 500 rounds and 2 increments each make 6000.
    EXPECT_EQ(counter.Value(), 6 * 500 * 2);
}

TEST(SpinLock, IsReleasedAfterAsManyUnlocksAsLocks) {
    yp::SpinLock lock(500);
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    // A plain bool is enough: the other thread writes it under the lock, and it is read here while
    // this thread holds the lock or after the join.
    bool otherGotIt = false;
    std::thread other([&] {
        lock.Lock();
        otherGotIt = true;
        lock.Unlock();
    });
    // Gives the other thread time to reach its Lock call while one lock is still held.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(otherGotIt) << "still held once";
    lock.Unlock();
    other.join();
    EXPECT_TRUE(otherGotIt);
}

}  // namespace
