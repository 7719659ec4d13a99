#pragma once

#include <cstddef>
#include <cstdint>

namespace yom::detail {

// Memory that this process shares with one peer process and that no other process can reach by
// a name: an anonymous memory file whose descriptor travels over the Unix socket (Linux), an
// unnamed section whose handle the creator duplicates into the peer (Windows). Unmapped on
// destruction.
class SharedMapping {
  public:
    // A new zero-filled region of size bytes; throws yom::Error (Transport) when it cannot.
    explicit SharedMapping(std::size_t size);
    // The region that the creator handed over, of at least size bytes: received is the
    // descriptor that came with the offer's bytes (Linux, taken over here), offered the handle
    // value that the offer names (Windows). Throws yom::Error (Transport) when it is not such a
    // region, or one whose creator could still shrink it.
    SharedMapping(std::intptr_t received, std::uint32_t offered, std::size_t size);
    ~SharedMapping();
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;

    std::uint8_t* Data() const noexcept { return m_data; }
    // Lets process peerProcess map the region: returns the handle value that the offer names
    // (Windows: duplicated into that process), and sets attached to the descriptor that goes
    // with the offer's bytes (Linux; else -1). Throws yom::Error (Transport) when it cannot.
    std::uint32_t ShareWith(std::uint32_t peerProcess, std::intptr_t& attached);

  private:
    std::uint8_t* m_data;
    std::size_t m_size;
    std::intptr_t m_handle;
};

// Closes a descriptor that came with an offer that is not taken (Linux).
void DiscardReceived(std::intptr_t received) noexcept;

// This process's id, as a peer names it.
std::uint32_t CurrentProcessId() noexcept;

}  // namespace yom::detail
