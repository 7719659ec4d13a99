#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "shared_mapping.h"
#include "shared_ring.h"

namespace yom::detail {

// The shared-memory channel of one connection: a ring per direction in one mapping that the
// main exchange creates and hands to the peer it admitted. The main exchange writes the first
// ring and reads the second; its peer the other way round.
class SharedChannel {
  public:
    static constexpr std::uint32_t kCapacity = 1u << 20;
    static constexpr std::uint32_t kMinCapacity = 1u << 12;
    static constexpr std::uint32_t kMaxCapacity = 1u << 24;

    // The main exchange's side of a new channel; throws yom::Error when it cannot be made.
    SharedChannel();
    // The peer's side of the channel that an offer of capacity came with (SharedMapping's
    // arguments); throws yom::Error when the capacity or the memory is not usable.
    SharedChannel(std::intptr_t received, std::uint32_t offered, std::uint32_t capacity);

    SharedMapping& Mapping() noexcept { return *m_mapping; }
    std::uint32_t Capacity() const noexcept { return m_capacity; }
    SharedRing& In() noexcept { return m_in; }
    SharedRing& Out() noexcept { return m_out; }

  private:
    void Lay(bool creator) noexcept;

    std::uint32_t m_capacity;
    std::unique_ptr<SharedMapping> m_mapping;
    SharedRing m_in;
    SharedRing m_out;
};

}  // namespace yom::detail
