#include "exchange_core.h"

#include <algorithm>
#include <cstring>

#include "frame_router.h"
#include "now_ms.h"
#include "poller.h"
#include "thread_context.h"
#include "wire.h"
#include "yom/error.h"

namespace yom::detail {
namespace {

constexpr int kWelcomeWaitMs = 10000;
// How long a shutdown waits for a full socket to take the calls written before it.
constexpr int kDrainMilliseconds = 200;

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

bool FromHex(const std::string& text, std::vector<std::uint8_t>& bytes) {
    auto value = [](char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    if (text.size() != 2 * frame::kSecretSize) {
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = value(text[i]);
        int low = value(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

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

void ReceiveExactly(Socket& socket, std::uint8_t* data, std::size_t size, std::int64_t deadline) {
    Poller poller;
    while (size > 0) {
        long received = socket.Receive(data, size);
        if (received < 0) {
            throw Error(ErrorKind::Transport, "the exchange refused the connection");
        }
        if (received == 0) {
            std::int64_t left = deadline - NowMs();
            if (left <= 0) {
                throw Error(ErrorKind::Transport, "the exchange did not answer");
            }
            poller.Clear();
            poller.Add(socket, false);
            poller.Wait(static_cast<int>(left));
            continue;
        }
        data += received;
        size -= static_cast<std::size_t>(received);
    }
}

}  // namespace

ExchangeCore& ExchangeCore::Instance() {
    static ExchangeCore core;
    return core;
}

ExchangeCore::ExchangeCore()
    : m_active(false),
      m_isMain(false),
      m_exchangeId(0),
      m_nextHost(1),
      m_generation(0),
      m_nextPeerId(frame::kMainExchangeId + 1),
      m_nextObjectId(1),
      m_ioStop(false) {}

ExchangeCore::~ExchangeCore() {
    Shutdown();
}

bool ExchangeCore::ConfigureAsMain() {
    if (m_active.load()) {
        return false;
    }
    StopIo();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_active.load()) {
        return false;
    }
    try {
        std::vector<std::uint8_t> secret(frame::kSecretSize);
        FillRandom(secret.data(), secret.size());
        m_endpoint = OpenEndpoint();
        m_secret = std::move(secret);
    } catch (const Error&) {
        return false;
    }
    m_isMain = true;
    m_exchangeId.store(frame::kMainExchangeId);
    m_nextPeerId = frame::kMainExchangeId + 1;
    m_active.store(true);
    ++m_generation;
    StartIo();
    return true;
}

void ExchangeCore::ConnectToMain(const std::string& port, const std::string& secretText) {
    if (m_active.load()) {
        throw Error(ErrorKind::Misuse, "the exchange is already active");
    }
    StopIo();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_active.load()) {
        throw Error(ErrorKind::Misuse, "the exchange is already active");
    }
    std::vector<std::uint8_t> secret;
    if (!FromHex(secretText, secret)) {
        throw Error(ErrorKind::Transport, "no admission secret in the environment");
    }
    Socket socket = ConnectToPort(port);
    std::uint8_t hello[frame::kLengthSize + frame::kHelloBody];
    wire::Put32(hello, frame::kHelloBody);
    hello[4] = frame::kHello;
    wire::Put16(hello + 5, frame::kVersion);
    std::memcpy(hello + 7, secret.data(), frame::kSecretSize);
    SendAll(socket, hello, sizeof(hello));
    std::uint8_t welcome[frame::kLengthSize + frame::kWelcomeBody];
    ReceiveExactly(socket, welcome, sizeof(welcome), NowMs() + kWelcomeWaitMs);
    if (wire::Get32(welcome) != frame::kWelcomeBody || welcome[4] != frame::kWelcome) {
        throw Error(ErrorKind::Transport, "the exchange answered with something else");
    }
    yu::SmartPtr<Connection> connection(
        new Connection(std::move(socket), NextHost(), Connection::State::Open, m_ioWake));
    connection->SetPeerExchange(wire::Get32(welcome + 9));
    m_byExchange[connection->PeerExchange()] = connection;
    m_exchangeId.store(wire::Get32(welcome + 5));
    m_isMain = false;
    m_active.store(true);
    ++m_generation;
    StartIo();
}

void ExchangeCore::Shutdown() {
    std::vector<yu::SmartPtr<Connection>> connections;
    Endpoint endpoint;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_active.store(false);
        for (auto& entry : m_byExchange) {
            connections.push_back(entry.second);
        }
        for (auto& entry : m_admitting) {
            connections.push_back(entry.first);
        }
        m_byExchange.clear();
        m_admitting.clear();
        m_directory.clear();
        std::fill(m_secret.begin(), m_secret.end(), 0);
        m_secret.clear();
        endpoint = std::move(m_endpoint);
        m_endpoint = Endpoint();
        ++m_generation;
    }
    // Pending calls fail as shut down before their connections close; a waiter that saw the
    // close first would report a lost peer. The second pass takes calls begun meanwhile.
    ThreadContext::FailCalls(nullptr, ErrorKind::NotActive, true);
    StopIo();
    for (auto& connection : connections) {
        connection->Drain(kDrainMilliseconds);  // one-way calls written before the shutdown
        connection->Close();
    }
    ThreadContext::FailCalls(nullptr, ErrorKind::NotActive, true);
    CloseEndpoint(endpoint);
    m_exchangeId.store(0);
}

std::string ExchangeCore::Port() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_active.load() && m_isMain ? m_endpoint.port : std::string();
}

std::string ExchangeCore::SecretText() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_active.load() || !m_isMain) {
        throw Error(ErrorKind::NotActive, "no main exchange is active");
    }
    return ToHex(m_secret);
}

std::uint32_t ExchangeCore::RegisterObject(ManagedObject* object) {
    std::lock_guard<std::mutex> lock(m_objectsLock);
    std::uint32_t id = m_nextObjectId++;
    if (m_nextObjectId == 0) {
        m_nextObjectId = 1;
    }
    m_objects[id] = object;
    return id;
}

void ExchangeCore::UnregisterObject(std::uint32_t id) noexcept {
    std::lock_guard<std::mutex> lock(m_objectsLock);
    m_objects.erase(id);
}

yu::SmartPtr<ManagedObject> ExchangeCore::FindObject(std::uint32_t id) {
    std::lock_guard<std::mutex> lock(m_objectsLock);
    auto found = m_objects.find(id);
    if (found == m_objects.end() || found->second->GetReferenceCount() == 0) {
        return nullptr;
    }
    return found->second;
}

yu::SmartPtr<Connection> ExchangeCore::ConnectionToExchange(std::uint32_t exchangeId) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_byExchange.find(exchangeId);
    return found == m_byExchange.end() ? nullptr : found->second;
}

yu::SmartPtr<Connection> ExchangeCore::ConnectionForHost(std::uint32_t host) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& entry : m_byExchange) {
        if (entry.second->Host() == host) {
            return entry.second;
        }
    }
    return nullptr;
}

void ExchangeCore::OpenConnections(std::vector<yu::SmartPtr<Connection>>& out) {
    out.clear();
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& entry : m_byExchange) {
        out.push_back(entry.second);
    }
}

void ExchangeCore::CloseConnection(Connection& connection) {
    connection.Close();
    bool lostMain = false;
    yu::SmartPtr<Connection> keep(&connection);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_byExchange.find(connection.PeerExchange());
        if (found != m_byExchange.end() && found->second.get() == &connection) {
            m_byExchange.erase(found);
            lostMain = !m_isMain && m_active.load();
            if (lostMain) {
                m_active.store(false);
            }
        }
        m_admitting.erase(
            std::remove_if(m_admitting.begin(), m_admitting.end(),
                           [&](const auto& entry) { return entry.first.get() == &connection; }),
            m_admitting.end());
        for (auto it = m_directory.begin(); it != m_directory.end();) {
            if (connection.PeerExchange() != 0 &&
                it->second.exchange == connection.PeerExchange()) {
                it = m_directory.erase(it);
            } else {
                ++it;
            }
        }
        ++m_generation;
    }
    ThreadContext::FailCalls(&connection, ErrorKind::ConnectionLost, lostMain);
}

void ExchangeCore::Service(Connection& connection, FrameRouter& router) {
    if (!connection.Flush()) {
        CloseConnection(connection);
        return;
    }
    Read(connection, router);
}

void ExchangeCore::Read(Connection& connection, FrameRouter& router) {
    // However reading ends (a handler may throw), the router keeps no object alive.
    struct Forgetting {
        FrameRouter& router;
        ~Forgetting() { router.Forget(); }
    } forgetting{router};
    if (!connection.ReadFrames(router)) {
        CloseConnection(connection);
    }
}

void ExchangeCore::Publish(const yu::Symbol& className, const yu::Symbol& objectName,
                           const HandleValue& handle) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_directory[{className.str(), objectName.str()}] = handle;
}

bool ExchangeCore::Lookup(const yu::Symbol& className, const yu::Symbol& objectName,
                          HandleValue& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_directory.find({className.str(), objectName.str()});
    if (found == m_directory.end()) {
        return false;
    }
    out = found->second;
    return true;
}

}  // namespace yom::detail
