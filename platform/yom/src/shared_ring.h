#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace yom::detail {

// The control words of one ring, at the start of the shared memory. Positions count every byte
// that went through the ring, modulo 2^32; each side keeps its own position privately and only
// publishes it here, so that the peer's words are read, checked and never trusted.
struct RingControl {
    alignas(64) std::atomic<std::uint32_t> tail;  // written by the writer
    alignas(64) std::atomic<std::uint32_t> head;  // written by the reader
    // Set by the reader before it sleeps, taken by the writer that then wakes it.
    alignas(64) std::atomic<std::uint32_t> readerAsleep;
    // Set by the writer that found the ring full, taken by the reader that then wakes it.
    std::atomic<std::uint32_t> writerWaiting;
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "the ring needs lock-free words");

// One direction of a shared-memory channel, as seen by one side: its reader or its writer. The
// other side is another process and may write anything into the control words and the data: a
// position that is not within one capacity of this side's own makes the operation fail, and
// data is only ever copied out before it is looked at.
// Only one side's reader (or writer) moves its position at a time; another of its threads may
// look at the ring meanwhile (HasInput, HasRoom, PrepareToSleep).
class SharedRing {
  public:
    SharedRing() noexcept : m_control(nullptr), m_data(nullptr), m_capacity(0), m_position(0) {}
    SharedRing(const SharedRing&) = delete;
    SharedRing& operator=(const SharedRing&) = delete;
    // capacity: a power of two.
    void Lay(RingControl* control, std::uint8_t* data, std::uint32_t capacity) noexcept {
        m_control = control;
        m_data = data;
        m_capacity = capacity;
    }

    // Reader. Copies up to room bytes into out (got: how many). wakeWriter: the writer waits
    // for room, which this read has made. False when the peer's tail is impossible.
    bool Read(std::uint8_t* out, std::size_t room, std::size_t& got, bool& wakeWriter) noexcept;
    // Whether bytes wait (for spinning: a bad tail counts as input, so that Read sees it).
    bool HasInput() const noexcept {
        return m_control->tail.load(std::memory_order_acquire) != Position();
    }
    // Before the reader sleeps: true when it may, false when bytes came meanwhile.
    bool PrepareToSleep() noexcept;
    void Awake() noexcept { m_control->readerAsleep.store(0, std::memory_order_relaxed); }

    // Writer. Copies up to size bytes in (taken: how many). wakeReader: the reader sleeps and
    // must be woken. False when the peer's head is impossible.
    bool Write(const std::uint8_t* data, std::size_t size, std::size_t& taken,
               bool& wakeReader) noexcept;
    // With the ring full: asks the reader to wake this side once it has read; true when room
    // came meanwhile (and the request may be left).
    bool AwaitRoom() noexcept;
    // Whether the ring has room (a bad head counts as room, so that Write sees it).
    bool HasRoom() const noexcept {
        return Position() - m_control->head.load(std::memory_order_acquire) != m_capacity;
    }

  private:
    std::uint32_t Position() const noexcept { return m_position.load(std::memory_order_relaxed); }
    void Advance(std::size_t count) noexcept {
        m_position.store(Position() + static_cast<std::uint32_t>(count), std::memory_order_relaxed);
    }

    RingControl* m_control;
    std::uint8_t* m_data;
    std::uint32_t m_capacity;
    std::atomic<std::uint32_t> m_position;  // this side's own
};

}  // namespace yom::detail
