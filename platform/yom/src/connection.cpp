/*
 * Manages a connection's life around its frame traffic: finding it by host number, deciding who
 * may read it, keeping its per-interface tables and taking it down. Readers bracket their work
 * with TryClaim and Release, and the I/O thread stays off through ExcludeIfClaimed until the
 * release signals it. The end comes in two steps: Close marks the state and drops output and peer
 * tables, then ReleaseTransport, with the claim held, frees the socket, channel and input.
 */
#include "connection.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "process_proof.h"

namespace yom::detail {
namespace {

// The connections alive, by host number.
struct Registry {
    std::mutex lock;
    std::unordered_map<std::uint32_t, Connection*> byHost;
};

Registry& TheRegistry() {
    static Registry* const registry = new Registry();  // outlives every connection
    return *registry;
}

}  // namespace

Connection::Connection(Socket socket, std::uint32_t host, State state, WakeEvent& ioWake,
                       std::unique_ptr<SharedChannel> channel)
    : m_socket(std::move(socket)),
      m_host(host),
      m_peerExchange(0),
      m_state(state),
      m_ioWake(ioWake),
      m_reader(nullptr),
      m_readDepth(0),
      m_ioExcluded(false),
      m_in(kReadChunk),
      m_inStart(0),
      m_inEnd(0),
      m_unfinished(false),
      m_channel(std::move(channel)),
      m_ringInput(false),
      m_peerEnded(false),
      m_wakesWait(false),
      m_attachAnswered(false),
      m_ringOutput(m_channel != nullptr),
      m_switchAt(kNoSwitch),
      m_wakeOwed(false),
      m_out(2 * kFlushThreshold),
      m_written(0),
      m_sending(2 * kFlushThreshold),
      m_sendingStart(0),
      m_sent(0),
      m_flushRequested(false),
      m_socketFull(false),
      m_writes(0),
      m_writesSeen(0),
      m_deferrals(0),
      m_failed(false) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    // A newer connection with the same host number replaces the older one's entry.
    registry.byHost[m_host] = this;
}

Connection::~Connection() {
    Unregister();
}

// Leaves the registry before destruction begins, so that OfHost cannot hand out an object being
// destroyed. The destructor's second Unregister then finds nothing to do.
bool Connection::ZeroReferenceCountHook() {
    Unregister();
    return true;
}

void Connection::Unregister() noexcept {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    const auto found = registry.byHost.find(m_host);
    // The entry may belong to a newer connection of the same host by now, which must stay
    // registered.
    if (found != registry.byHost.end() && found->second == this) {
        registry.byHost.erase(found);
    }
}

std::size_t Connection::Live() noexcept {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    return registry.byHost.size();
}

yu::SmartPtr<Connection> Connection::OfHost(std::uint32_t host) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    const auto found = registry.byHost.find(host);
    // At 0 the connection is going (its hook waits for this lock to take it out).
    if (found == registry.byHost.end() || found->second->GetReferenceCount() == 0) {
        return nullptr;
    }
    // The reference is taken under the registry lock. Unregister needs that lock too, so the
    // connection cannot be destroyed between the lookup and this line.
    return yu::SmartPtr<Connection>(found->second);
}

// Only the holder changes m_readDepth, so it needs no atomic. A nested claim raises it from 1 to
// 2, and the claim is free again after as many calls of Release.
bool Connection::TryClaim(const void* holder) noexcept {
    const void* current = m_reader.load(std::memory_order_acquire);
    if (current == holder) {
        ++m_readDepth;
        return true;
    }
    const void* expected = nullptr;
    if (m_reader.compare_exchange_strong(expected, holder, std::memory_order_acq_rel)) {
        m_readDepth = 1;
        return true;
    }
    return false;
}

void Connection::Release(const void* holder) noexcept {
    if (m_reader.load(std::memory_order_relaxed) != holder || --m_readDepth > 0) {
        return;
    }
    // Whoever reads next sleeps on the socket, the I/O thread at least: the peer wakes it.
    bool ringInput = !PrepareToSleep();
    // The order pairs with ExcludeIfClaimed: here m_reader is cleared and then m_ioExcluded read,
    // there m_ioExcluded is set and then m_reader read again. With sequential consistency at least
    // one side sees the other's store, so the I/O thread is not left waiting for a claim that is
    // gone.
    m_reader.store(nullptr, std::memory_order_seq_cst);
    // The I/O thread reads on: it waits for this claim, must finish what a handler left or
    // what came into the ring, or releases the transport of the closed connection.
    if (m_ioExcluded.exchange(false, std::memory_order_seq_cst) || Unfinished() || ringInput ||
        GetState() == State::Closed) {
        m_ioWake.Signal();
    }
}

bool Connection::ExcludeIfClaimed(const void* ioHolder) noexcept {
    const void* current = m_reader.load(std::memory_order_seq_cst);
    if (current == nullptr || current == ioHolder) {
        return false;
    }
    m_ioExcluded.store(true, std::memory_order_seq_cst);
    // The claim may have been released before the store above, with no signal to follow, so this
    // second look decides.
    current = m_reader.load(std::memory_order_seq_cst);
    return current != nullptr && current != ioHolder;
}

void Connection::StoreTable(const std::string& interfaceName,
                            std::map<std::string, std::uint16_t> table) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_peerTables[interfaceName] = std::move(table);
}

bool Connection::CopyTable(const std::string& interfaceName,
                           std::map<std::string, std::uint16_t>& out) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    auto found = m_peerTables.find(interfaceName);
    if (found == m_peerTables.end()) {
        return false;
    }
    out = found->second;
    return true;
}

bool Connection::MarkAnnounced(const std::string& interfaceName) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    return m_announced.insert(interfaceName).second;
}

RebindTable* Connection::FindRebindTable(const std::string& interfaceName) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    const auto found = m_rebindTables.find(interfaceName);
    return found != m_rebindTables.end() ? found->second.get() : nullptr;
}

RebindTable* Connection::KeepRebindTable(const std::string& interfaceName,
                                         std::unique_ptr<RebindTable> table) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    // Two threads may both have found no table and built one. The first to get here has its table
    // kept, the other's is destroyed with the argument, and both get the same pointer.
    std::unique_ptr<RebindTable>& kept = m_rebindTables[interfaceName];
    if (!kept) {
        kept = std::move(table);
    }
    return kept.get();
}

bool Connection::Close() noexcept {
    // The exchange lets exactly one caller see the change to Closed, and that one does the
    // cleanup.
    if (m_state.exchange(State::Closed, std::memory_order_acq_rel) == State::Closed) {
        return false;
    }
    m_socket.Disconnect();
    // The buffers are swapped into locals, so that their memory is freed after both locks are
    // released.
    ByteBuffer sending(0);
    ByteBuffer out(0);
    {
        std::lock_guard<std::mutex> flushing(m_sendLock);
        std::lock_guard<SpinMutex> writing(m_writeLock);
        m_sending.Swap(sending);
        m_out.Swap(out);
        m_sendingStart = 0;
    }
    std::map<std::string, std::map<std::string, std::uint16_t>> tables;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        m_peerTables.swap(tables);
    }
    // A question being asked now is dropped by its asker, which sees the connection closed.
    std::unique_lock<std::mutex> asking(m_question.lock, std::try_to_lock);
    if (asking.owns_lock()) {
        m_question.pipe.reset();
    }
    return true;
}

void Connection::ReleaseTransport() noexcept {
    std::lock_guard<std::mutex> flushing(m_sendLock);
    m_socket.Close();
    // The flags go off before the channel is destroyed, because HasRingWork and PrepareToSleep use
    // m_channel whenever one is set.
    m_ringInput.store(false);
    m_ringOutput.store(false);
    m_channel.reset();
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<std::uint8_t>().swap(m_in);
    m_inStart = m_inEnd = 0;
}

}  // namespace yom::detail
