#include "connection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "frame.h"
#include "method_tables.h"
#include "process_proof.h"
#include "wire.h"
#include "yom/error.h"

namespace yom::detail {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kReadBudget = 4 * kReadChunk;
constexpr std::size_t kMaxFrame = frame::kLengthSize + frame::kMaxBody;
constexpr std::size_t kFlushThreshold = 64 * 1024;
constexpr std::size_t kMaxPendingOutput = 256u << 20;
// Gathering pauses of the I/O thread that a flush waits for while writers go on writing.
constexpr int kMaxDeferrals = 8;

std::atomic<std::size_t> g_live{0};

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
    g_live.fetch_add(1, std::memory_order_relaxed);
}

Connection::~Connection() {
    g_live.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t Connection::Live() noexcept {
    return g_live.load(std::memory_order_relaxed);
}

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
    current = m_reader.load(std::memory_order_seq_cst);
    return current != nullptr && current != ioHolder;
}

std::size_t Connection::BodyLimit() const noexcept {
    return GetState() == State::Admitting ? frame::kHelloBody : frame::kMaxBody;
}

bool Connection::ReadFrames(FrameHandler& handler) {
    if (GetState() == State::Closed || !ParseFrames(handler)) {
        return false;
    }
    // A bounded amount per call, so that a fast sender cannot keep the reader from its other
    // work (time-outs, other connections, the end of its wait).
    for (std::size_t read = 0; read < kReadBudget;) {
        if (m_inEnd == m_in.size()) {
            GrowInput();
        }
        std::size_t room = m_in.size() - m_inEnd;
        long received = ReceiveInput(m_in.data() + m_inEnd, room);
        if (received < 0) {
            return false;
        }
        if (received == 0) {
            break;
        }
        m_inEnd += static_cast<std::size_t>(received);
        read += static_cast<std::size_t>(received);
        if (!ParseFrames(handler)) {
            return false;
        }
        if (static_cast<std::size_t>(received) < room) {
            break;
        }
    }
    if (m_inStart == m_inEnd && m_in.size() > kReadBudget) {
        std::vector<std::uint8_t>(kReadChunk).swap(m_in);  // the large frames have been read
        m_inStart = m_inEnd = 0;
    }
    return true;
}

long Connection::ReceiveInput(std::uint8_t* at, std::size_t room) {
    return UsesRing() ? ReceiveFromRing(at, room) : m_socket.Receive(at, room);
}

// The ring's bytes are copied out before anything looks at them, so that the peer cannot change
// a frame once it has been checked. When the ring is empty, the socket holds wake-ups or the
// peer's end; what the peer wrote into the ring before its end is still read.
long Connection::ReceiveFromRing(std::uint8_t* at, std::size_t room) {
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t got = 0;
        bool wakeWriter = false;
        if (!m_channel->In().Read(at, room, got, wakeWriter)) {
            return -1;
        }
        if (wakeWriter) {
            WakePeer();
        }
        bool wakesWait = m_wakesWait.exchange(false, std::memory_order_relaxed);
        if (got > 0) {
            // A wake-up left unread would end the next sleep at once.
            return wakesWait && TakeWakes() == Wakes::Garbage ? -1 : static_cast<long>(got);
        }
        if (m_peerEnded) {
            return -1;
        }
        switch (TakeWakes()) {
            case Wakes::Garbage:
                return -1;
            case Wakes::Ended:
                break;
            case Wakes::Taken:
                return 0;
        }
    }
    return -1;
}

// Reads the wake-ups that wait on the socket; anything else is garbage.
Connection::Wakes Connection::TakeWakes() {
    std::uint8_t bytes[64];
    for (int read = 0; read < 4; ++read) {
        long received = m_socket.Receive(bytes, sizeof(bytes));
        if (received < 0) {
            m_peerEnded = true;
            return Wakes::Ended;
        }
        for (long i = 0; i < received; ++i) {
            if (bytes[i] != frame::kWakeByte) {
                return Wakes::Garbage;
            }
        }
        if (received < static_cast<long>(sizeof(bytes))) {
            break;
        }
    }
    return Wakes::Taken;
}

// The input grows with the bytes that arrive, never ahead of them by a frame's declared length:
// twice over at most, up to the largest frame.
void Connection::GrowInput() {
    if (m_inStart > 0) {
        std::memmove(m_in.data(), m_in.data() + m_inStart, m_inEnd - m_inStart);
        m_inEnd -= m_inStart;
        m_inStart = 0;
    } else {
        m_in.resize(std::min(2 * m_in.size(), kMaxFrame));
    }
}

bool Connection::ParseFrames(FrameHandler& handler) {
    bool handed;
    try {
        handed = HandFrames(handler);
    } catch (...) {
        m_unfinished.store(true, std::memory_order_release);
        throw;
    }
    m_unfinished.store(false, std::memory_order_release);
    handler.OnBufferEnd();
    return handed;
}

// Hands on each complete frame in the buffer. The positions are members, not locals, because
// a handler may read this connection again before it returns.
bool Connection::HandFrames(FrameHandler& handler) {
    while (m_inEnd - m_inStart >= frame::kLengthSize) {
        if (GetState() == State::Closed) {
            return false;
        }
        std::uint32_t length = wire::Get32(m_in.data() + m_inStart);
        if (length == 0 || length > BodyLimit()) {
            return false;
        }
        std::size_t whole = frame::kLengthSize + length;
        if (m_inEnd - m_inStart < whole) {
            return true;
        }
        const std::uint8_t* body = m_in.data() + m_inStart;
        m_inStart += whole;
        if (body[frame::kLengthSize] == frame::kSwitch && GetState() == State::Open) {
            if (!StartRingInput(length)) {
                return false;
            }
            continue;
        }
        if (!handler.OnFrame(*this, body + frame::kLengthSize, length)) {
            return false;
        }
    }
    if (m_inStart == m_inEnd) {
        m_inStart = m_inEnd = 0;
    }
    return true;
}

// After the peer's Switch the socket carries only wake-ups, perhaps already read with it. The
// main exchange answers with its own Switch.
bool Connection::StartRingInput(std::size_t switchLength) {
    if (switchLength != frame::kSwitchBody || m_channel == nullptr || UsesRing()) {
        return false;
    }
    for (std::size_t i = m_inStart; i < m_inEnd; ++i) {
        if (m_in[i] != frame::kWakeByte) {
            return false;
        }
    }
    m_inStart = m_inEnd = 0;
    m_ringInput.store(true, std::memory_order_release);
    return m_ringOutput.load() || WriteSwitch();
}

bool Connection::WriteSwitch() {
    std::unique_lock<SpinMutex> lock(m_writeLock);
    std::uint8_t* out = BeginFrame(frame::kSwitchBody);
    if (out == nullptr) {
        return false;
    }
    out[0] = frame::kSwitch;
    m_switchAt.store(m_written);
    return FinishWrite(lock, true);
}

bool Connection::AnswerAttach(std::uint32_t peerProcess, bool share) {
    std::lock_guard<std::mutex> sending(m_sendLock);
    if (m_attachAnswered || GetState() == State::Closed) {
        return false;
    }
    m_attachAnswered = true;
    std::uint8_t offer[frame::kLengthSize + frame::kOfferBody] = {};
    wire::Put32(offer, frame::kOfferBody);
    offer[frame::kLengthSize] = frame::kOffer;
    // The Offer's descriptor must go with its own bytes, so all earlier output goes first.
    std::intptr_t attached = -1;
    if (share && FlushLocked() && !HasUnsentOutput()) {
        try {
            auto channel = std::make_unique<SharedChannel>();
            std::uint32_t handle = channel->Mapping().ShareWith(peerProcess, attached);
            wire::Put32(offer + 5, channel->Capacity());
            wire::Put32(offer + 9, handle);
            m_channel = std::move(channel);
        } catch (const Error&) {
            attached = -1;
        }
    }
    return SendOffer(offer, sizeof(offer), attached);
}

// m_sendLock held: sends the whole Offer now when a channel goes with it (the socket is empty
// then), else or for what the socket did not take, as any output.
bool Connection::SendOffer(std::uint8_t* offer, std::size_t size, std::intptr_t attached) {
    long sent = 0;
    if (m_channel != nullptr) {
        sent = m_socket.Send(offer, size, attached);
        if (sent <= 0) {
            m_channel.reset();  // the peer has no part of it
            sent = 0;
            wire::Put32(offer + 5, 0);
        }
    }
    {
        std::lock_guard<SpinMutex> lock(m_writeLock);
        m_written += size;
        m_sent.store(m_sent.load(std::memory_order_relaxed) + static_cast<std::uint64_t>(sent),
                     std::memory_order_release);
        auto rest = size - static_cast<std::size_t>(sent);
        if (rest > 0) {
            std::memcpy(m_out.Append(rest), offer + sent, rest);
        }
    }
    return FlushLocked();
}

std::uint8_t* Connection::BeginFrame(std::size_t bodySize) {
    if (m_failed.load() || GetState() == State::Closed) {
        return nullptr;
    }
    std::size_t size = frame::kLengthSize + bodySize;
    if (m_out.Size() + size > kMaxPendingOutput) {
        m_failed.store(true);
        return nullptr;
    }
    std::uint8_t* at = m_out.Append(size);
    m_written += size;
    wire::Put32(at, static_cast<std::uint32_t>(bodySize));
    return at + frame::kLengthSize;
}

bool Connection::WriteCall(std::uint32_t target, const Message& message, std::uint32_t callId,
                           std::uint32_t replyContext, bool flushNow,
                           std::atomic<std::uint64_t>* frameEnd) {
    std::unique_lock<SpinMutex> lock(m_writeLock);
    std::uint8_t* out = BeginFrame(frame::kCallHeader + message.Size());
    if (out == nullptr) {
        return false;
    }
    out[0] = frame::kCall;
    wire::Put32(out + 1, target);
    wire::Put16(out + 5, message.GetMethodTableIndex());
    wire::Put16(out + 7, message.GetMethodTag());
    out[9] = callId != 0 ? frame::kFlagNeedsReply : 0;
    wire::Put32(out + 10, callId);
    wire::Put32(out + 14, replyContext);
    if (message.Size() != 0) {
        std::memcpy(out + frame::kCallHeader, message.Data(), message.Size());
    }
    if (frameEnd != nullptr) {
        frameEnd->store(m_written, std::memory_order_release);
    }
    return FinishWrite(lock, flushNow);
}

bool Connection::WriteReply(std::uint32_t callId, std::uint32_t replyContext, MessageStatus status,
                            const std::uint8_t* values, std::size_t size) {
    std::unique_lock<SpinMutex> lock(m_writeLock);
    std::uint8_t* out = BeginFrame(frame::kReplyHeader + size);
    if (out == nullptr) {
        return false;
    }
    out[0] = frame::kReply;
    wire::Put32(out + 1, callId);
    wire::Put32(out + 5, replyContext);
    out[9] = static_cast<std::uint8_t>(status);
    if (size != 0) {
        std::memcpy(out + frame::kReplyHeader, values, size);
    }
    return FinishWrite(lock, true);
}

bool Connection::WriteFrame(const std::uint8_t* body, std::size_t size, bool flushNow) {
    std::unique_lock<SpinMutex> lock(m_writeLock);
    std::uint8_t* out = BeginFrame(size);
    if (out == nullptr) {
        return false;
    }
    std::memcpy(out, body, size);
    return FinishWrite(lock, flushNow);
}

bool Connection::FinishWrite(std::unique_lock<SpinMutex>& lock, bool flushNow) {
    m_writes.store(m_writes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::size_t pending = m_out.Size();
    // While the socket is full, its readiness (watched by the reader or the I/O thread) drives
    // the sending, not every write.
    if (flushNow || (pending >= kFlushThreshold && !m_socketFull.load(std::memory_order_relaxed))) {
        lock.unlock();
        return Flush();
    }
    if (!m_flushRequested.load(std::memory_order_acquire) &&
        !m_flushRequested.exchange(true, std::memory_order_acq_rel)) {
        m_ioWake.Signal();
    }
    return true;
}

void Connection::Drain(int limitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (Flush() && HasUnsentOutput() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool Connection::Flush() {
    std::lock_guard<std::mutex> sending(m_sendLock);
    return FlushLocked();
}

bool Connection::FlushLocked() {
    if (GetState() == State::Closed) {
        return false;  // the output is dropped and the socket may be released
    }
    for (;;) {
        if (m_sendingStart == m_sending.Size()) {
            m_sending.Clear();
            m_sendingStart = 0;
            std::lock_guard<SpinMutex> lock(m_writeLock);
            if (m_out.Empty()) {
                m_socketFull.store(false, std::memory_order_release);
                return !m_failed.load();
            }
            m_sending.Swap(m_out);
        }
        if (!SendSome()) {
            return !m_failed.load();
        }
    }
}

// m_sendLock held: sends what the socket takes of the bytes taken for sending. False when no
// more can go now: the socket is full (the rest goes when it takes more, which the I/O thread
// watches for) or the connection failed.
bool Connection::SendSome() {
    const std::uint8_t* data = m_sending.Data() + m_sendingStart;
    std::size_t size = m_sending.Size() - m_sendingStart;
    bool toRing = m_ringOutput.load(std::memory_order_relaxed);
    std::uint64_t switchAt = m_switchAt.load();
    if (!toRing && switchAt != kNoSwitch) {
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, switchAt - m_sent.load()));
    }
    long sent = toRing ? SendToRing(data, size) : m_socket.Send(data, size);
    if (sent < 0) {
        m_failed.store(true);
        return false;
    }
    if (sent == 0) {
        // The I/O thread starts watching for room; it is told once, not on every retry.
        if (!m_socketFull.exchange(true, std::memory_order_acq_rel)) {
            m_ioWake.Signal();
        }
        return false;
    }
    m_sendingStart += static_cast<std::size_t>(sent);
    m_sent.store(m_sent.load(std::memory_order_relaxed) + static_cast<std::uint64_t>(sent),
                 std::memory_order_release);
    if (!toRing && m_sent.load() == switchAt) {
        m_ringOutput.store(true, std::memory_order_release);
        if (m_wakeOwed) {
            m_wakeOwed = false;
            m_socket.Send(&frame::kWakeByte, 1);
        }
    }
    return true;
}

// m_sendLock held. A full socket already holds a wake-up, so a wake-up that it does not take
// is not missed.
long Connection::SendToRing(const std::uint8_t* data, std::size_t size) {
    SharedRing& ring = m_channel->Out();
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t taken = 0;
        bool wakeReader = false;
        if (!ring.Write(data, size, taken, wakeReader)) {
            return -1;
        }
        if (wakeReader) {
            m_socket.Send(&frame::kWakeByte, 1);
        }
        if (taken > 0 || !ring.AwaitRoom()) {
            return static_cast<long>(taken);
        }
    }
    return 0;
}

// Tells the peer's writer that its ring has room; before this side's output has switched the
// wake-up waits for the switch.
void Connection::WakePeer() {
    std::lock_guard<std::mutex> sending(m_sendLock);
    if (GetState() == State::Closed) {
        return;
    }
    if (m_ringOutput.load()) {
        m_socket.Send(&frame::kWakeByte, 1);
    } else {
        m_wakeOwed = true;
    }
}

bool Connection::HasRingWork() const noexcept {
    return (UsesRing() && m_channel->In().HasInput()) ||
           (m_ringOutput.load(std::memory_order_acquire) && HasUnsentOutput() &&
            m_channel->Out().HasRoom());
}

// Whoever took the last wake-up, the sleeper asks again for each that it needs.
bool Connection::PrepareToSleep() noexcept {
    if (UsesRing() && !m_channel->In().PrepareToSleep()) {
        return false;
    }
    return !(m_ringOutput.load(std::memory_order_acquire) && HasUnsentOutput() &&
             m_channel->Out().AwaitRoom());
}

void Connection::Awake() noexcept {
    if (UsesRing()) {
        m_channel->In().Awake();
    }
}

bool Connection::HasSent(std::uint64_t end) {
    if (m_sent.load(std::memory_order_acquire) >= end) {
        return true;
    }
    // A flusher may be between the send and its count.
    std::lock_guard<std::mutex> sending(m_sendLock);
    return m_sent.load(std::memory_order_acquire) >= end;
}

bool Connection::TakeFlushRequest() noexcept {
    if (m_writes.load(std::memory_order_relaxed) != m_writesSeen && ++m_deferrals < kMaxDeferrals) {
        return false;
    }
    m_deferrals = 0;
    return m_flushRequested.exchange(false, std::memory_order_acq_rel);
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

RebindTable* Connection::RebindTableOf(const ProxyFactory& factory) {
    const std::string interfaceName = factory.GetInterfaceName().str();
    std::lock_guard<std::mutex> lock(m_tableLock);
    std::unique_ptr<RebindTable>& table = m_rebindTables[interfaceName];
    if (!table) {
        const auto announced = m_peerTables.find(interfaceName);
        table = announced != m_peerTables.end()
                    ? std::make_unique<RebindTable>(MatchSelectors(factory, announced->second))
                    : std::make_unique<RebindTable>();
    }
    return table.get();
}

bool Connection::Close() noexcept {
    if (m_state.exchange(State::Closed, std::memory_order_acq_rel) == State::Closed) {
        return false;
    }
    m_socket.Disconnect();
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
    m_ringInput.store(false);
    m_ringOutput.store(false);
    m_channel.reset();
    std::vector<std::uint8_t>().swap(m_in);
    m_inStart = m_inEnd = 0;
}

}  // namespace yom::detail
