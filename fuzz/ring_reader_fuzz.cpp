// The main exchange's reader of an admitted connection whose frames come through a shared-memory
// channel. An input is what the peer leaves in the shared memory: the bytes of its ring, skews of
// the ring positions that it publishes (its own ring's end, the host's ring's start) and the byte
// that it sends on the socket, before it ends. The thread that serves the host's object reads
// the ring; the object answers calls, so that the host writes into its own ring as well. The
// harness only makes the input's calls hit: an even target names the host's object.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "admitted_connection.h"
#include "connection.h"
#include "exchange_core.h"
#include "frame.h"
#include "serve.h"
#include "shared_channel.h"
#include "socket.h"
#include "thread_context.h"
#include "wire.h"
#include "yom/error.h"
#include "yom/exchange.h"
#include "yom/message_queue.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"

namespace {

using namespace yom::detail;

// The input's header: the skews of the peer's tail and of the host ring's head, then the byte
// that the socket gets; the ring's bytes follow.
constexpr std::size_t kHeader = 4 + 4 + 1;

class Echo : public yom::ManagedObject {
  public:
    void HandleMessage(const yom::MessagePtr& message) override {
        yom::MessageReader reader(message);
        std::int32_t value = 0;
        reader.GetInt32Value(value);
        yom::MessageWriter reply;
        reply.StartMessageReply(message);
        reply.PushInt32Value(value);
    }
};

struct Host {
    Host() : queue(new yom::MessageQueue()), echo(new Echo()) {
        yom::Exchange::ConfigureAsMainExchange(0);
        echo->ManageSelf(queue.get(), "fuzz", 1);
    }

    yu::SmartPtr<yom::MessageQueue> queue;
    yu::SmartPtr<Echo> echo;
};

Host& TheHost() {
    static Host* host = new Host();
    return *host;
}

Socket PeerEnd(yu::SmartPtr<Connection>& connection) {
    static std::uint32_t nextHost = 1u << 31;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        throw std::runtime_error("no socket pair");
    }
    ExchangeCore& core = ExchangeCore::Instance();
    connection = new Connection(Socket(ends[0], false), nextHost++, Connection::State::Admitting,
                                core.IoWake());
    return Socket(ends[1], false);
}

void SendFrame(Socket& socket, std::uint8_t kind, const std::uint8_t* rest, std::size_t size) {
    std::vector<std::uint8_t> bytes(frame::kLengthSize + 1 + size);
    wire::Put32(bytes.data(), static_cast<std::uint32_t>(1 + size));
    bytes[frame::kLengthSize] = kind;
    std::copy(rest, rest + size, bytes.begin() + frame::kLengthSize + 1);
    if (socket.Send(bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) {
        throw std::runtime_error("the socket pair did not take a frame");
    }
}

// The peer's side of an admitted connection that switched to its shared-memory channel; this
// thread holds the host side's claim and reads it, never the I/O thread.
class RingPeer {
  public:
    RingPeer() : m_socket(PeerEnd(connection)) {
        ExchangeCore& core = ExchangeCore::Instance();
        connection->TryClaim(&ThreadContext::Current());
        std::vector<std::uint8_t> hello = fuzzing::AdmittingHello();
        if (!core.Admit(*connection, hello.data(), hello.size())) {
            throw std::runtime_error("not admitted");
        }
        std::uint8_t process[4] = {};
        SendFrame(m_socket, frame::kAttach, process, sizeof(process));
        core.Read(*connection, ThreadContext::Current().Router());
        std::uint8_t welcome[frame::kLengthSize + frame::kWelcomeBody];
        std::uint8_t offer[frame::kLengthSize + frame::kOfferBody];
        std::intptr_t received = -1;
        if (m_socket.Receive(welcome, sizeof(welcome)) != static_cast<long>(sizeof(welcome)) ||
            m_socket.Receive(offer, sizeof(offer), received) != static_cast<long>(sizeof(offer)) ||
            offer[frame::kLengthSize] != frame::kOffer) {
            DiscardReceived(received);
            throw std::runtime_error("no offer");
        }
        m_channel = std::make_unique<SharedChannel>(received, wire::Get32(offer + 9),
                                                    wire::Get32(offer + 5));
        SendFrame(m_socket, frame::kSwitch, nullptr, 0);
    }
    ~RingPeer() {
        ExchangeCore::Instance().CloseConnection(*connection);
        connection->Release(&ThreadContext::Current());
    }
    RingPeer(const RingPeer&) = delete;
    RingPeer& operator=(const RingPeer&) = delete;

    // Leaves the bytes and the skewed positions in the shared memory and the byte on the socket,
    // then ends the stream.
    void LeaveAndEnd(const std::uint8_t* bytes, std::size_t size, std::uint32_t tailSkew,
                     std::uint32_t headSkew, std::uint8_t socketByte) {
        std::size_t taken = 0;
        bool wake = false;
        m_channel->Out().Write(bytes, size, taken, wake);
        auto* controls = reinterpret_cast<RingControl*>(m_channel->Mapping().Data());
        controls[1].tail.fetch_add(tailSkew);
        controls[0].head.fetch_add(headSkew);
        m_socket.Send(&socketByte, 1);
        shutdown(m_socket.Native(), SHUT_WR);
    }

    yu::SmartPtr<Connection> connection;

  private:
    Socket m_socket;
    std::unique_ptr<SharedChannel> m_channel;
};

// Points the even targets of the input's calls at the host's object.
void AimCalls(std::vector<std::uint8_t>& bytes, std::uint32_t object) {
    fuzzing::ForEachFrame(bytes, [object](std::uint8_t* body, std::size_t length) {
        if (body[0] == frame::kCall && length >= frame::kCallHeader &&
            wire::Get32(body + 1) % 2 == 0) {
            wire::Put32(body + 1, object);
        }
    });
}

void ServeInput(Host& host, Connection& connection) {
    fuzzing::ConnectionClosed closed(connection);
    try {
        ServeUntil(ThreadContext::Current(), &connection, Serving::Calls, closed);
        host.queue->PollNewMessages();
    } catch (const yom::Error&) {
        // The connection ended under a handler.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader) {
        return -1;
    }
    Host& host = TheHost();
    RingPeer peer;
    std::vector<std::uint8_t> bytes(data + kHeader, data + size);
    AimCalls(bytes, host.echo->GetObjectId());
    peer.LeaveAndEnd(bytes.data(), bytes.size(), wire::Get32(data), wire::Get32(data + 4), data[8]);
    ServeInput(host, *peer.connection);
    return 0;
}
