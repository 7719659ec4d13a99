// The exception guard on the real road: a viewer that crashes in the middle of a command and
// one whose reply cannot be read. The failing command gives its default, the guard shuts the
// manager down once, and from then on every method gives its default without reaching the
// viewer, traces nothing more, and the control still stops.

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "support/report_line.h"
#include "yp/trace_capture.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

void* const kCookie = reinterpret_cast<void*>(0x6a7d);

// Answers that differ from every default, so that a method that reached the viewer would show.
const char* const kAnswers = R"(include default
answer control GetCurrentSheet -> 3
answer control GetNumOfViewables -> 4
answer control SaveScreenGrab -> true
answer view GetOrthographicProjection -> 2.5 true
answer view GetLocation -> (1 0 0 0 1 0 0 0 1 1 2 3)
answer world GetDisplayLanguages -> ["de"]
)";

struct FailureCase {
    const char* name;
    const char* step;   // what the viewer does with GetNumberOfSheets
    const char* trace;  // the guard's line
    bool viewerLives;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

// Each method after the guard fired, with its result as the log writes values, and the
// default it must give.
struct AfterGuard {
    const char* method;
    std::function<std::string(lmlib::QuarnManager&)> call;
    const char* result;
};

template <class Value>
std::string Shown(Value value) {
    return support::ReportValue(value);
}

const AfterGuard kAfterGuard[] = {
    {"GetNumberOfSheets", [](auto& c) { return Shown(c.GetNumberOfSheets()); }, "-1"},
    {"GetCurrentSheet", [](auto& c) { return Shown(c.GetCurrentSheet()); }, "-1"},
    {"GetNumOfViewables", [](auto& c) { return Shown(c.GetNumOfViewables()); }, "-1"},
    {"GetCurrentStepIndex", [](auto& c) { return Shown(c.GetCurrentStepIndex()); }, "0"},
    {"GetProperty", [](auto& c) { return Shown(c.GetProperty(yu::Symbol("p"))); }, "-1"},
    {"GetOrthographicWidth", [](auto& c) { return Shown(c.GetOrthographicWidth()); }, "-1"},
    {"GetViewLocation", [](auto& c) { return Shown(c.GetViewLocation()); }, "\"\""},
    {"GetDisplayLanguages", [](auto& c) { return Shown(c.GetDisplayLanguages()); }, "\"\""},
    {"PrepareForPrint",
     [](auto& c) { return Shown(c.PrepareForPrint(yu::Symbol("/tmp/p.bmp"), 8, 8)); }, "false"},
    {"GetBoundingBox",
     [](auto& c) {
         std::vector<double> values = {1, 2, 3, 4, 5, 6};
         const bool found = c.GetBoundingBox(yu::Symbol("/1"), values[0], values[1], values[2],
                                             values[3], values[4], values[5]);
         return Shown(found) + " " + Shown(values);
     },
     "false [1 2 3 4 5 6]"},
    {"SetRenderMode",
     [](auto& c) {
         c.SetRenderMode(yu::Symbol("wire"));
         return std::string();
     },
     ""},
    {"SetDisplayLanguage",
     [](auto& c) {
         c.SetDisplayLanguage(yu::Symbol("en"), 3);
         return std::string();
     },
     ""},
    {"OnSize",
     [](auto& c) {
         c.OnSize(320, 200);
         return std::string();
     },
     ""},
    {"UpdateStringParam",
     [](auto& c) {
         c.UpdateStringParam(yu::Symbol("backgroundcolor"), yu::Symbol("ff0000"));
         return std::string();
     },
     ""},
};

class GuardTest : public RoadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GuardTest, TheFailingCommandAndEveryLaterCallGiveTheirDefaultsAndReachNothing) {
    const FailureCase& c = GetParam();
    // The viewer that lives on stays up after the guard's shutdown, to show that nothing more
    // reaches it.
    support::LaunchEnvironment viewer(std::string(kAnswers) + "on control GetNumberOfSheets\n    " +
                                      c.step + "\nend\non control Shutdown\nend\n");
    yp::ScopedTraceCapture trace("quarnif/QuarnManager:all");
    lmlib::QuarnManager* control = StartControl(kCookie);
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());

    trace->Clear();
    EXPECT_EQ(m_host.Run([control] { return control->GetNumberOfSheets(); }), -1);
    EXPECT_THAT(trace->Texts("quarnif", "QuarnManager"), ElementsAre(c.trace));
    EXPECT_FALSE(
        m_host.Run([control] { return static_cast<bool>(control->GetLmPluginManager()); }));
    if (c.viewerLives) {
        EXPECT_TRUE(viewer.Log().WaitForCall("Shutdown__Il", kPatience)) << "the guard's shutdown";
    } else {
        EXPECT_TRUE(HostCallbacks::WaitFor("QuarnTerminating " + CookieText(kCookie), kPatience))
            << "a viewer that ended ends the control";
        m_host.Run([] {});  // the callback's time-out has returned
    }
    const std::size_t callsBefore = viewer.Log().Calls().size();

    trace->Clear();
    HostCallbacks::Clear();
    for (const AfterGuard& after : kAfterGuard) {
        EXPECT_EQ(m_host.Run([&] { return after.call(*control); }), after.result) << after.method;
    }
    EXPECT_THAT(trace->Texts("quarnif", "QuarnManager"), IsEmpty());

    EXPECT_TRUE(Stop(control));
    if (c.viewerLives) {
        ASSERT_TRUE(ViewerEnded(viewer.Log())) << LogText(viewer.Log());
    }
    const auto calls = viewer.Log().Calls();
    EXPECT_EQ(calls.size(), callsBefore) << "nothing reached the viewer after the guard fired, "
                                            "the stop included\n"
                                         << LogText(viewer.Log());
    EXPECT_THAT(HostCallbacks::Lines(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, GuardTest,
    ::testing::Values(FailureCase{"ACrashInTheMiddleOfTheCommand", "crash",
                                  "exception: the peer went away during the call\n", false},
                      FailureCase{"AReplyThatCannotBeRead", "empty reply",
                                  "exception: ProtocolError extracting return value\n", true}),
    [](const ::testing::TestParamInfo<FailureCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace host_test
