// Messages within one process: reading rules, local delivery and replies.
#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

#include "host_fixture.h"
#include "yom/error.h"
#include "yom/message_reader.h"
#include "yom/windows_message_queue.h"

namespace yomtest {
namespace {

// Checks typed reading of messages and their delivery within one process, using a handler that
// doubles an int32. Each test builds a message with the object's own writer, finalises it and then
// reads or delivers it. A two-way delivery leaves the answer in the delivered message itself,
// while a one-way delivery waits until the queue is polled or its loop runs. Delivery and timers
// need an object that a queue already manages.
class Doubler : public yom::ManagedObject {
  public:
    void HandleMessage(const yom::MessagePtr& message) override {
        // Counted before any check, so calls that end in a bad tag, an exception or no reply are
        // included.
        ++received;
        yom::MessageReader reader(message);
        std::int32_t value;
        // value is uninitialised until this read succeeds, so the failure branch must leave before
        // the tests on it.
        if (!reader.GetInt32Value(value)) {
            yom::PrepMessageForReturnBadTag(message);
            return;
        }
        if (value < 0) {
            throw std::runtime_error("negative");
        }
        if (value == 0) {
            return;  // no reply written: the caller gets an empty one
        }
        yom::MessageWriter reply;
        // Ties the reply to the incoming message, where the caller then reads it: 21 comes back as
        // 42.
        reply.StartMessageReply(message);
        reply.PushInt32Value(value * 2);
    }
    int received = 0;
};

TEST(LocalMessages, ReaderReportsMissingAndMistypedValuesWithoutConsuming) {
    yu::SmartPtr<Doubler> object(new Doubler());
    // Building and reading need no queue, so the object stays unmanaged; 3 is the method tag.
    yom::MessageWriter writer = object->StartNewMessage(3);
    writer.PushInt16Value(-2);
    writer.PushStringValue("text");
    yom::MessagePtr message = writer.FinaliseMessage();
    EXPECT_EQ(message->GetMethodTag(), 3);
    yom::MessageReader reader(message);
    std::int32_t i32;
    std::int16_t i16;
    yu::Symbol text;
    // The int16 comes next, so both mistyped reads must fail and leave the position alone, or the
    // following read would not find -2.
    EXPECT_FALSE(reader.GetInt32Value(i32));
    EXPECT_FALSE(reader.GetStringValue(text));
    ASSERT_TRUE(reader.GetInt16Value(i16));
    EXPECT_EQ(i16, -2);
    EXPECT_FALSE(reader.GetInt16Value(i16));
    ASSERT_TRUE(reader.GetStringValue(text));
    EXPECT_EQ(text, "text");
    EXPECT_FALSE(reader.GetStringValue(text));
    EXPECT_TRUE(reader.AtEnd());
}

TEST(LocalMessages, TwoWayCallsToLocalObjectsGetTheirAnswer) {
    ThreadHost host;
    yu::SmartPtr<Doubler> object(new Doubler());
    ASSERT_TRUE(host.root->ManageObject(object.get()));
    EXPECT_FALSE(host.root->ManageObject(object.get())) << "already managed";

    struct Case {
        std::int32_t value;
        bool replied;
        // Compared only in the row that throws; Misuse in the other rows is a filler.
        yom::ErrorKind error;
        bool throws;
    } cases[] = {{21, true, yom::ErrorKind::Misuse, false},
                 {0, false, yom::ErrorKind::Misuse, false},
                 {-1, false, yom::ErrorKind::HandlerFailed, true}};
    for (const Case& c : cases) {
        yom::MessageWriter writer = object->StartNewMessage(0);
        writer.PushInt32Value(c.value);
        writer.MarkNeedsReplyFlag();
        yom::MessagePtr message = writer.FinaliseMessage();
        if (c.throws) {
            try {
                object->DeliverMessage(message);
                ADD_FAILURE() << "no error for " << c.value;
            } catch (const yom::Error& error) {
                EXPECT_EQ(error.Kind(), c.error);
            } catch (const std::runtime_error&) {
                // The handler's own error leaves the queue; the caller was answered first.
            }
            continue;
        }
        object->DeliverMessage(message);
        // For 0 the handler wrote no reply, so the read fails.
        yom::MessageReader reader(message);
        std::int32_t doubled = 0;
        EXPECT_EQ(reader.GetInt32Value(doubled), c.replied) << c.value;
        if (c.replied) {
            EXPECT_EQ(doubled, 2 * c.value);
        }
    }
}

TEST(LocalMessages, OneWayMessagesWaitForTheNextTurn) {
    ThreadHost host;
    yu::SmartPtr<Doubler> object(new Doubler());
    host.root->ManageObject(object.get());
    yom::MessageWriter writer = object->StartNewMessage(0);
    writer.PushInt32Value(5);
    writer.ClearNeedsReplyFlag();
    object->DeliverMessage(writer.FinaliseMessage());
    // Were the handler run inside DeliverMessage, this would already be 1.
    EXPECT_EQ(object->received, 0);
    EXPECT_TRUE(host.queue->PollNewMessages());
    EXPECT_EQ(object->received, 1);
}

// The owner thread of a queue on a Windows message loop sends to one of the queue's objects: its
// loop must hear of it, as it would of a message from another thread.
TEST(LocalMessages, OneWayMessageFromTheOwnerThreadReachesItsWindowsLoop) {
    yu::SmartPtr<yom::MessageQueue> queue(new yom::WindowsMessageQueue());
    yu::SmartPtr<LoopEndingCallback> object(new LoopEndingCallback(*queue));
    ASSERT_TRUE(object->ManageSelf(queue.get(), "windowed", 1));
    // Fires after the 4 second limit checked below, so a loop woken only by the timer fails the
    // test instead of passing late.
    object->AddSingleShotTimeout(5000);
    yom::MessageWriter writer = object->StartNewMessage(kPingTag);
    writer.PushInt32Value(1);
    writer.ClearNeedsReplyFlag();
    object->DeliverMessage(writer.FinaliseMessage());
    auto start = std::chrono::steady_clock::now();
    queue->RunMessageLoop();
    EXPECT_EQ(object->pings.load(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    queue->ForwardShutdownToHandler(*object);
}

// A released child goes with its parent's reference, while its parent lives on; one that another
// holder keeps stays served by the queue until that holder lets it go.
TEST(LocalMessages, AReleasedChildGoesWhileItsParentLivesOn) {
    ThreadHost host;
    const std::size_t before = yom::ManagedObject::LiveObjects();
    Doubler* released = new Doubler();
    ASSERT_TRUE(host.root->ManageObject(released));
    yu::SmartPtr<Doubler> kept(new Doubler());
    ASSERT_TRUE(host.root->ManageObject(kept.get()));
    EXPECT_EQ(yom::ManagedObject::LiveObjects(), before + 2);

    EXPECT_TRUE(host.root->ReleaseObject(released));
    EXPECT_EQ(yom::ManagedObject::LiveObjects(), before + 1) << "the only reference went";
    EXPECT_TRUE(host.root->ReleaseObject(kept.get()));
    EXPECT_FALSE(host.root->ReleaseObject(kept.get())) << "no longer a child";
    EXPECT_FALSE(host.root->ReleaseObject(nullptr));
    yom::MessageWriter writer = kept->StartNewMessage(0);
    writer.PushInt32Value(4);
    writer.MarkNeedsReplyFlag();
    const yom::MessagePtr call = writer.FinaliseMessage();
    kept->DeliverMessage(call);
    yom::MessageReader reader(call);
    std::int32_t doubled = 0;
    EXPECT_TRUE(reader.GetInt32Value(doubled));
    EXPECT_EQ(doubled, 8) << "the holder's child is still served";
    kept = yu::SmartPtr<Doubler>();
    EXPECT_EQ(yom::ManagedObject::LiveObjects(), before);
}

TEST(LocalMessages, UnmanagedObjectsCannotBeCalledOrTimed) {
    yu::SmartPtr<Doubler> object(new Doubler());
    yom::MessageWriter writer = object->StartNewMessage(0);
    // The message can still be built; the error has to come from the delivery.
    EXPECT_THROW(object->DeliverMessage(writer.FinaliseMessage()), yom::Error);
    // Even a zero delay must be refused.
    EXPECT_THROW(object->AddSingleShotTimeout(0), yom::Error);
}

}  // namespace
}  // namespace yomtest
