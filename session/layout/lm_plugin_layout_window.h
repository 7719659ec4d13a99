#pragma once

#include <cstdint>

#include "lmkapp/window.h"
#include "win32/windows_api.h"
#include "yu/smart_ptr.h"

namespace lmplugin {

// Orientation codes of a layout; any code but kStackedPanes places the panes side by side.
constexpr std::int32_t kStackedPanes = 1;
constexpr std::int32_t kSideBySidePanes = 2;

// Where a pane lies in the plug-in window.
struct PaneRect {
    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t width;
    std::uint32_t height;
};

inline bool operator==(const PaneRect& a, const PaneRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

struct PaneSplit {
    PaneRect first;
    PaneRect second;
};

// The two panes of a width by height window: side by side the first (on the left) takes percent
// of the width, stacked the first (on top) takes percent of the height, the remainder of the
// division dropped; the second pane has the rest. percent is at most 100.
PaneSplit SplitPanes(std::int32_t orientation, std::uint32_t percent, std::uint32_t width,
                     std::uint32_t height);

// The split-pane layout of a plug-in window: two child windows of the class "layoutWindow" that
// share the plug-in window by a percentage, and the two viewer windows that occupy them. Used on
// the thread of the plug-in manager's actor only.
class LmPluginLayoutWindow {
  public:
    LmPluginLayoutWindow() = default;
    // Releases the second occupant, then the first; the panes are left to their parent window.
    ~LmPluginLayoutWindow();
    LmPluginLayoutWindow(const LmPluginLayoutWindow&) = delete;
    LmPluginLayoutWindow& operator=(const LmPluginLayoutWindow&) = delete;

    // Creates both panes in parent at the stored size, registering the window class first when
    // the process has not. A percent of 0 keeps the stored share; any other is bounded to
    // 0..100. False, with the failure traced, when the class or a pane cannot be made; a pane
    // made before the failure stays.
    bool Create(HWND parent, std::int32_t orientation, long percent);
    // The panes' windows, null before they are made.
    HWND GetFirstPane() const { return m_firstPane; }
    HWND GetSecondPane() const { return m_secondPane; }
    // Each non-null occupant that differs from the stored one replaces it; null keeps it.
    void SetPaneWindows(const yu::SmartPtr<lmkapp::Window>& first,
                        const yu::SmartPtr<lmkapp::Window>& second);
    // A new outer size. Nothing happens when it is the stored size and force is false. The panes
    // move only when both exist and neither is leaveAlone.
    void Resize(HWND leaveAlone, std::uint32_t width, std::uint32_t height, bool force);
    // Tells each occupant its pane's size in a width by height window (two-way calls that wait
    // for the viewer); nothing while an occupant is missing. The stored size stays.
    void ResizePaneWindows(std::uint32_t width, std::uint32_t height);
    // A new orientation and share (0 included, bounded to 100); the panes move as in Resize.
    void SetLayout(HWND leaveAlone, std::int32_t orientation, long percent);
    // Traces "<call> got error: <the system's text for error>" as a failure.
    static void ReportWindowsError(const char* call, DWORD error);

  private:
    HWND CreatePane(ATOM windowClass, const PaneRect& rect);
    void MovePanes(HWND leaveAlone);

    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_percent = 50;
    HWND m_parent = nullptr;
    HWND m_firstPane = nullptr;
    HWND m_secondPane = nullptr;
    yu::SmartPtr<lmkapp::Window> m_firstOccupant;
    yu::SmartPtr<lmkapp::Window> m_secondOccupant;
    std::int32_t m_orientation = 0;
};

}  // namespace lmplugin
