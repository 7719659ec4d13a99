#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "shared_mapping.h"

namespace yomtest {

// The benchmarks' raw shared-memory probe: a ping-pong of sequence numbers through one shared
// page, each side spinning for as long as a waiting thread of the library does, or not at all,
// and then sleeping: a futex on Linux; on Windows, which has no wait on a word shared between
// processes, it yields the processor instead.
class ShmProbe {
  public:
    static constexpr std::size_t kSize = 4096;

    // The probe's first side, the pinging one, with a new page.
    ShmProbe();
    // The answering side, on the page that the pinging side shared (SharedMapping's arguments).
    ShmProbe(std::intptr_t received, std::uint32_t offered);

    yom::detail::SharedMapping& Mapping() noexcept { return *m_mapping; }
    // Pinging side: one round trip, in microseconds; spin false makes both sides sleep at once
    // (from the next round trip on, for the answering side).
    double Ping(bool spin);
    // Answering side: answers pings until the process ends.
    void Serve();

  private:
    struct Words {
        alignas(64) std::atomic<std::uint32_t> ping;
        alignas(64) std::atomic<std::uint32_t> pong;
        alignas(64) std::atomic<std::uint32_t> pingSleeping;
        alignas(64) std::atomic<std::uint32_t> pongSleeping;
        std::atomic<std::uint32_t> spin;
    };
    Words& Shared() noexcept { return *reinterpret_cast<Words*>(m_mapping->Data()); }

    std::unique_ptr<yom::detail::SharedMapping> m_mapping;
    std::uint32_t m_sequence;
};

}  // namespace yomtest
