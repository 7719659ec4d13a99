/*
 * Speaks the exchange's socket protocol by hand: free functions build frames as byte vectors, and
 * RawConnection sends them and cuts the incoming stream back into frame bodies. Admit comes before
 * other traffic, since it sends the hello and learns the exchange id that published handles name.
 * Bytes from the socket gather in m_in until ReceiveFrame finds a whole frame there, while frames
 * handed back wait in m_putBack and are served first. A lost connection or a timeout comes back as
 * false.
 */
#include "raw_connection.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "echo_protocol.h"
#include "frame.h"
#include "poller.h"
#include "wire.h"
#include "yom/error.h"
#include "yom/exchange.h"

namespace yomtest {
namespace {

using namespace yom::detail;
using Clock = std::chrono::steady_clock;

void Append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

Bytes Put32(std::uint32_t value) {
    Bytes bytes(4);
    wire::Put32(bytes.data(), value);
    return bytes;
}

Bytes Put16(std::uint16_t value) {
    Bytes bytes(2);
    wire::Put16(bytes.data(), value);
    return bytes;
}

// Stops at 0: a deadline 3 ms in the past gives 0, not -3, and Fill takes 0 as its time being up.
int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Turns a failed connect into an empty Socket, so that the constructor does not throw yom::Error
// and the caller asks Valid() instead.
Socket Connect(const std::string& port) {
    try {
        return ConnectToPort(port);
    } catch (const yom::Error&) {
        return Socket();
    }
}

}  // namespace

RawConnection::RawConnection(const std::string& port)
    : m_socket(Connect(port)), m_exchangeId(0), m_received(-1) {}

bool SendAll(Socket& socket, const std::uint8_t* bytes, std::size_t size) {
    Poller poller;
    for (std::size_t done = 0; done < size;) {
        long sent = socket.Send(bytes + done, size - done);
        if (sent < 0) {
            return false;
        }
        // Nothing was taken, so wait for the socket to become writable, at most 100 ms at a time;
        // done then grows by 0 and the same bytes are tried again.
        if (sent == 0) {
            poller.Clear();
            poller.Add(socket, true);
            poller.Wait(100);
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

bool RawConnection::Send(const Bytes& bytes) {
    return SendAll(m_socket, bytes.data(), bytes.size());
}

bool RawConnection::Admit() {
    Bytes welcome;
    // The size is checked before welcome[0] is read, so an empty body is refused and not indexed.
    if (!Send(HelloFrame(SecretFromEnvironment())) || !ReceiveFrame(welcome, 5000) ||
        welcome.size() != frame::kWelcomeBody || welcome[0] != frame::kWelcome) {
        return false;
    }
    m_exchangeId = wire::Get32(welcome.data() + 1);
    return true;
}

// Grows m_in to at least wanted bytes and may read beyond them; the surplus stays for the next
// frame, and what was gathered also stays when this returns false.
bool RawConnection::Fill(std::size_t wanted, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Poller poller;
    std::uint8_t buffer[64 * 1024];
    while (m_in.size() < wanted) {
        long received = m_socket.Receive(buffer, sizeof(buffer), m_received);
        if (received < 0) {
            return false;
        }
        if (received > 0) {
            m_in.insert(m_in.end(), buffer, buffer + received);
            continue;
        }
        // The deadline counts only when the socket had nothing to give, so data already waiting is
        // taken even with a timeout of 0.
        if (MillisecondsLeft(deadline) == 0) {
            return false;
        }
        poller.Clear();
        poller.Add(m_socket, false);
        poller.Wait(MillisecondsLeft(deadline));
    }
    return true;
}

bool RawConnection::ReceiveFrame(Bytes& body, int timeoutMs) {
    if (!m_putBack.empty()) {
        body = std::move(m_putBack.front());
        m_putBack.pop_front();
        return true;
    }
    if (!Fill(frame::kLengthSize, timeoutMs)) {
        return false;
    }
    // The prefix counts the body alone: for a 10-byte body it holds 10 and whole is kLengthSize +
    // 10. It stays in m_in until the body is complete, so after a timeout the next call starts at
    // the same frame.
    std::size_t whole = frame::kLengthSize + wire::Get32(m_in.data());
    if (!Fill(whole, timeoutMs)) {
        return false;
    }
    body.assign(m_in.begin() + frame::kLengthSize, m_in.begin() + static_cast<long>(whole));
    m_in.erase(m_in.begin(), m_in.begin() + static_cast<long>(whole));
    return true;
}

bool RawConnection::StillOpen() {
    std::uint8_t buffer[256];
    for (;;) {
        // Reads straight from the socket and leaves m_in alone; 0 means that nothing is waiting on
        // an open connection.
        long received = m_socket.Receive(buffer, sizeof(buffer));
        if (received <= 0) {
            return received == 0;
        }
    }
}

bool RawConnection::ClosedByPeer(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Poller poller;
    std::uint8_t buffer[64 * 1024];
    while (Clock::now() < deadline) {
        long received = m_socket.Receive(buffer, sizeof(buffer));
        if (received < 0) {
            return true;
        }
        if (received == 0) {
            poller.Clear();
            poller.Add(m_socket, false);
            poller.Wait(50);
        }
    }
    return false;
}

Bytes Frame(const Bytes& body) {
    Bytes bytes = Put32(static_cast<std::uint32_t>(body.size()));
    Append(bytes, body);
    return bytes;
}

Bytes HelloFrame(const Bytes& secret) {
    Bytes body{frame::kHello};
    Append(body, Put16(frame::kVersion));
    Append(body, secret);
    return Frame(body);
}

Bytes CallFrame(std::uint32_t target, std::uint16_t tag, std::uint32_t callId,
                std::uint32_t replyContext, const Bytes& values) {
    Bytes body{frame::kCall};
    Append(body, Put32(target));
    Append(body, Put16(0));
    Append(body, Put16(tag));
    // The flag follows from the id: callId 0 makes a one-way call, any other value a call that
    // wants a reply.
    body.push_back(callId != 0 ? frame::kFlagNeedsReply : 0);
    Append(body, Put32(callId));
    Append(body, Put32(replyContext));
    Append(body, values);
    return Frame(body);
}

Bytes ReplyFrame(std::uint32_t callId, std::uint32_t replyContext, const Bytes& values) {
    Bytes body{frame::kReply};
    Append(body, Put32(callId));
    Append(body, Put32(replyContext));
    body.push_back(0);  // MessageStatus::Normal
    Append(body, values);
    return Frame(body);
}

Bytes TableFrame(const std::string& interfaceName, const std::vector<std::string>& selectors) {
    Bytes body{frame::kTable};
    Append(body, StringBytes(interfaceName));
    body.push_back(wire::kUInt32);
    Append(body, Put32(static_cast<std::uint32_t>(selectors.size())));
    for (std::size_t tag = 0; tag < selectors.size(); ++tag) {
        Append(body, StringBytes(selectors[tag]));
        body.push_back(wire::kInt16);
        // A selector's position is its tag: {"a", "b"} gives "a" tag 0 and "b" tag 1.
        Append(body, Put16(static_cast<std::uint16_t>(tag)));
    }
    return Frame(body);
}

Bytes StringBytes(const std::string& text) {
    Bytes bytes{wire::kString};
    Append(bytes, Put32(static_cast<std::uint32_t>(text.size())));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

Bytes Int32Bytes(std::int32_t value) {
    Bytes bytes{wire::kInt32};
    Append(bytes, Put32(static_cast<std::uint32_t>(value)));
    return bytes;
}

Bytes HandleBytes(std::uint32_t exchange, std::uint32_t object, const std::string& interfaceName) {
    Bytes bytes{wire::kHandle};
    Append(bytes, Put32(exchange));
    Append(bytes, Put32(object));
    Append(bytes, Put16(0));
    // The name goes in as length and characters, without the kString byte that StringBytes puts
    // first.
    Append(bytes, Put32(static_cast<std::uint32_t>(interfaceName.size())));
    bytes.insert(bytes.end(), interfaceName.begin(), interfaceName.end());
    return bytes;
}

Bytes PublishFrame(std::uint32_t exchange, const std::string& name) {
    Bytes values = StringBytes(kEchoInterface);
    Append(values, StringBytes(name));
    Append(values, HandleBytes(exchange, kRawObject, kEchoInterface));
    return CallFrame(frame::kExchangeObject, frame::kPublish, 0, 0, values);
}

Bytes SecretFromEnvironment() {
    const char* text = std::getenv(yom::Exchange::AdmissionVariable());
    Bytes secret(frame::kSecretSize, 0);
    for (std::size_t i = 0;
         text != nullptr && text[2 * i] != 0 && text[2 * i + 1] != 0 && i < secret.size(); ++i) {
        // Two hex digits make one byte, so "1f" becomes 31.
        secret[i] = static_cast<std::uint8_t>(
            std::strtoul(std::string(text + 2 * i, 2).c_str(), nullptr, 16));
    }
    return secret;
}

bool ParseTwoWayCall(const Bytes& body, CallHeader& call) {
    // The offsets mirror CallFrame: kind at 0, target at 1, a 16-bit field at 5, tag at 7, flags
    // at 9, call id at 10, reply context at 14. The size check comes first to keep these reads
    // inside body.
    if (body.size() < frame::kCallHeader || body[0] != frame::kCall ||
        (body[9] & frame::kFlagNeedsReply) == 0) {
        return false;
    }
    call.callId = wire::Get32(body.data() + 10);
    call.replyContext = wire::Get32(body.data() + 14);
    return true;
}

}  // namespace yomtest
