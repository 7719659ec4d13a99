// A peer's connection to the main exchange: its Hello with the admission secret and its Attach,
// the Welcome that numbers it, and the channel that the main exchange offers.
#include "exchange_core.h"

#include <memory>
#include <string>
#include <vector>

#include "now_ms.h"
#include "poller.h"
#include "shared_channel.h"
#include "wire.h"
#include "yom/error.h"

namespace yom::detail {
namespace {

// One limit for the Welcome and the channel offer together, not for each of them.
constexpr int kWelcomeWaitMs = 10000;

// Takes exactly two digits per byte, high digit first: "1f" gives 1 * 16 + 15 = 31. On a bad
// digit, bytes keeps what was converted before it, so the result counts only when this returns
// true.
bool FromHex(const std::string& text, std::vector<std::uint8_t>& bytes) {
    if (text.size() != 2 * frame::kSecretSize) {
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = wire::HexDigit(text[i]);
        const int low = wire::HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

// Returns only when all bytes are handed to the socket. A full socket reports 0, and the poller
// then waits for room, 100 ms at most before the next try.
void SendAll(Socket& socket, const std::uint8_t* data, std::size_t size) {
    Poller poller;
    while (size > 0) {
        long sent = socket.Send(data, size);
        if (sent < 0) {
            throw Error(ErrorKind::Transport, "the exchange closed the connection");
        }
        if (sent == 0) {
            poller.Clear();
            poller.Add(socket, true);
            poller.Wait(100);
            continue;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

// received: takes a descriptor that comes with the bytes (Linux).
void ReceiveExactly(Socket& socket, std::uint8_t* data, std::size_t size, std::int64_t deadline,
                    std::intptr_t& received) {
    // Never asks for more than is still missing, so bytes of the next frame stay in the socket:
    // the offer behind the Welcome is left for TakeOffer, and later frames for the Connection.
    Poller poller;
    while (size > 0) {
        long got = socket.Receive(data, size, received);
        if (got < 0) {
            throw Error(ErrorKind::Transport, "the exchange refused the connection");
        }
        if (got == 0) {
            std::int64_t left = deadline - NowMs();
            if (left <= 0) {
                throw Error(ErrorKind::Transport, "the exchange did not answer");
            }
            poller.Clear();
            poller.Add(socket, false);
            poller.Wait(static_cast<int>(left));
            continue;
        }
        data += got;
        size -= static_cast<std::size_t>(got);
    }
}

// The peer's side of the channel that the main exchange offers after its Welcome, or null when
// it offers none or one that is not usable; then the frames stay on the socket.
std::unique_ptr<SharedChannel> TakeOffer(Socket& socket, std::int64_t deadline) {
    std::uint8_t offer[frame::kLengthSize + frame::kOfferBody];
    std::intptr_t received = -1;
    try {
        ReceiveExactly(socket, offer, sizeof(offer), deadline, received);
    } catch (const Error&) {
        // The descriptor may have come with the first bytes, before the rest failed to arrive.
        DiscardReceived(received);
        throw;
    }
    // Byte 4, right after the length, is the frame type; the capacity follows at 5 and a second
    // number for the channel at 9.
    if (wire::Get32(offer) != frame::kOfferBody || offer[4] != frame::kOffer) {
        DiscardReceived(received);
        throw Error(ErrorKind::Transport, "the exchange answered with something else");
    }
    std::uint32_t capacity = wire::Get32(offer + 5);
    if (capacity == 0) {
        DiscardReceived(received);
        return nullptr;
    }
    try {
        return std::make_unique<SharedChannel>(received, wire::Get32(offer + 9), capacity);
    } catch (const Error&) {
        return nullptr;
    }
}

}  // namespace

// Does the whole handshake on the calling thread, with the I/O thread stopped, so nothing else
// reads the socket. A failure on the way throws before the connection table, the exchange id or
// m_active change, and the exchange stays inactive.
void ExchangeCore::ConnectToMain(const std::string& port, const std::string& secretText) {
    if (m_active.load()) {
        throw Error(ErrorKind::Misuse, "the exchange is already active");
    }
    m_io.Stop();
    std::lock_guard<std::mutex> lock(m_lock);
    // Asked again under the lock, since another thread may have activated the exchange after the
    // first check.
    if (m_active.load()) {
        throw Error(ErrorKind::Misuse, "the exchange is already active");
    }
    std::vector<std::uint8_t> secret;
    if (!FromHex(secretText, secret)) {
        throw Error(ErrorKind::Transport, "no admission secret in the environment");
    }
    Socket socket = ConnectToPort(port);
    const std::uint32_t mainProcess = PeerProcess(socket);
    // Hello, then Attach, which asks for a shared-memory channel.
    std::uint8_t hello[2 * frame::kLengthSize + frame::kHelloBody + frame::kAttachBody];
    wire::Put32(hello, frame::kHelloBody);
    hello[4] = frame::kHello;
    wire::Put16(hello + 5, frame::kVersion);
    std::memcpy(hello + 7, secret.data(), frame::kSecretSize);
    // The second frame starts right behind the first in the same buffer, so both go out with one
    // SendAll.
    std::uint8_t* attach = hello + frame::kLengthSize + frame::kHelloBody;
    wire::Put32(attach, frame::kAttachBody);
    attach[4] = frame::kAttach;
    wire::Put32(attach + 5, CurrentProcessId());
    SendAll(socket, hello, sizeof(hello));
    std::uint8_t welcome[frame::kLengthSize + frame::kWelcomeBody];
    std::int64_t deadline = NowMs() + kWelcomeWaitMs;
    std::intptr_t none = -1;
    ReceiveExactly(socket, welcome, sizeof(welcome), deadline, none);
    DiscardReceived(none);
    if (wire::Get32(welcome) != frame::kWelcomeBody || welcome[4] != frame::kWelcome) {
        throw Error(ErrorKind::Transport, "the exchange answered with something else");
    }
    std::unique_ptr<SharedChannel> channel = TakeOffer(socket, deadline);
    // Sent only once the channel is usable, and before the Connection exists, so no frame written
    // through the connection can get ahead of it on the socket.
    if (channel != nullptr) {
        std::uint8_t switching[frame::kLengthSize + frame::kSwitchBody];
        wire::Put32(switching, frame::kSwitchBody);
        switching[4] = frame::kSwitch;
        SendAll(socket, switching, sizeof(switching));
    }
    yu::SmartPtr<Connection> connection(new Connection(
        std::move(socket), NextHost(), Connection::State::Open, IoWake(), std::move(channel)));
    // The Welcome holds this exchange's own id at 5 and the main exchange's id at 9.
    connection->SetPeerExchange(wire::Get32(welcome + 9));
    connection->SetPeerProcess(mainProcess);
    m_byExchange[connection->PeerExchange()] = connection;
    m_exchangeId.store(wire::Get32(welcome + 5));
    m_isMain = false;
    // Set after the connection and the id are stored, so a thread that sees the exchange active
    // finds both in place.
    m_active.store(true);
    ++m_generation;
    m_io.Start();
}

}  // namespace yom::detail
