/*
 * Runs the process's one exchange: it starts it as main, keeps its connections by exchange number,
 * sends calls and replies over them and shuts it down. m_lock guards the connection table, the
 * admissions, the secret and the endpoint; work that may wait, such as draining or stopping the
 * I/O, is done after it is released. A failed read or write ends in CloseConnection, which removes
 * the peer's entries and fails the calls waiting on it. Calls and replies that carry this
 * exchange's handles are preceded by the selector tables of their interfaces.
 */
#include "exchange_core.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "factory_lookup.h"
#include "message_access.h"
#include "method_tables.h"
#include "thread_context.h"
#include "wire.h"
#include "yom/error.h"

namespace yom::detail {
namespace {

// How long a shutdown waits for a full socket to take the calls written before it.
constexpr int kDrainMilliseconds = 200;

// Whether the main exchange offers its peers shared-memory channels: unless YOM_CHANNEL says
// "socket".
bool SharesMemory() {
    const char* channel = std::getenv("YOM_CHANNEL");
    // Any other value, even an empty one, leaves the channels on.
    return channel == nullptr || std::strcmp(channel, "socket") != 0;
}

std::atomic<bool> g_processEnding{false};

// Shuts the exchange down when the library's static objects go: at process exit, or when the
// library is unloaded.
struct ShutdownAtExit {
    ~ShutdownAtExit() {
        if (!g_processEnding.load()) {
            ExchangeCore::Instance().Shutdown();
        }
    }
};

}  // namespace

ExchangeCore& ExchangeCore::Instance() {
    // The core is never deleted, so code that runs during static destruction still finds it,
    // inactive, after ShutdownAtExit has done its work.
    static ExchangeCore* const core = new ExchangeCore();
    static ShutdownAtExit shutdown;
    return *core;
}

void ExchangeCore::NoteProcessEnding() noexcept {
    g_processEnding.store(true);
}

ExchangeCore::ExchangeCore()
    : m_active(false),
      m_isMain(false),
      m_sharesMemory(false),
      m_exchangeId(0),
      m_nextHost(1),
      m_generation(0),
      m_nextPeerId(frame::kMainExchangeId + 1),
      m_io(*this) {}

bool ExchangeCore::ConfigureAsMain() {
    if (m_active.load()) {
        return false;
    }
    // The I/O may still run here, since losing the main exchange clears m_active without stopping
    // it. It is stopped before m_lock is taken, because its own work needs that lock.
    m_io.Stop();
    std::lock_guard<std::mutex> lock(m_lock);
    // Another thread may have configured the exchange between the first look and the lock.
    if (m_active.load()) {
        return false;
    }
    try {
        // The secret reaches m_secret only once the endpoint is open. When a step throws Error,
        // the exchange stays inactive and can be configured again.
        std::vector<std::uint8_t> secret(frame::kSecretSize);
        FillRandom(secret.data(), secret.size());
        m_endpoint = OpenEndpoint();
        m_secret = std::move(secret);
    } catch (const Error&) {
        return false;
    }
    m_isMain = true;
    m_sharesMemory = SharesMemory();
    m_exchangeId.store(frame::kMainExchangeId);
    m_nextPeerId = frame::kMainExchangeId + 1;
    // Set after the role, the secret and the number, so that a thread which sees the exchange
    // active finds them ready.
    m_active.store(true);
    ++m_generation;
    m_io.Start();
    return true;
}

void ExchangeCore::Shutdown() {
    std::vector<yu::SmartPtr<Connection>> connections;
    Endpoint endpoint;
    {
        // What the exchange owns moves into locals under the lock, so that the slow steps below
        // run without it and later callers find an inactive exchange with no connections.
        std::lock_guard<std::mutex> lock(m_lock);
        m_active.store(false);
        for (auto& entry : m_byExchange) {
            connections.push_back(entry.second);
        }
        m_admissions.TakeAll(connections);
        m_byExchange.clear();
        // clear() alone would leave the secret's bytes in the vector's storage.
        std::fill(m_secret.begin(), m_secret.end(), 0);
        m_secret.clear();
        endpoint = std::move(m_endpoint);
        m_endpoint = Endpoint();
        ++m_generation;
    }
    m_directory.Clear();
    // Pending calls fail as shut down before their connections close; a waiter that saw the
    // close first would report a lost peer. The second pass takes calls begun meanwhile.
    ThreadContext::FailCalls(nullptr, ErrorKind::NotActive, true);
    m_io.Stop();
    // The limit holds for each connection in turn: three full sockets can take 600 ms together.
    for (auto& connection : connections) {
        connection->Drain(kDrainMilliseconds);  // one-way calls written before the shutdown
        // False means that another thread closed the connection first, and the closer is the one
        // to retire it.
        if (connection->Close()) {
            m_io.Retire(connection);
        }
    }
    m_io.LetRetiredGo();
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
    return wire::HexText(m_secret.data(), m_secret.size());
}

yu::SmartPtr<Connection> ExchangeCore::ConnectionToExchange(std::uint32_t exchangeId) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_byExchange.find(exchangeId);
    return found == m_byExchange.end() ? nullptr : found->second;
}

void ExchangeCore::OpenConnections(std::vector<yu::SmartPtr<Connection>>& out) {
    out.clear();
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& entry : m_byExchange) {
        out.push_back(entry.second);
    }
}

// May run more than once for a connection, as both a reader and a writer can find it broken: only
// the call that closed it retires it, and later removals find nothing. The caller must not hold
// m_lock.
void ExchangeCore::CloseConnection(Connection& connection) {
    bool closing = connection.Close();
    bool lostMain = false;
    // Erasing the table entry may drop the last other reference, and the connection is still used
    // below.
    yu::SmartPtr<Connection> keep(&connection);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_byExchange.find(connection.PeerExchange());
        // Compared by pointer, so that a different connection under the same number keeps its
        // entry.
        if (found != m_byExchange.end() && found->second.get() == &connection) {
            m_byExchange.erase(found);
            // An exchange that is not main turns inactive when it loses its registered connection,
            // and the flag makes FailCalls treat the loss accordingly.
            lostMain = !m_isMain && m_active.load();
            if (lostMain) {
                m_active.store(false);
            }
        }
        m_admissions.Remove(connection);
        ++m_generation;
    }
    // Number 0 means that the peer was given none, so it has no publications to withdraw.
    if (connection.PeerExchange() != 0) {
        m_directory.Withdraw(connection.PeerExchange());
    }
    if (closing) {
        m_io.Retire(keep);
    }
    ThreadContext::FailCalls(&connection, ErrorKind::ConnectionLost, lostMain);
}

void ExchangeCore::Service(Connection& connection, FrameHandler& handler) {
    if (!connection.Flush()) {
        CloseConnection(connection);
        return;
    }
    Read(connection, handler);
}

void ExchangeCore::Read(Connection& connection, FrameHandler& handler) {
    // The destructor reports the end of the read even when a handler throws, and on a failed read
    // only after CloseConnection.
    struct ReadEnd {
        FrameHandler& handler;
        ~ReadEnd() { handler.OnReadEnd(); }
    } end{handler};
    if (!connection.ReadFrames(handler)) {
        CloseConnection(connection);
    }
}

// The references in out keep the connections alive while the caller polls without m_lock. The
// listener index is written only for a main exchange with a valid listener, so the caller must
// give it a starting value.
std::int64_t ExchangeCore::CollectIoConnections(std::vector<yu::SmartPtr<Connection>>& out,
                                                Poller& poller, std::size_t& listener) {
    out.clear();
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& entry : m_byExchange) {
        out.push_back(entry.second);
    }
    m_admissions.AppendTo(out);
    if (m_isMain && m_endpoint.listener.Valid()) {
        listener = poller.Add(m_endpoint.listener, false);
    }
    return m_admissions.NearestDeadline();
}

bool ExchangeCore::SendCall(Connection& connection, std::uint32_t target, const Message& message,
                            std::uint32_t callId, std::uint32_t replyContext, bool flushNow,
                            std::atomic<std::uint64_t>* frameEnd) {
    if (MessageAccess::HasHandles(message)) {
        // The tables are written before the call on the same connection, so the peer reads them
        // before the handles that need them.
        AnnounceTables(connection, message.Data(), message.Size());
    }
    if (!connection.WriteCall(target, message, callId, replyContext, flushNow, frameEnd)) {
        CloseConnection(connection);
        return false;
    }
    return true;
}

bool ExchangeCore::SendReply(Connection& connection, std::uint32_t callId,
                             std::uint32_t replyContext, MessageStatus status,
                             const std::uint8_t* values, std::size_t size) {
    AnnounceTables(connection, values, size);
    if (!connection.WriteReply(callId, replyContext, status, values, size)) {
        CloseConnection(connection);
        return false;
    }
    return true;
}

// The selector tables of the interfaces of this exchange's handles in the values go first, once
// per interface and connection.
void ExchangeCore::AnnounceTables(Connection& connection, const std::uint8_t* values,
                                  std::size_t size) {
    // ReadHandle moves position past a handle, SkipValue past any other value. Bytes that neither
    // can read end the walk, and an empty reply does not enter it.
    std::size_t position = 0;
    while (position < size) {
        HandleValue handle;
        if (ReadHandle(values, size, position, handle)) {
            // Null handles and handles of other exchanges need no table from here.
            if (handle.object != 0 && handle.exchange == ExchangeId() &&
                !handle.interfaceName.empty()) {
                AnnounceTable(connection, handle.interfaceName);
            }
            continue;
        }
        std::uint8_t type;
        if (!SkipValue(values, size, position, type)) {
            return;
        }
    }
}

void ExchangeCore::AnnounceTable(Connection& connection, const yu::Symbol& interfaceName) {
    // Marked before the table is built, so two threads cannot both announce it. An interface
    // without a factory is marked too and not looked up again for this connection.
    if (!connection.MarkAnnounced(interfaceName.str())) {
        return;
    }
    ProxyFactory* factory = FactoryOf(interfaceName);
    if (factory == nullptr) {
        return;
    }
    MessagePtr table(new Message());
    WriteTableFrame(interfaceName, *factory, *table);
    // No flush is asked for, since the call or reply written next decides when the output goes.
    connection.WriteFrame(table->Data(), table->Size(), false);
}

}  // namespace yom::detail
