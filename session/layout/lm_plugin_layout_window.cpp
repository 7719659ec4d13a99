/*
 * Keeps two child panes side by side or stacked in a plug-in window and passes their sizes on to
 * the viewer windows that occupy them. Create makes the panes from the stored size, share and
 * orientation; Resize and SetLayout change those values and then move the panes through MovePanes,
 * while ResizePaneWindows only informs the occupants. SplitPanes does the arithmetic for both, so
 * panes and occupants agree for the same size. The window class atom is shared by the process
 * under a mutex.
 */
#include "session/layout/lm_plugin_layout_window.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include "yp/tracer.h"

namespace lmplugin {

namespace {

const yp::LMTracer kTracer("lmplugin", "LmPluginLayoutWindow");

const wchar_t kClassName[] = L"layoutWindow";
constexpr DWORD kPaneStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// The system colour of window backgrounds (COLOR_WINDOW), plus one as a class brush takes it.
constexpr ULONG_PTR kWindowBackground = COLOR_WINDOW + 1;

// The class is registered once per process and never unregistered: its procedure is the
// system's own, so it outlives the library safely. Managers of several threads create layouts.
std::mutex g_classMutex;
// Guarded by g_classMutex. It stays 0 after a failed registration, so the next Create tries again.
ATOM g_classAtom = 0;

std::uint32_t BoundedPercent(long percent) {
    // Clamped while still signed: -5 becomes 0, where a plain cast would wrap to a huge share.
    return static_cast<std::uint32_t>(std::clamp(percent, 0L, 100L));
}

std::uint32_t Share(std::uint32_t percent, std::uint32_t length) {
    // Widened to 64 bits because the product can exceed 32 bits before the division. 50 percent of
    // 101 is 5050 / 100, so 50.
    return static_cast<std::uint32_t>(std::uint64_t{percent} * length / 100);
}

struct LocalMemory {
    void operator()(char* memory) const { LocalFree(memory); }
};

// The system's text for an error code, without its line end; empty when it has none.
std::string SystemText(DWORD error) {
    char* allocated = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and writes its address through the buffer
    // argument, hence the cast. IGNORE_INSERTS is needed because no insert arguments are passed.
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
        reinterpret_cast<LPSTR>(&allocated), 0, nullptr);
    const std::unique_ptr<char, LocalMemory> buffer(allocated);
    std::string text = buffer ? buffer.get() : "";
    // For text that is empty or only line ends the search gives npos, and npos + 1 is 0, so
    // everything is erased.
    text.erase(text.find_last_not_of("\r\n") + 1);
    return text;
}

ATOM RegisterPaneClass(HINSTANCE instance) {
    WNDCLASSW paneClass{};
    paneClass.style = CS_DBLCLKS;
    paneClass.lpfnWndProc = DefWindowProcA;
    paneClass.hInstance = instance;
    paneClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    paneClass.hbrBackground = reinterpret_cast<HBRUSH>(kWindowBackground);
    paneClass.lpszClassName = kClassName;
    return RegisterClassW(&paneClass);
}

// The pane class's atom, registered on first use. A class of that name left from an earlier
// registration is replaced when it has no windows. 0 when no class can be had.
ATOM PaneClass() {
    // Held over the test and the registration, so two threads cannot both find the atom 0 and
    // register the same name.
    const std::lock_guard<std::mutex> lock(g_classMutex);
    if (g_classAtom == 0) {
        const HINSTANCE instance = GetModuleHandleA(nullptr);
        g_classAtom = RegisterPaneClass(instance);
        if (g_classAtom == 0 && UnregisterClassW(kClassName, instance)) {
            g_classAtom = RegisterPaneClass(instance);
        }
        if (g_classAtom == 0) {
            LmPluginLayoutWindow::ReportWindowsError("RegisterClassW", GetLastError());
        }
    }
    return g_classAtom;
}

}  // namespace

PaneSplit SplitPanes(std::int32_t orientation, std::uint32_t percent, std::uint32_t width,
                     std::uint32_t height) {
    if (orientation == kStackedPanes) {
        const std::uint32_t top = Share(percent, height);
        return {{0, 0, width, top}, {0, top, width, height - top}};
    }
    // Reached for every code but kStackedPanes, the initial 0 included. The second pane gets the
    // remainder by subtraction, so no pixel is lost: 50 percent of width 101 gives 50 and 51. With
    // percent above 100 the subtraction would wrap.
    const std::uint32_t left = Share(percent, width);
    return {{0, 0, left, height}, {left, 0, width - left, height}};
}

LmPluginLayoutWindow::~LmPluginLayoutWindow() {
    m_secondOccupant = nullptr;
    m_firstOccupant = nullptr;
}

bool LmPluginLayoutWindow::Create(HWND parent, std::int32_t orientation, long percent) {
    m_parent = parent;
    m_orientation = orientation;
    if (percent != 0) {
        m_percent = BoundedPercent(percent);
    }
    const ATOM windowClass = PaneClass();
    if (windowClass == 0) {
        return false;
    }
    // Before the first Resize the stored size is 0 by 0, so the panes start without area. m_parent
    // is already set because CreatePane reads it.
    const PaneSplit split = SplitPanes(m_orientation, m_percent, m_width, m_height);
    m_firstPane = CreatePane(windowClass, split.first);
    if (m_firstPane == nullptr) {
        return false;
    }
    m_secondPane = CreatePane(windowClass, split.second);
    return m_secondPane != nullptr;
}

HWND LmPluginLayoutWindow::CreatePane(ATOM windowClass, const PaneRect& rect) {
    const HWND pane = CreateWindowExW(
        WS_EX_NOPARENTNOTIFY, MAKEINTRESOURCEW(windowClass), nullptr, kPaneStyle,
        static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
        static_cast<int>(rect.height), m_parent, nullptr, GetModuleHandleA(nullptr), this);
    if (pane == nullptr) {
        ReportWindowsError("CreateWindowExW", GetLastError());
        return nullptr;
    }
    // kPaneStyle lacks WS_VISIBLE, so the pane must be shown explicitly. SW_SHOWNA does so without
    // activating it.
    ShowWindow(pane, m_parent != nullptr ? SW_SHOWNA : SW_SHOWNORMAL);
    return pane;
}

void LmPluginLayoutWindow::SetPaneWindows(const yu::SmartPtr<lmkapp::Window>& first,
                                          const yu::SmartPtr<lmkapp::Window>& second) {
    if (first && first != m_firstOccupant) {
        m_firstOccupant = first;
    }
    if (second && second != m_secondOccupant) {
        m_secondOccupant = second;
    }
}

void LmPluginLayoutWindow::Resize(HWND leaveAlone, std::uint32_t width, std::uint32_t height,
                                  bool force) {
    if (width == m_width && height == m_height && !force) {
        return;
    }
    m_width = width;
    m_height = height;
    // The new size is stored even when MovePanes moves nothing; a later call with the same size
    // then needs force to reach the panes.
    MovePanes(leaveAlone);
}

void LmPluginLayoutWindow::ResizePaneWindows(std::uint32_t width, std::uint32_t height) {
    if (!m_firstOccupant || !m_secondOccupant) {
        return;
    }
    // Splits the size passed in, not the stored one, so it can be called independently of Resize.
    const PaneSplit split = SplitPanes(m_orientation, m_percent, width, height);
    m_firstOccupant->SetWindowSize(static_cast<std::int32_t>(split.first.width),
                                   static_cast<std::int32_t>(split.first.height));
    m_secondOccupant->SetWindowSize(static_cast<std::int32_t>(split.second.width),
                                    static_cast<std::int32_t>(split.second.height));
}

void LmPluginLayoutWindow::SetLayout(HWND leaveAlone, std::int32_t orientation, long percent) {
    m_orientation = orientation;
    m_percent = BoundedPercent(percent);
    MovePanes(leaveAlone);
}

void LmPluginLayoutWindow::MovePanes(HWND leaveAlone) {
    // The null tests come first, so a null leaveAlone matches neither pane. If leaveAlone is one
    // pane, the other stays put as well.
    if (m_firstPane == nullptr || m_secondPane == nullptr || m_firstPane == leaveAlone ||
        m_secondPane == leaveAlone) {
        return;
    }
    const PaneSplit split = SplitPanes(m_orientation, m_percent, m_width, m_height);
    for (const auto& [pane, rect] :
         {std::pair{m_firstPane, split.first}, std::pair{m_secondPane, split.second}}) {
        // FALSE suppresses repainting by the move itself.
        MoveWindow(pane, static_cast<int>(rect.x), static_cast<int>(rect.y),
                   static_cast<int>(rect.width), static_cast<int>(rect.height), FALSE);
    }
}

void LmPluginLayoutWindow::ReportWindowsError(const char* call, DWORD error) {
    // The error code arrives as an argument, read by the caller beforehand, so the system calls
    // made here cannot overwrite it.
    std::string text = SystemText(error);
    if (text.empty()) {
        text = "Unknown Error";
    }
    kTracer(yp::TraceType::Error, "%s got error: %s", call, text.c_str());
}

}  // namespace lmplugin
