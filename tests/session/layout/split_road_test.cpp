// The split-pane road through the stand-in viewer: "splitwindow=" in the configuration options
// puts the viewer's two windows into the panes of a layout of the host's window, and the host's
// sizes and split settings reach both.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "yp/trace_capture.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

void* const kCookie = reinterpret_cast<void*>(0x5a11);

std::string ValueOf(HWND window) {
    return std::to_string(reinterpret_cast<std::intptr_t>(window));
}

// The arguments of every call of selector on object, in order.
std::vector<std::vector<std::string>> CallsOf(const support::ViewerLog& log,
                                              const std::string& object,
                                              const std::string& selector) {
    std::vector<std::vector<std::string>> calls;
    for (const support::CallRecord& call : log.Calls()) {
        if (call.object == object && support::SelectorMatches(call.selector, selector)) {
            calls.push_back(call.arguments);
        }
    }
    return calls;
}

std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

class SplitRoadTest : public RoadTest {
  protected:
    // A control with these configuration options, told its size before it gets the window, up
    // to its load completion.
    lmlib::QuarnManager* StartUpTo(const support::ViewerLog& log, const std::string& options,
                                   HWND window) {
        lmlib::QuarnManager* control = StartControl(kCookie, {{"configoptions", options}});
        EXPECT_NE(control, nullptr);
        m_host.Run([control] { control->OnSize(1001, 600); });
        HandOver(control, window);
        EXPECT_TRUE(LoadCompleted(kCookie)) << LogText(log);
        return control;
    }

    // The last size each of the viewer's two windows was told, once the occurrence-th has come.
    std::vector<std::vector<std::string>> LastSizes(const support::ViewerLog& log, int occurrence) {
        EXPECT_TRUE(log.WaitForCall("SetWindowSize", kPatience, occurrence, "window2"));
        return {CallsOf(log, "window", "SetWindowSize").back(),
                CallsOf(log, "window2", "SetWindowSize").back()};
    }
};

TEST_F(SplitRoadTest, TheViewersWindowsGoIntoThePanesAndTakeTheHostsSizesAndSplits) {
    support::LaunchEnvironment viewer;
    const support::ViewerLog& log = viewer.Log();
    const HWND window = CreateHostWindow(m_host);
    lmlib::QuarnManager* control = StartUpTo(log, "mode=a;splitwindow=\"true\";b=1", window);

    const std::vector<HWND> panes = ChildrenOf(window);
    ASSERT_EQ(panes.size(), 2u);
    const auto parent = CallsOf(log, "world", "CreateParentWindow__Im__IS__Ib");
    const auto secondary = CallsOf(log, "world", "CreateSecondaryWindow");
    ASSERT_EQ(parent.size(), 1u);
    ASSERT_EQ(secondary.size(), 1u);
    EXPECT_THAT(parent[0], ElementsAre(testing::_, "\"main\"", "true"));
    EXPECT_THAT(secondary[0], ElementsAre(testing::_, "true"));
    EXPECT_THAT((std::vector<std::string>{parent[0][0], secondary[0][0]}),
                UnorderedElementsAre(ValueOf(panes[0]), ValueOf(panes[1])));

    // The size given before the window reaches both windows once they are made.
    EXPECT_THAT(LastSizes(log, 1),
                ElementsAre(ElementsAre("500", "600"), ElementsAre("501", "600")));
    m_host.Run([control] { control->OnSize(800, 599); });
    EXPECT_THAT(LastSizes(log, 2),
                ElementsAre(ElementsAre("400", "599"), ElementsAre("400", "599")));
    m_host.Run([control] { control->SetSplitWindow(false, 30); });
    EXPECT_THAT(LastSizes(log, 3),
                ElementsAre(ElementsAre("800", "179"), ElementsAre("800", "420")));
    // A share beyond 100 is bounded: the second window gets nothing rather than a wrapped size.
    m_host.Run([control] { control->SetSplitWindow(true, 250); });
    EXPECT_THAT(LastSizes(log, 4), ElementsAre(ElementsAre("800", "599"), ElementsAre("0", "599")));
    EXPECT_THAT(CallsOf(log, "window", "SetWindowSizeNonBlocking"), IsEmpty());

    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(log));
}

TEST_F(SplitRoadTest, OtherOptionsKeepOneWindowInTheHostsWindow) {
    const char* const options[] = {
        "splitwindow=true",
        "splitwindow=\"false\"",
        "splitwindow=  true",
        "splitwindow=true;splitwindow=\"true\"",
    };
    for (const char* text : options) {
        SCOPED_TRACE(text);
        HostCallbacks::Clear();
        support::LaunchEnvironment viewer;
        const HWND window = CreateHostWindow(m_host);
        lmlib::QuarnManager* control = StartUpTo(viewer.Log(), text, window);
        EXPECT_THAT(CallsOf(viewer.Log(), "world", "CreateParentWindow__Im__IS__Ib"),
                    ElementsAre(ElementsAre(ValueOf(window), "\"main\"", "true")));
        EXPECT_THAT(CallsOf(viewer.Log(), "world", "CreateSecondaryWindow"), IsEmpty());
        EXPECT_THAT(ChildrenOf(window), IsEmpty());
        EXPECT_TRUE(Stop(control));
        EXPECT_TRUE(ViewerEnded(viewer.Log()));
    }
}

// Panes that cannot be made leave the viewer's window in the host's window, not in no window.
TEST_F(SplitRoadTest, PanesThatCannotBeMadeLeaveOneWindowAndATrace) {
    yp::ScopedTraceCapture trace;
    support::LaunchEnvironment viewer;
    const HWND gone = CreateHostWindow(m_host);
    m_host.Run([gone] { return DestroyWindow(gone); });
    lmlib::QuarnManager* control = StartUpTo(viewer.Log(), "splitwindow=\"true\"", gone);

    EXPECT_THAT(trace->Texts("lmplugin", "LmPluginLayoutWindow"),
                ElementsAre("CreateWindowExW got error: Invalid window handle."));
    EXPECT_THAT(CallsOf(viewer.Log(), "world", "CreateParentWindow__Im__IS__Ib"),
                ElementsAre(ElementsAre(ValueOf(gone), "\"main\"", "true")));
    EXPECT_THAT(CallsOf(viewer.Log(), "world", "CreateSecondaryWindow"), IsEmpty());
    m_host.Run([control] { control->OnSize(300, 200); });
    EXPECT_TRUE(viewer.Log().WaitForCall("SetWindowSizeNonBlocking", kPatience, 2, "window"));
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

}  // namespace
}  // namespace host_test
