/*
 * Runs the relay's registration calls on the host thread and gives the tests a way to compare its
 * counts and to probe whether a hook or timer still exists.
 */
#include "relay_fixture.h"

namespace host {

bool operator==(const RelayCounts& a, const RelayCounts& b) {
    return a.records == b.records && a.hooks == b.hooks && a.timers == b.timers;
}

std::ostream& operator<<(std::ostream& out, const RelayCounts& counts) {
    return out << counts.records << " records, " << counts.hooks << " hooks, " << counts.timers
               << " timers";
}

}  // namespace host

namespace relay_test {

// Runs before the fixture's members are destroyed, so nothing registered by one test carries over
// into the next.
void RelayTest::TearDown() {
    host::RelayReleaseAll();
}

void RelayTest::Register(HWND viewer) {
    m_host.Run([viewer] { host::RelayRegisterWindow(viewer); });
}

void RelayTest::Unregister(HWND viewer) {
    m_host.Run([viewer] { host::RelayUnregisterWindow(viewer); });
}

host::RelayWatch RelayTest::WatchOf(HWND topLevel) {
    return host::RelayWatchOf(topLevel).value_or(host::RelayWatch{});
}

bool RelayTest::RemoveWatch(const host::RelayWatch& watch) {
    if (watch.hook != nullptr) {
        return UnhookWindowsHookEx(watch.hook) != FALSE;
    }
    // An empty watch has neither hook nor timer and yields false without asking the system.
    return watch.timer != 0 && KillTimer(watch.timerWindow, watch.timer) != FALSE;
}

}  // namespace relay_test
