#include "exchange_core.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "factory_lookup.h"
#include "frame_router.h"
#include "managed_access.h"
#include "message_access.h"
#include "method_tables.h"
#include "now_ms.h"
#include "poller.h"
#include "process_proof.h"
#include "shared_channel.h"
#include "thread_context.h"
#include "value_codec.h"
#include "wire.h"
#include "yom/error.h"
#include "yom/proxy_object.h"

namespace yom::detail {
namespace {

constexpr int kWelcomeWaitMs = 10000;
// How long a shutdown waits for a full socket to take the calls written before it.
constexpr int kDrainMilliseconds = 200;
// Peers admitted at once: with the wake event, the listener and the connections being admitted,
// the I/O thread then waits on at most the 64 handles that a Windows wait takes.
constexpr std::size_t kMaxPeers = 30;
constexpr std::size_t kAcceptsPerTurn = 8;
// How long the first look at a peer's proof of its process waits for its answer.
constexpr int kProofWaitMs = 2000;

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
        DiscardReceived(received);
        throw;
    }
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

// Whether the main exchange offers its peers shared-memory channels: unless YOM_CHANNEL says
// "socket".
bool SharesMemory() {
    const char* channel = std::getenv("YOM_CHANNEL");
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
      m_nextObjectId(1),
      m_io(*this) {}

bool ExchangeCore::ConfigureAsMain() {
    if (m_active.load()) {
        return false;
    }
    m_io.Stop();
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
    m_sharesMemory = SharesMemory();
    m_exchangeId.store(frame::kMainExchangeId);
    m_nextPeerId = frame::kMainExchangeId + 1;
    m_active.store(true);
    ++m_generation;
    m_io.Start();
    return true;
}

void ExchangeCore::ConnectToMain(const std::string& port, const std::string& secretText) {
    if (m_active.load()) {
        throw Error(ErrorKind::Misuse, "the exchange is already active");
    }
    m_io.Stop();
    std::lock_guard<std::mutex> lock(m_lock);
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
    if (channel != nullptr) {
        std::uint8_t switching[frame::kLengthSize + frame::kSwitchBody];
        wire::Put32(switching, frame::kSwitchBody);
        switching[4] = frame::kSwitch;
        SendAll(socket, switching, sizeof(switching));
    }
    yu::SmartPtr<Connection> connection(new Connection(
        std::move(socket), NextHost(), Connection::State::Open, IoWake(), std::move(channel)));
    connection->SetPeerExchange(wire::Get32(welcome + 9));
    connection->SetPeerProcess(mainProcess);
    m_byExchange[connection->PeerExchange()] = connection;
    m_exchangeId.store(wire::Get32(welcome + 5));
    m_isMain = false;
    m_active.store(true);
    ++m_generation;
    m_io.Start();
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
        m_admissions.TakeAll(connections);
        m_byExchange.clear();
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
    for (auto& connection : connections) {
        connection->Drain(kDrainMilliseconds);  // one-way calls written before the shutdown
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
    bool closing = connection.Close();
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
        m_admissions.Remove(connection);
        ++m_generation;
    }
    if (connection.PeerExchange() != 0) {
        m_directory.Withdraw(connection.PeerExchange());
    }
    if (closing) {
        m_io.Retire(keep);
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

// A peer publishes its distinguished objects with the main exchange and looks up those of others;
// the main exchange asks a peer to prove its process.
void ExchangeCore::OnServiceCall(Connection& connection, std::uint16_t service,
                                 std::uint32_t callId, std::uint32_t replyContext,
                                 const std::uint8_t* values, std::size_t size) {
    if (service == frame::kProveProcess) {
        OnProveProcess(connection, callId, replyContext, values, size);
        return;
    }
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
        if (ReadHandle(values, size, position, handle) &&
            handle.exchange == connection.PeerExchange()) {
            Publish(className, objectName, handle, true);
            // Closed meanwhile: its withdrawal may have come first.
            if (!connection.IsOpen()) {
                m_directory.Withdraw(connection.PeerExchange());
            }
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
    Lookup(className, objectName, found);
    MessagePtr reply(new Message());
    WriteHandle(*reply, found);
    SendReply(connection, callId, replyContext, MessageStatus::Normal, reply->Data(),
              reply->Size());
}

// The peer's side of a proof: the token goes into the main exchange's pipe (process_proof.h).
void ExchangeCore::OnProveProcess(Connection& connection, std::uint32_t callId,
                                  std::uint32_t replyContext, const std::uint8_t* values,
                                  std::size_t size) {
    std::size_t position = 0;
    const char* pipe;
    std::size_t pipeLength;
    const char* token;
    std::size_t tokenLength;
    const bool fromMain = !m_isMain && connection.PeerExchange() == frame::kMainExchangeId;
    if (fromMain && codec::GetString(values, size, position, pipe, pipeLength) &&
        codec::GetString(values, size, position, token, tokenLength)) {
        WriteProof(std::string(pipe, pipeLength), std::string(token, tokenLength));
    }
    if (callId != 0) {
        SendReply(connection, callId, replyContext,
                  fromMain ? MessageStatus::Normal : MessageStatus::NoSuchObject, nullptr, 0);
    }
}

// The process that the system names for the connection: from its socket, or else (main
// exchange, Windows) from the proof that the peer is asked for. The first look at the answer
// waits for it up to kProofWaitMs; a peer that is slow to answer (suspended, busy at start) is
// not asked again but looked at again, without a wait, by each later question, so that it is
// accepted once its answer has come. Meanwhile, and for a peer that answered falsely, 0.
std::uint32_t ExchangeCore::PeerProcessOf(Connection& connection) {
    const std::uint32_t known = connection.PeerProcess();
    if (known != 0 || !m_isMain || !connection.IsOpen()) {
        return known;
    }
    Connection::ProcessQuestion& question = connection.Question();
    std::unique_lock<std::mutex> asking(question.lock, std::try_to_lock);
    if (!asking.owns_lock() || question.refused) {
        return connection.PeerProcess();
    }
    int waitMs = 0;
    if (!question.pipe) {
        auto pipe = std::make_unique<ProofPipe>();
        if (!pipe->IsOpen() || !AskForProof(connection, *pipe)) {
            return 0;
        }
        question.pipe = std::move(pipe);
        waitMs = kProofWaitMs;
    }
    const ProofPipe::Answer answer = question.pipe->Look(waitMs);
    if (answer == ProofPipe::Answer::Proven) {
        connection.SetPeerProcess(question.pipe->Writer());
    }
    if (answer != ProofPipe::Answer::Pending || !connection.IsOpen()) {
        question.refused = answer == ProofPipe::Answer::False;
        question.pipe.reset();
    }
    return connection.PeerProcess();
}

// A one-way call to the peer's exchange object: write the token into the pipe.
bool ExchangeCore::AskForProof(Connection& connection, const ProofPipe& pipe) {
    MessagePtr request(new Message());
    MessageAccess::SetMethod(*request, 0, frame::kProveProcess);
    codec::PutString(*request, pipe.Name().data(), pipe.Name().size());
    codec::PutString(*request, pipe.Token().data(), pipe.Token().size());
    return SendCall(connection, frame::kExchangeObject, *request, 0, 0, true, nullptr);
}

bool ExchangeCore::SendCall(Connection& connection, std::uint32_t target, const Message& message,
                            std::uint32_t callId, std::uint32_t replyContext, bool flushNow,
                            std::atomic<std::uint64_t>* frameEnd) {
    if (MessageAccess::HasHandles(message)) {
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
    std::size_t position = 0;
    while (position < size) {
        HandleValue handle;
        if (ReadHandle(values, size, position, handle)) {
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
    if (!connection.MarkAnnounced(interfaceName.str())) {
        return;
    }
    ProxyFactory* factory = FactoryOf(interfaceName);
    if (factory == nullptr) {
        return;
    }
    MessagePtr table(new Message());
    WriteTableFrame(interfaceName, *factory, *table);
    connection.WriteFrame(table->Data(), table->Size(), false);
}

// Handles read from the wire: this exchange's own objects, or proxies of remote ones made by the
// factory registered for their interface.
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
    yu::SmartPtr<ManagedObject> reference(proxy);
    ManagedAccess::BindRemote(*proxy, connection, exchangeId, objectId);
    return reference;
}

bool ExchangeCore::Publish(const yu::Symbol& className, const yu::Symbol& objectName,
                           const HandleValue& handle, bool mayWait) {
    return m_directory.Publish(className, objectName, handle, mayWait);
}

bool ExchangeCore::Lookup(const yu::Symbol& className, const yu::Symbol& objectName,
                          HandleValue& out) {
    return m_directory.Lookup(className, objectName, out);
}

void ExchangeCore::LookupAll(const yu::Symbol& className, const yu::Symbol& objectName,
                             std::vector<HandleValue>& out) {
    m_directory.LookupAll(className, objectName, out);
}

}  // namespace yom::detail
