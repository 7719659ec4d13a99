/*
 * Supplies windows that live on a peer's thread and are steered by messages. A control window
 * passes each command to Answer, which creates, moves or destroys windows, reads counts or changes
 * how notices are answered. The windows it creates count the notices and markers they get. Both
 * sides share one thread-local state, so the control window must be created on the thread that is
 * to own the peer's windows.
 */
#include "peer_windows.h"

#include <map>
#include <utility>

#include "host/relay/activation_relay.h"

namespace relay_test {

namespace {

const wchar_t kControlClass[] = L"RelayPeerControl";
const wchar_t kWindowClass[] = L"RelayPeerWindow";

// What the peer's windows have seen; every window of a peer belongs to its one thread.
struct PeerState {
    std::map<std::pair<HWND, UINT>, LRESULT> counts;
    bool holdReplies = false;
    HWND raiseOnNotice = nullptr;
};

// Each thread has its own copy, so peers do not mix and no lock is needed.
thread_local PeerState t_state;

constexpr UINT kReorder = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// Serves the messages sent to this thread until the hold is lifted by one of them.
void WaitForRelease() {
    // PeekMessage delivers sent messages, among them the command that lifts the hold, and
    // PM_NOREMOVE leaves posted ones queued. The release must therefore be sent, not posted.
    while (t_state.holdReplies) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
}

LRESULT CALLBACK PeerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == host::kActivationNotice) {
        // Counted before the hold, so a notice can be seen while its sender still waits for the
        // reply.
        if (wParam == host::kTopLevelChanged && lParam == 0) {
            ++t_state.counts[{window, message}];
        }
        WaitForRelease();
        if (t_state.raiseOnNotice != nullptr) {
            SetWindowPos(t_state.raiseOnNotice, HWND_TOP, 0, 0, 0, 0, kReorder);
        }
        return 0;
    }
    if (message == kMarker) {
        ++t_state.counts[{window, message}];
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// WS_EX_NOPARENTNOTIFY keeps a child's creation and destruction from sending WM_PARENTNOTIFY to
// its parent, which may belong to another thread.
HWND CreatePeerWindow(DWORD style, HWND parent) {
    return CreateWindowExW(WS_EX_NOPARENTNOTIFY, kWindowClass, L"peer", style, 0, 0, 200, 150,
                           parent, nullptr, GetModuleHandleA(nullptr), nullptr);
}

LRESULT Answer(UINT command, WPARAM wParam, LPARAM lParam) {
    const HWND window = reinterpret_cast<HWND>(lParam);
    switch (command) {
        case kCreateTopLevel: {
            const HWND created = CreatePeerWindow(WS_POPUP, nullptr);
            ShowWindow(created, SW_SHOWNA);
            return reinterpret_cast<LRESULT>(created);
        }
        case kCreateChild:
            return reinterpret_cast<LRESULT>(CreatePeerWindow(WS_CHILD | WS_VISIBLE, window));
        case kRaise:
            return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kReorder);
        case kLower:
            return SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, kReorder);
        case kDestroy:
            return DestroyWindow(window);
        case kCount:
            // A pair never counted gives 0, as the map creates it on first access.
            return t_state.counts[{window, static_cast<UINT>(wParam)}];
        case kHoldReplies:
            t_state.holdReplies = wParam != 0;
            return TRUE;
        case kRaiseOnNotice:
            t_state.raiseOnNotice = window;
            return TRUE;
        case kQuit:
            // Posted, so this command is answered before the thread's message loop sees the end.
            return PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 0, 0);
        default:
            return 0;
    }
}

LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Relies on the commands being numbered without foreign messages between the first and last.
    if (message >= kCreateTopLevel && message <= kQuit) {
        return Answer(message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses() {
    // Class names are registered once per process; the static makes this hold for several peers on
    // different threads.
    static const bool registered = [] {
        for (const auto& [name, proc] : {std::pair{kControlClass, &ControlWindowProc},
                                         std::pair{kWindowClass, &PeerWindowProc}}) {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = proc;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.lpszClassName = name;
            RegisterClassW(&windowClass);
        }
        return true;
    }();
    static_cast<void>(registered);
}

}  // namespace

HWND CreatePeerControlWindow() {
    RegisterClasses();
    return CreateWindowExW(0, kControlClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

}  // namespace relay_test
