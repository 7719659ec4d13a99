/*
 * Checks the counting rules of yu::RefCounted and the way yu::ReleaseReference ends an object's
 * life. An object starts with a count of zero, and AddReference and RemoveReference only change
 * the count. ReleaseReference goes further: at zero it takes the reference again, asks
 * ZeroReferenceCountHook, and on true releases once more and deletes if the count is zero again.
 * The probes report hook calls and deletions to an Events object outside them, so the results can
 * be read after the probe is gone.
 */
#include "yu/ref_counted.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "counted_probe.h"

namespace {

using testing_support::Events;
using testing_support::Probe;

TEST(RefCounted, AddAndRemoveReturnTheCountAfterTheChange) {
    Events events;
    // The flag is the answer the probe's hook gives: true permits deletion.
    Probe* probe = new Probe(events, true);
    int holder = 0;
    // Calls with and without a holder change the same count: 1, 2, 1, 0.
    EXPECT_EQ(probe->AddReference(&holder), 1);
    EXPECT_EQ(probe->AddReference(), 2);
    EXPECT_EQ(probe->RemoveReference(), 1);
    EXPECT_EQ(probe->RemoveReference(&holder), 0);
    EXPECT_EQ(events.destroyed, 0) << "RemoveReference alone never deletes";
    EXPECT_EQ(events.hookCalls, 0);
    // The count is zero but nothing has deleted the probe, so the test does.
    delete probe;
}

TEST(RefCounted, ReleaseAtZeroAsksTheHookWithTheReferenceTakenAgain) {
    Events events;
    Probe* probe = new Probe(events, false);
    probe->AddReference();
    yu::ReleaseReference(probe);
    EXPECT_EQ(events.hookCalls, 1);
    EXPECT_EQ(events.destroyed, 0) << "a hook answering false keeps the object";
    EXPECT_EQ(probe->GetReferenceCount(), 1) << "the hook's object keeps the reference";

    // The probe still holds the reference from the refused release, so the next call can release
    // that one without a new AddReference.
    probe->AllowDestruction();
    yu::ReleaseReference(probe);
    EXPECT_EQ(events.hookCalls, 2);
    EXPECT_EQ(events.destroyed, 1);
}

TEST(RefCounted, ReleaseAboveZeroNeitherAsksNorDeletes) {
    Events events;
    Probe* probe = new Probe(events, true);
    probe->AddReference();
    probe->AddReference();
    // The count goes from 2 to 1, so the hook is not asked.
    yu::ReleaseReference(probe);
    EXPECT_EQ(events.hookCalls, 0);
    EXPECT_EQ(events.destroyed, 0);
    yu::ReleaseReference(probe);
    EXPECT_EQ(events.destroyed, 1);
}

// A hook may hand out a new reference (for example to a queue that deletes later); the second
// release then does not reach zero and the object lives on.
class Resurrecting : public virtual yu::RefCounted {
  public:
    explicit Resurrecting(int& destroyed) : m_destroyed(destroyed) {}
    ~Resurrecting() override { ++m_destroyed; }
    // On the first call the count goes 1, 0, 1 (taken again), 2 (taken here) and, after the second
    // release, 1, so the object stays despite the answer true. m_kept limits this to one time;
    // otherwise each release would add a reference and the object would never be deleted.
    bool ZeroReferenceCountHook() override {
        if (!m_kept) {
            m_kept = true;
            AddReference(this);
        }
        return true;
    }

  private:
    // Refers to a counter outside the object, which can still be read after the deletion.
    int& m_destroyed;
    bool m_kept = false;
};

TEST(RefCounted, AHookThatTakesAReferenceKeepsTheObjectUntilItIsReleased) {
    int destroyed = 0;
    Resurrecting* object = new Resurrecting(destroyed);
    object->AddReference();
    yu::ReleaseReference(object);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->GetReferenceCount(), 1);
    // Releases the reference the hook took, naming the same holder. The hook takes no other this
    // time, so the count stays at zero and the object is deleted.
    yu::ReleaseReference(object, object);
    EXPECT_EQ(destroyed, 1);
}

class CopyableValue : public virtual yu::RefCounted {};

TEST(RefCounted, ACopyIsANewObjectWithItsOwnCount) {
    CopyableValue original;
    original.AddReference();
    original.AddReference();
    CopyableValue copy(original);
    EXPECT_EQ(copy.GetReferenceCount(), 0);
    copy.AddReference();
    // Assignment leaves the target's count alone: it stays 1 and does not become the 2 of the
    // original, because the holders of each object are unchanged.
    copy = original;
    EXPECT_EQ(copy.GetReferenceCount(), 1);
    EXPECT_EQ(original.GetReferenceCount(), 2);
}

TEST(RefCounted, CountsStayExactUnderConcurrentUse) {
    Events events;
    Probe* probe = new Probe(events, true);
    // This reference keeps the count above zero while the threads run. Without it a release in one
    // thread could delete the probe while another still uses it.
    probe->AddReference();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([probe] {
            for (int i = 0; i < 50000; ++i) {
                probe->AddReference();
                yu::ReleaseReference(probe);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 8 times 50000 pairs must cancel out exactly; a single lost update would leave another count.
    EXPECT_EQ(probe->GetReferenceCount(), 1);
    EXPECT_EQ(events.destroyed, 0);
    yu::ReleaseReference(probe);
    EXPECT_EQ(events.destroyed, 1);
}

}  // namespace
