// View states and orientations through the real road: the listing and setting of view states,
// and the orientation observer, whose list reaches the host in one burst after its end notice.

#include <chrono>
#include <thread>

#include <gmock/gmock.h>

#include "command_table.h"
#include "session/servants/observers.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;

// The cookie serves here as an identity and is not dereferenced: a control gets it when it starts,
// and Reported puts the same value into each expected callback line.
void* const kCookie = reinterpret_cast<void*>(0x5112);

yu::Symbol T(const char* text) {
    return yu::Symbol(text);
}

// Leave values empty for notices that carry nothing besides the cookie, such as BeginViewState.
std::string Reported(const std::string& kind, const std::string& values = "") {
    return Report(kind, kCookie, values);
}

// The root hands the visitor four states in a fixed order, one of them null. The types 0 and 1
// have a kind text, as the expected reports show, while the 7 of "Odd" lies outside the table and
// is reported with an empty kind. The order matters: the tests derive from it which states are
// asked before a match is found.
constexpr const char* kViewStates = R"(include default
object structure lmkapp::Structure
object root lmkapp::ComponentNode
object front lmkapp::ViewStateSource
object exploded lmkapp::ViewStateSource
object odd lmkapp::ViewStateSource
answer world GetStructure -> @structure
answer structure GetRoot -> @root
answer front GetName -> "Front"
answer front GetType -> 0
answer exploded GetName -> "Exploded"
answer exploded GetType -> 1
answer odd GetName -> "Odd"
answer odd GetType -> 7
on root Visit__IRlmkapp::ViewStateVisitor
    call $0 Visit @front
    call $0 Visit null
    call $0 Visit @exploded
    call $0 Visit @odd
end
)";

// The lambda keeps only the two pointers and makes the symbols when the call runs, so the texts
// must live until then. String literals do.
FacadeCall SetViewState(const char* name, const char* kind) {
    return Facade([name, kind](auto& c) { return c.SetViewState(T(name), T(kind)); });
}

// The calls by which the listed view states are asked for their names and kinds, up to a count.
std::vector<std::string> Asked(std::size_t count) {
    // The order is that of the visits in kViewStates, name before type. A state added to the
    // scenario needs its pair here, at the same position.
    const std::vector<std::string> all = {"front GetName",    "front GetType", "exploded GetName",
                                          "exploded GetType", "odd GetName",   "odd GetType"};
    // Each state takes two entries, so Asked(2) gives the four calls for "Front" and "Exploded". A
    // count above 3 would run past the end of the list.
    return std::vector<std::string>(all.begin(), all.begin() + 2 * count);
}

// The commands share one control and their order is part of the test: the first SetViewState must
// come before any listing, and the later ones work on the states that the listing left behind.
TEST_F(CommandTest, ViewStatesAreListedThroughReportsAndSetFromTheLastListing) {
    support::LaunchEnvironment viewer(kViewStates);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    std::vector<std::string> listing = {
        "world GetStructure", "structure GetRoot",
        "root Visit__IRlmkapp::ViewStateVisitor <lmkapp::ViewStateVisitor>"};
    // All three real states are asked during the listing. The null one adds no call, so it shows
    // neither here nor among the reports.
    for (const std::string& call : Asked(3)) {
        listing.push_back(call);
    }
    // SetViewState asks the listed states again, one after the other, and stops at the match:
    // "Exploded" is second, so four calls precede GetActiveView. Where name and kind do not both
    // match, all six calls are made and the view gets none. The empty kind does not select "Odd",
    // although its report carries an empty kind too.
    ExpectCommands(
        control, viewer.Log(),
        {
            {"SetViewState before a listing", SetViewState("Front", "VIEW_STATE"), {}, "false"},
            {"ListViewStates reports, passes a null state over and answers false",
             Facade([](auto& c) { return c.ListViewStates(); }),
             listing,
             "false",
             {Reported("BeginViewState"), Reported("ViewState", "\"Front\" \"VIEW_STATE\""),
              Reported("ViewState", "\"Exploded\" \"EXPLODE_STATE\""),
              Reported("ViewState", "\"Odd\" \"\""), Reported("EndViewState")}},
            {"SetViewState of a listed state", SetViewState("Exploded", "EXPLODE_STATE"),
             Followed(Followed(Asked(2), "world GetActiveView"),
                      "view SetViewState__IRlmkapp::ViewStateSource__IRlmkapp::AsyncEventIf "
                      "@exploded null"),
             "true"},
            {"SetViewState with the right name and another kind",
             SetViewState("Exploded", "VIEW_STATE"), Asked(3), "false"},
            {"SetViewState of a kind outside the table", SetViewState("Odd", ""), Asked(3),
             "false"},
        });
    Finish(control, viewer.Log());
}

// The viewer dies between two answers about the same state. "Exploded" has given its name but no
// type, so it gets no report; the host still receives the end notice that pairs with the begin,
// and only then the notice that the control terminates.
TEST_F(CommandTest, AViewStateListingThatFailsInTheMiddleIsStillEnded) {
    // The block is appended to the shared scenario, so everything before the type of "Exploded"
    // runs as in the test above.
    support::LaunchEnvironment viewer(std::string(kViewStates) + R"(
on exploded GetType
    crash
end
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    Effects(control, viewer.Log(), Facade([](auto&) {}));  // the start-up's reports are in
    // The list is compared as a whole below, so a start-up report still in it would make that
    // comparison fail.
    HostCallbacks::Clear();
    m_host.Run([control] { return control->ListViewStates(); });
    // This is the last of the expected lines. Once it is there, the list can be compared without a
    // race.
    ASSERT_TRUE(HostCallbacks::WaitFor(Reported("QuarnTerminating"), kPatience))
        << "the viewer's end ends the control, after the listing";
    EXPECT_THAT(
        HostCallbacks::Lines(),
        ElementsAre(Reported("BeginViewState"), Reported("ViewState", "\"Front\" \"VIEW_STATE\""),
                    Reported("EndViewState"), Reported("QuarnTerminating")));
    EXPECT_TRUE(Stop(control));
    // The viewer's own log must show the scripted crash, which proves that the listing was cut
    // short by it and not by some other failure.
    EXPECT_TRUE(viewer.Log().WaitForLine(
        [](const support::LogLine& line) { return line.kind == "crash"; }, kPatience));
}

// The orientations' list: begun and filled when the observer registers, ended only when an
// orientation is applied. The active view is no shape view.
constexpr const char* kOrientationList = R"(include default
object orientations lmkapp::Orientations
answer world GetOrientations -> @orientations
answer world GetActiveView -> null
on orientations RegisterObserver
    observe list $0 $1
    wait 0
    notify list Char 1
    notify list Char 3 String "Top" Int32 0
    notify list Char 3 String "Mine" Int32 1
    notify list Char 9
    notify list Char 4 String "Old" Int32 2
    notify list Char 3 String "Strange" Int32 5
    notify list Char 3 String "Untyped"
end
on orientations SetOrientation
    notify list Char 2
end
)";

// Registration and end notice are kept apart: the scenario sends the list when the observer
// registers, but the end notice only from SetOrientation. The test first shows that the host has
// heard nothing, then applies an orientation and expects the whole list at once.
TEST_F(CommandTest, AnOrientationListReachesTheHostOnlyAfterItsEndNotice) {
    support::LaunchEnvironment viewer(kOrientationList);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    const CommandEffects observing =
        Effects(control, viewer.Log(), Facade([](auto& c) { return c.ObserveOrientations(true); }));
    EXPECT_EQ(observing.result, "true");
    ASSERT_EQ(observing.viewerCalls.size(), 2u);
    EXPECT_EQ(observing.viewerCalls[0], "world GetOrientations");
    // A search from position 0 that must give 0 is a test for a prefix. The two numbers after it
    // identify the observer and differ from run to run, so they are left out.
    EXPECT_EQ(observing.viewerCalls[1].rfind("orientations RegisterObserver__Il__Il ", 0), 0u);
    // "Untyped" is the last entry that the scenario sends on registration, so the viewer has been
    // through the whole list when this line appears.
    ASSERT_TRUE(viewer.Log().WaitForLine(
        [](const support::LogLine& line) {
            return line.kind == "notify" && line.text.find("Untyped") != std::string::npos;
        },
        kPatience));
    // The log line tells of the viewer's side only. A report that must not come cannot be waited
    // for, so the pause gives a wrong one the time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_THAT(Effects(control, viewer.Log(), Facade([](auto&) {})).reports, ElementsAre())
        << "nothing before the end notice";

    // Orientation types become texts in the reports and texts become types in the command: 0 is
    // reported as "DEF", 1 as "USR" and 2 as "CAD", while "CAD" is sent as 2. The unknown type 5
    // and the missing type both give an empty text, and the notice with Char 9 brings no report.
    // The null before "Top" is the active view, which the scenario answers with null.
    ExpectCommands(
        control, viewer.Log(),
        {{"the end notice comes while the orientation is applied",
          Facade([](auto& c) { return c.ApplyOrientation(T("Top"), T("CAD")); }),
          {"world GetActiveView",
           "orientations SetOrientation__IRlmkapp::ShapeView__IS__IRlmkapp::OrientationType null "
           "\"Top\" 2"},
          "true",
          {Reported("BeginOrientation"), Reported("AddOrientation", "\"Top\" \"DEF\""),
           Reported("AddOrientation", "\"Mine\" \"USR\""),
           Reported("RemoveOrientation", "\"Old\" \"CAD\""),
           Reported("AddOrientation", "\"Strange\" \"\""),
           Reported("AddOrientation", "\"Untyped\" \"\""), Reported("EndOrientation")}}});
    Finish(control, viewer.Log());
}

// The viewer sends more entries than the observer keeps. The surplus is dropped, but the end
// notice must get through, or the host would wait for the end of a list it has begun.
TEST_F(CommandTest, AnOrientationListBeyondTheObserversBoundIsCutAndStillEnded) {
    constexpr std::size_t kLimit = lmplugin::OrientationObserver::kEntryLimit;
    std::string scenario = R"(include default
object orientations lmkapp::Orientations
answer world GetOrientations -> @orientations
on orientations RegisterObserver
    observe list $0 $1
    wait 0
    notify list Char 1
)";
    // The names run from O0 to O followed by kLimit, one entry more than the limit even without
    // counting the begin notice.
    for (std::size_t entry = 0; entry < kLimit + 1; ++entry) {
        scenario += "    notify list Char 3 String \"O" + std::to_string(entry) + "\" Int32 0\n";
    }
    support::LaunchEnvironment viewer(scenario + "    notify list Char 2\nend\n");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(m_host.Run([control] { return control->ObserveOrientations(true); }));
    // The log writes the end notice's character as an escape, so the text compared here holds a
    // backslash, an x and two digits, not the character itself.
    ASSERT_TRUE(viewer.Log().WaitForLine(
        [](const support::LogLine& line) { return line.text == "notify list '\\x02'"; },
        kPatience));
    // An empty command run to its end lets the reports reach the host before its lines are read.
    Effects(control, viewer.Log(), Facade([](auto&) {}));
    std::vector<std::string> orientations;
    for (const std::string& line : HostCallbacks::Lines()) {
        // The space after the word keeps the begin, add and end lines of orientations and passes
        // over reports of other kinds.
        if (line.find("Orientation ") != std::string::npos) {
            orientations.push_back(line);
        }
    }
    // The begin notice counts towards the limit, the end notice does not. With a limit of 4 the
    // viewer would send O0 to O4, and the host would get the begin, O0, O1, O2 and the end: five
    // lines, with O2 at index 3.
    ASSERT_EQ(orientations.size(), kLimit + 1) << "the begin and the first additions, then the end";
    EXPECT_EQ(orientations.front(), Reported("BeginOrientation"));
    EXPECT_EQ(orientations[kLimit - 1],
              Reported("AddOrientation", "\"O" + std::to_string(kLimit - 2) + "\" \"DEF\""));
    EXPECT_EQ(orientations.back(), Reported("EndOrientation"));
    Finish(control, viewer.Log());
}

// The table steps through the observer's two states, starting with it switched on. A repeated
// switch in either direction gives false and sends the viewer nothing.
TEST_F(CommandTest, OrientationsAreObservedOnceAndAppliedByTheirKindText) {
    support::LaunchEnvironment viewer(R"(include default
object orientations lmkapp::Orientations
answer world GetOrientations -> @orientations
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    const CommandEffects observing =
        Effects(control, viewer.Log(), Facade([](auto& c) { return c.ObserveOrientations(true); }));
    ASSERT_EQ(observing.viewerCalls.size(), 2u);
    const std::string registration = observing.viewerCalls[1];
    // The selector ends in "__Il" and a space, five characters, so what follows the last such
    // place is the observer's two numbers. The unregistration must carry exactly these, or the
    // viewer could not tell which observer is meant.
    const std::string identity = registration.substr(registration.rfind("__Il ") + 5);
    // The unknown kind "ISO" is refused before the viewer is asked for anything, even for its
    // active view. "USR" goes out as 1, together with the view that the default scenario answers.
    ExpectCommands(
        control, viewer.Log(),
        {
            {"on while on",
             Facade([](auto& c) { return c.ObserveOrientations(true); }),
             {},
             "false"},
            {"off",
             Facade([](auto& c) { return c.ObserveOrientations(false); }),
             {"orientations UnregisterObserver__Il__Il " + identity},
             "true"},
            {"off while off",
             Facade([](auto& c) { return c.ObserveOrientations(false); }),
             {},
             "false"},
            {"a kind outside the three",
             Facade([](auto& c) { return c.ApplyOrientation(T("Top"), T("ISO")); }),
             {},
             "false"},
            {"a user orientation",
             Facade([](auto& c) { return c.ApplyOrientation(T("Mine"), T("USR")); }),
             {"world GetActiveView",
              "orientations SetOrientation__IRlmkapp::ShapeView__IS__IRlmkapp::OrientationType "
              "@view \"Mine\" 1"},
             "true"},
        });
    Finish(control, viewer.Log());
}

// The control is started without a launch environment. The arguments include the valid kind "DEF",
// so the false there comes from the absent viewer and not from a refused text.
TEST_F(CommandTest, ViewStateAndOrientationCommandsWithoutTheViewerGiveFalse) {
    lmlib::QuarnManager* control = StartControl(kCookie);
    ASSERT_NE(control, nullptr);
    const auto results = m_host.Run([control] {
        return std::vector<bool>{control->ListViewStates(), control->SetViewState(T("a"), T("b")),
                                 control->ObserveOrientations(true),
                                 control->ApplyOrientation(T("a"), T("DEF"))};
    });
    EXPECT_THAT(results, ElementsAre(false, false, false, false));
    EXPECT_TRUE(Stop(control));
    // No callback at all is expected, not even a terminating notice after the control has stopped.
    EXPECT_THAT(HostCallbacks::Lines(), ElementsAre());
}

}  // namespace
}  // namespace host_test
