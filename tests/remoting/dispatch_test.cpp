// Incoming calls reach local servants through their interface's generated dispatch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lmkapp/async_event_if.h"
#include "lmkapp/property_group_info.h"
#include "lmkapp/property_group_info_visitor.h"
#include "local_servants.h"
#include "remoting/value_codec.h"
#include "yom/message_queue.h"
#include "yp/trace_capture.h"

namespace remoting_test {
namespace {

// Plays both ends of a call inside one process: a test writes the arguments into a message, hands
// it straight to a servant's HandleMessage, and then looks at what the servant recorded and at the
// message itself, which holds the reply afterwards. The recording classes forward HandleMessage to
// the LocalImpl of their interface, which decodes the message and calls back into their overrides.
// No message loop runs, so a record can be checked as soon as Deliver returns. The Dispatch
// fixture keeps the servants under one managed root, and the same root backs the helper that
// encodes handles.
class RecordingAsyncEvent : public lmkapp::AsyncEventIf, public yom::ManagedObject {
  public:
    void OnProgress(std::int32_t value) override { calls.push_back(value); }
    // The offset keeps completions apart from progress values in the one shared list:
    // OnComplete(-1) is stored as 999, OnProgress(40) as 40.
    void OnComplete(std::int32_t status) override { calls.push_back(1000 + status); }
    void HandleMessage(const yom::MessagePtr& message) override {
        lmkapp::AsyncEventIfLocalImpl::HandleMessage(*this, message);
    }
    std::vector<std::int32_t> calls;
};

class RecordingGroupVisitor : public lmkapp::PropertyGroupInfoVisitor, public yom::ManagedObject {
  public:
    bool Visit(const yu::SmartPtr<lmkapp::PropertyGroupInfo>& group) override {
        // Null groups are stored too, so the size of the list counts calls, not objects.
        visited.push_back(group);
        return true;
    }
    void HandleMessage(const yom::MessagePtr& message) override {
        lmkapp::PropertyGroupInfoVisitorLocalImpl::HandleMessage(*this, message);
    }
    std::vector<yu::SmartPtr<lmkapp::PropertyGroupInfo>> visited;
};

// A managed object of no interface of the fixtures, and its handle as a value to send.
class Stranger : public yom::ManagedObject {};
struct StrangerHandle {
    yu::SmartPtr<yom::ManagedObject> object;
};
// Found by argument-dependent lookup from DeliverToTable, where the local using-declaration hides
// the Write functions of enclosing namespaces. It therefore has to stay in the namespace of
// StrangerHandle.
void Write(remoting::Writing& out, const StrangerHandle& handle) {
    out.helper->PushHandleValue(handle.object, 0, out.writer);
}

// Messages as the viewer sends them, written into servants of a managed tree of this thread.
class Dispatch : public testing::Test {
  protected:
    Dispatch() : m_queue(new yom::MessageQueue()), m_root(new yom::ManagedObject()) {
        m_root->ManageSelf(m_queue.get(), "dispatch test", 1);
        // The casts give the list one element type; without them the loop could not deduce a range
        // from pointers to different classes.
        for (yom::ManagedObject* object : {static_cast<yom::ManagedObject*>(listener.get()),
                                           static_cast<yom::ManagedObject*>(asyncEvent.get()),
                                           static_cast<yom::ManagedObject*>(visitor.get()),
                                           static_cast<yom::ManagedObject*>(base.get()),
                                           static_cast<yom::ManagedObject*>(derived.get()),
                                           static_cast<yom::ManagedObject*>(stranger.get())}) {
            m_root->ManageObject(object);
        }
    }

    // Hands target a message with the tag and the values, its needs-reply flag set, and returns
    // it: afterwards it holds the reply, if any.
    template <class... Values>
    yom::MessagePtr Deliver(yom::ManagedObject& target, std::uint16_t tag,
                            const Values&... values) {
        // Table 0 is the one the servants' dispatch accepts; the refusal test passes 1 through
        // DeliverToTable instead.
        return DeliverToTable(target, 0, tag, values...);
    }

    // The C++ type of each value picks its Write overload and so its encoding. Callers must
    // therefore spell out the type the method expects, in parameter order, as in std::int32_t{5}
    // or yu::Symbol("text").
    template <class... Values>
    yom::MessagePtr DeliverToTable(yom::ManagedObject& target, std::uint16_t table,
                                   std::uint16_t tag, const Values&... values) {
        yom::Helper helper(m_root);
        yom::MessageWriter writer = target.StartNewMessage(tag);
        // With no values the fold below expands to nothing and leaves this unused. The message
        // then has an empty body, which is how the missing-argument case is made.
        [[maybe_unused]] remoting::Writing out{writer, &helper};
        using remoting::Write;
        (Write(out, values), ...);
        // Raised for one-way calls as well, so that the returned message shows whether dispatch
        // cleared the flag or left it set.
        writer.MarkNeedsReplyFlag();
        yom::MessagePtr message = writer.FinaliseMessage();
        message->SetMethodTableIndex(table);
        target.HandleMessage(message);
        return message;
    }

    yu::SmartPtr<RecordingListener> listener{new RecordingListener()};
    yu::SmartPtr<RecordingAsyncEvent> asyncEvent{new RecordingAsyncEvent()};
    yu::SmartPtr<RecordingGroupVisitor> visitor{new RecordingGroupVisitor()};
    yu::SmartPtr<LocalBase> base{new LocalBase()};
    yu::SmartPtr<LocalDerived> derived{new LocalDerived()};
    yu::SmartPtr<Stranger> stranger{new Stranger()};

  private:
    // Declared after the servants, so on destruction the root is released first, then the queue,
    // then the servants.
    yu::SmartPtr<yom::MessageQueue> m_queue;
    yu::SmartPtr<yom::ManagedObject> m_root;
};

TEST_F(Dispatch, OneWayCallsReachTheServantWithTheirValuesAndGetNoReply) {
    yg::FMat33 matrix;
    // The record ends in "4 3", this last matrix element and the z of the position, so both parts
    // of the Location are seen to arrive.
    matrix(2, 2) = 4.0f;
    const yg::Location location(matrix, yg::DPoint3D(1.0, 2.0, 3.0));
    const yom::MessagePtr message = Deliver(*listener, 0, yu::Symbol("text"), std::int32_t{-5},
                                            true, 2.5, fixture::Kind::Fancy, location);
    EXPECT_FALSE(message->GetNeedsReplyFlag());
    // Each of these two calls leaves the other sequence empty; a zero count that was skipped would
    // shift the elements that follow it.
    Deliver(*listener, 2, std::vector<yu::Symbol>{"a", "b"}, std::vector<std::int32_t>{});
    Deliver(*listener, 2, std::vector<yu::Symbol>{}, std::vector<std::int32_t>{7, -8});
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"OnValues text -5 1 2.5 7 4 3",
                                                         "OnTexts a b", "OnTexts 7 -8"}));
}

TEST_F(Dispatch, HandlesArriveAsTheObjectsOrAsNullForAnotherClass) {
    const std::vector<yu::SmartPtr<fixture::Base>> many = {derived.get(), nullptr, base.get()};
    Deliver(*listener, 1, yu::SmartPtr<fixture::Base>(base.get()), many);
    // The stranger is a live object, not a null handle. The call is still delivered, with null in
    // place of an object that is no fixture::Base.
    Deliver(*listener, 3, StrangerHandle{stranger.get()});
    EXPECT_EQ(listener->calls,
              (std::vector<std::string>{"OnHandles local base local derived null local base",
                                        "Visit null"}));
}

TEST_F(Dispatch, TwoWayRepliesHoldExactlyTheResult) {
    listener->visitAnswer = false;
    const yom::MessagePtr visit = Deliver(*listener, 3, yu::SmartPtr<fixture::Base>());
    yom::MessageReader visitReply(visit);
    // Starts as the opposite of the expected answer, so a read that changes nothing fails the
    // test.
    bool answer = true;
    EXPECT_TRUE(visitReply.GetBooleanValue(answer));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(visitReply.AtEnd());

    const yom::MessagePtr exiting = Deliver(*listener, 4, std::int32_t{99});
    // A two-way call without a result keeps its flag, unlike a one-way call, and its reply has no
    // content.
    EXPECT_TRUE(exiting->GetNeedsReplyFlag());
    EXPECT_TRUE(yom::MessageReader(exiting).AtEnd());
    EXPECT_EQ(listener->calls.back(), "Exiting");

    const yom::MessagePtr group = Deliver(*visitor, 0, yu::SmartPtr<lmkapp::PropertyGroupInfo>());
    yom::MessageReader groupReply(group);
    // The variable still holds false from the first reply, so the true checked next must come from
    // this one.
    EXPECT_TRUE(groupReply.GetBooleanValue(answer));
    EXPECT_TRUE(answer);
    EXPECT_TRUE(groupReply.AtEnd());
    EXPECT_EQ(visitor->visited.size(), 1u);
}

// One malformed call and what it must cause. The trace field holds just the part of the line that
// varies; the test appends the common closing to it.
struct Refusal {
    const char* label;
    std::uint16_t table;
    std::uint16_t tag;
    bool withArgument;
    const char* trace;
    yom::MessageStatus status;
};

TEST_F(Dispatch, MalformedCallsAreTracedRefusedAndNeverReachTheServant) {
    const char* closing = "for interface \"lmkapp::AsyncEventIfLocalImpl\".\n";
    // The interface has tags 0 and 1, so 2 is the first one beyond them. Tag 65535 is traced as
    // -1, its value as a signed 16-bit number (65535 - 65536). A missing argument is refused like
    // an unknown tag, although the tag 0 in its trace is a valid one.
    const Refusal refusals[] = {
        {"method table 1", 1, 0, true, "Unexpected method table 1", yom::MessageStatus::BadTable},
        {"tag 2", 0, 2, true, "Unexpected tag offset 2", yom::MessageStatus::BadTag},
        {"tag 65535", 0, 65535, true, "Unexpected tag offset -1", yom::MessageStatus::BadTag},
        {"missing Int32", 0, 0, false, "Unexpected tag offset 0", yom::MessageStatus::BadTag},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.label);
        // A new capture per case, so the comparison below also proves that the case wrote exactly
        // one matching line.
        yp::ScopedTraceCapture capture;
        const yom::MessagePtr message =
            refusal.withArgument
                ? DeliverToTable(*asyncEvent, refusal.table, refusal.tag, std::int32_t{5})
                : DeliverToTable(*asyncEvent, refusal.table, refusal.tag);
        EXPECT_EQ(capture->Texts("<generated code>", "AsyncEventIf"),
                  std::vector<std::string>{std::string(refusal.trace) + closing});
        EXPECT_EQ(message->GetStatus(), refusal.status);
        EXPECT_TRUE(asyncEvent->calls.empty());
    }
}

TEST_F(Dispatch, ErrorLinesAreWrittenOnlyWhileActive) {
    yp::ScopedTraceCapture capture("");
    const yom::MessagePtr message = Deliver(*asyncEvent, 7);
    EXPECT_TRUE(capture->Lines().empty());
    // The refusal itself does not depend on tracing: the caller gets its status although no line
    // was captured.
    EXPECT_EQ(message->GetStatus(), yom::MessageStatus::BadTag);
}

TEST_F(Dispatch, EveryTagOfTheInterfaceReachesItsOperation) {
    Deliver(*asyncEvent, 0, std::int32_t{40});
    Deliver(*asyncEvent, 1, std::int32_t{-1});
    EXPECT_EQ(asyncEvent->calls, (std::vector<std::int32_t>{40, 999}));
}

}  // namespace
}  // namespace remoting_test
