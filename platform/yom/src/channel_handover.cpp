// The hand-over of a connection's frames from the socket to a shared-memory channel (Attach,
// Offer, Switch), and the ring's sleeping and waking.
#include "connection.h"

#include <cstring>
#include <memory>
#include <utility>

#include "frame.h"
#include "wire.h"
#include "yom/error.h"

namespace yom::detail {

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

}  // namespace yom::detail
