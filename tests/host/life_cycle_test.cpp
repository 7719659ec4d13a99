// A control stopped at any point of its road, alone or beside a long-lived control of the same
// thread: once ctrlStopped has returned nothing of it reaches the host, no time-out of it runs,
// its objects are gone, its viewer has ended and the viewer's folder and the control's capture
// files are removed, while the long-lived control carries on. Stale handles, a stop that races
// a call on another thread, and a stop against a viewer that does not answer.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "viewer_children.h"
#include "yom/exchange.h"
#include "yom/managed_object.h"
#include "yp/trace_capture.h"

namespace host_test {
namespace {

using Clock = std::chrono::steady_clock;

void* const kCookie = reinterpret_cast<void*>(0x5151);
void* const kLongLivedCookie = reinterpret_cast<void*>(0x5252);

const Params kChromePlugin = {{"useragent", "Mozilla/5.0 Chrome/99.0"}, {"pluginType", "npapi"}};

// Waits until the condition holds.
bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + kPatience;
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool ViewersBecome(int running) {
    return Eventually([running] {
        const ViewerChildren children = CountViewerChildren();
        return children.running == running && children.zombies == 0;
    });
}

// What the host does before it stops the control.
enum class Road {
    NoWindow,           // stops before any window
    WindowOnly,         // stops in the same turn as the window's hand-over
    Traced,             // hands the window over and waits for a trace line
    ViewerCall,         // hands the window over and waits for a call of the viewer
    LoadComplete,       // waits for the load-complete callback
    StopInACallback,    // a callback inside a command stops the control
    TerminatingNotice,  // waits for the viewer's termination notice
    ViewerDied,         // waits for the terminating callback of a viewer that crashed
    RequestsPending,    // leaves captures and a property request pending
};

struct StopPoint {
    const char* name;
    Road road;
    std::string rules;  // added to the default scenario
    Params params;
    const char* awaited;  // Road::Traced: the line; Road::ViewerCall: the selector
    int occurrence;       // how often it must have come
    bool viewerStarts;
};

void PrintTo(const StopPoint& point, std::ostream* out) {
    *out << point.name;
}

// The late publication of the kernel keeps the start-up in its retries.
const char kPublishedLate[] = R"(at start
    wait 60000
    publish kernel "{id}"
    publish webapi "WebApiModuleThread-{id}"
end
)";

// The viewer answers the command only once the host has answered its own two-way call, which
// the host serves inside the command after the selection before it: the selection's callback
// runs during the command.
const char kStopOnSelection[] = R"(on control GetNumOfViewables
    call plugin SelectInstance "stop"
    call plugin TavrinExiting
end
)";

const char kPendingRequests[] = R"(object api lmkapp::PluginAPI
answer control GetWebInterface -> @api
on api GetAllPropertyValues
    call $3 StartPropertyResult $1
    repeat 1000 call $3 PropertyResult "i1:Mass=4" $1
end
on view SaveImage
    keep capture $4
end
)";

const StopPoint kStopPoints[] = {
    {"before the window", Road::NoWindow, "", {}, nullptr, 0, false},
    {"before the launch", Road::WindowOnly, "", {}, nullptr, 0, false},
    {"during the parent checks", Road::Traced, "", kChromePlugin,
     "Plugin window not parented to the browser window, wait and try again", 2, false},
    {"during the kernel retries",
     Road::Traced,
     kPublishedLate,
     {},
     "HandleTimeoutEvent - ConnectToKernel",
     3,
     true},
    {"during the ConnectToLM retries",
     Road::ViewerCall,
     "answer kernel GetRemoteInterface -> null\n",
     {},
     "GetRemoteInterface",
     2,
     true},
    {"during the initialisation",
     Road::ViewerCall,
     "on control Initialise\nend\n",
     {},
     "Initialise",
     1,
     true},
    {"during the loading", Road::ViewerCall, "on control FileOpen\nend\n", {}, "FileOpen", 1, true},
    {"just after the load", Road::LoadComplete, "", {}, nullptr, 0, true},
    {"in a callback during a command",
     Road::StopInACallback,
     kStopOnSelection,
     {},
     nullptr,
     0,
     true},
    {"after the termination notice",
     Road::TerminatingNotice,
     "on view GetRendererProgress\n    call plugin TavrinExiting\nend\n",
     {},
     nullptr,
     0,
     true},
    {"after the viewer died",
     Road::ViewerDied,
     "on view GetRendererProgress\n    wait 0\n    crash\nend\n",
     {},
     nullptr,
     0,
     true},
    {"with requests pending", Road::RequestsPending, kPendingRequests, {}, nullptr, 0, true},
};

lmlib::QuarnManager* g_stopWhenSelected = nullptr;
std::atomic<bool> g_stoppedWhenSelected{false};

void QUARNIF_CALL StopWhenSelected(void* cookie, const char*) {
    if (cookie == kCookie && g_stopWhenSelected != nullptr) {
        g_stoppedWhenSelected = ctrlStopped(g_stopWhenSelected) != 0;
        g_stopWhenSelected = nullptr;
    }
}

class StopPointTest : public RoadTest,
                      public ::testing::WithParamInterface<std::tuple<StopPoint, bool>> {
  protected:
    void SetUp() override {
        RoadTest::SetUp();
        if (Beside()) {
            m_longLivedViewer.emplace();
            m_longLived = StartControl(kLongLivedCookie);
            HandOver(m_longLived);
            ASSERT_TRUE(LoadCompleted(kLongLivedCookie)) << LogText(m_longLivedViewer->Log());
        }
    }
    void TearDown() override {
        if (m_longLived != nullptr) {
            EXPECT_TRUE(Stop(m_longLived));
            EXPECT_TRUE(ViewerEnded(m_longLivedViewer->Log()));
        }
        RoadTest::TearDown();
    }

    static const StopPoint& Point() { return std::get<0>(GetParam()); }
    static bool Beside() { return std::get<1>(GetParam()); }

    // Goes along the road to the stop point; false when a step did not come.
    bool Reach(lmlib::QuarnManager* control, const support::ViewerLog& log,
               const yp::TraceCapture& trace) {
        const StopPoint& point = Point();
        switch (point.road) {
            case Road::NoWindow:
                return true;
            case Road::WindowOnly: {
                const HWND window = CreateHostWindow(m_host);
                m_stopped = m_host.Run([control, window] {
                    control->OnWindowHandle(window, yu::Symbol("main"));
                    return ctrlStopped(control) != 0;
                });
                return true;
            }
            case Road::Traced:
                HandOver(control);
                return Eventually([&] {
                    const auto texts = trace.Texts("quarnif", "QuarnManager");
                    return std::count(texts.begin(), texts.end(), point.awaited) >=
                           point.occurrence;
                });
            case Road::ViewerCall:
                HandOver(control);
                return log.WaitForCall(point.awaited, kPatience, point.occurrence).has_value();
            case Road::LoadComplete:
                HandOver(control);
                return LoadCompleted(kCookie);
            case Road::StopInACallback:
                HandOver(control);
                if (!LoadCompleted(kCookie)) {
                    return false;
                }
                g_stopWhenSelected = control;
                g_stoppedWhenSelected = false;
                ctrlSelectInstanceCB(&StopWhenSelected);
                m_host.Run([control] { return ctrlGetNumOfViewables(control); });
                HostCallbacks::Install();
                m_stopped = g_stoppedWhenSelected.load();
                return m_stopped.value();
            case Road::TerminatingNotice:
                HandOver(control);
                return Eventually([&] {
                    const auto texts = trace.Texts("quarnif", "QuarnManager");
                    return std::count(texts.begin(), texts.end(), "+OnTavrinTerminating\n") == 1;
                });
            case Road::ViewerDied:
                HandOver(control);
                return HostCallbacks::WaitFor("QuarnTerminating " + CookieText(kCookie), kPatience);
            case Road::RequestsPending:
                HandOver(control);
                if (!LoadCompleted(kCookie)) {
                    return false;
                }
                m_host.Run([control] {
                    ctrlCaptureView(control, "png", 64, 48, "http://upload", 42);
                    ctrlCaptureScreen(control, "bmp", 64, 48);
                    const char* ids[] = {"i1"};
                    ctrlGetAllPropertyValues(control, ids, 1, true, 7);
                });
                return log.WaitForCall("SaveImage", kPatience) &&
                       log.WaitForCall("CaptureScreen", kPatience) &&
                       log.WaitForCall("GetAllPropertyValues", kPatience);
        }
        return false;
    }

    std::optional<support::LaunchEnvironment> m_longLivedViewer;
    lmlib::QuarnManager* m_longLived = nullptr;
    // Set when the road itself stopped the control, with the stop's result.
    std::optional<bool> m_stopped;
};

TEST_P(StopPointTest, LeavesNothingOfTheControlBehind) {
    const StopPoint& point = Point();
    const int viewersBefore = Beside() ? 1 : 0;
    const std::size_t objectsBefore = m_host.Run([] { return yom::ManagedObject::LiveObjects(); });
    support::LaunchEnvironment viewer("include default\n" + point.rules);
    yp::ScopedTraceCapture trace("quarnif/QuarnManager:all;lmplugin/LmPluginManager:all");
    lmlib::QuarnManager* control = StartControl(kCookie, point.params);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(Reach(control, viewer.Log(), *trace)) << LogText(viewer.Log());
    const auto pending = viewer.Log().Calls();
    EXPECT_TRUE(m_stopped ? *m_stopped : Stop(control));
    const std::size_t callbacksAtTheStop = HostCallbacks::Lines().size();
    const std::size_t tracesAtTheStop = trace->Lines().size();

    ASSERT_TRUE(ServeFor(std::chrono::seconds(2)));
    const auto callbacks = HostCallbacks::Lines();
    const std::string cookie = " " + CookieText(kCookie);
    for (std::size_t i = callbacksAtTheStop; i < callbacks.size(); ++i) {
        EXPECT_EQ(callbacks[i].find(cookie), std::string::npos)
            << "after the stop: " << callbacks[i];
    }
    const auto traces = trace->Lines();
    for (std::size_t i = tracesAtTheStop; i < traces.size(); ++i) {
        ADD_FAILURE() << "after the stop: " << traces[i].component << " " << traces[i].text;
    }
    EXPECT_EQ(m_host.Run([] { return yom::ManagedObject::LiveObjects(); }), objectsBefore)
        << "the control's objects are gone";
    EXPECT_TRUE(ViewersBecome(viewersBefore)) << "its viewer has ended and is reaped";

    const auto starts = viewer.Log().Lines();
    const auto start = std::find_if(starts.begin(), starts.end(), [](const support::LogLine& line) {
        return line.kind == "start";
    });
    ASSERT_EQ(start != starts.end(), point.viewerStarts) << LogText(viewer.Log());
    if (point.viewerStarts) {
        const auto temp = std::find(start->fields.begin(), start->fields.end(), "\"-temp\"");
        ASSERT_NE(temp, start->fields.end());
        EXPECT_TRUE(Disappears(support::Unquote(*(temp + 1)))) << "the viewer's folder";
    }
    for (const auto& call : pending) {
        if (support::SelectorMatches(call.selector, "SaveImage")) {
            EXPECT_TRUE(Disappears(support::Unquote(call.arguments[0]))) << "the view's capture";
        }
        if (support::SelectorMatches(call.selector, "CaptureScreen")) {
            EXPECT_TRUE(Disappears(support::Unquote(call.arguments[3]))) << "the screen's capture";
        }
    }
    if (Beside()) {
        char* location = m_host.Run([this] { return ctrlGetViewLocation(m_longLived); });
        EXPECT_NE(location, nullptr) << "the long-lived control carries on";
        ctrlFreeString(location);
        EXPECT_TRUE(yom::Exchange::ExchangeIsActive());
    }
}

// The test's name: the stop point's words and where the control runs.
std::string StopPointName(const ::testing::TestParamInfo<std::tuple<StopPoint, bool>>& param) {
    std::string name = std::get<0>(param.param).name;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name + (std::get<1>(param.param) ? "_beside_another" : "_alone");
}

INSTANTIATE_TEST_SUITE_P(EachStopPoint, StopPointTest,
                         ::testing::Combine(::testing::ValuesIn(kStopPoints), ::testing::Bool()),
                         StopPointName);

// A stopped control's address is not given to one of the next controls, so that a late call
// with its handle is refused instead of reaching a newer control.
TEST_F(RoadTest, TheNextControlsNeverGetTheAddressOfOneStoppedShortlyBefore) {
    support::LaunchEnvironment viewer;
    lmlib::QuarnManager* keeper = StartControl(kLongLivedCookie);  // keeps the exchange up
    constexpr int kControls = 300;
    constexpr std::size_t kKept = 256;
    std::vector<lmlib::QuarnManager*> stopped;
    for (int i = 0; i < kControls; ++i) {
        lmlib::QuarnManager* control = StartControl(kCookie);
        ASSERT_NE(control, nullptr);
        const auto from = stopped.size() > kKept ? stopped.end() - kKept : stopped.begin();
        ASSERT_EQ(std::find(from, stopped.end(), control), stopped.end())
            << "control " << i << " got the address of one stopped " << stopped.end() - from
            << " stops before";
        ASSERT_TRUE(Stop(control));
        stopped.push_back(control);
    }
    lmlib::QuarnManager* live = StartControl(kCookie);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(m_host.Run([&] { return ctrlGetNumOfViewables(stopped.back()); }), 0)
        << "the null handle's result";
    EXPECT_EQ(m_host.Run([&] { return ctrlGetVersion(stopped.back()); }), nullptr);
    EXPECT_FALSE(Stop(stopped.back()));
    EXPECT_TRUE(Stop(live));
    EXPECT_TRUE(Stop(keeper));
}

// A call on another thread holds the control while it runs: a stop meanwhile refuses later
// calls at once and the control goes when the running one has returned.
TEST_F(RoadTest, AStopThatRacesACallOfAnotherThreadFreesNothingUnderIt) {
    support::LaunchEnvironment viewer;
    lmlib::QuarnManager* keeper = StartControl(kLongLivedCookie);  // keeps the exchange up
    for (int round = 0; round < 50; ++round) {
        lmlib::QuarnManager* control = StartControl(kCookie);
        ASSERT_NE(control, nullptr);
        std::atomic<bool> stopped{false};
        std::atomic<int> answered{0};
        std::atomic<int> refused{0};
        std::thread caller([&] {
            for (int after = 0; after < 20;) {
                char* version = ctrlGetVersion(control);
                ++(version != nullptr ? answered : refused);
                ctrlFreeString(version);
                after += stopped.load() ? 1 : 0;
            }
        });
        while (answered.load() == 0) {
            std::this_thread::yield();
        }
        EXPECT_TRUE(Stop(control));
        stopped = true;
        caller.join();
        EXPECT_GE(refused.load(), 19) << "after the stop every call is refused";
    }
    EXPECT_TRUE(Stop(keeper));
}

// A viewer that does not answer its shutdown (hung, or suspended): the stop of its control ends
// it once its time is up, and meanwhile a control of another thread answers as fast as before.
struct Unanswered {
    const char* name;
    const char* rules;
    bool suspend;
};

void PrintTo(const Unanswered& unanswered, std::ostream* out) {
    *out << unanswered.name;
}

class UnansweredStopTest : public RoadTest, public ::testing::WithParamInterface<Unanswered> {};

// The worst time of a number of calls on the control.
Clock::duration WorstCall(support::LoopThread& thread, lmlib::QuarnManager* control, int calls) {
    Clock::duration worst{};
    for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        char* location = thread.Run([control] { return ctrlGetViewLocation(control); });
        worst = std::max(worst, Clock::now() - start);
        ctrlFreeString(location);
    }
    return worst;
}

TEST_P(UnansweredStopTest, EndsTheViewerInTimeAndHoldsNoOtherControl) {
    const Unanswered& unanswered = GetParam();
    support::LaunchEnvironment hung(std::string("include default\n") + unanswered.rules);
    void* const other = kLongLivedCookie;
    lmlib::QuarnManager* control = StartControl(kCookie);
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(hung.Log());
    const auto started = hung.Log().WaitForLine(
        [](const support::LogLine& line) { return line.kind == "start"; }, kPatience);
    ASSERT_TRUE(started && started->fields.size() > 1);
    if (unanswered.suspend && !SuspendViewer(support::Unquote(started->fields[1]))) {
        GTEST_SKIP() << "no way to suspend a process here";
    }

    support::LaunchEnvironment answering;
    support::LoopThread otherThread;
    lmlib::QuarnManager* second =
        otherThread.Run([other] { return ctrlStarted(other, nullptr, false); });
    const HWND window = CreateHostWindow(otherThread);
    otherThread.Run([second, window] { second->OnWindowHandle(window, yu::Symbol("other")); });
    ASSERT_TRUE(LoadCompleted(other)) << LogText(answering.Log());
    const Clock::duration before = WorstCall(otherThread, second, 20);

    std::atomic<bool> stopReturned{false};
    const auto stopping = Clock::now();
    std::thread stopper([&] {
        EXPECT_TRUE(Stop(control));
        stopReturned = true;
    });
    if (!unanswered.suspend) {
        ASSERT_TRUE(hung.Log().WaitForLine(
            [](const support::LogLine& line) { return line.kind == "hang"; }, kPatience));
    }
    const Clock::duration during = WorstCall(otherThread, second, 20);
    const bool stillStopping = !stopReturned.load();
    stopper.join();
    const auto stopTook = Clock::now() - stopping;

    EXPECT_TRUE(stillStopping) << "the calls ran while the stop waited";
    EXPECT_LT(during, before * 5 + std::chrono::milliseconds(100))
        << "before: " << std::chrono::duration<double, std::milli>(before).count()
        << " ms, during: " << std::chrono::duration<double, std::milli>(during).count() << " ms";
    EXPECT_GE(stopTook, std::chrono::milliseconds(1500)) << "the viewer had its time to end";
    EXPECT_LT(stopTook, std::chrono::seconds(10)) << "and was ended then";
    EXPECT_TRUE(ViewersBecome(1)) << "only the other control's viewer runs";
    EXPECT_TRUE(otherThread.Run([second] { return ctrlStopped(second); }));
    EXPECT_TRUE(ViewersBecome(0));
}

INSTANTIATE_TEST_SUITE_P(
    Viewers, UnansweredStopTest,
    ::testing::Values(Unanswered{"hung", "on control Shutdown\n    hang\nend\n", false},
                      Unanswered{"suspended", "", true}));

}  // namespace
}  // namespace host_test
