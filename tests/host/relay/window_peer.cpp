#include "window_peer.h"

#include "host/relay/activation_relay.h"
#include "peer_windows.h"

namespace relay_test {

namespace {

constexpr DWORD kSettleTimeoutMs = 10000;

}  // namespace

HWND WindowPeer::CreateTopLevel() {
    return reinterpret_cast<HWND>(Command(kCreateTopLevel, nullptr));
}

HWND WindowPeer::CreateChild(HWND parent) {
    return reinterpret_cast<HWND>(Command(kCreateChild, parent));
}

void WindowPeer::Raise(HWND window) {
    Command(kRaise, window);
}

void WindowPeer::Lower(HWND window) {
    Command(kLower, window);
}

void WindowPeer::Destroy(HWND window) {
    Command(kDestroy, window);
}

int WindowPeer::Notices(HWND window) {
    return static_cast<int>(
        Command(kCount, host::kActivationNotice, reinterpret_cast<LPARAM>(window)));
}

bool WindowPeer::WaitForNotices(HWND window, int count, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (Notices(window) < count) {
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

// Posted messages reach a window in the order they were posted, and the loop takes one only
// once the messages sent to its thread have been handled: once the marker has come, all those
// before it have been handled to their end.
bool WindowPeer::Settle(HWND window) {
    // Markers add up over the life of a window, so the count is taken before posting: if 2 have
    // come, the loop ends once the count is no longer 2.
    const LRESULT seen = Command(kCount, kMarker, reinterpret_cast<LPARAM>(window));
    // Posting fails for a window that no longer exists, which ends the wait at once.
    if (!PostMessageA(window, kMarker, 0, 0)) {
        return false;
    }
    const DWORD start = GetTickCount();
    while (Command(kCount, kMarker, reinterpret_cast<LPARAM>(window)) == seen) {
        if (GetTickCount() - start > kSettleTimeoutMs) {
            return false;
        }
        Sleep(5);
    }
    return true;
}

void WindowPeer::HoldReplies(bool hold) {
    Command(kHoldReplies, hold ? 1 : 0, 0);
}

void WindowPeer::RaiseOnNotice(HWND window) {
    Command(kRaiseOnNotice, window);
}

LRESULT WindowPeer::Command(UINT command, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(m_control, command, wParam, lParam);
}

}  // namespace relay_test
