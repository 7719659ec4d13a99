#include "host/relay/activation_relay.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace host {

namespace {

constexpr UINT kPollInterval = 250;
// Walks through the z-order are bounded: windows may be reordered or destroyed while one runs.
constexpr int kMaxZOrderSteps = 10000;
const wchar_t kTimerWindowClass[] = L"QuarnActivationRelay";

bool IsChildWindow(HWND window) {
    return (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CHILD) != 0;
}

struct Placement {
    RelayMode mode;
    std::uintptr_t key;
    HWND topLevel;
    DWORD topLevelThread;
    DWORD viewerProcessId;
};

// Where a viewer window is registered: a top-level window of the viewer's parent's process is
// hooked on its own thread, one of another process is polled.
std::optional<Placement> PlaceViewerWindow(HWND viewer) {
    HWND topLevel = viewer;
    while (topLevel != nullptr && IsChildWindow(topLevel)) {
        topLevel = GetParent(topLevel);
    }
    if (topLevel == nullptr) {
        return std::nullopt;
    }
    DWORD topLevelProcess = 0;
    const DWORD topLevelThread = GetWindowThreadProcessId(topLevel, &topLevelProcess);
    if (topLevelThread == 0) {
        return std::nullopt;
    }
    DWORD viewerProcess = 0;
    GetWindowThreadProcessId(viewer, &viewerProcess);
    DWORD parentProcess = 0;
    const bool child = IsChildWindow(viewer);
    const DWORD parentThread =
        child ? GetWindowThreadProcessId(GetParent(viewer), &parentProcess) : 0;
    if (child && parentThread != 0 && parentProcess != topLevelProcess) {
        return Placement{RelayMode::Timer, reinterpret_cast<std::uintptr_t>(topLevel), topLevel,
                         topLevelThread, viewerProcess};
    }
    return Placement{RelayMode::Hook, topLevelThread, topLevel, topLevelThread, viewerProcess};
}

// A message-only window of the calling thread to carry its poll timers: unlike a timer without
// a window, that can be killed from any thread, as the library's unload must. Its procedure is
// the system's, so the window may outlive the library.
HWND CreateTimerWindow() {
    static const bool registered = [] {
        WNDCLASSW timerClass{};
        timerClass.lpfnWndProc = DefWindowProcW;
        timerClass.hInstance = GetModuleHandleA(nullptr);
        timerClass.lpszClassName = kTimerWindowClass;
        // A class left by an earlier load of the library in this process serves as well.
        RegisterClassW(&timerClass);
        return true;
    }();
    static_cast<void>(registered);
    return CreateWindowExW(0, kTimerWindowClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// The calling thread's timer window, made outside the lock: creating a window sends messages,
// which the relay's own hook may watch.
HWND ThreadTimerWindow() {
    RelayRegistry& registry = RelayRegistry::Instance();
    const DWORD thread = GetCurrentThreadId();
    {
        const auto lock = registry.Locked();
        const HWND known = registry.TimerWindowOf(thread);
        if (known != nullptr && GetWindowThreadProcessId(known, nullptr) == thread) {
            return known;
        }
    }
    const HWND created = CreateTimerWindow();
    const auto lock = registry.Locked();
    registry.SetTimerWindow(thread, created);
    return created;
}

// Whether the watch's hook or timer is gone (also when it never came to be).
bool Release(const RelayWatch& watch) {
    if (watch.hook != nullptr) {
        return UnhookWindowsHookEx(watch.hook) != FALSE;
    }
    if (watch.timer != 0) {
        return KillTimer(watch.timerWindow, watch.timer) != FALSE;
    }
    return true;
}

// Runs a removal under the lock and releases, outside it, the hook or timer it hands back.
template <class Removal>
void RemoveThenRelease(Removal removal) {
    std::optional<RelayWatch> released;
    {
        RelayRegistry& registry = RelayRegistry::Instance();
        const auto lock = registry.Locked();
        released = removal(registry);
    }
    if (released) {
        Release(*released);
    }
}

// Sends or posts the notice to each viewer window under topLevel, outside the lock: a window of
// the calling thread answers a sent message, and runs its callback, at once. How many took it.
int NotifyViewerWindows(HWND topLevel, SENDASYNCPROC callback, ULONG_PTR data) {
    std::vector<HWND> viewers;
    {
        RelayRegistry& registry = RelayRegistry::Instance();
        const auto lock = registry.Locked();
        viewers = registry.ViewerWindowsOf(topLevel);
    }
    int reached = 0;
    for (auto viewer = viewers.rbegin(); viewer != viewers.rend(); ++viewer) {
        const BOOL taken = callback != nullptr
                               ? SendMessageCallbackA(*viewer, kActivationNotice, kTopLevelChanged,
                                                      0, callback, data)
                               : PostMessageA(*viewer, kActivationNotice, kTopLevelChanged, 0);
        reached += taken ? 1 : 0;
    }
    return reached;
}

// Whether a visible window of the process lies on the way from start through the z-order
// (start included) in direction GW_HWNDPREV (up) or GW_HWNDNEXT (down).
bool ProcessWindowOnTheWay(HWND start, UINT direction, DWORD processId) {
    int steps = 0;
    for (HWND window = start; window != nullptr && steps < kMaxZOrderSteps;
         window = GetWindow(window, direction), ++steps) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != 0 && owner == processId && IsWindowVisible(window)) {
            return true;
        }
    }
    return false;
}

struct PollOutcome {
    std::vector<HWND> toNotify;
    HWND vanished = nullptr;
    DWORD viewerProcessId = 0;
};

// One tick of a record's poll, under the lock: which top-level windows to notify, and the first
// that is gone (the walk stops there).
PollOutcome Poll(RelayRecord& record) {
    PollOutcome outcome;
    outcome.viewerProcessId = record.viewerProcessId;
    for (auto top = record.topWindows.rbegin(); top != record.topWindows.rend(); ++top) {
        const HWND topLevel = top->topLevel;
        if (!IsWindow(topLevel)) {
            outcome.vanished = topLevel;
            break;
        }
        if (ProcessWindowOnTheWay(topLevel, GW_HWNDPREV, record.viewerProcessId)) {
            record.replyPending = false;
        } else if (!record.replyPending &&
                   ProcessWindowOnTheWay(topLevel, GW_HWNDNEXT, record.viewerProcessId)) {
            record.replyPending = true;
            outcome.toNotify.push_back(topLevel);
        }
    }
    return outcome;
}

// A notice that reached no viewer window gets no reply: it leaves nothing pending.
void ClearUnansweredNotice(HWND timerWindow, UINT_PTR timer) {
    RelayRegistry& registry = RelayRegistry::Instance();
    const auto lock = registry.Locked();
    if (RelayRecord* record = registry.FindRecordByTimer(timerWindow, timer)) {
        record->replyPending = false;
    }
}

// At the library's unload nothing of the relay may stay behind whose procedure lies in it.
struct UnloadGuard {
    UnloadGuard() { RelayRegistry::Instance(); }
    UnloadGuard(const UnloadGuard&) = delete;
    UnloadGuard& operator=(const UnloadGuard&) = delete;
    ~UnloadGuard() { RelayReleaseAll(); }
};

const UnloadGuard g_unloadGuard;

}  // namespace

void RelayRegisterWindow(HWND viewer) {
    if (viewer == nullptr) {
        return;
    }
    const std::optional<Placement> placement = PlaceViewerWindow(viewer);
    if (!placement) {
        return;
    }
    const HWND timerWindow = placement->mode == RelayMode::Timer ? ThreadTimerWindow() : nullptr;
    RelayRegistry& registry = RelayRegistry::Instance();
    const auto lock = registry.Locked();
    RelayRecord& record = registry.FindOrAddRecord(placement->mode, placement->key);
    RelayTopWindow& top = registry.FindOrAddTopWindow(record, placement->topLevel);
    std::vector<HWND>& viewers = top.viewerWindows;
    if (std::find(viewers.begin(), viewers.end(), viewer) != viewers.end()) {
        return;
    }
    viewers.push_back(viewer);
    if (record.mode == RelayMode::Timer && record.timer == 0 && timerWindow != nullptr) {
        record.viewerProcessId = placement->viewerProcessId;
        record.timerWindow = timerWindow;
        record.timer =
            SetTimer(timerWindow, registry.NewTimerId(), kPollInterval, RelayPollTimerProc);
    } else if (record.mode == RelayMode::Hook && record.hook == nullptr) {
        record.hook =
            SetWindowsHookExA(WH_CALLWNDPROCRET, RelayHookProc, nullptr, placement->topLevelThread);
    }
}

void RelayUnregisterWindow(HWND viewer) {
    RemoveThenRelease(
        [viewer](RelayRegistry& registry) { return registry.RemoveViewerWindow(viewer); });
}

void RelayNotifyTopLevel(HWND topLevel, SENDASYNCPROC callback, ULONG_PTR data) {
    NotifyViewerWindows(topLevel, callback, data);
}

void RelayForgetTopLevel(HWND topLevel) {
    RemoveThenRelease(
        [topLevel](RelayRegistry& registry) { return registry.RemoveTopWindow(topLevel); });
}

LRESULT CALLBACK RelayHookProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if (code == HC_ACTION && lParam != 0) {
        RelayHookStep(*reinterpret_cast<const CWPRETSTRUCT*>(lParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void RelayHookStep(const CWPRETSTRUCT& returned) {
    switch (returned.message) {
        case WM_DESTROY:
            if (!IsChildWindow(returned.hwnd)) {
                RelayForgetTopLevel(returned.hwnd);
            }
            break;
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(returned.lParam);
            if (pos != nullptr && (pos->flags & SWP_NOZORDER) == 0 &&
                !IsChildWindow(returned.hwnd)) {
                RelayNotifyTopLevel(returned.hwnd, nullptr, 0);
            }
            break;
        }
        default:
            break;
    }
}

void CALLBACK RelayPollTimerProc(HWND window, UINT, UINT_PTR timer, DWORD) noexcept {
    PollOutcome outcome;
    {
        RelayRegistry& registry = RelayRegistry::Instance();
        const auto lock = registry.Locked();
        RelayRecord* record = registry.FindRecordByTimer(window, timer);
        if (record == nullptr) {
            return;
        }
        outcome = Poll(*record);
    }
    for (HWND topLevel : outcome.toNotify) {
        if (NotifyViewerWindows(topLevel, RelayReplyProc, outcome.viewerProcessId) == 0) {
            ClearUnansweredNotice(window, timer);
        }
    }
    if (outcome.vanished != nullptr) {
        RelayForgetTopLevel(outcome.vanished);
    }
}

void RelayPollStep(HWND topLevel) {
    const std::optional<RelayWatch> watch = RelayWatchOf(topLevel);
    if (watch && watch->timer != 0) {
        RelayPollTimerProc(watch->timerWindow, WM_TIMER, watch->timer, GetTickCount());
    }
}

void CALLBACK RelayReplyProc(HWND, UINT, ULONG_PTR data, LRESULT) noexcept {
    RelayRegistry& registry = RelayRegistry::Instance();
    const auto lock = registry.Locked();
    registry.ClearReplyPending(static_cast<DWORD>(data));
}

std::size_t RelayReleaseAll() {
    std::vector<RelayWatch> watches;
    std::vector<HWND> timerWindows;
    {
        RelayRegistry& registry = RelayRegistry::Instance();
        const auto lock = registry.Locked();
        watches = registry.RemoveAll();
        timerWindows = registry.TakeTimerWindows();
    }
    const auto left = std::count_if(watches.begin(), watches.end(),
                                    [](const RelayWatch& watch) { return !Release(watch); });
    // Each thread closes its own window: only the owner thread may destroy it.
    for (HWND window : timerWindows) {
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    return static_cast<std::size_t>(left);
}

RelayCounts RelayCurrentCounts() {
    RelayRegistry& registry = RelayRegistry::Instance();
    const auto lock = registry.Locked();
    return registry.Counts();
}

std::optional<RelayWatch> RelayWatchOf(HWND topLevel) {
    RelayRegistry& registry = RelayRegistry::Instance();
    const auto lock = registry.Locked();
    return registry.WatchOf(topLevel);
}

}  // namespace host
