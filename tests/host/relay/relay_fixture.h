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

// How long a wait for an event may last before the test fails: long enough for a busy machine
// under wine; a passing test waits only until the event.
constexpr DWORD kNoticeTimeoutMs = 30000;

class RelayTest : public ::testing::Test {
  protected:
    void TearDown() override;

    void Register(HWND viewer);
    void Unregister(HWND viewer);
    static host::RelayCounts Counts() { return host::RelayCurrentCounts(); }
    // The hook or timer that watches topLevel; an empty watch when none does.
    static host::RelayWatch WatchOf(HWND topLevel);
    // Whether the system still held the watch's hook or timer, which this removes.
    static bool RemoveWatch(const host::RelayWatch& watch);

    support::LoopThread m_host;
    WindowPeer m_viewer;
};

}  // namespace relay_test
