// The relay's tests: a host thread that registers viewer windows and serves the poll timers, a
// viewer peer whose windows are told, and the windows of the host.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "host/relay/activation_relay.h"
#include "host_window.h"
#include "support/loop_thread.h"
#include "window_peer.h"

namespace host {

// For the tests' comparisons and failure messages.
bool operator==(const RelayCounts& a, const RelayCounts& b);
std::ostream& operator<<(std::ostream& out, const RelayCounts& counts);

}  // namespace host

namespace relay_test {

// Long enough for a few poll ticks under wine.
constexpr DWORD kNoticeTimeoutMs = 5000;
// Long enough for several poll ticks: what has not come by then does not come.
constexpr DWORD kQuietMs = 900;

class RelayTest : public ::testing::Test {
  protected:
    void TearDown() override;

    void Register(HWND viewer);
    void Unregister(HWND viewer);
    static host::RelayCounts Counts() { return host::RelayCurrentCounts(); }
    // Waits up to timeoutMs for the relay to hold these counts.
    static bool WaitForCounts(const host::RelayCounts& counts, DWORD timeoutMs);

    support::LoopThread m_host;
    WindowPeer m_viewer;
};

}  // namespace relay_test
