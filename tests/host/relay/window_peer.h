// A peer of the relay's tests, seen from the test: a browser or a viewer whose windows live
// apart from the test's own threads (peer_windows.h).
#pragma once

#include <memory>

#include "win32/windows_api.h"

namespace relay_test {

class WindowPeer {
  public:
    WindowPeer();
    ~WindowPeer();
    WindowPeer(const WindowPeer&) = delete;
    WindowPeer& operator=(const WindowPeer&) = delete;

    // The process its windows report.
    DWORD ProcessId() const { return m_processId; }

    // A visible top-level window above the others.
    HWND CreateTopLevel();
    // A visible child window of parent.
    HWND CreateChild(HWND parent);
    void Raise(HWND window);
    void Lower(HWND window);
    void Destroy(HWND window);

    // How many of the relay's notices the window has received.
    int Notices(HWND window);
    // Waits up to timeoutMs for the window to have received count notices.
    bool WaitForNotices(HWND window, int count, DWORD timeoutMs);
    // Waits until the peer's message loop has taken a message posted to window now: every message
    // posted to it before, and every message sent to the peer's thread before, has been handled
    // to its end (a notice answered, what it does on it done), held notices aside.
    bool Settle(HWND window);
    void HoldReplies(bool hold);
    void RaiseOnNotice(HWND window);

  private:
    struct Place;

    LRESULT Command(UINT command, WPARAM wParam, LPARAM lParam);
    LRESULT Command(UINT command, HWND window) {
        return Command(command, 0, reinterpret_cast<LPARAM>(window));
    }

    std::unique_ptr<Place> m_place;
    HWND m_control = nullptr;
    DWORD m_processId = 0;
};

}  // namespace relay_test
