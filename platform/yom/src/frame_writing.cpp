// The writing side of a connection: frames appended by any thread, and their sending, by one
// flusher at a time, to the socket or the ring.
#include "connection.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "frame.h"
#include "wire.h"

namespace yom::detail {
namespace {

constexpr std::size_t kMaxPendingOutput = 256u << 20;
// Gathering pauses of the I/O thread that a flush waits for while writers go on writing.
constexpr int kMaxDeferrals = 8;

}  // namespace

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

}  // namespace yom::detail
