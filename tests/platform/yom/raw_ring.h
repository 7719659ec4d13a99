#pragma once

#include <memory>
#include <string>

#include "raw_connection.h"
#include "shared_channel.h"

namespace yomtest {

// The peer's side of a shared-memory channel spoken by hand on an admitted raw connection, so
// that a test peer can put into the ring what the library itself never would.
class RawRing {
  public:
    // Asks for a channel, maps the one offered and switches to it; null when none is offered.
    static std::unique_ptr<RawRing> Attach(RawConnection& connection);

    // Writes every byte into the ring, waking the host when it sleeps; false when the host does
    // not make room within a few seconds.
    bool Write(const Bytes& bytes);
    // Waits until the host's first bytes are in the ring; false after timeoutMs.
    bool AwaitInput(int timeoutMs);
    // The words that the host reads (the peer's ring) and those that it writes (the host's).
    yom::detail::RingControl& PeerRing() noexcept { return Controls()[1]; }
    yom::detail::RingControl& HostRing() noexcept { return Controls()[0]; }
    std::uint32_t Capacity() const noexcept { return m_channel->Capacity(); }
    // Wakes the host's reader as a writer of the ring would.
    void WakeHost();

  private:
    RawRing(RawConnection& connection, std::unique_ptr<yom::detail::SharedChannel> channel)
        : m_connection(connection), m_channel(std::move(channel)) {}
    yom::detail::RingControl* Controls() noexcept {
        return reinterpret_cast<yom::detail::RingControl*>(m_channel->Mapping().Data());
    }

    RawConnection& m_connection;
    std::unique_ptr<yom::detail::SharedChannel> m_channel;
};

// Admitted on a shared-memory channel, with an object published under name, and misbehaving as
// rawCase says once the host's first call is in the ring: "ring-bad-length" writes a frame that
// announces more than the largest body, "ring-bad-tail" moves the ring's end beyond what it can
// hold, "ring-bad-head" says that it read more of the host's ring than the host wrote and then asks
// for an answer,
// "ring-socket-garbage" sends the socket something else than a wake-up; each returns 0 when the
// exchange closed the connection, 1 when it kept it open. "ring-half-reply" writes half a frame
// and "ring-dies" nothing, and both end the process at once (0). 3: no channel was offered; 2:
// the case could not be set up.
int RunRingCase(const std::string& port, const std::string& rawCase, const std::string& name);

}  // namespace yomtest
