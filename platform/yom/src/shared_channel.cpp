/*
 * Lays out one shared region as two byte rings: 4096 bytes for control words, then two data areas
 * of equal capacity. The creating side constructs the control words; the receiving side checks the
 * offered capacity before it maps the region. Both end in Lay, which swaps the roles, so that one
 * side's output is the other's input.
 */
#include "shared_channel.h"

#include <new>

#include "yom/error.h"

namespace yom::detail {
namespace {

constexpr std::size_t kControlSize = 4096;
static_assert(2 * sizeof(RingControl) <= kControlSize);

std::size_t MappingSize(std::uint32_t capacity) {
    return kControlSize + 2 * static_cast<std::size_t>(capacity);
}

// A power of two, because SharedRing masks positions with capacity - 1 to get offsets.
bool UsableCapacity(std::uint32_t capacity) {
    return capacity >= SharedChannel::kMinCapacity && capacity <= SharedChannel::kMaxCapacity &&
           (capacity & (capacity - 1)) == 0;
}

}  // namespace

SharedChannel::SharedChannel()
    : m_capacity(kCapacity), m_mapping(std::make_unique<SharedMapping>(MappingSize(kCapacity))) {
    new (m_mapping->Data()) RingControl[2]();
    Lay(true);
}

SharedChannel::SharedChannel(std::intptr_t received, std::uint32_t offered, std::uint32_t capacity)
    : m_capacity(capacity) {
    if (!UsableCapacity(capacity)) {
        // No mapping exists yet to take the descriptor over, so it is closed before the throw.
        DiscardReceived(received);
        throw Error(ErrorKind::Transport, "the offered channel has an unusable size");
    }
    m_mapping = std::make_unique<SharedMapping>(received, offered, MappingSize(capacity));
    Lay(false);
}

void SharedChannel::Lay(bool creator) noexcept {
    auto* controls = reinterpret_cast<RingControl*>(m_mapping->Data());
    std::uint8_t* data = m_mapping->Data() + kControlSize;
    SharedRing& first = creator ? m_out : m_in;
    SharedRing& second = creator ? m_in : m_out;
    first.Lay(&controls[0], data, m_capacity);
    second.Lay(&controls[1], data + m_capacity, m_capacity);
}

}  // namespace yom::detail
