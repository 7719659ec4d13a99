#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace yom::detail {

// Bytes appended at the end, in storage that stays when the buffer is emptied, so that a buffer
// in steady use neither allocates nor clears memory.
class ByteBuffer {
  public:
    explicit ByteBuffer(std::size_t capacity) : m_storage(capacity), m_used(0) {}

    // Room for size more bytes at the end, now counted as used.
    std::uint8_t* Append(std::size_t size) {
        if (size > m_storage.size() - m_used) {
            m_storage.resize(std::max(m_used + size, 2 * m_storage.size()));
        }
        std::uint8_t* at = m_storage.data() + m_used;
        m_used += size;
        return at;
    }
    const std::uint8_t* Data() const noexcept { return m_storage.data(); }
    std::size_t Size() const noexcept { return m_used; }
    bool Empty() const noexcept { return m_used == 0; }
    void Clear() noexcept { m_used = 0; }
    void Swap(ByteBuffer& other) noexcept {
        m_storage.swap(other.m_storage);
        std::swap(m_used, other.m_used);
    }

  private:
    std::vector<std::uint8_t> m_storage;
    std::size_t m_used;
};

}  // namespace yom::detail
