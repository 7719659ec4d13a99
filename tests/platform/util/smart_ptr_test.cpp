/*
 * Checks that yu::SmartPtr takes and gives back references so that the object goes with its last
 * handle, whatever type that handle has. Copies add a reference, moves and Detach pass one on, and
 * reset and assignment release the earlier object. The end of an object runs through the same hook
 * as yu::ReleaseReference, so a probe answering false outlives its handles. The counts in Events
 * show when hooks ran and objects were deleted.
 */
#include "yu/smart_ptr.h"

#include <gtest/gtest.h>

#include <map>

#include "counted_probe.h"

namespace {

using testing_support::Events;
using testing_support::FirstInterface;
using testing_support::Probe;
using testing_support::SecondInterface;

TEST(SmartPtr, TheLastHandleDeletesThroughTheVirtualBase) {
    Events events;
    {
        yu::SmartPtr<Probe> handle(new Probe(events, true));
        EXPECT_EQ(handle->GetReferenceCount(), 1);
        yu::SmartPtr<Probe> copy = handle;
        EXPECT_EQ(handle->GetReferenceCount(), 2);
        // The move passes the reference on, so the count stays 2 and the source is empty.
        yu::SmartPtr<Probe> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved->GetReferenceCount(), 2);
    }
    // The two remaining handles end with the scope, and only the second of them reaches zero and
    // asks the hook.
    EXPECT_EQ(events.hookCalls, 1);
    EXPECT_EQ(events.destroyed, 1);
}

TEST(SmartPtr, AHookAnsweringFalseKeepsTheObjectAfterTheLastHandle) {
    Events events;
    Probe* raw = new Probe(events, false);
    // The temporary handle takes the only reference and gives it up at once. The hook refuses, so
    // raw stays valid with a count of 1, which the test has to release itself.
    yu::SmartPtr<Probe>(raw).reset();
    EXPECT_EQ(events.hookCalls, 1);
    EXPECT_EQ(events.destroyed, 0);
    EXPECT_EQ(raw->GetReferenceCount(), 1);
    raw->AllowDestruction();
    yu::ReleaseReference(raw);
    EXPECT_EQ(events.destroyed, 1);
}

TEST(SmartPtr, ConvertsFromDerivedHandlesAndCastsBetweenInterfaces) {
    Events events;
    yu::SmartPtr<Probe> probe(new Probe(events, true));
    yu::SmartPtr<FirstInterface> first = probe;
    // The copy into first raised the count to 2; this converting move adds nothing.
    yu::SmartPtr<yu::RefCounted> counted(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(probe->GetReferenceCount(), 2);

    // RefCounted is a virtual base, from which only a dynamic cast can lead back to another
    // interface. The new handle holds a reference of its own, the third.
    yu::SmartPtr<SecondInterface> second = yu::DynamicCast<SecondInterface>(counted);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Second(), 2);
    // Handles to different interfaces of one object may hold different addresses, yet they must
    // compare as equal.
    EXPECT_TRUE(second == probe);
    EXPECT_EQ(probe->GetReferenceCount(), 3);

    class Unrelated : public virtual yu::RefCounted {};
    // A cast that does not fit, like the cast of an empty handle below, gives an empty handle.
    EXPECT_FALSE(yu::DynamicCast<Unrelated>(counted));
    EXPECT_FALSE(yu::DynamicCast<Probe>(yu::SmartPtr<FirstInterface>()));

    probe.reset();
    counted = nullptr;
    EXPECT_EQ(events.destroyed, 0);
    // The last handle has an interface type, and the whole probe is still destroyed.
    second.reset();
    EXPECT_EQ(events.destroyed, 1);
}

TEST(SmartPtr, ResetAndAssignmentReleaseThePreviousObject) {
    Events events;
    yu::SmartPtr<Probe> handle(new Probe(events, true));
    handle = new Probe(events, true);
    EXPECT_EQ(events.destroyed, 1);
    handle.reset(new Probe(events, true));
    EXPECT_EQ(events.destroyed, 2);
    const yu::SmartPtr<Probe>& same = handle;
    // Self-assignment must not pass through zero: releasing the only reference before taking it
    // again would delete the object.
    handle = same;
    EXPECT_TRUE(handle);
    handle = nullptr;
    EXPECT_EQ(events.destroyed, 3);
    EXPECT_EQ(handle.get(), nullptr);
}

TEST(SmartPtr, ComparesByObjectAndOrdersForMaps) {
    Events events;
    yu::SmartPtr<Probe> a(new Probe(events, true));
    yu::SmartPtr<Probe> b(new Probe(events, true));
    yu::SmartPtr<Probe> a2 = a;
    EXPECT_TRUE(a == a2);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == a.get());
    EXPECT_TRUE(a.get() == a);
    EXPECT_TRUE(a != nullptr);
    EXPECT_TRUE(yu::SmartPtr<Probe>() == nullptr);
    EXPECT_EQ(&*a, a.get());

    std::map<yu::SmartPtr<Probe>, int> byObject{{a, 1}, {b, 2}};
    // a2 points to the object of a and so finds its entry. A missed lookup would insert a new one,
    // which the size check below would show.
    EXPECT_EQ(byObject[a2], 1);
    EXPECT_EQ(byObject.size(), 2u);
}

TEST(SmartPtr, DetachHandsTheReferenceToTheCaller) {
    Events events;
    yu::SmartPtr<Probe> handle(new Probe(events, true));
    // Detach empties the handle without releasing, so the caller now owes the reference.
    Probe* raw = handle.Detach();
    EXPECT_FALSE(handle);
    EXPECT_EQ(raw->GetReferenceCount(), 1);
    yu::SmartPtr<Probe> adopted(raw);
    // The adopting handle raised the count to 2. This pays back the detached reference and leaves
    // that handle as the only holder.
    raw->RemoveReference();
    adopted.reset();
    EXPECT_EQ(events.destroyed, 1);
}

}  // namespace
