// The window-activation relay. A viewer window sits inside the host's window tree but belongs to
// the viewer's process; when the host's top-level window above it changes its place in the
// z-order, the relay tells the viewer window with message 0x036E, wParam 2 and lParam 0, so that
// the viewer can bring its own windows forward. A top-level window of this process is watched
// by a hook on its thread; one of another process (a browser's, say) by a 250 ms poll timer
// that compares the z-order with the viewer's windows.
#pragma once

#include <cstddef>
#include <optional>

#include "host/relay/relay_registry.h"
#include "win32/windows_api.h"

namespace host {

constexpr UINT kActivationNotice = 0x036E;
constexpr WPARAM kTopLevelChanged = 2;

// Registers a viewer window under its top-level ancestor. A null window, or one without a
// top-level ancestor that has an owner thread, registers nothing; a window registered already
// under that ancestor changes nothing.
void RelayRegisterWindow(HWND viewer);
// Removes the first registration of viewer; the last one of a record removes its hook or timer.
// An unknown window changes nothing.
void RelayUnregisterWindow(HWND viewer);
// Tells every viewer window under topLevel, the last registered first: sent with callback and
// data, posted without a callback. Nothing for a top-level window that is not registered.
void RelayNotifyTopLevel(HWND topLevel, SENDASYNCPROC callback, ULONG_PTR data);
// Removes topLevel with its viewer windows, and its record's hook or timer with the last one.
void RelayForgetTopLevel(HWND topLevel);

// The WH_CALLWNDPROCRET hook: a top-level window's destruction forgets it, a z-order change
// tells its viewer windows (posted).
LRESULT CALLBACK RelayHookProc(int code, WPARAM wParam, LPARAM lParam) noexcept;
// One step of the hook: what it does with a message that a window procedure of the hooked thread
// has returned from.
void RelayHookStep(const CWPRETSTRUCT& returned);
// The poll timer of a record: tells the viewer windows once the top-level window has come above
// all of the viewer's windows, and again only after their reply, or after the viewer has been
// on top again.
void CALLBACK RelayPollTimerProc(HWND window, UINT message, UINT_PTR timer, DWORD time) noexcept;
// One step of the poll that serves topLevel: what its timer does at a tick, run on the calling
// thread, which the replies to its notices then reach. Nothing when no timer serves topLevel.
void RelayPollStep(HWND topLevel);
// The reply of a sent notice; data is the viewer's process id.
void CALLBACK RelayReplyProc(HWND window, UINT message, ULONG_PTR data, LRESULT result) noexcept;

// Removes every registration with its hooks and timers, from any thread; the number of hooks
// and timers that could not be removed. The library's unload calls it, so that no hook or timer
// is left whose procedure lies in unloaded code.
std::size_t RelayReleaseAll();
// How many records, hooks and timers the relay holds.
RelayCounts RelayCurrentCounts();
// The hook or timer that watches topLevel; nothing when topLevel is not registered.
std::optional<RelayWatch> RelayWatchOf(HWND topLevel);

}  // namespace host
