// View states and orientations through the real road: the listing and setting of view states,
// and the orientation observer, whose list reaches the host in one burst after its end notice.

#include <chrono>
#include <thread>

#include <gmock/gmock.h>

#include "command_road.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;

yu::Symbol T(const char* text) {
    return yu::Symbol(text);
}

constexpr const char* kViewStates = R"(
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

constexpr const char* kVisit = "root Visit__IRlmkapp::ViewStateVisitor <lmkapp::ViewStateVisitor>";

bool SetViewState(lmlib::QuarnManager& control, const char* name, const char* kind) {
    return control.SetViewState(T(name), T(kind));
}

TEST_F(CommandRoad, ViewStatesAreListedThroughReportsAndSetFromTheLastListing) {
    ASSERT_TRUE(Open(kViewStates));
    ExpectCases({
        {"SetViewState before a listing",
         Returns([](auto& c) { return SetViewState(c, "Front", "VIEW_STATE"); }),
         {},
         "false"},
        {"ListViewStates reports and answers false",
         Returns([](auto& c) { return c.ListViewStates(); }),
         {"world GetStructure", "structure GetRoot", kVisit, "front GetName", "front GetType",
          "exploded GetName", "exploded GetType", "odd GetName", "odd GetType"},
         "false"},
    });
    EXPECT_THAT(Reports(), ElementsAre("BeginViewState", "ViewState \"Front\" \"VIEW_STATE\"",
                                       "ViewState \"Exploded\" \"EXPLODE_STATE\"",
                                       "ViewState \"Odd\" \"\"", "EndViewState"))
        << "a null view state is passed over, a kind outside the table has no text";
    ExpectCases({
        {"SetViewState of a listed state",
         Returns([](auto& c) { return SetViewState(c, "Exploded", "EXPLODE_STATE"); }),
         {"front GetName", "front GetType", "exploded GetName", "exploded GetType",
          "world GetActiveView",
          "view SetViewState__IRlmkapp::ViewStateSource__IRlmkapp::AsyncEventIf @exploded null"},
         "true"},
        {"SetViewState with the right name and another kind",
         Returns([](auto& c) { return SetViewState(c, "Exploded", "VIEW_STATE"); }),
         {"front GetName", "front GetType", "exploded GetName", "exploded GetType", "odd GetName",
          "odd GetType"},
         "false"},
        {"SetViewState of a kind outside the table",
         Returns([](auto& c) { return SetViewState(c, "Odd", ""); }),
         {"front GetName", "front GetType", "exploded GetName", "exploded GetType", "odd GetName",
          "odd GetType"},
         "false"},
    });
}

TEST_F(CommandRoad, AViewStateListingThatFailsInTheMiddleIsStillEnded) {
    ASSERT_TRUE(Open(std::string(kViewStates) + R"(
on exploded GetType
    crash
end
)"));
    Command([](lmlib::QuarnManager& control) { return control.ListViewStates(); });
    EXPECT_THAT(Reports(), ElementsAre("BeginViewState", "ViewState \"Front\" \"VIEW_STATE\"",
                                       "EndViewState"));
}

// The orientations' list: begun and filled when the observer registers, ended only when an
// orientation is applied. The active view is no shape view.
constexpr const char* kOrientations = R"(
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

TEST_F(CommandRoad, AnOrientationListReachesTheHostOnlyAfterItsEndNotice) {
    ASSERT_TRUE(Open(kOrientations));
    EXPECT_TRUE(
        Command([](lmlib::QuarnManager& control) { return control.ObserveOrientations(true); }));
    const auto registration = NewCalls();
    ASSERT_EQ(registration.size(), 2u);
    EXPECT_EQ(registration[0], "world GetOrientations");
    EXPECT_EQ(registration[1].rfind("orientations RegisterObserver__Il__Il ", 0), 0u);
    ASSERT_TRUE(Log().WaitForLine(
        [](const support::LogLine& line) {
            return line.kind == "notify" && line.text.find("Untyped") != std::string::npos;
        },
        kPatience));
    NewCalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_THAT(Reports(), ElementsAre()) << "nothing before the end notice";

    EXPECT_TRUE(Command(
        [](lmlib::QuarnManager& control) { return control.ApplyOrientation(T("Top"), T("CAD")); }));
    ASSERT_TRUE(WaitForReport("EndOrientation")) << LogText(Log());
    EXPECT_THAT(Reports(),
                ElementsAre("BeginOrientation", "AddOrientation \"Top\" \"DEF\"",
                            "AddOrientation \"Mine\" \"USR\"", "RemoveOrientation \"Old\" \"CAD\"",
                            "AddOrientation \"Strange\" \"\"", "AddOrientation \"Untyped\" \"\"",
                            "EndOrientation"));
    EXPECT_THAT(NewCalls(),
                ElementsAre("world GetActiveView",
                            "orientations SetOrientation__IRlmkapp::ShapeView__IS__IRlmkapp::"
                            "OrientationType null \"Top\" 2"))
        << "the orientations are asked for once; a missing shape view goes as null";
}

TEST_F(CommandRoad, OrientationsAreObservedOnceAndAppliedByTheirKindText) {
    ASSERT_TRUE(Open(R"(
object orientations lmkapp::Orientations
answer world GetOrientations -> @orientations
)"));
    EXPECT_TRUE(
        Command([](lmlib::QuarnManager& control) { return control.ObserveOrientations(true); }));
    const auto registration = NewCalls();
    ASSERT_EQ(registration.size(), 2u);
    const std::string identity =
        registration[1].substr(std::string("orientations RegisterObserver__Il__Il ").size());
    ExpectCases({
        {"on while on", Returns([](auto& c) { return c.ObserveOrientations(true); }), {}, "false"},
        {"off",
         Returns([](auto& c) { return c.ObserveOrientations(false); }),
         {"orientations UnregisterObserver__Il__Il " + identity},
         "true"},
        {"off while off",
         Returns([](auto& c) { return c.ObserveOrientations(false); }),
         {},
         "false"},
        {"a kind outside the three",
         Returns([](auto& c) { return c.ApplyOrientation(T("Top"), T("ISO")); }),
         {},
         "false"},
        {"a user orientation",
         Returns([](auto& c) { return c.ApplyOrientation(T("Mine"), T("USR")); }),
         {"world GetActiveView",
          "orientations SetOrientation__IRlmkapp::ShapeView__IS__IRlmkapp::OrientationType "
          "@view \"Mine\" 1"},
         "true"},
    });
}

TEST_F(CommandRoad, ViewStateAndOrientationCommandsWithoutTheViewerGiveFalse) {
    lmlib::QuarnManager* control = StartControl(kCookie);
    ASSERT_NE(control, nullptr);
    const auto results = m_host.Run([control] {
        return std::vector<bool>{control->ListViewStates(), control->SetViewState(T("a"), T("b")),
                                 control->ObserveOrientations(true),
                                 control->ApplyOrientation(T("a"), T("DEF"))};
    });
    EXPECT_THAT(results, ElementsAre(false, false, false, false));
    EXPECT_TRUE(Stop(control));
    EXPECT_THAT(Reports(), ElementsAre());
}

}  // namespace
}  // namespace host_test
