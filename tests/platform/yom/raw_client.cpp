#include "raw_client.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "echo_protocol.h"
#include "frame.h"
#include "poller.h"
#include "process_proof.h"
#include "raw_connection.h"
#include "raw_ring.h"
#include "shm_probe.h"
#include "socket.h"
#include "value_codec.h"
#include "wire.h"
#include "yom/error.h"

namespace yomtest {
namespace {

using namespace yom::detail;
using Clock = std::chrono::steady_clock;

constexpr int kCallWaitMs = 20000;

Bytes Call(std::uint32_t target) {
    return CallFrame(target, 0, 0, 0, Int32Bytes(1));
}

// The exchange that the directory names for the name, after every earlier frame of this
// connection was handled; 0 when none or when the host does not answer.
std::uint32_t LookUp(RawConnection& connection, const std::string& name) {
    Bytes values = StringBytes(kEchoInterface);
    Bytes more = StringBytes(name);
    values.insert(values.end(), more.begin(), more.end());
    if (!connection.Send(CallFrame(frame::kExchangeObject, frame::kLookup, 1, 1, values))) {
        return 0;
    }
    // The host may call as soon as it sees the name: its calls wait for later.
    std::vector<Bytes> early;
    Bytes reply;
    while (connection.ReceiveFrame(reply, kCallWaitMs) &&
           (reply.empty() || reply[0] != frame::kReply)) {
        early.push_back(std::move(reply));
    }
    for (Bytes& body : early) {
        connection.PutBack(std::move(body));
    }
    if (reply.size() < frame::kReplyHeader + 15 || reply[0] != frame::kReply) {
        return 0;
    }
    return wire::Get32(reply.data() + frame::kReplyHeader + 1);
}

// Admitted, with the raw object published under name: what a host's test calls.
std::unique_ptr<RawConnection> PublishedPeer(const std::string& port, const std::string& name) {
    auto connection = std::make_unique<RawConnection>(port);
    if (!connection->Valid() || !connection->Admit() ||
        !connection->Send(PublishFrame(connection->ExchangeId(), name)) ||
        LookUp(*connection, name) != connection->ExchangeId()) {
        return nullptr;
    }
    return connection;
}

bool NextCall(RawConnection& connection, CallHeader& call) {
    Bytes body;
    while (connection.ReceiveFrame(body, kCallWaitMs)) {
        if (ParseTwoWayCall(body, call)) {
            return true;
        }
    }
    return false;
}

void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Before admission: the exchange must close the connection before it routes anything.
int RunUnadmitted(RawConnection& connection, const std::string& rawCase) {
    if (rawCase == "no-secret") {
        for (std::uint32_t target = 0; target < 64; ++target) {
            connection.Send(Call(target));
        }
    } else if (rawCase == "wrong-secret") {
        Bytes secret = SecretFromEnvironment();
        secret[0] ^= 1;
        connection.Send(HelloFrame(secret));
        for (std::uint32_t target = 0; target < 64; ++target) {
            connection.Send(Call(target));
        }
    } else {
        Bytes garbage(4096);
        FillRandom(garbage.data(), garbage.size());
        connection.Send(garbage);
    }
    return connection.ClosedByPeer(3000) ? 0 : 1;
}

// After admission, a frame that breaks the rules must close the connection.
int RunMalformed(RawConnection& connection, bool oversized) {
    if (!connection.Admit()) {
        return 2;
    }
    Bytes bytes(8, 0);
    wire::Put32(bytes.data(), oversized ? (17u << 20) : 3u);
    bytes[4] = frame::kCall;
    connection.Send(bytes);
    return connection.ClosedByPeer(3000) ? 0 : 1;
}

// Until the host calls, keeps the host's reader of this connection busy with one-way calls to
// the exchange's services, so that the I/O thread rather than the caller tends to read it.
bool NextCallWhileBusy(RawConnection& connection, CallHeader& call) {
    const Bytes noise =
        CallFrame(frame::kExchangeObject, 0, 0, 0, StringBytes(std::string(65536, 'n')));
    auto end = Clock::now() + std::chrono::milliseconds(kCallWaitMs);
    Bytes body;
    while (Clock::now() < end) {
        for (int i = 0; i < 4; ++i) {
            if (!connection.Send(noise)) {
                return false;
            }
        }
        while (connection.ReceiveFrame(body, 0)) {
            if (ParseTwoWayCall(body, call)) {
                return true;
            }
        }
    }
    return false;
}

// Answers the host's first call with a reply of the largest frame allowed.
int RunHugeReply(const std::string& port, const std::string& name, bool busy) {
    std::unique_ptr<RawConnection> connection = PublishedPeer(port, name);
    CallHeader call{};
    if (!connection ||
        !(busy ? NextCallWhileBusy(*connection, call) : NextCall(*connection, call))) {
        return 2;
    }
    Bytes body(frame::kMaxBody, 0);
    body[0] = frame::kReply;
    wire::Put32(body.data() + 1, call.callId);
    wire::Put32(body.data() + 5, call.replyContext);
    connection->Send(Frame(body));
    return connection->ClosedByPeer(10000) ? 0 : 1;
}

// Answers the host's first call, then reads nothing more and, for a while, answers the calls
// that the host will make next with values of its own.
int RunEarlyReplies(const std::string& port, const std::string& name) {
    std::unique_ptr<RawConnection> connection = PublishedPeer(port, name);
    CallHeader call{};
    if (!connection || !NextCall(*connection, call) ||
        !connection->Send(ReplyFrame(call.callId, call.replyContext, {}))) {
        return 2;
    }
    auto end = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < end) {
        for (std::uint32_t next = 1; next <= 8; ++next) {
            connection->Send(ReplyFrame(call.callId + next, call.replyContext, Int32Bytes(666)));
        }
        Pause(5);
    }
    return 0;
}

// Admitted and published, then reads nothing until it is killed.
int RunNeverReading(const std::string& port, const std::string& name) {
    std::unique_ptr<RawConnection> connection = PublishedPeer(port, name);
    if (!connection) {
        return 2;
    }
    Pause(60000);
    return 0;
}

// Keeps kIdleConnections unadmitted connections open, opening a new one for each that the
// exchange closes, until it is killed.
int RunIdleFlood(const std::string& port) {
    constexpr int kIdleConnections = 40;
    std::vector<std::unique_ptr<RawConnection>> connections;
    auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
        for (auto& connection : connections) {
            if (!connection->StillOpen()) {
                connection = std::make_unique<RawConnection>(port);
            }
        }
        while (connections.size() < kIdleConnections) {
            connections.push_back(std::make_unique<RawConnection>(port));
        }
        Pause(10);
    }
    return 0;
}

// Admits kPeers connections that each send the header of a frame of the largest size and no
// more, then publishes name on one more, and waits to be killed.
int RunHeaderFlood(const std::string& port, const std::string& name) {
    constexpr int kPeers = 20;
    std::vector<std::unique_ptr<RawConnection>> peers;
    Bytes header(frame::kLengthSize + 1, 0);
    wire::Put32(header.data(), static_cast<std::uint32_t>(frame::kMaxBody));
    header[4] = frame::kCall;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<RawConnection>(port));
        if (!peers.back()->Valid() || !peers.back()->Admit() || !peers.back()->Send(header)) {
            return 2;
        }
    }
    std::unique_ptr<RawConnection> ready = PublishedPeer(port, name);
    if (!ready) {
        return 2;
    }
    Pause(60000);
    return 0;
}

// Announces kTables selector tables of about a MiB each, publishes name once the host has
// read them, and waits to be killed.
int RunTableFlood(const std::string& port, const std::string& name) {
    constexpr int kTables = 200;
    auto connection = std::make_unique<RawConnection>(port);
    if (!connection->Valid() || !connection->Admit()) {
        return 2;
    }
    // One frame, sent under each interface name in turn ("flood::Interface000" and on).
    const std::string stem = "flood::Interface";
    Bytes table = TableFrame(stem + "000", {std::string(1 << 20, 's')});
    const std::size_t digits = frame::kLengthSize + 1 + 5 + stem.size();
    for (int i = 0; i < kTables; ++i) {
        table[digits] = static_cast<std::uint8_t>('0' + i / 100);
        table[digits + 1] = static_cast<std::uint8_t>('0' + i / 10 % 10);
        table[digits + 2] = static_cast<std::uint8_t>('0' + i % 10);
        if (!connection->Send(table)) {
            return 2;
        }
    }
    connection->Send(PublishFrame(connection->ExchangeId(), name));
    if (LookUp(*connection, name) != connection->ExchangeId()) {
        return 2;
    }
    Pause(60000);
    return 0;
}

// Publishes its own object under a name that another peer holds: 0 when the directory still
// names the other peer, 1 when it names this one.
int RunHijack(const std::string& port, const std::string& name) {
    RawConnection connection(port);
    if (!connection.Valid() || !connection.Admit()) {
        return 2;
    }
    std::uint32_t holder = LookUp(connection, name);
    if (holder == 0 || !connection.Send(PublishFrame(connection.ExchangeId(), name))) {
        return 2;
    }
    std::uint32_t after = LookUp(connection, name);
    return after == holder ? 0 : after == connection.ExchangeId() ? 1 : 2;
}

// Publishes an object under name, then answers the host's requests for a proof of its process
// falsely until the connection ends: "false-proof" writes a token that is not the one asked
// for, "silent-proof" does nothing.
int RunFalseProof(const std::string& port, const std::string& name, bool writes) {
    RawConnection connection(port);
    if (!connection.Valid() || !connection.Admit() ||
        !connection.Send(PublishFrame(connection.ExchangeId(), name))) {
        return 2;
    }
    Bytes body;
    while (connection.ReceiveFrame(body, kCallWaitMs)) {
        std::size_t position = frame::kCallHeader;
        const char* pipe = nullptr;
        std::size_t pipeLength = 0;
        const char* token = nullptr;
        std::size_t tokenLength = 0;
        if (writes && body.size() >= frame::kCallHeader && body[0] == frame::kCall &&
            wire::Get32(body.data() + 1) == frame::kExchangeObject &&
            wire::Get16(body.data() + 7) == frame::kProveProcess &&
            codec::GetString(body.data(), body.size(), position, pipe, pipeLength) &&
            codec::GetString(body.data(), body.size(), position, token, tokenLength) &&
            tokenLength > 0) {
            std::string wrong(token, tokenLength);
            wrong[0] = wrong[0] == '0' ? '1' : '0';
            WriteProof(std::string(pipe, pipeLength), wrong);
        }
    }
    return 0;
}

}  // namespace

// Answers the pings of the shared-memory probe whose page came with frame, on a thread of its
// own until the process ends.
bool ServeShmProbe(std::intptr_t received, const std::uint8_t* frame) {
    try {
        auto probe = std::make_shared<ShmProbe>(received, wire::Get32(frame + 1));
        std::thread([probe] { probe->Serve(); }).detach();
        return true;
    } catch (const yom::Error&) {
        return false;
    }
}

void ServeRawProbe(const std::string& port) {
    Socket socket;
    try {
        socket = ConnectToPort(port);
    } catch (const yom::Error&) {
        return;
    }
    std::vector<std::uint8_t> buffer(256 * 1024);
    std::size_t filled = 0;
    std::uint32_t batched = 0;
    std::intptr_t descriptor = -1;
    Poller poller;
    for (;;) {
        long received = socket.Receive(buffer.data() + filled, buffer.size() - filled, descriptor);
        if (received < 0) {
            return;
        }
        if (received == 0) {
            poller.Clear();
            poller.Add(socket, false);
            poller.Wait(-1);
            continue;
        }
        filled += static_cast<std::size_t>(received);
        std::size_t used = 0;
        for (; filled - used >= kProbeSize; used += kProbeSize) {
            std::uint8_t* frame = buffer.data() + used;
            if (frame[0] == 'B') {
                ++batched;
                continue;
            }
            if (frame[0] == 'E') {
                wire::Put32(frame + 1, batched);
                batched = 0;
            }
            if (frame[0] == 'S' && !ServeShmProbe(std::exchange(descriptor, -1), frame)) {
                return;
            }
            if (!SendAll(socket, frame, kProbeSize)) {
                return;
            }
        }
        std::memmove(buffer.data(), buffer.data() + used, filled - used);
        filled -= used;
    }
}

int RunRawCase(const std::string& port, const std::string& rawCase, const std::string& name) {
    if (rawCase == "huge-reply" || rawCase == "busy-huge-reply") {
        return RunHugeReply(port, name, rawCase == "busy-huge-reply");
    }
    if (rawCase == "early-replies") {
        return RunEarlyReplies(port, name);
    }
    if (rawCase == "never-reads") {
        return RunNeverReading(port, name);
    }
    if (rawCase == "idle-flood") {
        return RunIdleFlood(port);
    }
    if (rawCase == "header-flood") {
        return RunHeaderFlood(port, name);
    }
    if (rawCase == "table-flood") {
        return RunTableFlood(port, name);
    }
    if (rawCase == "hijack") {
        return RunHijack(port, name);
    }
    if (rawCase == "false-proof" || rawCase == "silent-proof") {
        return RunFalseProof(port, name, rawCase == "false-proof");
    }
    if (rawCase.rfind("ring-", 0) == 0) {
        return RunRingCase(port, rawCase, name);
    }
    RawConnection connection(port);
    if (!connection.Valid()) {
        return 2;
    }
    if (rawCase == "no-secret" || rawCase == "wrong-secret" || rawCase == "garbage") {
        return RunUnadmitted(connection, rawCase);
    }
    if (rawCase == "oversized" || rawCase == "malformed") {
        return RunMalformed(connection, rawCase == "oversized");
    }
    return 2;
}

}  // namespace yomtest
