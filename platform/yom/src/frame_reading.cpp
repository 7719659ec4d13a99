// The reading side of a connection: input from the socket or the ring, and the frames in it.
#include "connection.h"

#include <algorithm>
#include <cstring>

#include "frame.h"
#include "wire.h"

namespace yom::detail {
namespace {

// What one ReadFrames reads at most before the reader turns to its other work.
constexpr std::size_t kReadBudget = 4 * Connection::kReadChunk;
constexpr std::size_t kMaxFrame = frame::kLengthSize + frame::kMaxBody;

}  // namespace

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

}  // namespace yom::detail
