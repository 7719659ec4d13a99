// The main exchange's admission of connections: accepting a few at a time, the Hello with the
// secret, the time limit of those that wait, and the answer to a peer's Attach.
#include "exchange_core.h"

#include "now_ms.h"
#include "wire.h"

namespace yom::detail {
namespace {

// Peers admitted at once: with the wake event, the listener and the connections being admitted,
// the I/O thread then waits on at most the 64 handles that a Windows wait takes.
constexpr std::size_t kMaxPeers = 30;
constexpr std::size_t kAcceptsPerTurn = 8;

}  // namespace

void ExchangeCore::AcceptPending(std::vector<yu::SmartPtr<Connection>>& accepted) {
    // A few at a time, so that connections opened without end cannot keep the I/O thread from
    // reading the ones it has.
    while (accepted.size() < kAcceptsPerTurn) {
        Socket socket;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_endpoint.listener.Valid()) {
                return;
            }
            socket = Accept(m_endpoint.listener);
        }
        if (!socket.Valid()) {
            return;
        }
        if (!PeerIsSameUser(socket)) {
            continue;
        }
        const std::uint32_t process = PeerProcess(socket);
        yu::SmartPtr<Connection> connection(
            new Connection(std::move(socket), NextHost(), Connection::State::Admitting, IoWake()));
        connection->SetPeerProcess(process);
        yu::SmartPtr<Connection> pushedOut;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            pushedOut = m_admissions.Add(connection, NowMs());
        }
        accepted.push_back(connection);
        if (pushedOut) {
            CloseConnection(*pushedOut);
        }
    }
}

void ExchangeCore::ExpireAdmissions(std::int64_t now) {
    std::vector<yu::SmartPtr<Connection>> expired;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_admissions.TakeExpired(now, expired);
    }
    for (auto& connection : expired) {
        CloseConnection(*connection);
    }
}

bool ExchangeCore::AnswerAttach(Connection& connection, const std::uint8_t* body,
                                std::size_t size) {
    if (!m_isMain || size != frame::kAttachBody) {
        return false;
    }
    return connection.AnswerAttach(wire::Get32(body + 1), m_sharesMemory);
}

bool ExchangeCore::Admit(Connection& connection, const std::uint8_t* body, std::size_t size) {
    if (body[0] != frame::kHello || size != frame::kHelloBody ||
        wire::Get16(body + 1) != frame::kVersion) {
        return false;
    }
    std::uint32_t id;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_active.load() || m_secret.size() != frame::kSecretSize ||
            !wire::SameBytes(body + 3, m_secret.data(), frame::kSecretSize) ||
            m_byExchange.size() >= kMaxPeers) {
            return false;
        }
        id = m_nextPeerId++;
        connection.SetPeerExchange(id);
        connection.SetOpen();
        m_byExchange[id] = yu::SmartPtr<Connection>(&connection);
        m_admissions.Remove(connection);
        ++m_generation;
    }
    std::uint8_t welcome[frame::kWelcomeBody];
    welcome[0] = frame::kWelcome;
    wire::Put32(welcome + 1, id);
    wire::Put32(welcome + 5, m_exchangeId.load());
    return connection.WriteFrame(welcome, sizeof(welcome), true);
}

}  // namespace yom::detail
