// The windows of a peer: a place apart from the test's threads where windows are made, moved and
// destroyed on command, and where the relay's notices to them are counted. On Windows a peer is
// a process of its own (relay_peer), on Linux a thread standing for one; the same window code
// serves both. Commands are sent to the peer's control window with SendMessageA.
#pragma once

#include "win32/windows_api.h"

namespace relay_test {

enum PeerCommand : UINT {
    // A visible top-level window, shown without activation above the others; the window.
    kCreateTopLevel = WM_APP + 0x100,
    // A visible child window of the window in lParam (which may be another process's).
    kCreateChild,
    // The window in lParam to the top of the z-order, or to its bottom.
    kRaise,
    kLower,
    kDestroy,
    // How many messages wParam the window in lParam has received; for the relay's message, only
    // those with its wParam and lParam.
    kCount,
    // wParam 1: each notice of the relay is answered only once the hold is lifted (wParam 0).
    kHoldReplies,
    // On each notice, the window in lParam goes to the top, as a viewer brings its windows
    // forward; null: nothing is raised.
    kRaiseOnNotice,
    // Ends the peer's message loop.
    kQuit,
};

// A message that a test posts to a peer's window after others, to know when those have come.
constexpr UINT kMarker = WM_APP + 0x1F0;

// Makes the calling thread a peer: registers the peer's window classes and creates its control
// window, which answers the commands.
HWND CreatePeerControlWindow();

}  // namespace relay_test
