// Test windows whose procedure records every message it receives (with the thread it ran on)
// and answers through an optional handler, else through DefWindowProcW.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "win32/windows_api.h"

namespace ywin32_test {

struct RecordedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
    WINDOWPOS pos;         // for WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED
    CREATESTRUCTW create;  // for WM_NCCREATE and WM_CREATE
    bool windowAlive;      // IsWindow while the procedure ran
};

class MessageLog {
  public:
    using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    void SetHandler(Handler handler);
    LRESULT Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::vector<RecordedMessage> All() const;
    // The recorded messages with this id, in order.
    std::vector<RecordedMessage> Of(UINT message) const;
    // The ids of the messages one window received, in order.
    std::vector<UINT> IdsFor(HWND window) const;
    // Waits until `count` messages with this id have been recorded.
    bool WaitFor(UINT message, size_t count = 1, DWORD timeout_ms = 5000) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<RecordedMessage> messages_;
    Handler handler_;
};

// The registered class of recording windows, registered once per process.
LPCWSTR RecordingClassName();

// Creates a recording window on the calling thread; `log` outlives the window.
HWND CreateRecordingWindow(MessageLog& log, DWORD style, HWND parent = nullptr, int x = 0,
                           int y = 0, int width = 100, int height = 100, DWORD ex_style = 0);

// Destroys the window when the scope ends, if it still exists (on its own thread only).
class WindowGuard {
  public:
    explicit WindowGuard(HWND window) : window_(window) {}
    ~WindowGuard() {
        if (IsWindow(window_)) {
            DestroyWindow(window_);
        }
    }
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;
    HWND get() const { return window_; }

  private:
    HWND window_;
};

// Position of `message` in `ids` after `from`, or -1.
int IndexOf(const std::vector<UINT>& ids, UINT message, int from = 0);

// The windows of `ours` met walking from `start` in `direction` (GW_HWNDNEXT or GW_HWNDPREV);
// other processes' top-level windows may sit between them (wine keeps one desktop for all).
std::vector<HWND> Walk(HWND start, UINT direction, const std::vector<HWND>& ours);

// Handles and dispatches everything in the calling thread's queue.
void PumpPending();

}  // namespace ywin32_test
