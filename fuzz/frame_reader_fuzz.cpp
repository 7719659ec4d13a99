// The main exchange's reader of an admitted connection. An input is what the peer sends: calls
// to the host's objects and to the exchange's services, replies, handles and table
// announcements. The thread that serves the host's objects reads it, and their handlers answer,
// read handles and call the peer back, so that replies come nested in calls. The harness only
// makes the input's references hit: reply call ids and contexts name the calls that the
// handlers make, and handle exchanges name the peer or the host.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "admitted_connection.h"
#include "connection.h"
#include "exchange_core.h"
#include "frame.h"
#include "handle_value.h"
#include "message_access.h"
#include "serve.h"
#include "thread_context.h"
#include "wire.h"
#include "yom/error.h"
#include "yom/exchange.h"
#include "yom/helper.h"
#include "yom/message_queue.h"
#include "yom/message_reader.h"
#include "yom/proxy_factory.h"
#include "yom/proxy_factory_map.h"
#include "yom/proxy_object.h"

namespace {

using namespace yom::detail;

constexpr char kInterface[] = "fuzz::Echo";
const char* const kSelectors[] = {"Call__IRfuzz::Echo__Il", "Echo__Il", "Fail",
                                  "Return__IRfuzz::Echo"};
constexpr int kMethods = 4;

class EchoProxy : public yom::ProxyObject {
  public:
    using ProxyObject::ProxyObject;
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? yu::Symbol(kInterface) : yu::Symbol::EMPTY;
    }
};

class EchoFactory : public yom::ProxyFactory {
  public:
    yu::Symbol GetInterfaceName() const override { return kInterface; }
    yom::ProxyObject* CreateProxy(std::int16_t value, std::uint32_t host) override {
        return new EchoProxy(value, GetRebindTableForHost(host));
    }
    int GetMethodCount() const override { return kMethods; }
    yu::Symbol GetMethodName(int position) const override { return kSelectors[position]; }
    int GetMethodTag(int position) const override { return position; }
};

// What a handler throws for the method that fails.
struct HandlerFault : std::runtime_error {
    HandlerFault() : std::runtime_error("the handler failed") {}
};

// The host's object. By tag: 0 calls the object of the handle that it reads (nested: its reply
// comes later in the same input), 1 answers with its Int32, 2 fails, 3 answers with the handle
// that it reads.
class Echo : public yom::ManagedObject {
  public:
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? yu::Symbol(kInterface) : yu::Symbol::EMPTY;
    }
    void HandleMessage(const yom::MessagePtr& message) override {
        lastCallId = MessageAccess::CallId(*message);
        yom::MessageReader reader(message);
        yom::Helper helper(this);
        yu::SmartPtr<yom::ManagedObject> object;
        std::int32_t value = 0;
        yom::MessageWriter reply;
        switch (message->GetMethodTag() % kMethods) {
            case 0:
                if (helper.GetHandleValue(object, kInterface, reader) && object) {
                    CallBack(*object);
                }
                return;
            case 1:
                reader.GetInt32Value(value);
                reply.StartMessageReply(message);
                reply.PushInt32Value(value);
                return;
            case 2:
                throw HandlerFault();
            default:
                helper.GetHandleValue(object, kInterface, reader);
                reply.StartMessageReply(message);
                helper.PushHandleValue(object, 0, reply);
                return;
        }
    }
    std::uint32_t lastCallId = 0;

  private:
    static void CallBack(yom::ManagedObject& object) {
        auto* proxy = dynamic_cast<yom::ProxyObject*>(&object);
        yom::MessageWriter call = object.StartNewMessage(proxy != nullptr ? proxy->Rebind(1) : 1);
        call.PushInt32Value(7);
        call.MarkNeedsReplyFlag();
        object.DeliverMessage(call.FinaliseMessage());
    }
};

struct Host {
    Host() : queue(new yom::MessageQueue()), echo(new Echo()) {
        yom::Exchange::ConfigureAsMainExchange(0);
        yom::ProxyFactoryMap::Instance().RegisterFactory(&factory);
        echo->ManageSelf(queue.get(), "fuzz", 1);
    }
    // The call id that the next two-way call of this thread gets.
    std::uint32_t NextCallId() {
        yom::MessageWriter probe = echo->StartNewMessage(1);
        probe.MarkNeedsReplyFlag();
        echo->DeliverMessage(probe.FinaliseMessage());
        return echo->lastCallId + 1;
    }

    EchoFactory factory;
    yu::SmartPtr<yom::MessageQueue> queue;
    yu::SmartPtr<Echo> echo;
};

Host& TheHost() {
    static Host* host = new Host();
    return *host;
}

// Points the handles in values at the peer, the host or elsewhere, as their exchange says.
void AimHandles(std::uint8_t* values, std::size_t size, std::uint32_t peer) {
    std::size_t position = 0;
    while (position < size) {
        std::size_t at = position;
        HandleValue handle;
        if (ReadHandle(values, size, position, handle)) {
            std::uint32_t exchange = handle.exchange % 3 == 0   ? peer
                                     : handle.exchange % 3 == 1 ? frame::kMainExchangeId
                                                                : handle.exchange;
            wire::Put32(values + at + 1, exchange);
            continue;
        }
        std::uint8_t type;
        if (!SkipValue(values, size, position, type)) {
            return;
        }
    }
}

// Makes the input's replies answer the calls that the handlers will make, and its handles hit.
void AimFrames(std::vector<std::uint8_t>& bytes, std::uint32_t firstCall, std::uint32_t context,
               std::uint32_t peer) {
    fuzzing::ForEachFrame(bytes, [&](std::uint8_t* body, std::size_t length) {
        if (body[0] == frame::kReply && length >= frame::kReplyHeader) {
            wire::Put32(body + 1, firstCall + wire::Get32(body + 1) % 8);
            if (wire::Get32(body + 5) % 4 != 3) {
                wire::Put32(body + 5, context);
            }
            AimHandles(body + frame::kReplyHeader, length - frame::kReplyHeader, peer);
        } else if (body[0] == frame::kCall && length >= frame::kCallHeader) {
            AimHandles(body + frame::kCallHeader, length - frame::kCallHeader, peer);
        }
    });
}

// The peer's end of a connection whose other end the exchange has admitted.
class AdmittedPeer {
  public:
    AdmittedPeer() {
        static std::uint32_t nextHost = 1u << 31;
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            throw std::runtime_error("no socket pair");
        }
        int buffer = 4 << 20;
        setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
        setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
        m_peer = ends[1];
        ExchangeCore& core = ExchangeCore::Instance();
        connection = new Connection(Socket(ends[0], false), nextHost++,
                                    Connection::State::Admitting, core.IoWake());
        // This thread reads it, never the I/O thread.
        connection->TryClaim(&ThreadContext::Current());
        std::vector<std::uint8_t> hello = fuzzing::AdmittingHello();
        if (!core.Admit(*connection, hello.data(), hello.size())) {
            throw std::runtime_error("not admitted");
        }
    }
    ~AdmittedPeer() {
        ExchangeCore::Instance().CloseConnection(*connection);
        connection->Release(&ThreadContext::Current());
        close(m_peer);
    }
    AdmittedPeer(const AdmittedPeer&) = delete;
    AdmittedPeer& operator=(const AdmittedPeer&) = delete;

    // Sends every byte, then ends the stream.
    void SendAndEnd(const std::vector<std::uint8_t>& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t sent = send(m_peer, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0) {
                break;
            }
            done += static_cast<std::size_t>(sent);
        }
        shutdown(m_peer, SHUT_WR);
    }

    yu::SmartPtr<Connection> connection;

  private:
    int m_peer;
};

// Serves until the connection has closed (at the end of the input, or earlier for a bad frame);
// the handlers' errors reach this thread, as they would reach a host's message loop.
void ServeInput(Host& host, Connection& connection) {
    ThreadContext& context = ThreadContext::Current();
    fuzzing::ConnectionClosed closed(connection);
    for (bool served = false; !served;) {
        try {
            ServeUntil(context, &connection, Serving::Calls, closed);
            host.queue->PollNewMessages();
            served = true;
        } catch (const HandlerFault&) {
            // A handler failed as told; the rest of the input is read on.
        } catch (const yom::Error&) {
            // A handler's call back failed (the peer's answer was bad, or the input ended).
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Host& host = TheHost();
    std::uint32_t firstCall = host.NextCallId();
    AdmittedPeer peer;
    std::vector<std::uint8_t> bytes(data, data + size);
    AimFrames(bytes, firstCall, ThreadContext::Current().Id(), peer.connection->PeerExchange());
    peer.SendAndEnd(bytes);
    ServeInput(host, *peer.connection);
    return 0;
}
