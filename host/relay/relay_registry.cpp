#include "host/relay/relay_registry.h"

#include <algorithm>
#include <iterator>

namespace host {

namespace {

// The position of the last element for which match holds, searching from the end.
template <class Container, class Match>
std::optional<std::size_t> LastIndexOf(const Container& items, Match match) {
    const auto found = std::find_if(items.rbegin(), items.rend(), match);
    if (found == items.rend()) {
        return std::nullopt;
    }
    // A reverse iterator counts from the end: with 5 items and a match at index 2, the distance to
    // rend is 3, less 1 gives 2.
    return static_cast<std::size_t>(std::distance(found, items.rend()) - 1);
}

RelayWatch WatchOfRecord(const RelayRecord& record) {
    return RelayWatch{record.hook, record.timerWindow, record.timer};
}

}  // namespace

RelayRegistry& RelayRegistry::Instance() {
    // Made by the relay's unload guard as the library loads, so that it goes after the guard
    // and after everything made later (the session's facades, which unregister as they go).
    static RelayRegistry registry;
    return registry;
}

RelayRegistry::Lock RelayRegistry::Locked() {
    return Lock(m_mutex);
}

// The key is a thread id for a hook and a window handle for a timer, so the mode must match too. A
// new record has no hook or timer yet; the caller installs it.
RelayRecord& RelayRegistry::FindOrAddRecord(RelayMode mode, std::uintptr_t key) {
    const auto index = LastIndexOf(m_records, [&](const RelayRecord& record) {
        return record.mode == mode && record.key == key;
    });
    if (index) {
        return m_records[*index];
    }
    RelayRecord& added = m_records.emplace_back();
    added.mode = mode;
    added.key = key;
    return added;
}

RelayRecord* RelayRegistry::FindRecordByTimer(HWND timerWindow, UINT_PTR timer) {
    const auto index = LastIndexOf(m_records, [&](const RelayRecord& record) {
        // A timer of 0 means none and must not match. A tick that arrives after its record was
        // removed finds nothing.
        return record.timer != 0 && record.timer == timer && record.timerWindow == timerWindow;
    });
    return index ? &m_records[*index] : nullptr;
}

RelayTopWindow& RelayRegistry::FindOrAddTopWindow(RelayRecord& record, HWND topLevel) {
    const auto index = LastIndexOf(
        record.topWindows, [&](const RelayTopWindow& top) { return top.topLevel == topLevel; });
    if (index) {
        return record.topWindows[*index];
    }
    RelayTopWindow& added = record.topWindows.emplace_back();
    added.topLevel = topLevel;
    return added;
}

std::optional<std::pair<std::size_t, std::size_t>> RelayRegistry::LocateTopWindow(
    HWND topLevel) const {
    // The index is tested before it is lowered: size 3 visits 2, 1, 0, and size 0 visits nothing,
    // without the unsigned value running below zero inside the loop.
    for (std::size_t record = m_records.size(); record-- > 0;) {
        const auto top = LastIndexOf(m_records[record].topWindows, [&](const RelayTopWindow& t) {
            return t.topLevel == topLevel;
        });
        if (top) {
            return std::pair(record, *top);
        }
    }
    return std::nullopt;
}

std::vector<HWND> RelayRegistry::ViewerWindowsOf(HWND topLevel) const {
    const auto found = LocateTopWindow(topLevel);
    if (!found) {
        return {};
    }
    // Returned as a copy, so that the caller can notify the windows after giving up the lock.
    return m_records[found->first].topWindows[found->second].viewerWindows;
}

std::optional<RelayWatch> RelayRegistry::WatchOf(HWND topLevel) const {
    const auto found = LocateTopWindow(topLevel);
    if (!found) {
        return std::nullopt;
    }
    return WatchOfRecord(m_records[found->first]);
}

std::optional<RelayWatch> RelayRegistry::RemoveViewerWindow(HWND viewer) {
    for (std::size_t record = m_records.size(); record-- > 0;) {
        std::vector<RelayTopWindow>& tops = m_records[record].topWindows;
        for (std::size_t top = tops.size(); top-- > 0;) {
            std::vector<HWND>& viewers = tops[top].viewerWindows;
            const auto index = LastIndexOf(viewers, [&](HWND w) { return w == viewer; });
            if (index) {
                viewers.erase(viewers.begin() + static_cast<std::ptrdiff_t>(*index));
                // Must return at once: this call may erase the top-level window or the whole
                // record, which leaves the references above dangling.
                return RemoveEmptied(record, top);
            }
        }
    }
    return std::nullopt;
}

std::optional<RelayWatch> RelayRegistry::RemoveTopWindow(HWND topLevel) {
    const auto found = LocateTopWindow(topLevel);
    if (!found) {
        return std::nullopt;
    }
    // Emptied first, because RemoveEmptied keeps a top-level window that still has viewers.
    m_records[found->first].topWindows[found->second].viewerWindows.clear();
    return RemoveEmptied(found->first, found->second);
}

std::optional<RelayWatch> RelayRegistry::RemoveEmptied(std::size_t record, std::size_t top) {
    std::vector<RelayTopWindow>& tops = m_records[record].topWindows;
    if (!tops[top].viewerWindows.empty()) {
        return std::nullopt;
    }
    tops.erase(tops.begin() + static_cast<std::ptrdiff_t>(top));
    if (!tops.empty()) {
        return std::nullopt;
    }
    const RelayWatch watch = WatchOfRecord(m_records[record]);
    m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(record));
    return watch;
}

std::vector<RelayWatch> RelayRegistry::RemoveAll() {
    std::vector<RelayWatch> watches;
    for (const RelayRecord& record : m_records) {
        watches.push_back(WatchOfRecord(record));
    }
    m_records.clear();
    return watches;
}

// A reply carries only the process id, so it clears each record polled for that process.
void RelayRegistry::ClearReplyPending(DWORD viewerProcessId) {
    for (RelayRecord& record : m_records) {
        if (record.viewerProcessId == viewerProcessId) {
            record.replyPending = false;
        }
    }
}

// Records can outnumber hooks and timers together, as a record stays when its hook or timer could
// not be set.
RelayCounts RelayRegistry::Counts() const {
    RelayCounts counts;
    counts.records = m_records.size();
    for (const RelayRecord& record : m_records) {
        counts.hooks += record.hook != nullptr ? 1 : 0;
        counts.timers += record.timer != 0 ? 1 : 0;
    }
    return counts;
}

// The window may have been destroyed since it was stored; the caller checks that it still belongs
// to the thread.
HWND RelayRegistry::TimerWindowOf(DWORD threadId) const {
    const auto found = m_timerWindows.find(threadId);
    return found == m_timerWindows.end() ? nullptr : found->second;
}

void RelayRegistry::SetTimerWindow(DWORD threadId, HWND window) {
    m_timerWindows[threadId] = window;
}

std::vector<HWND> RelayRegistry::TakeTimerWindows() {
    std::vector<HWND> windows;
    for (const auto& entry : m_timerWindows) {
        windows.push_back(entry.second);
    }
    m_timerWindows.clear();
    return windows;
}

UINT_PTR RelayRegistry::NewTimerId() {
    // After 0x7FFFFFFF comes 1, passing over 0, which would read as no timer.
    m_lastTimerId = m_lastTimerId == 0x7FFFFFFF ? 1 : m_lastTimerId + 1;
    return m_lastTimerId;
}

}  // namespace host
