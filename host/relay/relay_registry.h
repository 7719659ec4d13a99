// The activation relay's registry: the registered viewer windows grouped by their top-level
// window, under records that each hold one hook or one poll timer. Process-wide, behind one
// lock, since the facades' threads, the hooked threads and the timers' threads all reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "win32/windows_api.h"

namespace host {

enum class RelayMode {
    // A WH_CALLWNDPROCRET hook on the thread of a top-level window of this process.
    Hook,
    // A poll timer comparing the z-order of a top-level window of another process.
    Timer,
};

struct RelayTopWindow {
    HWND topLevel = nullptr;
    // The registered viewer windows under it, without duplicates.
    std::vector<HWND> viewerWindows;
};

struct RelayRecord {
    RelayMode mode = RelayMode::Hook;
    // Hook mode: the id of the top-level window's owner thread; timer mode: that window.
    std::uintptr_t key = 0;
    HHOOK hook = nullptr;
    // Timer mode: the timer and the window that carries it; 0 and null without a timer.
    HWND timerWindow = nullptr;
    UINT_PTR timer = 0;
    // Timer mode: the process of the first viewer window registered here.
    DWORD viewerProcessId = 0;
    // Timer mode: a notice was sent and its reply has not come back.
    bool replyPending = false;
    std::vector<RelayTopWindow> topWindows;
};

// The hook or timer of a record that is gone, for its remover to release.
struct RelayWatch {
    HHOOK hook = nullptr;
    HWND timerWindow = nullptr;
    UINT_PTR timer = 0;
};

struct RelayCounts {
    std::size_t records = 0;
    std::size_t hooks = 0;
    std::size_t timers = 0;
};

// Every operation but Locked requires the lock that Locked takes. Searches run from the last
// entry to the first. An entry that becomes empty goes at once; a record goes with its last top
// window, and its hook or timer is handed back.
class RelayRegistry {
  public:
    using Lock = std::unique_lock<std::mutex>;

    // The process's registry; it lives until the library goes.
    static RelayRegistry& Instance();

    Lock Locked();

    RelayRecord& FindOrAddRecord(RelayMode mode, std::uintptr_t key);
    // The record whose timer is timer on timerWindow, or null.
    RelayRecord* FindRecordByTimer(HWND timerWindow, UINT_PTR timer);
    RelayTopWindow& FindOrAddTopWindow(RelayRecord& record, HWND topLevel);
    // The viewer windows under topLevel, in the order of their registration.
    std::vector<HWND> ViewerWindowsOf(HWND topLevel) const;
    // The hook or timer of the record that serves topLevel; nothing when none does.
    std::optional<RelayWatch> WatchOf(HWND topLevel) const;
    // Removes the first occurrence of viewer; the watch of the record that went with it.
    std::optional<RelayWatch> RemoveViewerWindow(HWND viewer);
    // Removes topLevel with all its viewer windows; the watch of the record that went with it.
    std::optional<RelayWatch> RemoveTopWindow(HWND topLevel);
    // Empties the registry; the watches of every record.
    std::vector<RelayWatch> RemoveAll();
    // Clears reply pending in every record of that viewer process.
    void ClearReplyPending(DWORD viewerProcessId);
    RelayCounts Counts() const;

    // The window that carries a thread's poll timers, null when the thread has none yet.
    HWND TimerWindowOf(DWORD threadId) const;
    void SetTimerWindow(DWORD threadId, HWND window);
    // Forgets every thread's timer window; the windows.
    std::vector<HWND> TakeTimerWindows();
    // A new timer id, unique in the process.
    UINT_PTR NewTimerId();

  private:
    RelayRegistry() = default;

    // The record and top window that hold topLevel, found from the last.
    std::optional<std::pair<std::size_t, std::size_t>> LocateTopWindow(HWND topLevel) const;
    std::optional<RelayWatch> RemoveEmptied(std::size_t record, std::size_t top);

    mutable std::mutex m_mutex;
    std::vector<RelayRecord> m_records;
    std::map<DWORD, HWND> m_timerWindows;
    UINT_PTR m_lastTimerId = 0;
};

}  // namespace host
