/*
 * Copies bytes through a ring between a writing and a reading process. Each side works from its
 * private position and the other's published one, copies, and only then publishes its own, so that
 * the peer never sees bytes or room too early. Waiting flags, set before a last look at the ring,
 * keep a side from sleeping through the other's progress.
 */
#include "shared_ring.h"

#include <algorithm>
#include <cstring>

namespace yom::detail {

bool SharedRing::Read(std::uint8_t* out, std::size_t room, std::size_t& got,
                      bool& wakeWriter) noexcept {
    got = 0;
    wakeWriter = false;
    // Unsigned subtraction survives the wrap: tail 5 and position 0xFFFFFFFE give 7 bytes.
    std::uint32_t available = m_control->tail.load(std::memory_order_acquire) - Position();
    if (available > m_capacity) {
        return false;
    }
    std::size_t count = std::min<std::size_t>(available, room);
    if (count == 0) {
        return true;
    }
    std::uint32_t at = Position() & (m_capacity - 1);
    // Copies in two parts at the end of the data: capacity 4096, position 4090 and count 10 give 6
    // bytes, then 4 from the start.
    std::size_t first = std::min<std::size_t>(count, m_capacity - at);
    std::memcpy(out, m_data + at, first);
    std::memcpy(out + first, m_data, count - first);
    Advance(count);
    m_control->head.store(Position(), std::memory_order_seq_cst);
    // Read after head is stored: either this sees the flag or AwaitRoom sees the new head. The
    // exchange takes the flag, so one request gives one wake-up.
    wakeWriter = m_control->writerWaiting.load(std::memory_order_seq_cst) != 0 &&
                 m_control->writerWaiting.exchange(0, std::memory_order_seq_cst) != 0;
    got = count;
    return true;
}

bool SharedRing::PrepareToSleep() noexcept {
    // Set before tail is read again: bytes published meanwhile are seen here, or Write sees the
    // flag and reports wakeReader.
    m_control->readerAsleep.store(1, std::memory_order_seq_cst);
    if (m_control->tail.load(std::memory_order_seq_cst) == Position()) {
        return true;
    }
    Awake();
    return false;
}

bool SharedRing::Write(const std::uint8_t* data, std::size_t size, std::size_t& taken,
                       bool& wakeReader) noexcept {
    taken = 0;
    wakeReader = false;
    std::uint32_t used = Position() - m_control->head.load(std::memory_order_acquire);
    if (used > m_capacity) {
        return false;
    }
    std::size_t count = std::min<std::size_t>(m_capacity - used, size);
    if (count == 0) {
        return true;
    }
    std::uint32_t at = Position() & (m_capacity - 1);
    std::size_t first = std::min<std::size_t>(count, m_capacity - at);
    std::memcpy(m_data + at, data, first);
    std::memcpy(m_data, data + first, count - first);
    Advance(count);
    m_control->tail.store(Position(), std::memory_order_seq_cst);
    wakeReader = m_control->readerAsleep.load(std::memory_order_seq_cst) != 0 &&
                 m_control->readerAsleep.exchange(0, std::memory_order_seq_cst) != 0;
    taken = count;
    return true;
}

bool SharedRing::AwaitRoom() noexcept {
    m_control->writerWaiting.store(1, std::memory_order_seq_cst);
    return Position() - m_control->head.load(std::memory_order_seq_cst) != m_capacity;
}

}  // namespace yom::detail
