// The split-pane layout: the panes' geometry for both orientations, their windows as the layout
// creates, moves and re-lays them out, the occupants' sizes and the traced failures.

#include <gmock/gmock.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "session/layout/lm_plugin_layout_window.h"
#include "yp/trace_capture.h"

namespace lmplugin {
namespace {

using ::testing::ElementsAre;

// Tests the split-pane layout on two levels: the arithmetic of SplitPanes from a table, and real
// panes that LmPluginLayoutWindow makes inside a host window that is never shown. A hook on the
// test thread notes in a shared, locked map what each pane was told, and the checks read that map
// instead of asking the layout. The hook must be in place before a layout creates its panes,
// because their first position is sent during creation. Occupants are recording windows that keep
// the sizes they receive and can note their own destruction.
struct GeometryCase {
    const char* name;
    std::int32_t orientation;
    std::uint32_t percent;
    std::uint32_t width;
    std::uint32_t height;
    PaneRect first;
    PaneRect second;
};

// The first pane gets the share rounded down and the second gets the rest, so no pixel is lost:
// 1001 * 50 / 100 gives 500 and leaves 501, and 599 * 30 / 100 gives 179 and leaves 420.
const GeometryCase kGeometry[] = {
    {"side by side, odd width",
     kSideBySidePanes,
     50,
     1001,
     600,
     {0, 0, 500, 600},
     {500, 0, 501, 600}},
    {"stacked, odd height", kStackedPanes, 30, 800, 599, {0, 0, 800, 179}, {0, 179, 800, 420}},
    {"any other code is side by side", 0, 25, 400, 300, {0, 0, 100, 300}, {100, 0, 300, 300}},
    {"side by side, no share", kSideBySidePanes, 0, 640, 480, {0, 0, 0, 480}, {0, 0, 640, 480}},
    {"stacked, all of it", kStackedPanes, 100, 640, 480, {0, 0, 640, 480}, {0, 480, 640, 0}},
    {"an empty window", kSideBySidePanes, 50, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"a share too large for 32-bit products",
     kSideBySidePanes,
     99,
     4000000000u,
     10,
     {0, 0, 3960000000u, 10},
     {3960000000u, 0, 40000000, 10}},
};

TEST(PaneGeometry, SplitsTheWindowByOrientationAndShare) {
    for (const GeometryCase& c : kGeometry) {
        SCOPED_TRACE(c.name);
        // In the last case 4000000000 * 99 is 396000000000, far above what 32 bits hold, so the
        // product has to be formed in a wider type; divided by 100 it gives 3960000000 and leaves
        // 40000000.
        const PaneSplit split = SplitPanes(c.orientation, c.percent, c.width, c.height);
        EXPECT_TRUE(split.first == c.first);
        EXPECT_TRUE(split.second == c.second);
    }
}

// Where the panes are, as their window procedures are told: a WH_CALLWNDPROCRET hook on the
// test thread keeps each window's last WM_MOVE and WM_SIZE and counts its position requests.
struct PaneState {
    PaneRect rect{};
    // Counts WM_WINDOWPOSCHANGING, which is sent even when a request changes nothing. WM_MOVE and
    // WM_SIZE would miss a forced move to the same place.
    int positionRequests = 0;
};

std::mutex g_mutex;
// Entries appear with a window's first message or first reading and stay for the whole run, so
// request counts are compared with an earlier reading and not with zero.
std::map<HWND, PaneState> g_panes;

LRESULT CALLBACK WatchPanes(int code, WPARAM wParam, LPARAM lParam) {
    const auto& sent = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    // The halves are signed 16-bit values, so they are widened through short: a coordinate of -1
    // becomes 0xFFFFFFFF, as it would in the unsigned PaneRect. The sizes used here stay below
    // 32768, so the same conversion serves WM_SIZE.
    const auto low = static_cast<std::uint32_t>(static_cast<short>(LOWORD(sent.lParam)));
    const auto high = static_cast<std::uint32_t>(static_cast<short>(HIWORD(sent.lParam)));
    {
        // The lock ends with this block, before the next hook is called. A hook further on that
        // sends a message would come back here, and the mutex is not recursive.
        const std::lock_guard<std::mutex> lock(g_mutex);
        PaneState& pane = g_panes[sent.hwnd];
        if (sent.message == WM_MOVE) {
            pane.rect.x = low;
            pane.rect.y = high;
        } else if (sent.message == WM_SIZE) {
            pane.rect.width = low;
            pane.rect.height = high;
        } else if (sent.message == WM_WINDOWPOSCHANGING) {
            ++pane.positionRequests;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

PaneState StateOf(HWND pane) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    // Returns a copy made under the lock; a window that has not been seen yet reads as all zeros.
    return g_panes[pane];
}

// A viewer window that keeps the sizes it is told and notes its end.
class RecordingViewerWindow : public lmkapp::Window {
  public:
    // Without a list the window's end is not noted. The list is not owned and must outlive the
    // window, because the destructor writes to it.
    explicit RecordingViewerWindow(std::vector<std::string>* ends = nullptr, std::string name = "")
        : m_ends(ends), m_name(std::move(name)) {}
    ~RecordingViewerWindow() override {
        if (m_ends != nullptr) {
            m_ends->push_back(m_name);
        }
    }

    bool Init(std::int64_t) override { return true; }
    void Destroy() override {}
    void SetWindowSize(std::int32_t width, std::int32_t height) override {
        sizes.emplace_back(width, height);
    }
    // Not recorded, so a size found in the list must have come through SetWindowSize.
    void SetWindowSizeNonBlocking(std::int32_t, std::int32_t) override {}

    std::vector<std::pair<std::int32_t, std::int32_t>> sizes;

  private:
    std::vector<std::string>* m_ends;
    std::string m_name;
};

yu::SmartPtr<RecordingViewerWindow> MakeViewerWindow() {
    return yu::SmartPtr<RecordingViewerWindow>(new RecordingViewerWindow());
}

class LayoutWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSW hostClass{};
        hostClass.lpfnWndProc = DefWindowProcW;
        hostClass.hInstance = GetModuleHandleA(nullptr);
        hostClass.lpszClassName = L"LayoutTestHost";
        // The result is not checked: from the second test in one process on, the class is already
        // registered and the call fails, yet the class can be used. A real problem shows in the
        // window handle asserted below.
        RegisterClassW(&hostClass);
        m_host = CreateWindowExW(0, L"LayoutTestHost", L"host", WS_POPUP, 0, 0, 1200, 900, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_host, nullptr);
        // Limited to this thread and served by a procedure in this process, so no module handle is
        // needed.
        m_hook = SetWindowsHookExA(WH_CALLWNDPROCRET, WatchPanes, nullptr, GetCurrentThreadId());
        ASSERT_NE(m_hook, nullptr);
    }
    void TearDown() override {
        // The hook goes first, so the messages of the host's destruction are not recorded.
        UnhookWindowsHookEx(m_hook);
        DestroyWindow(m_host);
    }

    // A layout of the host window at width by height, with its panes made.
    void CreateLayout(LmPluginLayoutWindow& layout, std::uint32_t width, std::uint32_t height,
                      std::int32_t orientation = kSideBySidePanes, long percent = 50) {
        // With no panes yet, this call just stores the size; Create then places the panes by it.
        layout.Resize(m_host, width, height, false);
        ASSERT_TRUE(layout.Create(m_host, orientation, percent));
        ASSERT_NE(layout.GetFirstPane(), nullptr);
        ASSERT_NE(layout.GetSecondPane(), nullptr);
    }

    void ExpectPanes(const LmPluginLayoutWindow& layout, const PaneRect& first,
                     const PaneRect& second) {
        const PaneRect shownFirst = StateOf(layout.GetFirstPane()).rect;
        const PaneRect shownSecond = StateOf(layout.GetSecondPane()).rect;
        EXPECT_TRUE(shownFirst == first) << shownFirst.x << " " << shownFirst.y << " "
                                         << shownFirst.width << " " << shownFirst.height;
        EXPECT_TRUE(shownSecond == second) << shownSecond.x << " " << shownSecond.y << " "
                                           << shownSecond.width << " " << shownSecond.height;
    }

    // Sums both panes, so one request to each of them raises the result by 2.
    int PositionRequests(const LmPluginLayoutWindow& layout) {
        return StateOf(layout.GetFirstPane()).positionRequests +
               StateOf(layout.GetSecondPane()).positionRequests;
    }

    HWND m_host = nullptr;
    HHOOK m_hook = nullptr;
};

TEST_F(LayoutWindowTest, CreatesTwoShownChildPanesOfTheStoredSize) {
    LmPluginLayoutWindow layout;
    EXPECT_EQ(layout.GetFirstPane(), nullptr);
    EXPECT_EQ(layout.GetSecondPane(), nullptr);
    CreateLayout(layout, 1001, 600);

    ExpectPanes(layout, {0, 0, 500, 600}, {500, 0, 501, 600});
    for (HWND pane : {layout.GetFirstPane(), layout.GetSecondPane()}) {
        EXPECT_EQ(GetParent(pane), m_host);
        const auto style = static_cast<DWORD>(GetWindowLongA(pane, GWL_STYLE));
        EXPECT_EQ(style,
                  static_cast<DWORD>(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE));
        // Masks out this one bit, since the system may add other extended styles; the plain style
        // above is compared as a whole.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(pane, GWL_EXSTYLE)) & WS_EX_NOPARENTNOTIFY,
                  static_cast<DWORD>(WS_EX_NOPARENTNOTIFY));
    }
    EXPECT_NE(layout.GetFirstPane(), layout.GetSecondPane());
}

TEST_F(LayoutWindowTest, ResizeMovesThePanesOnlyForANewSizeOrWhenForced) {
    LmPluginLayoutWindow layout;
    CreateLayout(layout, 1001, 600);
    // Creation itself causes position requests, so the checks below count from here.
    const int created = PositionRequests(layout);

    layout.Resize(m_host, 1001, 600, false);
    EXPECT_EQ(PositionRequests(layout), created) << "the stored size moves nothing";
    layout.Resize(m_host, 1001, 600, true);
    EXPECT_EQ(PositionRequests(layout), created + 2) << "forced, both panes move again";

    layout.Resize(m_host, 801, 300, false);
    ExpectPanes(layout, {0, 0, 400, 300}, {400, 0, 401, 300});

    // A pane named as the window to leave alone keeps both still; the size is kept all the same.
    const int before = PositionRequests(layout);
    layout.Resize(layout.GetFirstPane(), 600, 200, false);
    EXPECT_EQ(PositionRequests(layout), before);
    // Has to be forced: the call before already stored 600 by 200, and the same size unforced
    // would move nothing.
    layout.Resize(m_host, 600, 200, true);
    ExpectPanes(layout, {0, 0, 300, 200}, {300, 0, 300, 200});
}

TEST_F(LayoutWindowTest, SetLayoutChangesOrientationAndShareWithinBounds) {
    LmPluginLayoutWindow layout;
    CreateLayout(layout, 800, 599);

    layout.SetLayout(m_host, kStackedPanes, 30);
    ExpectPanes(layout, {0, 0, 800, 179}, {0, 179, 800, 420});
    // Here 0 is a real share that leaves the first pane no width, whereas Create takes 0 as "none
    // given".
    layout.SetLayout(m_host, kSideBySidePanes, 0);
    ExpectPanes(layout, {0, 0, 0, 599}, {0, 0, 800, 599});
    // Beyond 100 the second pane would wrap around to a huge size: the share is bounded.
    layout.SetLayout(m_host, kSideBySidePanes, 250);
    ExpectPanes(layout, {0, 0, 800, 599}, {800, 0, 0, 599});
    // A negative share is raised to 0, so the stacked first pane has no height and the second
    // takes all 599.
    layout.SetLayout(m_host, kStackedPanes, -40);
    ExpectPanes(layout, {0, 0, 800, 0}, {0, 0, 800, 599});
}

TEST_F(LayoutWindowTest, CreateWithoutAShareKeepsTheStoredOneAndBoundsAGivenOne) {
    LmPluginLayoutWindow kept;
    // With 0 the stored share stays in force, which is 50 in a new layout: 300 * 50 / 100 gives
    // 150 for each pane.
    CreateLayout(kept, 400, 300, kStackedPanes, 0);
    ExpectPanes(kept, {0, 0, 400, 150}, {0, 150, 400, 150});

    LmPluginLayoutWindow bounded;
    CreateLayout(bounded, 400, 300, kSideBySidePanes, 1000);
    ExpectPanes(bounded, {0, 0, 400, 300}, {400, 0, 0, 300});
}

TEST_F(LayoutWindowTest, OccupantsAreToldTheirPanesSizes) {
    LmPluginLayoutWindow layout;
    CreateLayout(layout, 1001, 600);
    const auto first = MakeViewerWindow();
    const auto second = MakeViewerWindow();

    layout.SetPaneWindows(first, nullptr);
    layout.ResizePaneWindows(1001, 600);
    EXPECT_TRUE(first->sizes.empty()) << "nothing while an occupant is missing";

    // A null argument leaves that pane's occupant as it was, so the first window set above still
    // takes part.
    layout.SetPaneWindows(nullptr, second);
    layout.ResizePaneWindows(1001, 600);
    EXPECT_THAT(first->sizes, ElementsAre(std::pair(500, 600)));
    EXPECT_THAT(second->sizes, ElementsAre(std::pair(501, 600)));

    layout.SetLayout(m_host, kStackedPanes, 30);
    layout.ResizePaneWindows(800, 599);
    EXPECT_EQ(first->sizes.back(), std::pair(800, 179));
    EXPECT_EQ(second->sizes.back(), std::pair(800, 420));
    // The occupants were sized from the 800 by 599 passed in, but the panes keep the stored 1001
    // by 600: 600 * 30 / 100 is 180, which leaves 420. ResizePaneWindows neither moves panes nor
    // changes the stored size.
    ExpectPanes(layout, {0, 0, 1001, 180}, {0, 180, 1001, 420});

    const auto replacement = MakeViewerWindow();
    layout.SetPaneWindows(nullptr, replacement);
    layout.ResizePaneWindows(100, 100);
    EXPECT_EQ(first->sizes.back(), std::pair(100, 30));
    EXPECT_EQ(replacement->sizes.back(), std::pair(100, 70));
    // One entry for each resize while it was an occupant: SetLayout told it nothing, and nothing
    // came after it was replaced.
    EXPECT_EQ(second->sizes.size(), 2u);
}

TEST_F(LayoutWindowTest, TheEndReleasesTheSecondOccupantThenTheFirst) {
    // Outside the block, because the occupants write to it while the layout is being destroyed.
    std::vector<std::string> ends;
    {
        LmPluginLayoutWindow layout;
        // The pointers passed in are temporaries, so after the call the layout alone keeps both
        // windows alive; the empty list below shows that it does.
        layout.SetPaneWindows(
            yu::SmartPtr<lmkapp::Window>(new RecordingViewerWindow(&ends, "first")),
            yu::SmartPtr<lmkapp::Window>(new RecordingViewerWindow(&ends, "second")));
        EXPECT_TRUE(ends.empty());
    }
    EXPECT_THAT(ends, ElementsAre("second", "first"));
}

TEST_F(LayoutWindowTest, ASecondLayoutUsesTheClassAlreadyRegistered) {
    yp::ScopedTraceCapture trace;
    LmPluginLayoutWindow one;
    CreateLayout(one, 200, 100);
    LmPluginLayoutWindow two;
    CreateLayout(two, 200, 100);
    EXPECT_TRUE(trace->Texts("lmplugin", "LmPluginLayoutWindow").empty());

    WNDCLASSW sameName{};
    sameName.lpfnWndProc = DefWindowProcW;
    sameName.hInstance = GetModuleHandleA(nullptr);
    sameName.lpszClassName = L"layoutWindow";
    // Clears any earlier error code, so the one read below belongs to this registration. Its
    // failure shows that the layouts' class is still registered under that name.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(RegisterClassW(&sameName), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
}

TEST_F(LayoutWindowTest, APaneThatCannotBeMadeIsTracedWithTheSystemsText) {
    const HWND gone = CreateWindowExW(0, L"LayoutTestHost", L"gone", WS_POPUP, 0, 0, 10, 10,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // The handle is now invalid, which makes creating a child window under it fail.
    DestroyWindow(gone);
    yp::ScopedTraceCapture trace;
    LmPluginLayoutWindow layout;
    layout.Resize(gone, 100, 100, false);

    EXPECT_FALSE(layout.Create(gone, kSideBySidePanes, 50));
    EXPECT_EQ(layout.GetFirstPane(), nullptr);
    EXPECT_EQ(layout.GetSecondPane(), nullptr);
    // Two panes are wanted but one line is expected, so the same failure must not be traced twice.
    EXPECT_THAT(trace->Texts("lmplugin", "LmPluginLayoutWindow"),
                ElementsAre("CreateWindowExW got error: Invalid window handle."));
    for (const yp::TraceLine& line : trace->Lines()) {
        if (line.component == "LmPluginLayoutWindow") {
            EXPECT_EQ(line.type, std::make_optional(yp::TraceType::Error));
        }
    }
}

TEST(LayoutWindowErrors, ReportNamesTheCallAndTheSystemsTextOrAnUnknownError) {
    // System messages end in a line break, which the expected lines lack, so it has to be cut off.
    // 99999 has no system text and takes the fallback.
    const std::pair<DWORD, const char*> cases[] = {
        {ERROR_CLASS_ALREADY_EXISTS, "RegisterClassW got error: Class already exists."},
        {ERROR_INVALID_WINDOW_HANDLE, "RegisterClassW got error: Invalid window handle."},
        {99999, "RegisterClassW got error: Unknown Error"},
    };
    for (const auto& [code, line] : cases) {
        // A new capture for each case, so exactly one line is expected each time.
        yp::ScopedTraceCapture trace;
        LmPluginLayoutWindow::ReportWindowsError("RegisterClassW", code);
        EXPECT_THAT(trace->Texts("lmplugin", "LmPluginLayoutWindow"), ElementsAre(line));
    }
}

}  // namespace
}  // namespace lmplugin
