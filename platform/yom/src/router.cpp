/*
 * Routes incoming frames and runs the thread that watches the connections. A new connection may
 * only greet; after that, calls go to the queue of their target object, replies to the thread
 * context that waits for them, and selector tables to the connection. Outgoing values are scanned
 * for handles of own objects, so that the peer gets an interface's table before the values that
 * need it. The I/O loop works in rounds over copied references, with m_lock guarding the
 * connection lists, and frame handlers return false for a frame that they do not accept.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "answer.h"
#include "exchange_core.h"
#include "managed_access.h"
#include "message_access.h"
#include "queue_core.h"
#include "thread_context.h"
#include "value_codec.h"
#include "wire.h"
#include "yom/proxy_factory.h"
#include "yom/proxy_factory_map.h"
#include "yom/proxy_object.h"
#include "yp/dead_reference.h"

namespace yom::detail {
namespace {

constexpr std::size_t kMaxAdmitting = 32;
constexpr int kGatherMicroseconds = 50;

// Collects the differing bits of all bytes instead of stopping at the first difference, so the
// time taken does not tell how many leading bytes matched. For example, 0x41 against 0x43 leaves
// 0x02 set, whatever follows. Both buffers must hold size bytes.
bool SecretsEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) noexcept {
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < size; ++i) {
        difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    }
    return difference == 0;
}

ProxyFactory* FactoryOf(const yu::Symbol& interfaceName) {
    try {
        // Once the map has been destroyed at unload, the answer is the same as for an interface
        // without a factory.
        return ProxyFactoryMap::Instance().FindFactory(interfaceName);
    } catch (const yp::DeadReference&) {
        return nullptr;
    }
}

}  // namespace

bool ExchangeCore::OnFrame(Connection& connection, const std::uint8_t* body, std::size_t size) {
    // The body must hold at least the kind byte, as its size is not checked here.
    std::uint8_t kind = body[0];
    if (connection.GetState() == Connection::State::Admitting) {
        // Until it is admitted, a connection can do nothing but greet. A second greeting on an
        // open connection ends in the default case below and is refused.
        return kind == frame::kHello && OnHello(connection, body, size);
    }
    switch (kind) {
        case frame::kCall:
            return OnCall(connection, body, size);
        case frame::kReply:
            return OnReply(body, size);
        case frame::kTable:
            return OnTable(connection, body, size);
        default:
            return false;
    }
}

bool ExchangeCore::OnHello(Connection& connection, const std::uint8_t* body, std::size_t size) {
    // The exact length is tested first, so the version and the secret are read only from a body of
    // the expected size.
    if (size != frame::kHelloBody || wire::Get16(body + 1) != frame::kVersion) {
        return false;
    }
    std::uint32_t id;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The length of m_secret is checked before the comparison, which reads kSecretSize bytes
        // from it.
        if (!m_active.load() || m_secret.size() != frame::kSecretSize ||
            !SecretsEqual(body + 3, m_secret.data(), frame::kSecretSize)) {
            return false;
        }
        id = m_nextPeerId++;
        connection.SetPeerExchange(id);
        connection.SetOpen();
        // The map takes its reference before the admitting entry gives up its own. Both happen
        // under one lock, so the I/O loop finds the connection in one list or the other, and
        // ExpireAdmissions cannot close it once it is open.
        m_byExchange[id] = yu::SmartPtr<Connection>(&connection);
        m_admitting.erase(
            std::remove_if(m_admitting.begin(), m_admitting.end(),
                           [&](const auto& entry) { return entry.first.get() == &connection; }),
            m_admitting.end());
        ++m_generation;
    }
    // Sent with the lock released: the id just given to the peer at offset 1, this exchange's own
    // id at offset 5.
    std::uint8_t welcome[frame::kWelcomeBody];
    welcome[0] = frame::kWelcome;
    wire::Put32(welcome + 1, id);
    wire::Put32(welcome + 5, m_exchangeId.load());
    return connection.WriteFrame(welcome, sizeof(welcome), true);
}

// Returns false only for a malformed frame. A call to an object that does not exist is a normal
// event and leaves the connection in use.
bool ExchangeCore::OnCall(Connection& connection, const std::uint8_t* body, std::size_t size) {
    if (size < frame::kCallHeader) {
        return false;
    }
    std::uint32_t target = wire::Get32(body + 1);
    std::uint16_t tableIndex = wire::Get16(body + 5);
    std::uint16_t method = wire::Get16(body + 7);
    bool twoWay = (body[9] & frame::kFlagNeedsReply) != 0;
    std::uint32_t callId = wire::Get32(body + 10);
    std::uint32_t replyContext = wire::Get32(body + 14);
    // The flag and the call id must agree: a two-way call with id 0 gives true == true, a one-way
    // call with id 7 gives false == false, and both are refused.
    if (twoWay == (callId == 0)) {
        return false;
    }
    const std::uint8_t* values = body + frame::kCallHeader;
    std::size_t valuesSize = size - frame::kCallHeader;
    if (target == frame::kExchangeObject) {
        OnServiceCall(connection, method, callId, replyContext, values, valuesSize);
        return true;
    }
    yu::SmartPtr<ManagedObject> object = FindObject(target);
    MessageQueue* queue = object ? ManagedAccess::Queue(*object) : nullptr;
    if (queue == nullptr) {
        // Only a two-way caller waits for an answer; a one-way call to a missing object is
        // dropped.
        if (twoWay) {
            SendReply(connection, callId, replyContext, MessageStatus::NoSuchObject, nullptr, 0);
        }
        return true;
    }
    MessagePtr message(new Message());
    MessageAccess::Assign(*message, values, valuesSize);
    MessageAccess::SetMethod(*message, tableIndex, method);
    MessageAccess::SetNeedsReply(*message, twoWay);
    // The origin tells where the answer goes, so a one-way message gets none.
    if (twoWay) {
        MessageAccess::SetOrigin(*message, &connection, callId, replyContext);
    }
    // The reference moves into the queue with the message, which keeps the target alive until
    // delivery.
    QueueCore::Of(*queue).PushMessage(std::move(message), std::move(object));
    return true;
}

bool ExchangeCore::OnReply(const std::uint8_t* body, std::size_t size) {
    // The status byte is limited to the known range before it is cast to MessageStatus below.
    if (size < frame::kReplyHeader ||
        body[9] > static_cast<std::uint8_t>(MessageStatus::HandlerFailed)) {
        return false;
    }
    std::uint32_t callId = wire::Get32(body + 1);
    yu::SmartPtr<ThreadContext> context = ThreadContext::Find(wire::Get32(body + 5));
    // A reply whose thread context is gone, or whose call is not completed by it, is ignored
    // without an error. The wake-up is needed only when another thread waits; if the caller itself
    // is reading this frame, it sees the result on return.
    if (context &&
        context->CompleteCall(callId, static_cast<MessageStatus>(body[9]),
                              body + frame::kReplyHeader, size - frame::kReplyHeader) &&
        !context->IsCurrent()) {
        context->Wake().Signal();
    }
    return true;
}

bool ExchangeCore::OnTable(Connection& connection, const std::uint8_t* body, std::size_t size) {
    const std::uint8_t* values = body + 1;
    std::size_t valuesSize = size - 1;
    std::size_t position = 0;
    const char* text;
    std::size_t length;
    std::uint64_t count;
    // A count that is too large for the payload is refused before the loop starts: 80 bytes of
    // values allow at most 10 entries.
    if (!codec::GetString(values, valuesSize, position, text, length) ||
        !codec::GetScalar(values, valuesSize, position, wire::kUInt32, 4, count) ||
        count > valuesSize / 8) {
        return false;
    }
    // Copied now, because the loop below reuses text and length.
    std::string interfaceName(text, length);
    std::map<std::string, std::uint16_t> table;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t tag;
        if (!codec::GetString(values, valuesSize, position, text, length) ||
            !codec::GetScalar(values, valuesSize, position, wire::kInt16, 2, tag)) {
            return false;
        }
        // If a selector comes twice, the first entry stays. The cast keeps the low 16 bits, so a
        // tag of -1 is stored as 0xFFFF.
        table.emplace(std::string(text, length), static_cast<std::uint16_t>(tag));
    }
    // Reached only when every entry was read, so a malformed table leaves nothing half stored.
    connection.StoreTable(interfaceName, std::move(table));
    return true;
}

// Serves calls addressed to the exchange itself. The values begin with a class name and an object
// name, and named is true only if both could be read. Publishing and lookup work only in the main
// exchange.
void ExchangeCore::OnServiceCall(Connection& connection, std::uint16_t service,
                                 std::uint32_t callId, std::uint32_t replyContext,
                                 const std::uint8_t* values, std::size_t size) {
    std::size_t position = 0;
    const char* text;
    std::size_t length;
    yu::Symbol className;
    yu::Symbol objectName;
    bool named = codec::GetString(values, size, position, text, length);
    if (named) {
        className = yu::Symbol(text, length);
        named = codec::GetString(values, size, position, text, length);
        objectName = yu::Symbol(text, length);
    }
    if (service == frame::kPublish && named && m_isMain) {
        HandleValue handle;
        // The handle must carry the id that this exchange gave to the calling peer, so a peer can
        // publish its own objects but not those of another.
        if (ReadHandle(values, size, position, handle) &&
            handle.exchange == connection.PeerExchange()) {
            Publish(className, objectName, handle);
        }
    }
    if (callId == 0) {
        return;
    }
    if (service != frame::kLookup || !named || !m_isMain) {
        SendReply(connection, callId, replyContext, MessageStatus::NoSuchObject, nullptr, 0);
        return;
    }
    HandleValue found;
    // The handle is sent back as Lookup leaves it, with status Normal.
    Lookup(className, objectName, found);
    MessagePtr reply(new Message());
    WriteHandle(*reply, found);
    SendReply(connection, callId, replyContext, MessageStatus::Normal, reply->Data(),
              reply->Size());
}

bool ExchangeCore::SendCall(Connection& connection, std::uint32_t target, const Message& message,
                            std::uint32_t callId, std::uint32_t replyContext, bool flushNow) {
    // The tables are written before the call, so the selectors come ahead of the handles that
    // refer to them. Messages without handles skip the scan.
    if (MessageAccess::HasHandles(message)) {
        AnnounceTables(connection, message.Data(), message.Size());
    }
    return connection.WriteCall(target, message, callId, replyContext, flushNow);
}

bool ExchangeCore::SendReply(Connection& connection, std::uint32_t callId,
                             std::uint32_t replyContext, MessageStatus status,
                             const std::uint8_t* values, std::size_t size) {
    // There is only a raw buffer here, so it is always scanned; with size 0 the scan ends at once,
    // and values may be null.
    AnnounceTables(connection, values, size);
    return connection.WriteReply(callId, replyContext, status, values, size);
}

// Walks the values one after another and, for a handle of this exchange's own object, sends the
// selector table of its interface, once per connection.
void ExchangeCore::AnnounceTables(Connection& connection, const std::uint8_t* values,
                                  std::size_t size) {
    std::size_t position = 0;
    while (position < size) {
        HandleValue handle;
        // ReadHandle works on a copy of the position, so that SkipValue can start again at the
        // same value if it is not a handle.
        std::size_t at = position;
        if (ReadHandle(values, size, at, handle)) {
            position = at;
            // MarkAnnounced is tested last, so null handles, objects of other exchanges and
            // handles without a name do not mark an interface as announced.
            if (handle.object == 0 || handle.exchange != ExchangeId() ||
                handle.interfaceName.empty() ||
                !connection.MarkAnnounced(handle.interfaceName.str())) {
                continue;
            }
            ProxyFactory* factory = FactoryOf(handle.interfaceName);
            if (factory == nullptr) {
                continue;
            }
            // The layout must match what OnTable reads: the kind byte, the interface name, a
            // 32-bit count, then a selector and a 16-bit tag for each method.
            MessagePtr table(new Message());
            std::uint8_t kind = frame::kTable;
            MessageAccess::Append(*table, &kind, 1);
            codec::PutString(*table, handle.interfaceName.safe_c_str(),
                             handle.interfaceName.length());
            int count = factory->GetMethodCount();
            codec::PutScalar(*table, wire::kUInt32, static_cast<std::uint32_t>(count), 4);
            for (int i = 0; i < count; ++i) {
                yu::Symbol selector = factory->GetMethodName(i);
                codec::PutString(*table, selector.safe_c_str(), selector.length());
                codec::PutScalar(*table, wire::kInt16,
                                 static_cast<std::uint16_t>(factory->GetMethodTag(i)), 2);
            }
            connection.WriteFrame(table->Data(), table->Size(), false);
            continue;
        }
        std::uint8_t type;
        // A value that cannot be skipped ends the scan, as the start of the next one is unknown.
        if (!SkipValue(values, size, position, type)) {
            return;
        }
    }
}

// Yields null for object 0, for an unknown own object and for an exchange that no connection leads
// to; otherwise a proxy stands for the remote object.
yu::SmartPtr<ManagedObject> ExchangeCore::Resolve(const HandleValue& handle,
                                                  const yu::Symbol& expectedInterface) {
    if (handle.object == 0) {
        return nullptr;
    }
    if (handle.exchange == ExchangeId()) {
        return FindObject(handle.object);
    }
    yu::SmartPtr<Connection> connection = ConnectionToExchange(handle.exchange);
    if (!connection) {
        return nullptr;
    }
    const yu::Symbol& name =
        handle.interfaceName.empty() ? expectedInterface : handle.interfaceName;
    return MakeReference(*connection, handle.exchange, handle.object, name, handle.offset);
}

// Makes the proxy through the interface's factory, which is given the connection's host, or makes
// a plain one if there is no name. Returns null when the factory is missing or makes nothing.
yu::SmartPtr<ManagedObject> ExchangeCore::MakeReference(Connection& connection,
                                                        std::uint32_t exchangeId,
                                                        std::uint32_t objectId,
                                                        const yu::Symbol& interfaceName,
                                                        std::int16_t offset) {
    ProxyObject* proxy = nullptr;
    if (interfaceName.empty()) {
        proxy = new ProxyObject(offset, nullptr);
    } else {
        ProxyFactory* factory = FactoryOf(interfaceName);
        proxy = factory != nullptr ? factory->CreateProxy(offset, connection.Host()) : nullptr;
    }
    if (proxy == nullptr) {
        return nullptr;
    }
    // Owned from here on, also while BindRemote ties it to the connection and the remote ids.
    yu::SmartPtr<ManagedObject> reference(proxy);
    ManagedAccess::BindRemote(*proxy, connection, exchangeId, objectId);
    return reference;
}

void ExchangeCore::StartIo() {
    // Cleared before the thread starts, or a loop started after StopIo would end at once. An
    // earlier thread must have been joined or detached by then, since assigning to a joinable
    // std::thread terminates the program.
    m_ioStop.store(false);
    m_io = std::thread([this] { IoLoop(); });
}

void ExchangeCore::StopIo() {
    if (!m_io.joinable()) {
        return;
    }
    // Set before the signal, so that the loop finds the flag when the signal ends its wait.
    m_ioStop.store(true);
    m_ioWake.Signal();
    // A thread cannot join itself. When the stop comes from the I/O thread, it is detached and
    // leaves the loop at its next look at m_ioStop.
    if (m_io.get_id() == std::this_thread::get_id()) {
        m_io.detach();
    } else {
        m_io.join();
    }
}

// Each round copies the connection lists, writes out requested output, waits on the sockets, then
// accepts, services and expires.
void ExchangeCore::IoLoop() {
    Poller poller;
    while (!m_ioStop.load()) {
        m_ioConnections.clear();
        std::size_t listener = SIZE_MAX;
        poller.Clear();
        poller.Add(m_ioWake);
        std::int64_t nearestDeadline = -1;
        {
            // The references are copied under the lock and used without it, which keeps the
            // connections alive for the round even if they leave the lists.
            std::lock_guard<std::mutex> lock(m_lock);
            for (auto& entry : m_byExchange) {
                m_ioConnections.push_back(entry.second);
            }
            for (auto& entry : m_admitting) {
                m_ioConnections.push_back(entry.first);
                if (nearestDeadline < 0 || entry.second < nearestDeadline) {
                    nearestDeadline = entry.second;
                }
            }
            if (m_isMain && m_endpoint.listener.Valid()) {
                listener = poller.Add(m_endpoint.listener, false);
            }
        }
        m_ioWatched.clear();
        bool flushing = false;
        // The requests are only looked at here, not taken, so there is one pause for the whole
        // round however many connections want a flush.
        for (auto& connection : m_ioConnections) {
            flushing = flushing || connection->FlushRequested();
        }
        if (flushing) {
            // Let the writers of one-way calls gather a batch.
            std::this_thread::sleep_for(std::chrono::microseconds(kGatherMicroseconds));
        }
        for (auto& connection : m_ioConnections) {
            // A connection whose flush fails is closed and left out of this round's wait.
            if (connection->TakeFlushRequest() && !connection->Flush()) {
                CloseConnection(*connection);
                continue;
            }
            // A connection that is claimed elsewhere is not polled here, so its claimant can read
            // it without this thread competing for the input.
            if (connection->ExcludeIfClaimed(this)) {
                continue;
            }
            m_ioWatched.emplace_back(
                connection, poller.Add(connection->GetSocket(), connection->HasPendingOutput()));
        }
        // Without admissions the wait has no limit. With a deadline of 12000 it is 2500 at time
        // 9500 and 0 at time 12100, so a deadline that has passed still lets the round run and
        // expire it.
        int timeout = -1;
        if (nearestDeadline >= 0) {
            std::int64_t left = nearestDeadline - NowMs();
            timeout = left < 0 ? 0 : static_cast<int>(left);
        }
        poller.Wait(timeout);
        // Lowered before the next round reads the lists and flush requests, so a signal raised
        // after this point ends the next wait.
        m_ioWake.Consume();
        if (m_ioStop.load()) {
            break;
        }
        if (listener != SIZE_MAX && poller.Readable(listener)) {
            AcceptPending();
        }
        for (auto& watched : m_ioWatched) {
            Connection& connection = *watched.first;
            // The claim may have been taken by another since the wait began; the connection is
            // then skipped for this round.
            if ((poller.Readable(watched.second) || poller.Writable(watched.second)) &&
                connection.TryClaim(this)) {
                Service(connection);
                connection.Release(this);
            }
        }
        ExpireAdmissions(NowMs());
    }
    // Drops the references that the last round kept, so the ended loop holds no connection alive.
    m_ioConnections.clear();
    m_ioWatched.clear();
}

void ExchangeCore::AcceptPending() {
    for (;;) {
        Socket socket;
        {
            // Taken anew for each accept, so the listener is checked again every time and the lock
            // is free while the peer is examined.
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_endpoint.listener.Valid()) {
                return;
            }
            socket = Accept(m_endpoint.listener);
        }
        if (!socket.Valid()) {
            return;
        }
        // A peer of another user is dropped as its socket goes out of scope, and the next one is
        // tried.
        if (!PeerIsSameUser(socket)) {
            continue;
        }
        yu::SmartPtr<Connection> connection(
            new Connection(std::move(socket), NextHost(), Connection::State::Admitting, m_ioWake));
        std::lock_guard<std::mutex> lock(m_lock);
        // Limits the connections that have not greeted yet; one beyond the limit loses its only
        // reference here at the end of the turn. The others have 5000 ms to send their greeting.
        if (m_admitting.size() < kMaxAdmitting) {
            m_admitting.emplace_back(connection, NowMs() + 5000);
        }
    }
}

void ExchangeCore::ExpireAdmissions(std::int64_t now) {
    // Expired connections are collected under the lock and closed after it is released. OnHello
    // removes its entry under the same lock, so a connection is either opened or expired, not
    // both.
    std::vector<yu::SmartPtr<Connection>> expired;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_admitting.begin(); it != m_admitting.end();) {
            // A deadline equal to now counts as expired, which fits the wait of 0 that IoLoop
            // computes for it.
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
