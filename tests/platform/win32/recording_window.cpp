/*
 * Provides windows that record the messages they receive and let a test answer them.
 * CreateRecordingWindow passes the log as the creation parameter, RecordingProc ties it to the
 * window at WM_NCCREATE, and Receive then stores each message, wakes waiting threads and asks the
 * handler before the default procedure. The tie ends at WM_NCDESTROY, so a log must outlive its
 * windows. One mutex guards the map of windows and each log has its own; neither is held while a
 * handler runs.
 */
#include "recording_window.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>

namespace ywin32_test {
namespace {

std::mutex g_logs_mutex;
std::map<HWND, MessageLog*> g_logs;

// Gives null for a window without an entry, as for WM_GETMINMAXINFO, which can arrive before
// WM_NCCREATE. Such messages go to the default procedure unrecorded.
MessageLog* LogOf(HWND window) {
    std::lock_guard<std::mutex> lock(g_logs_mutex);
    const auto it = g_logs.find(window);
    return it == g_logs.end() ? nullptr : it->second;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        std::lock_guard<std::mutex> lock(g_logs_mutex);
        g_logs[window] = static_cast<MessageLog*>(create->lpCreateParams);
    }
    MessageLog* log = LogOf(window);
    const LRESULT result = log != nullptr ? log->Receive(window, message, wParam, lParam)
                                          : DefWindowProcW(window, message, wParam, lParam);
    // Done after Receive, so that WM_NCDESTROY itself is still recorded. A stale entry could
    // otherwise be found if the system reused the handle.
    if (message == WM_NCDESTROY) {
        std::lock_guard<std::mutex> lock(g_logs_mutex);
        g_logs.erase(window);
    }
    return result;
}

}  // namespace

void MessageLog::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

LRESULT MessageLog::Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    RecordedMessage recorded{
        window, message, wParam, lParam, GetCurrentThreadId(), {}, {}, IsWindow(window) != FALSE};
    // The structures behind lParam are valid only during the call, so they are copied. Pointers
    // inside the copies, such as the window name, must not be followed later.
    if (message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) {
        recorded.pos = *reinterpret_cast<const WINDOWPOS*>(lParam);
    }
    if (message == WM_NCCREATE || message == WM_CREATE) {
        recorded.create = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
    }
    // The handler is copied and called without the lock. It may send a message that returns to
    // this same log, and locking the mutex again on one thread would deadlock.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(recorded);
        handler = handler_;
    }
    changed_.notify_all();
    if (handler) {
        // Tests whether there is an answer, not its value, so a handler can answer 0 and still
        // keep the default procedure from running.
        if (std::optional<LRESULT> answer = handler(window, message, wParam, lParam)) {
            return *answer;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<RecordedMessage> MessageLog::All() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

// Filters the copy that All makes, so it needs no lock of its own and messages arriving meanwhile
// are left out.
std::vector<RecordedMessage> MessageLog::Of(UINT message) const {
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& recorded : All()) {
        if (recorded.message == message) {
            found.push_back(recorded);
        }
    }
    return found;
}

std::vector<UINT> MessageLog::IdsFor(HWND window) const {
    std::vector<UINT> ids;
    for (const RecordedMessage& recorded : All()) {
        if (recorded.window == window) {
            ids.push_back(recorded.message);
        }
    }
    return ids;
}

// Counts from the last Clear, so messages recorded before the call count too. It returns false on
// timeout. It does not pump, so the thread that owns the window cannot use it to wait for its own
// posted messages.
bool MessageLog::WaitFor(UINT message, size_t count, DWORD timeout_ms) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        size_t seen = 0;
        for (const RecordedMessage& recorded : messages_) {
            seen += recorded.message == message ? 1 : 0;
        }
        return seen >= count;
    });
}

void MessageLog::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

LPCWSTR RecordingClassName() {
    // Registered once, on first use, even if several threads arrive together. If the lambda
    // throws, the static stays unset and the next call tries again.
    static const ATOM atom = [] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = RecordingProc;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = L"ywin32_test_recording";
        const ATOM registered = RegisterClassW(&window_class);
        if (registered == 0) {
            throw std::runtime_error("RegisterClassW of the recording class failed");
        }
        return registered;
    }();
    return MAKEINTRESOURCEW(atom);
}

HWND CreateRecordingWindow(MessageLog& log, DWORD style, HWND parent, int x, int y, int width,
                           int height, DWORD ex_style) {
    return CreateWindowExW(ex_style, RecordingClassName(), L"", style, x, y, width, height, parent,
                           nullptr, GetModuleHandleA(nullptr), &log);
}

// Returns the first match at or after from, or -1. In {5, 7, 5}, searching for 5 from 1 gives 2. A
// negative from turns into a huge index and finds nothing.
int IndexOf(const std::vector<UINT>& ids, UINT message, int from) {
    for (size_t i = static_cast<size_t>(from); i < ids.size(); ++i) {
        if (ids[i] == message) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Handles what is queued now and returns without waiting. WM_QUIT is taken out like the others and
// does not end the loop.
void PumpPending() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Follows GetWindow from start, which is itself included, and keeps the order met. Windows outside
// ours are skipped, since other windows may stand between those of the test.
std::vector<HWND> Walk(HWND start, UINT direction, const std::vector<HWND>& ours) {
    std::vector<HWND> seen;
    for (HWND w = start; w != nullptr; w = GetWindow(w, direction)) {
        if (std::find(ours.begin(), ours.end(), w) != ours.end()) {
            seen.push_back(w);
        }
    }
    return seen;
}

}  // namespace ywin32_test
