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

namespace {

const wchar_t kHostClass[] = L"RelayTestHostWindow";

void RegisterHostClass() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kHostClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    static_cast<void>(registered);
}

}  // namespace

void RelayTest::TearDown() {
    host::RelayReleaseAll();
}

HWND RelayTest::CreateWindowOn(support::LoopThread& thread, HWND parent) {
    RegisterHostClass();
    return thread.Run([parent] {
        const HWND window =
            CreateWindowExW(0, kHostClass, L"host", parent ? WS_CHILD : WS_POPUP, 0, 0, 320, 240,
                            parent, nullptr, GetModuleHandleA(nullptr), nullptr);
        ShowWindow(window, SW_SHOWNA);
        return window;
    });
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
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

}  // namespace relay_test
