/*
 * Forwards a viewer window's registration and removal to the host thread and polls the relay's
 * counts until they match or time runs out. The relay keeps its state outside the fixture, so each
 * test's end releases all of it.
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

void RelayTest::TearDown() {
    host::RelayReleaseAll();
}

void RelayTest::Register(HWND viewer) {
    m_host.Run([viewer] { host::RelayRegisterWindow(viewer); });
}

void RelayTest::Unregister(HWND viewer) {
    m_host.Run([viewer] { host::RelayUnregisterWindow(viewer); });
}

bool RelayTest::WaitForCounts(const host::RelayCounts& counts, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!(Counts() == counts)) {
        // Unsigned subtraction gives the right elapsed time even when the tick count wraps.
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

}  // namespace relay_test
