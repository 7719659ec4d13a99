// The commands whose operations are built (view and camera, viewables, display languages),
// each driven end to end on a loaded control: the facade method, what the stand-in answers,
// the calls the viewer receives (selector and values), the result the host gets and the host
// callbacks that follow.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "support/report_line.h"
#include "yp/trace_capture.h"

namespace host_test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The same value goes to StartControl, LoadCompleted and HostLine, so the callback lines a test
// expects carry the cookie its control was started with. Nothing here dereferences it; it only has
// to be a recognisable non-null pointer.
void* const kCookie = reinterpret_cast<void*>(0xc0de);

using Command = std::function<std::string(lmlib::QuarnManager&)>;

// A command without a result, whose result the table writes as "".
template <class Call>
Command NoResult(Call call) {
    // The callable is copied into the lambda, since the Command is kept in the table long after
    // the temporary passed in is gone. The empty string returned equals the default of a row's
    // result, so such rows pass the same comparison as the others.
    return [call](lmlib::QuarnManager& control) {
        call(control);
        return std::string();
    };
}

// A command whose result the table writes as the viewer's log writes values.
template <class Call>
Command Shown(Call call) {
    // Numbers come out bare and texts in quotes with inner quotes escaped. A sheet count of 5 is
    // therefore compared as 5, while the orientation has to be written in the table with its
    // quotes.
    return [call](lmlib::QuarnManager& control) { return support::ReportValue(call(control)); };
}

yu::Symbol Text(const char* text) {
    return yu::Symbol(text);
}

// One row of the table. The two trailing constructor arguments have defaults, so a row without
// result or callbacks stops after its calls. A row that has callbacks but no result must still
// write "" for the result, or its callbacks would land in the wrong argument.
struct CommandCase {
    CommandCase(const char* caseName, Command run, const char* lines,
                std::vector<std::string> received, std::string shown = "",
                std::vector<const char*> reported = {})
        : name(caseName),
          command(std::move(run)),
          scenario(lines),
          calls(std::move(received)),
          result(std::move(shown)),
          reports(std::move(reported)) {}

    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Invoked by Drive on the host thread, once per test.
    Command command;
    // May be empty or hold several lines. A handler that keeps an object, waits and then calls it
    // answers after the command's own call has come in, which is how the rows for viewables and
    // display languages bring about their callbacks.
    const char* scenario;              // lines after "include default"
    // Compared in full and in order; an empty list, as for SetSplitWindow, demands that the viewer
    // hears nothing. The values are those after conversion: sheet 3 arrives as 2, ZoomToAll(0) as
    // -1. For a location, the host's 4x4 matrix by rows, "0 -1 0 4 1 0 0 5 0 0 1 6 0 0 0 1",
    // arrives as its nine rotation numbers by rows followed by the translation 4 5 6. Three
    // further numbers, 1 2.5 3, turn the call into a flight with 2.5 true 3.
    std::vector<std::string> calls;    // what the viewer receives: "object selector values"
    // Written as ReportValue shows it. The viewer's sheet 0 gives 1 and -1 stays -1. Its largest
    // sheet, 2147483647, gives 2147483648 where long has 64 bits and stays 2147483647 where it has
    // 32, hence the std::min in that row. Texts must match to the last character, including the
    // space that ends the spin centre.
    std::string result;                // "" for none
    // In the order the host gets them. The test waits for the last one only, so that must be the
    // line that arrives last.
    std::vector<const char*> reports;  // host callback lines that follow, without the cookie
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase. Without it a failing case would be printed as the raw bytes of the object.
void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

// Each row runs as a test of its own with a fresh viewer and control, so rows do not depend on
// each other or on their order. To add a command, add a row; the suite instantiated below picks it
// up.
const CommandCase kCommands[] = {
    // Sheets: the host counts from 1, the viewer from 0; a failed query stays -1.
    {"GetNumberOfSheets",
     Shown([](auto& c) { return c.GetNumberOfSheets(); }),
     "answer control GetNumberOfSheets -> 5",
     {"control GetNumberOfSheets"},
     "5"},
    {"GetCurrentSheet",
     Shown([](auto& c) { return c.GetCurrentSheet(); }),
     "answer control GetCurrentSheet -> 0",
     {"control GetCurrentSheet"},
     "1"},
    {"GetCurrentSheetWithoutOne",
     Shown([](auto& c) { return c.GetCurrentSheet(); }),
     "answer control GetCurrentSheet -> -1",
     {"control GetCurrentSheet"},
     "-1"},
    {"SetCurrentSheet",
     NoResult([](auto& c) { c.SetCurrentSheet(3); }),
     "",
     {"control SetCurrentSheet__Il 2"}},
    // At the ends of the range the numbers stay there rather than wrap round (the viewer's
    // largest sheet overflows the host's 32-bit long).
    {"GetCurrentSheetAtTheLargest",
     Shown([](auto& c) { return c.GetCurrentSheet(); }),
     "answer control GetCurrentSheet -> 2147483647",
     {"control GetCurrentSheet"},
     std::to_string(std::min<long long>(2147483648LL, std::numeric_limits<long>::max()))},
    {"SetCurrentSheetAtTheSmallest",
     NoResult([](auto& c) { c.SetCurrentSheet(std::numeric_limits<long>::min()); }),
     "",
     {"control SetCurrentSheet__Il " +
      std::to_string(static_cast<std::int32_t>(std::numeric_limits<long>::min()))}},
    // Projection, through the active view.
    {"GetOrthographicWidth",
     Shown([](auto& c) { return c.GetOrthographicWidth(); }),
     "answer view GetOrthographicProjection -> 2.5 true",
     {"world GetActiveView", "view GetOrthographicProjection__Od"},
     "2.5"},
    {"GetPerspectiveHFOV",
     Shown([](auto& c) { return c.GetPerspectiveHFOV(); }),
     "answer view GetPerspectiveProjection -> 45 true",
     {"world GetActiveView", "view GetPerspectiveProjection__Od"},
     "45"},
    {"SetOrthographicWidth",
     NoResult([](auto& c) { c.SetOrthographicWidth(3.5); }),
     "",
     {"world GetActiveView", "view SetOrthographicProjection__Id 3.5"}},
    {"SetPerspectiveHFOV",
     NoResult([](auto& c) { c.SetPerspectiveHFOV(30.0); }),
     "",
     {"world GetActiveView", "view SetPerspectiveProjection__Id 30"}},
    {"GetViewOrientation",
     Shown([](auto& c) { return c.GetViewOrientation(); }),
     "answer view IsOrthographic -> true",
     {"world GetActiveView", "view IsOrthographic"},
     "\"orthographic\""},
    {"SetViewOrientation",
     NoResult([](auto& c) { c.SetViewOrientation(Text("perspective")); }),
     "",
     {"world GetActiveView", "view GetPerspectiveInvoked", "view SetPerspectiveProjection__Id 60",
      "view ZoomAll__IRlmkapp::AsyncEventIf null"}},
    // Location and spin centre as texts.
    {"GetViewLocation",
     Shown([](auto& c) { return c.GetViewLocation(); }),
     "answer view GetLocation -> (0 -1 0 1 0 0 0 0 1 10 20.5 -30)",
     {"world GetActiveView", "view GetLocation__ORyg::Location"},
     "\"0 -1 0 10 1 0 0 20.5 0 0 1 -30 0 0 0 1\""},
    {"SetViewLocation",
     NoResult([](auto& c) { c.SetViewLocation(Text("0 -1 0 4 1 0 0 5 0 0 1 6 0 0 0 1")); }),
     "",
     {"world GetActiveView", "view SetLocation__IRyg::Location (0 -1 0 1 0 0 0 0 1 4 5 6)"}},
    {"SetViewLocationFlying",
     NoResult([](auto& c) { c.SetViewLocation(Text("1 0 0 4 0 1 0 5 0 0 1 6 0 0 0 1 1 2.5 3")); }),
     "",
     {"world GetActiveView",
      "view FlyToLocation__IRyg::Location__Id__Ib__Iul (1 0 0 0 1 0 0 0 1 4 5 6) 2.5 true 3"}},
    {"GetSpinCenter",
     Shown([](auto& c) { return c.GetSpinCenter(); }),
     "answer view GetSpinCenter -> (1 2.5 -3)",
     {"world GetActiveView", "view GetSpinCenter__ORyg::DPoint3D"},
     "\"1 2.5 -3 \""},
    {"SetSpinCenter",
     NoResult([](auto& c) { c.SetSpinCenter(1.0, 2.5, -3.0); }),
     "",
     {"control SetSpinCenter__Id__Id__Id 1 2.5 -3"}},
    // Navigation, interaction and rendering.
    {"SetNavMethod",
     NoResult([](auto& c) { c.SetNavMethod(Text("walk")); }),
     "",
     {"world GetActiveView", "view SetNavMethod__IS \"walk\""}},
    {"MoveDirection",
     NoResult([](auto& c) { c.MoveDirection(2, 0.5); }),
     "",
     {"control MoveDirection__Il__Id 2 0.5"}},
    {"RotateView",
     NoResult([](auto& c) { c.RotateView(1, -15.0); }),
     "",
     {"control RotateView__Il__Id 1 -15"}},
    {"SetMode",
     NoResult([](auto& c) { c.SetMode(Text("translate")); }),
     "",
     {"control SetMode__IS \"translation\""}},
    {"SetRenderMode",
     NoResult([](auto& c) { c.SetRenderMode(Text("shaded")); }),
     "",
     {"control SetRenderMode__IS \"shaded\""}},
    {"ZoomToAll", NoResult([](auto& c) { c.ZoomToAll(0); }), "", {"webapi ZoomToAll__Il -1"}},
    {"ZoomToSelected",
     NoResult([](auto& c) { c.ZoomToSelected(250); }),
     "",
     {"webapi ZoomToSelected__Il 250"}},
    {"ZoomToInstance",
     NoResult([](auto& c) { c.ZoomToInstance(Text("/1/4")); }),
     "",
     {"control ZoomToInstance__IS \"/1/4\""}},
    {"PrepareForPrint",
     Shown([](auto& c) { return c.PrepareForPrint(Text("/tmp/print.bmp"), 640, 480); }),
     "answer control SaveScreenGrab -> true",
     {"control SaveScreenGrab__IS__Il__Il__IS \"bmp\" 640 480 \"/tmp/print.bmp\""},
     "true"},
    // Viewables and views.
    {"GetNumOfViewables",
     Shown([](auto& c) { return c.GetNumOfViewables(); }),
     "answer control GetNumOfViewables -> 3",
     {"control GetNumOfViewables"},
     "3"},
    {"GetViewableName",
     Shown([](auto& c) { return c.GetViewableName(1); }),
     "answer control GetViewableName__Iul -> \"Sheet 2\"",
     {"control GetViewableName__Iul 1"},
     "\"Sheet 2\""},
    {"LoadViewable",
     NoResult([](auto& c) { c.LoadViewable(2); }),
     "",
     {"control LoadViewable__Iul 2"}},
    {"CreateView",
     NoResult([](auto& c) { c.CreateView(4, 0); }),
     "",
     {"control CreateView__Iul__Ib 4 true"}},
    {"SetActiveView",
     NoResult([](auto& c) { c.SetActiveView(1); }),
     "object api lmkapp::PluginAPI\nanswer control GetWebInterface -> @api",
     {"control GetWebInterface", "api SetActiveView__Il 1"}},
    {"SetSplitWindow", NoResult([](auto& c) { c.SetSplitWindow(true, 30); }), "", {}},
    {"GetViewables",
     NoResult([](auto& c) { c.GetViewables(5); }),
     R"(on webapi GetViewables
    keep request $0
    wait 0
    call request StartViewablesResult 5
    call request ViewablesResult "Sheet 1" 5
    call request ViewablesResult "" 5
    call request EndViewablesResult 5
end)",
     {"webapi GetViewables__IRwebapi::ViewablesRequest__Il <webapi::ViewablesRequest> 5"},
     "",
     {"StartRequestViewables 5", R"(RequestViewables "Sheet 1" 5)", R"(RequestViewables "" 5)",
      "EndRequestViewables 5"}},
    {"GetLoadProgress",
     NoResult([](auto& c) { c.GetLoadProgress(); }),
     "",
     {"world GetActiveView",
      "view GetRendererProgress__IRlmkapp::AsyncEventIf <lmkapp::AsyncEventIf>"},
     "",
     {"LoadProgressChanged -1"}},
    // Display languages: the host always hears how a change went.
    {"SetDisplayLanguage",
     NoResult([](auto& c) { c.SetDisplayLanguage(Text(R"(["de","en"])"), 9); }),
     R"(on world SetDisplayLanguages
    keep done $1
    wait 0
    call done OnComplete 0
end)",
     {R"(world SetDisplayLanguages__IQS__IRlmkapp::AsyncEventIf ["de" "en"] <lmkapp::AsyncEventIf>)"},
     "",
     {R"(SetDisplayLanguage "ok" 9)"}},
    {"SetDisplayLanguageFailing",
     NoResult([](auto& c) { c.SetDisplayLanguage(Text("fr"), 10); }),
     R"(on world SetDisplayLanguages
    keep done $1
    wait 0
    call done OnComplete 1
end)",
     {R"(world SetDisplayLanguages__IQS__IRlmkapp::AsyncEventIf ["fr"] <lmkapp::AsyncEventIf>)"},
     "",
     {R"(SetDisplayLanguage "fail" 10)"}},
    {"GetDisplayLanguages",
     Shown([](auto& c) { return c.GetDisplayLanguages(); }),
     R"(answer world GetDisplayLanguages -> ["de" "en"])",
     {"world GetDisplayLanguages"},
     R"("[\"de\",\"en\"]")"},
};

// Shared steps for driving commands. A test creates the viewer with its scenario first, then calls
// Loaded, then Drive as often as it needs, and finally stops the control and checks that the
// viewer ended.
class CommandTest : public RoadTest {
  protected:
    // A loaded control on a viewer with the scenario lines.
    lmlib::QuarnManager* Loaded(support::LaunchEnvironment& viewer) {
        lmlib::QuarnManager* control = StartControl(kCookie);
        HandOver(control);
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. A control
        // that failed to load is thus still returned; callers only break off on null.
        EXPECT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
        return control;
    }

    // Runs the command on the host thread and then one two-way call of the manager's own, after
    // whose answer the viewer has logged every call the command made. The calls the command made
    // and its result.
    std::pair<std::vector<std::string>, std::string> Drive(lmlib::QuarnManager* control,
                                                           const support::ViewerLog& log,
                                                           const Command& command) {
        // Written on the host thread inside Run and read here after it. That needs no lock,
        // because Run hands back the command's result and so has finished with the lambda by then.
        std::size_t before = 0;
        const std::string result = m_host.Run([&] {
            // On the host thread: what it called before has been answered, and so logged.
            before = log.Calls().size();
            // Drops the callbacks of loading or of an earlier Drive. It has to come before the
            // command, or callbacks made while the command runs would be lost.
            HostCallbacks::Clear();
            const std::string shown = command(*control);
            // The answer is not used; the call marks the end of the command's calls in the log.
            // For SetCurrentSheet(3) the new entries are "control SetCurrentSheet__Il 2" and then
            // "control GetEmbedWindow".
            control->GetLmPluginManager()->GetEmbedWindow();
            return shown;
        });
        std::vector<std::string> calls = support::CallTexts(log, before);
        EXPECT_FALSE(calls.empty());
        // The EXPECT above does not leave the function, and back() and pop_back() on an empty
        // vector are undefined.
        if (!calls.empty()) {
            EXPECT_EQ(calls.back(), "control GetEmbedWindow");
            // Removes the marker, so a command that sent nothing yields an empty list.
            calls.pop_back();
        }
        return {calls, result};
    }
};

// Adds only the parameter interface, since the fixture already brings GoogleTest's Test base;
// TestWithParam would bring a second one.
class CommandCaseTest : public CommandTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandCaseTest, ReachesTheViewerAndGivesItsResult) {
    const CommandCase& c = GetParam();
    // Created before the control is started, so that the scenario is in place when the viewer is
    // launched. An empty scenario merely adds a blank line.
    support::LaunchEnvironment viewer(std::string("include default\n") + c.scenario + "\n");
    lmlib::QuarnManager* control = Loaded(viewer);
    ASSERT_NE(control, nullptr);

    const auto [calls, result] = Drive(control, viewer.Log(), c.command);
    EXPECT_THAT(calls, ElementsAreArray(c.calls)) << LogText(viewer.Log());
    EXPECT_EQ(result, c.result);
    std::vector<std::string> reports;
    for (const char* line : c.reports) {
        reports.push_back(HostLine(kCookie, line));
    }
    // Callbacks may follow after Drive has returned, so the last expected one is awaited. The
    // guard is needed because back() on an empty vector is undefined.
    if (!reports.empty()) {
        EXPECT_TRUE(HostCallbacks::WaitFor(reports.back(), kPatience)) << LogText(viewer.Log());
    }
    // The wait only proves that the last line came; this compares the whole list, so a missing,
    // extra or misplaced callback fails too. It precedes Stop so that nothing the stop may report
    // is counted.
    EXPECT_THAT(HostCallbacks::Lines(), ElementsAreArray(reports));
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

INSTANTIATE_TEST_SUITE_P(Built, CommandCaseTest, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& c) {
                             // Names each test after its row instead of its index, so one command
                             // can be picked with a filter such as *GetCurrentSheet.
                             return std::string(c.param.name);
                         });

// Once the viewer has announced its end, the host's transfer reports reach it no more; the
// finished download still leaves its trace line.
TEST_F(CommandTest, TransferReportsAfterTheTerminationNoticeReachNothing) {
    // The handler names no value, so the text passed to SetRenderMode does not matter; the call is
    // just the trigger for the viewer's notice.
    support::LaunchEnvironment viewer(R"(include default
on control SetRenderMode
    call plugin TavrinExiting
end
)");
    lmlib::QuarnManager* control = Loaded(viewer);
    ASSERT_NE(control, nullptr);
    Drive(control, viewer.Log(), NoResult([](auto& c) { c.SetRenderMode(Text("bye")); }));
    // Opened after the first Drive, so the trace holds only what the transfer reports below write.
    yp::ScopedTraceCapture trace("quarnif/QuarnManager:all");
    const yu::Symbol url("http://u");
    const yu::Symbol transfer("t1");
    const short status = 0;
    // The lambda captures the locals by reference, which is sound because Drive returns only after
    // the command has run.
    const auto [calls, result] = Drive(control, viewer.Log(), NoResult([&](auto& c) {
                                           c.DownloadProgress(transfer, 50);
                                           c.FinishedDownload(url, transfer, status);
                                           c.FailedDownload(url, transfer, status);
                                           c.UploadProgress(transfer, 50);
                                           c.FinishedUpload(url, transfer, status);
                                           c.FailedUpload(url, transfer, status);
                                       }));
    // Drive has already checked that its closing GetEmbedWindow was logged, so an empty list means
    // the reports were held back, not that the viewer had stopped logging.
    EXPECT_THAT(calls, IsEmpty());
    // Exactly one line from six reports: the other five must leave no trace text under this name.
    EXPECT_THAT(trace->Texts("quarnif", "QuarnManager"), ElementsAreArray({"***FinishedDownload"}));
    EXPECT_TRUE(HostCallbacks::WaitFor(HostLine(kCookie, "QuarnTerminating"), kPatience));
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

}  // namespace
}  // namespace host_test
