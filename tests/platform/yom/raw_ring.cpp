/*
 * Moves an admitted raw connection onto a shared-memory ring and then breaks the ring's rules in
 * one chosen way to see whether the host closes the connection. Attach trades the attach, offer
 * and switch frames over the socket; after that, frames go through the ring, and the socket
 * carries wake-up bytes and shows the closing. RunRingCase publishes an object first and waits for
 * the host's first bytes, so each fault meets a channel in use.
 */
#include "raw_ring.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "echo_protocol.h"
#include "frame.h"
#include "wire.h"
#include "yom/error.h"

namespace yomtest {
namespace {

using namespace yom::detail;
using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 20000;

Bytes AttachFrame() {
    Bytes body(frame::kAttachBody, 0);
    body[0] = frame::kAttach;
    wire::Put32(body.data() + 1, CurrentProcessId());
    return Frame(body);
}

// A call frame header that announces a body beyond the largest.
Bytes OversizedHeader() {
    Bytes bytes(frame::kLengthSize + 1, 0);
    wire::Put32(bytes.data(), static_cast<std::uint32_t>(frame::kMaxBody + 1));
    bytes[frame::kLengthSize] = frame::kCall;
    return bytes;
}

// The first bytes of a reply frame of 100 bytes.
Bytes HalfReply() {
    // Only 6 of the 100 announced body bytes are there, so a reader is left waiting for the other
    // 94.
    Bytes bytes(frame::kLengthSize + 6, 0);
    wire::Put32(bytes.data(), 100);
    bytes[frame::kLengthSize] = frame::kReply;
    return bytes;
}

Bytes LookUpFrame(const std::string& name) {
    Bytes values = StringBytes(kEchoInterface);
    Bytes more = StringBytes(name);
    values.insert(values.end(), more.begin(), more.end());
    // The call id 1 makes this a two-way call, which obliges the host to write an answer.
    return CallFrame(frame::kExchangeObject, frame::kLookup, 1, 1, values);
}

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

std::unique_ptr<RawRing> RawRing::Attach(RawConnection& connection) {
    Bytes offer;
    if (!connection.Send(AttachFrame()) || !connection.ReceiveFrame(offer, kWaitMs) ||
        offer.size() != frame::kOfferBody || offer[0] != frame::kOffer) {
        return nullptr;
    }
    // Taken only after ReceiveFrame, because reading the offer is what stores the descriptor in
    // the connection.
    std::intptr_t received = connection.TakeReceived();
    std::uint32_t capacity = wire::Get32(offer.data() + 1);
    if (capacity == 0) {
        DiscardReceived(received);
        return nullptr;
    }
    std::unique_ptr<SharedChannel> channel;
    try {
        channel =
            std::make_unique<SharedChannel>(received, wire::Get32(offer.data() + 5), capacity);
    } catch (const yom::Error&) {
        return nullptr;
    }
    // Sent only once the mapping has succeeded; a peer that could not map the memory never
    // announces the switch.
    if (!connection.Send(Frame({frame::kSwitch}))) {
        return nullptr;
    }
    return std::unique_ptr<RawRing>(new RawRing(connection, std::move(channel)));
}

bool RawRing::Write(const Bytes& bytes) {
    auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    for (std::size_t done = 0; done < bytes.size();) {
        std::size_t taken = 0;
        bool wake = false;
        if (!m_channel->Out().Write(bytes.data() + done, bytes.size() - done, taken, wake)) {
            return false;
        }
        // Wake even after a partial write: the rest fits only once the host has read something.
        if (wake) {
            WakeHost();
        }
        done += taken;
        if (taken == 0) {
            if (Clock::now() > deadline) {
                return false;
            }
            Pause();
        }
    }
    return true;
}

bool RawRing::AwaitInput(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_channel->In().HasInput()) {
        if (Clock::now() > deadline) {
            return false;
        }
        Pause();
    }
    return true;
}

void RawRing::WakeHost() {
    m_connection.GetSocket().Send(&frame::kWakeByte, 1);
}

int RunRingCase(const std::string& port, const std::string& rawCase, const std::string& name) {
    RawConnection connection(port);
    if (!connection.Valid() || !connection.Admit()) {
        return 2;
    }
    std::unique_ptr<RawRing> ring = RawRing::Attach(connection);
    if (!ring) {
        return 3;
    }
    if (!ring->Write(PublishFrame(connection.ExchangeId(), name)) || !ring->AwaitInput(kWaitMs)) {
        return 2;
    }
    if (rawCase == "ring-bad-length") {
        ring->Write(OversizedHeader());
    } else if (rawCase == "ring-bad-tail") {
        RingControl& control = ring->PeerRing();
        // Whatever the host has read so far, more now seems unread than the ring can hold: with a
        // capacity of 4096 and a tail of 100, the tail becomes 4197.
        control.tail.store(control.tail.load() + ring->Capacity() + 1);
        // Storing the tail directly bypasses Write, which would have sent the wake-up.
        ring->WakeHost();
    } else if (rawCase == "ring-bad-head") {
        // The host looks at the head when it writes next: its answer to a look-up.
        RingControl& control = ring->HostRing();
        // Claims to have read 12345 bytes that the host has not written yet.
        control.head.store(control.tail.load() + 12345);
        ring->Write(LookUpFrame(name));
    } else if (rawCase == "ring-socket-garbage") {
        const std::uint8_t garbage = 'X';
        connection.GetSocket().Send(&garbage, 1);
    } else if (rawCase == "ring-half-reply") {
        ring->Write(HalfReply());
        // Ends the process without running destructors, so the half frame stays as the last thing
        // written.
        std::_Exit(0);
    } else if (rawCase == "ring-dies") {
        std::_Exit(0);
    } else {
        return 2;
    }
    return connection.ClosedByPeer(10000) ? 0 : 1;
}

}  // namespace yomtest
