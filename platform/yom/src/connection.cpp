#include "connection.h"

#include <cstring>
#include <utility>

#include "frame.h"
#include "wire.h"

namespace yom::detail {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kFlushThreshold = 64 * 1024;
constexpr std::size_t kMaxPendingOutput = 256u << 20;

}  // namespace

Connection::Connection(Socket socket, std::uint32_t host, State state, WakeEvent& ioWake)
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
      m_sendingStart(0),
      m_flushRequested(false),
      m_failed(false) {
    m_out.reserve(kFlushThreshold * 2);
    m_sending.reserve(kFlushThreshold * 2);
}

Connection::~Connection() = default;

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
    m_reader.store(nullptr, std::memory_order_seq_cst);
    if (m_ioExcluded.exchange(false, std::memory_order_seq_cst)) {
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
    if (GetState() == State::Closed) {
        return false;
    }
    for (;;) {
        if (m_inEnd == m_in.size()) {
            if (m_inStart > 0) {
                std::memmove(m_in.data(), m_in.data() + m_inStart, m_inEnd - m_inStart);
                m_inEnd -= m_inStart;
                m_inStart = 0;
            } else {
                m_in.resize(m_in.size() * 2);
            }
        }
        std::size_t room = m_in.size() - m_inEnd;
        long received = m_socket.Receive(m_in.data() + m_inEnd, room);
        if (received < 0) {
            return false;
        }
        if (received == 0) {
            return true;
        }
        m_inEnd += static_cast<std::size_t>(received);
        if (!ParseFrames(handler)) {
            return false;
        }
        if (static_cast<std::size_t>(received) < room) {
            return true;
        }
    }
}

bool Connection::ParseFrames(FrameHandler& handler) {
    while (m_inEnd - m_inStart >= frame::kLengthSize) {
        std::uint32_t length = wire::Get32(m_in.data() + m_inStart);
        if (length == 0 || length > BodyLimit()) {
            return false;
        }
        std::size_t whole = frame::kLengthSize + length;
        if (m_inEnd - m_inStart < whole) {
            if (m_in.size() - m_inStart < whole) {
                std::memmove(m_in.data(), m_in.data() + m_inStart, m_inEnd - m_inStart);
                m_inEnd -= m_inStart;
                m_inStart = 0;
                if (m_in.size() < whole) {
                    m_in.resize(whole);
                }
            }
            return true;
        }
        const std::uint8_t* body = m_in.data() + m_inStart + frame::kLengthSize;
        m_inStart += whole;
        if (!handler.OnFrame(*this, body, length)) {
            return false;
        }
    }
    if (m_inStart == m_inEnd) {
        m_inStart = m_inEnd = 0;
    }
    return true;
}

std::uint8_t* Connection::BeginFrame(std::size_t bodySize) {
    if (m_out.capacity() < m_out.size() + frame::kLengthSize + bodySize) {
        m_out.reserve(2 * (m_out.size() + frame::kLengthSize + bodySize));
    }
    std::size_t at = m_out.size();
    m_out.resize(at + frame::kLengthSize + bodySize);
    wire::Put32(m_out.data() + at, static_cast<std::uint32_t>(bodySize));
    return m_out.data() + at + frame::kLengthSize;
}

bool Connection::WriteCall(std::uint32_t target, const Message& message, std::uint32_t callId,
                           std::uint32_t replyContext, bool flushNow) {
    std::unique_lock<std::mutex> lock(m_writeLock);
    if (m_failed.load() || GetState() == State::Closed) {
        return false;
    }
    std::uint8_t* out = BeginFrame(frame::kCallHeader + message.Size());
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
    return FinishWrite(lock, flushNow);
}

bool Connection::WriteReply(std::uint32_t callId, std::uint32_t replyContext, MessageStatus status,
                            const std::uint8_t* values, std::size_t size) {
    std::unique_lock<std::mutex> lock(m_writeLock);
    if (m_failed.load() || GetState() == State::Closed) {
        return false;
    }
    std::uint8_t* out = BeginFrame(frame::kReplyHeader + size);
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
    std::unique_lock<std::mutex> lock(m_writeLock);
    if (m_failed.load() || GetState() == State::Closed) {
        return false;
    }
    std::memcpy(BeginFrame(size), body, size);
    return FinishWrite(lock, flushNow);
}

bool Connection::FinishWrite(std::unique_lock<std::mutex>& lock, bool flushNow) {
    std::size_t pending = m_out.size();
    if (pending > kMaxPendingOutput) {
        m_failed.store(true);
        return false;
    }
    if (flushNow || pending >= kFlushThreshold) {
        lock.unlock();
        return Flush();
    }
    if (!m_flushRequested.exchange(true, std::memory_order_acq_rel)) {
        m_ioWake.Signal();
    }
    return true;
}

bool Connection::HasPendingOutput() noexcept {
    {
        std::lock_guard<std::mutex> lock(m_writeLock);
        if (!m_out.empty()) {
            return true;
        }
    }
    std::lock_guard<std::mutex> lock(m_sendLock);
    return m_sendingStart < m_sending.size();
}

bool Connection::Flush() {
    std::lock_guard<std::mutex> sending(m_sendLock);
    for (;;) {
        if (m_sendingStart == m_sending.size()) {
            m_sending.clear();
            m_sendingStart = 0;
            std::lock_guard<std::mutex> lock(m_writeLock);
            if (m_out.empty()) {
                return !m_failed.load();
            }
            m_sending.swap(m_out);
        }
        long sent =
            m_socket.Send(m_sending.data() + m_sendingStart, m_sending.size() - m_sendingStart);
        if (sent < 0) {
            m_failed.store(true);
            return false;
        }
        if (sent == 0) {
            // The rest goes when the socket takes more (the I/O thread watches for it).
            m_ioWake.Signal();
            return true;
        }
        m_sendingStart += static_cast<std::size_t>(sent);
    }
}

bool Connection::TakeFlushRequest() noexcept {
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

void Connection::Close() noexcept {
    m_state.store(State::Closed, std::memory_order_release);
    m_socket.Disconnect();
}

}  // namespace yom::detail
