// The peer process of the messaging tests: connects to the host's exchange with -port, publishes
// "test::Echo"/"echo" and serves it until the host goes away. With -raw <case> it instead
// misbehaves on plain sockets (raw_client.h); with -exit-serving 1 it leaves main while a thread
// still serves its queue.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "echo_protocol.h"
#include "raw_client.h"
#include "yom/directory.h"
#include "yom/error.h"
#include "yom/exchange.h"
#include "yom/helper.h"
#include "yom/managed_object.h"
#include "yom/message_queue.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"
#include "yom/proxy_factory_map.h"
#include "yom/windows_message_queue.h"
#include "yu/smart_ptr.h"

namespace {

using yomtest::kPeerTagOffset;

// Serves as an object with one interface name and no message handling of its own. The
// kUnknownInterface handle and the peer's root use it directly, while PeerEcho and Churning add
// behaviour on top.
class NamedObject : public yom::ManagedObject {
  public:
    explicit NamedObject(const char* name) : m_name(name) {}
    // Only index 0 yields a name; every other index gives the EMPTY symbol, so a caller counting
    // upwards finds one class and then stops.
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? m_name : yu::Symbol::EMPTY;
    }

  private:
    yu::Symbol m_name;
};

// The object that the host calls. HandleMessage checks the table, Dispatch selects the case by
// tag, and each case either starts a reply or marks the message as needing none.
class PeerEcho : public NamedObject {
  public:
    PeerEcho() : NamedObject(yomtest::kEchoInterface) {}

    void HandleMessage(const yom::MessagePtr& message) override {
        // Table 0 is the only one served. Any other index is turned into a bad-table return before
        // an argument is read.
        if (message->GetMethodTableIndex() != 0) {
            yom::PrepMessageForReturnBadTable(message);
            return;
        }
        yom::MessageReader reader(message);
        yom::MessageWriter reply;
        // Tags arrive shifted by kPeerTagOffset, so the subtraction gives the value that the
        // switch knows. False stands for an unknown tag and for unreadable arguments alike, and
        // both go back as a bad tag. A case must therefore return false only before it calls
        // StartMessageReply, as they all do now.
        if (!Dispatch(message->GetMethodTag() - kPeerTagOffset, message, reader, reply)) {
            yom::PrepMessageForReturnBadTag(message);
        }
    }

    // Fires for the time-out that kPublishLater arms, and publishes this same object a second time
    // under the name "late". The id is ignored because nothing else here arms a time-out on a
    // PeerEcho.
    void HandleTimeoutEvent(std::int64_t) override {
        yom::Directory::Instance().RegisterDistinguishedObject(yomtest::kEchoInterface, "late",
                                                               this);
    }

  private:
    bool Dispatch(int tag, const yom::MessagePtr& message, yom::MessageReader& reader,
                  yom::MessageWriter& reply) {
        switch (tag) {
            case yomtest::kEchoAll:
                return EchoAll(message, reader, reply);
            case yomtest::kRecord: {
                std::int32_t sequence;
                if (!reader.GetInt32Value(sequence)) {
                    return false;
                }
                // The sequence must equal the number of records received before it, so the
                // comparison comes before the increment. With 0, 1, 3 the third call compares 3
                // with 2, and m_inOrder stays false from then on.
                m_inOrder = m_inOrder && sequence == m_recorded;
                ++m_recorded;
                // A one-way case returns true without touching the reply, so it has to drop the
                // needs-reply flag itself.
                message->ClearNeedsReplyFlag();
                return true;
            }
            case yomtest::kGetRecorded:
                reply.StartMessageReply(message);
                reply.PushInt32Value(m_recorded);
                reply.PushBooleanValue(m_inOrder);
                return true;
            case yomtest::kCallBack:
                return CallBack(message, reader, reply);
            case yomtest::kReturnHandle:
                return ReturnHandle(message, reader, reply);
            // Hands the received object straight back. Unlike CallBack, it does not reject an
            // empty handle, which is passed on to PushHandleValue as it is.
            case yomtest::kEchoHandle: {
                yom::Helper helper(this);
                yu::SmartPtr<yom::ManagedObject> object;
                if (!helper.GetHandleValue(object, yomtest::kCallbackInterface, reader)) {
                    return false;
                }
                reply.StartMessageReply(message);
                helper.PushHandleValue(object, 0, reply);
                return true;
            }
            case yomtest::kPublishLater: {
                std::int32_t delay;
                if (!reader.GetInt32Value(delay)) {
                    return false;
                }
                AddSingleShotTimeout(delay);
                message->ClearNeedsReplyFlag();
                return true;
            }
            case yomtest::kNotify:
                return Notify(message, reader, reply);
            case yomtest::kSleep: {
                std::int32_t milliseconds;
                if (!reader.GetInt32Value(milliseconds)) {
                    return false;
                }
                // Blocks the thread that runs the handler, so that thread handles nothing else
                // until the delay is over; the reply is started only afterwards.
                std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                reply.StartMessageReply(message);
                return true;
            }
            case yomtest::kPingAndLeave:
                return PingAndLeave(message, reader);
            case yomtest::kIsPositive: {
                std::int32_t value;
                if (!reader.GetInt32Value(value)) {
                    return false;
                }
                reply.StartMessageReply(message);
                reply.PushBooleanValue(value > 0);
                return true;
            }
            default:
                return false;
        }
    }

    // Reads every value and writes it back in the same layout. Bytes left over after the last
    // value count as bad arguments, so a sender that pushes too much is refused rather than half
    // echoed.
    static bool EchoAll(const yom::MessagePtr& message, yom::MessageReader& reader,
                        yom::MessageWriter& reply) {
        yomtest::AllValues values;
        if (!yomtest::GetAllValues(reader, values) || !reader.AtEnd()) {
            return false;
        }
        reply.StartMessageReply(message);
        yomtest::PushAllValues(reply, values);
        return true;
    }

    // Calls the host back while the host's own call is still being handled. The pings run one
    // after another, each needing a reply, and the result is how many came back true. A zero or
    // negative count sends none and answers 0.
    bool CallBack(const yom::MessagePtr& message, yom::MessageReader& reader,
                  yom::MessageWriter& reply) {
        yom::Helper helper(this);
        yu::SmartPtr<yom::ManagedObject> callback;
        std::int32_t count;
        if (!helper.GetHandleValue(callback, yomtest::kCallbackInterface, reader) ||
            !reader.GetInt32Value(count) || !callback) {
            return false;
        }
        auto* proxy = dynamic_cast<yom::ProxyObject*>(callback.get());
        std::int32_t answered = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            yom::MessageWriter writer = callback->StartNewMessage(proxy->Rebind(yomtest::kPingTag));
            writer.PushInt32Value(i);
            writer.MarkNeedsReplyFlag();
            yom::MessagePtr call = writer.FinaliseMessage();
            callback->DeliverMessage(call);
            // The reader is opened on the very message that was delivered, because the answer is
            // found there once DeliverMessage returns. A failed read or a false answer is simply
            // not counted, so the total can be lower than count.
            yom::MessageReader answer(call);
            bool ok = false;
            if (answer.GetBooleanValue(ok) && ok) {
                ++answered;
            }
        }
        reply.StartMessageReply(message);
        reply.PushInt32Value(answered);
        return true;
    }

    // A one-way Ping to the callback, then the exchange shuts down at once (which ends the
    // message loop): the shutdown must still send it.
    bool PingAndLeave(const yom::MessagePtr& message, yom::MessageReader& reader) {
        yom::Helper helper(this);
        yu::SmartPtr<yom::ManagedObject> callback;
        if (!helper.GetHandleValue(callback, yomtest::kCallbackInterface, reader) || !callback) {
            return false;
        }
        auto* proxy = dynamic_cast<yom::ProxyObject*>(callback.get());
        yom::MessageWriter writer = callback->StartNewMessage(proxy->Rebind(yomtest::kPingTag));
        writer.PushInt32Value(0);
        writer.ClearNeedsReplyFlag();
        callback->DeliverMessage(writer.FinaliseMessage());
        // The host's call gets no reply, and this is settled before the exchange goes away.
        message->ClearNeedsReplyFlag();
        yom::Exchange::Shutdown();
        return true;
    }

    // The argument selects what comes back: 1 a fresh PeerEcho, 2 an object whose interface is
    // kUnknownInterface, and anything else an empty handle.
    bool ReturnHandle(const yom::MessagePtr& message, yom::MessageReader& reader,
                      yom::MessageWriter& reply) {
        std::int32_t which;
        if (!reader.GetInt32Value(which)) {
            return false;
        }
        yu::SmartPtr<yom::ManagedObject> object;
        if (which == 1) {
            object = new PeerEcho();
        } else if (which == 2) {
            object = new NamedObject(yomtest::kUnknownInterface);
        }
        if (object) {
            // The new object is placed under this one before its handle is pushed, in the way that
            // Serve places the echo object under the root.
            ManageObject(object.get());
        }
        yom::Helper helper(this);
        reply.StartMessageReply(message);
        helper.PushHandleValue(object, 0, reply);
        return true;
    }

    // The two integers together identify an observer. Finding none is not an error: no notice is
    // sent and the reply is false. Otherwise the three notices are delivered before the reply is
    // started.
    bool Notify(const yom::MessagePtr& message, yom::MessageReader& reader,
                yom::MessageWriter& reply) {
        std::int32_t first;
        std::int32_t second;
        if (!reader.GetInt32Value(first) || !reader.GetInt32Value(second)) {
            return false;
        }
        yu::SmartPtr<yom::ManagedObject> observer = GetObjectByIdentity(first, second);
        if (observer) {
            SendNotice(*observer, 1, nullptr);
            SendNotice(*observer, 3, "front");
            SendNotice(*observer, 2, nullptr);
        }
        reply.StartMessageReply(message);
        reply.PushBooleanValue(static_cast<bool>(observer));
        return true;
    }

    // Sends one one-way notice. Only a notice with a name carries more than its kind: kind 3 is
    // followed by "front" and 2, while kinds 1 and 2 stand alone. The receiver has to tell from
    // the kind whether to read on.
    static void SendNotice(yom::ManagedObject& observer, char kind, const char* name) {
        yom::MessageWriter writer = observer.StartNewMessage(0);
        writer.PushCharValue(kind);
        if (name != nullptr) {
            writer.PushStringValue(name);
            writer.PushInt32Value(2);
        }
        writer.ClearNeedsReplyFlag();
        observer.DeliverMessage(writer.FinaliseMessage());
    }

    // Both the number of records so far and the next sequence expected. It belongs to the object,
    // so a PeerEcho made by ReturnHandle starts again from 0.
    std::int32_t m_recorded = 0;
    bool m_inOrder = true;
};

// Keeps the exchange busy from its queue's thread: each turn publishes a new object, which writes
// to the main exchange and so wakes the I/O thread.
class Churning : public NamedObject {
  public:
    // Only a reference to the queue is kept, so the queue has to outlive this object.
    explicit Churning(yom::MessageQueue& queue) : NamedObject("test::Churning"), m_queue(queue) {}
    // Rearms itself after each publication, so one time-out is pending at a time and the loop
    // never runs out of work.
    void HandleTimeoutEvent(std::int64_t) override {
        Churn(m_queue);
        AddSingleShotTimeout(0);
    }
    // Static, so that the thread in ExitWhileServing can go on publishing without a time-out once
    // its loop has returned.
    static void Churn(yom::MessageQueue& queue) {
        yu::SmartPtr<yom::ManagedObject> object(new NamedObject(yomtest::kEchoInterface));
        object->ManageSelf(&queue, "churned", 1);
        // An error that escaped the thread's function would end the process through
        // std::terminate, so it stops here.
        try {
            yom::Directory::Instance().RegisterDistinguishedObject(yomtest::kEchoInterface,
                                                                   "churned", object.get());
        } catch (const yom::Error&) {
            // The exchange is shutting down under the thread, as the process ends.
        }
    }

  private:
    yom::MessageQueue& m_queue;
};

// Whether the peer has reached the main exchange at port; says why not on stderr.
bool Connected(const std::string& port) {
    try {
        yom::Exchange::ConnectToMain(port);
        return true;
    } catch (const yom::Error& error) {
        std::fprintf(stderr, "test peer: %s\n", error.what());
        return false;
    }
}

// Returns from main with a thread still in its message loop and no shutdown: the process's
// static objects go while that thread works on.
int ExitWhileServing(const std::string& port) {
    if (!Connected(port)) {
        return 3;
    }
    // The thread owns its queue and object, and shares nothing with main's stack, which may be
    // gone while it runs.
    std::thread([] {
        yu::SmartPtr<yom::MessageQueue> queue(new yom::MessageQueue());
        yu::SmartPtr<Churning> churning(new Churning(*queue));
        churning->ManageSelf(queue.get(), "churning", 1);
        churning->AddSingleShotTimeout(0);
        queue->RunMessageLoop();
        // If the loop ends, the thread keeps publishing, so it is still using the exchange while
        // the process goes down.
        for (;;) {
            Churning::Churn(*queue);
        }
    }).detach();
    // Gives the detached thread time to get to work before main returns.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}

// Makes a queue while connected, shuts the exchange down, and only then runs the queue's loop
// (on a Windows message loop for "windows"), which ends at once: its exchange has gone.
int LoopAfterShutdown(const std::string& port, const std::string& queueKind) {
    if (!Connected(port)) {
        return 3;
    }
    // Any value other than "windows" selects the plain queue; main only comes here with a
    // non-empty one.
    const yu::SmartPtr<yom::MessageQueue> queue(
        queueKind == "windows" ? new yom::WindowsMessageQueue() : new yom::MessageQueue());
    yom::Exchange::Shutdown();
    queue->RunMessageLoop();
    return 0;
}

// Returns the value after the first match, or an empty string. The bound i + 1 < argc means that a
// name in last place, with no value after it, counts as absent. For "-port 5000" the match at
// index 1 returns argv[2].
std::string Argument(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return argv[i + 1];
        }
    }
    return std::string();
}

int Serve(const std::string& port, const std::string& name) {
    if (!Connected(port)) {
        return 3;
    }
    // The factories are locals registered by address, so they must be unregistered before this
    // function returns. They are registered ahead of publishing, so that both are in place when
    // the host's first call arrives.
    yomtest::TableFactory echoFactory(yomtest::kEchoInterface, yomtest::PeerEchoTable());
    yomtest::TableFactory callbackFactory(yomtest::kCallbackInterface, yomtest::CallbackTable());
    yom::ProxyFactoryMap::Instance().RegisterFactory(&echoFactory);
    yom::ProxyFactoryMap::Instance().RegisterFactory(&callbackFactory);
    {
        yu::SmartPtr<yom::MessageQueue> queue(new yom::MessageQueue());
        yu::SmartPtr<yom::ManagedObject> root(new NamedObject("test::PeerRoot"));
        root->ManageSelf(queue.get(), "peer", 1);
        yu::SmartPtr<yom::ManagedObject> echo(new PeerEcho());
        root->ManageObject(echo.get());
        // Publishing comes last before the loop, when the echo object already has its place under
        // the managed root.
        yom::Directory::Instance().RegisterDistinguishedObject(yomtest::kEchoInterface, name,
                                                               echo.get());
        queue->RunMessageLoop();
        // The root is told of the shutdown while queue and objects still exist; the end of this
        // block then drops the local references before the exchange is shut down.
        queue->ForwardShutdownToHandler(*root);
    }
    yom::Exchange::Shutdown();
    yom::ProxyFactoryMap::Instance().UnregisterFactory(&echoFactory);
    yom::ProxyFactoryMap::Instance().UnregisterFactory(&callbackFactory);
    return 0;
}

}  // namespace

// The special modes are tested in turn and each returns at once, so -raw wins over the others.
// Only the normal mode looks at -probe.
int main(int argc, char** argv) {
    std::string port = Argument(argc, argv, "-port");
    std::string raw = Argument(argc, argv, "-raw");
    if (!raw.empty()) {
        return yomtest::RunRawCase(port, raw, Argument(argc, argv, "-name"));
    }
    if (!Argument(argc, argv, "-exit-serving").empty()) {
        return ExitWhileServing(port);
    }
    const std::string loopAfterShutdown = Argument(argc, argv, "-loop-after-shutdown");
    if (!loopAfterShutdown.empty()) {
        return LoopAfterShutdown(port, loopAfterShutdown);
    }
    std::string probe = Argument(argc, argv, "-probe");
    std::thread prober;
    if (!probe.empty()) {
        // The string is captured by copy, so the thread has its own.
        prober = std::thread([probe] { yomtest::ServeRawProbe(probe); });
    }
    int result = Serve(port, Argument(argc, argv, "-name"));
    // Without -probe the thread was never started and is not joinable. A started one must be
    // joined, since destroying a joinable std::thread calls std::terminate.
    if (prober.joinable()) {
        prober.join();
    }
    return result;
}
