// Admission: a new connection is held apart until it presents the exchange's secret in a Hello
// frame; a wrong secret, anything else first, or silence for too long closes it.
#include <algorithm>

#include "exchange_core.h"
#include "now_ms.h"
#include "wire.h"

namespace yom::detail {
namespace {

constexpr std::size_t kMaxAdmitting = 32;
// Peers admitted at once: with the wake event, the listener and the connections being admitted,
// the I/O thread then waits on at most the 64 handles that a Windows wait takes.
constexpr std::size_t kMaxPeers = 30;
constexpr std::int64_t kAdmissionMs = 5000;

bool SecretsEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) noexcept {
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < size; ++i) {
        difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace

bool ExchangeCore::Admit(Connection& connection, const std::uint8_t* body, std::size_t size) {
    if (body[0] != frame::kHello || size != frame::kHelloBody ||
        wire::Get16(body + 1) != frame::kVersion) {
        return false;
    }
    std::uint32_t id;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_active.load() || m_secret.size() != frame::kSecretSize ||
            !SecretsEqual(body + 3, m_secret.data(), frame::kSecretSize) ||
            m_byExchange.size() >= kMaxPeers) {
            return false;
        }
        id = m_nextPeerId++;
        connection.SetPeerExchange(id);
        connection.SetOpen();
        m_byExchange[id] = yu::SmartPtr<Connection>(&connection);
        m_admitting.erase(
            std::remove_if(m_admitting.begin(), m_admitting.end(),
                           [&](const auto& entry) { return entry.first.get() == &connection; }),
            m_admitting.end());
        ++m_generation;
    }
    std::uint8_t welcome[frame::kWelcomeBody];
    welcome[0] = frame::kWelcome;
    wire::Put32(welcome + 1, id);
    wire::Put32(welcome + 5, m_exchangeId.load());
    return connection.WriteFrame(welcome, sizeof(welcome), true);
}

void ExchangeCore::AcceptPending() {
    for (;;) {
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
        yu::SmartPtr<Connection> connection(
            new Connection(std::move(socket), NextHost(), Connection::State::Admitting, m_ioWake));
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_admitting.size() < kMaxAdmitting) {
            m_admitting.emplace_back(connection, NowMs() + kAdmissionMs);
        }
    }
}

void ExchangeCore::ExpireAdmissions(std::int64_t now) {
    std::vector<yu::SmartPtr<Connection>> expired;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_admitting.begin(); it != m_admitting.end();) {
            if (it->second <= now) {
                expired.push_back(it->first);
                it = m_admitting.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& connection : expired) {
        connection->Close();
    }
}

}  // namespace yom::detail
