// Markers, points and components through the real road: the table of forwards, the markers'
// set-up, updates and removal, their observers, and the marker ids shared by the process.

#include <set>
#include <thread>

#include <gmock/gmock.h>

#include "command_table.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Drives the point, component and marker commands through a scripted viewer, and also through a
// control that has none. Box and sphere markers are followed from creation through update to
// removal: the scripted scene hands out a marker, a draggable one gets an observer, and a change
// notice makes the manager query the marker's geometry and report it to the host. Ids returned by
// creation are what later updates and deletes refer to. They come from counters that outlive a
// single manager, so the tests compare ids with each other and do not expect fixed numbers.
void* const kCookie = reinterpret_cast<void*>(0x5113);

// Shortens the tables, where nearly every argument is a Symbol made from a literal.
yu::Symbol T(const char* text) {
    return yu::Symbol(text);
}

TEST_F(CommandTest, PointAndComponentCommandsReachTheEmbeddedControl) {
    // The sphere's answer carries numbers together with false, the box's with true, so the two
    // rows show what happens to the out-values in either case.
    support::LaunchEnvironment viewer(R"(include default
answer control GetBoundingBox -> 1 2 3 4 5 6.5 true
answer control GetBoundingSphere -> 1 2 3 0.5 false
answer control CreatePoint -> "p1"
answer control CreateComponent -> "c1"
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    ExpectCommands(
        control, viewer.Log(),
        {
            {"GetBoundingBox fills the six values",
             Facade([](auto& c) {
                 // The array starts at zero and none of the scripted numbers is zero, so a value
                 // that was not filled would stand out in the result.
                 double v[6] = {};
                 const bool found = c.GetBoundingBox(T("i1"), v[0], v[1], v[2], v[3], v[4], v[5]);
                 // A row can check one result only, so the answer and the six out-values are
                 // joined into one text, here true 1 2 3 4 5 6.5. As a Symbol it is reported in
                 // quotes.
                 return T(support::ReportLine(found ? "true" : "false", v[0], v[1], v[2], v[3],
                                              v[4], v[5])
                              .c_str());
             }),
             {"control GetBoundingBox__IS__Od__Od__Od__Od__Od__Od \"i1\""},
             "\"true 1 2 3 4 5 6.5\""},
            {"GetBoundingSphere fills the four values whatever it answers",
             Facade([](auto& c) {
                 // Here the viewer answers false and the four numbers are still handed over. A
                 // caller therefore can't tell from changed values that a sphere was found and has
                 // to look at the return value.
                 double v[4] = {};
                 const bool found = c.GetBoundingSphere(T("i1"), v[0], v[1], v[2], v[3]);
                 return T(
                     support::ReportLine(found ? "true" : "false", v[0], v[1], v[2], v[3]).c_str());
             }),
             {"control GetBoundingSphere__IS__Od__Od__Od__Od \"i1\""},
             "\"false 1 2 3 0.5\""},
            {"CreatePoint",
             Facade([](auto& c) { return c.CreatePoint(T("a"), 1, 2, 3, T("b")); }),
             {"control CreatePoint__IS__Id__Id__Id__IS \"a\" 1 2 3 \"b\""},
             "\"p1\""},
            {"UpdatePoint",
             Facade([](auto& c) { c.UpdatePoint(T("p1"), T("v")); }),
             {"control UpdatePoint__IS__IS \"p1\" \"v\""},
             ""},
            {"RemovePoint",
             Facade([](auto& c) { c.RemovePoint(T("p1")); }),
             {"control RemovePoint__IS \"p1\""},
             ""},
            {"GetPosition", Facade([](auto& c) { c.GetPosition(); }), {"control GetPosition"}, ""},
            {"CreateComponent",
             Facade([](auto& c) { return c.CreateComponent(T("a"), 7, T("c"), T("d")); }),
             {"control CreateComponent__IS__Il__IS__IS \"a\" 7 \"c\" \"d\""},
             "\"c1\""},
            {"AddComponentNode",
             Facade([](auto& c) { c.AddComponentNode(T("a"), T("b"), T("c"), T("d")); }),
             {"control AddComponentNode__IS__IS__IS__IS \"a\" \"b\" \"c\" \"d\""},
             ""},
            {"InsertComps",
             Facade([](auto& c) {
                 // The lists differ in content and length, and one is empty, so that lists swapped
                 // or left out on the way would change the expected line. The same holds for the
                 // flags, true and then false.
                 c.InsertComps({T("a")}, {T("b"), T("c")}, {}, {T("d")}, true, false);
             }),
             {"control InsertComps__IQS__IQS__IQS__IQS__Ib__Ib [\"a\"] [\"b\" \"c\"] [] [\"d\"] "
              "true "
              "false"},
             ""},
            {"MoveComps",
             Facade([](auto& c) {
                 c.MoveComps({T("a"), T("b")}, T("to"), {T("c")});
             }),
             {"control MoveComps__IQS__IS__IQS [\"a\" \"b\"] \"to\" [\"c\"]"},
             ""},
            {"RemoveComps",
             Facade([](auto& c) { c.RemoveComps({T("a")}); }),
             {"control RemoveComps__IQS [\"a\"]"},
             ""},
        });
    Finish(control, viewer.Log());
}

// StartControl is used in place of Connect, so there is no viewer to answer and the commands have
// to come back by themselves with their empty values.
TEST_F(CommandTest, MarkerAndPointCommandsWithoutTheViewerGiveTheirEmptyValues) {
    lmlib::QuarnManager* control = StartControl(kCookie);
    ASSERT_NE(control, nullptr);
    const auto results = m_host.Run([control] {
        // Starts from -1 and not from 0, so that out-values reset to zero would be noticed as
        // well. The sphere call reuses the first four, which must also be left alone.
        double v[6] = {-1, -1, -1, -1, -1, -1};
        const bool box = control->GetBoundingBox(T("i1"), v[0], v[1], v[2], v[3], v[4], v[5]);
        const bool sphere = control->GetBoundingSphere(T("i1"), v[0], v[1], v[2], v[3]);
        // These two have no result to compare; the test needs them to return without a viewer and
        // without a marker of that id.
        control->UpdateBoundingBox(1, 0, 0, 0, 1, 1, 1, T(""), 0);
        control->DeleteSphere(1);
        return std::vector<std::string>{
            support::ReportValue(box),
            support::ReportValue(sphere),
            support::ReportLine("", v[0], v[1], v[2], v[3], v[4], v[5]),
            support::ReportValue(control->CreateBoundingBox(0, 0, 0, 1, 1, 1, T(""), 0, true)),
            support::ReportValue(control->CreateSphere(0, 0, 0, 1, T(""), 0, true)),
            support::ReportValue(control->CreatePoint(T("a"), 1, 2, 3, T("b"))),
            support::ReportValue(control->CreateComponent(T("a"), 1, T("c"), T("d")))};
    });
    // A marker that could not be created gives -1, a point or component an empty text. The third
    // text begins with a blank because its first word is empty.
    EXPECT_THAT(results,
                ElementsAre("false", "false", " -1 -1 -1 -1 -1 -1", "-1", "-1", "\"\"", "\"\""))
        << "the out-values stay as they were";
    EXPECT_TRUE(Stop(control));
}

// A scene whose box and ball markers notify their observers when they are changed: the box on
// every update, after notices of kinds that ask for nothing; the ball when its radius is set.
const std::string kMarkers = std::string(kWithShapeScene) + R"(
object box lmkapp::BoundingMarkup
object ball lmkapp::BoundingMarkup
answer scene CreateBoundingBoxMarkup -> @box
answer scene CreateBoundingSphereMarkup -> @ball
answer box GetType -> 0
answer box GetCenter -> (1 2 3)
answer box GetDimensions -> (2 4 6)
answer ball GetType -> 1
answer ball GetCenter -> (4 5 6)
answer ball GetRadius -> 1.5
on box RegisterObserver
    observe box $0 $1
end
on ball RegisterObserver
    observe ball $0 $1
end
on box UpdateMarkup
    notify box Char 1
    notify box Char 2
    notify box Char 4
    notify box Char 3
end
on ball SetRadius
    notify ball Char 3
end
)";

// The arguments are two opposite corners, while the scene takes centre and size: from 0 0 0 and 2
// 4 6 come the centre (1 2 3) and the dimensions (2 4 6). The same numbers stand in kBoxSetUp and
// in the scripted answers of the box, so they must be changed together.
long Box(lmlib::QuarnManager& control, bool draggable) {
    return control.CreateBoundingBox(0, 0, 0, 2, 4, 6, T("ff0000"), 0.25, draggable);
}

// The calls that set a new box up, the scene's answer included.
const std::vector<std::string> kBoxSetUp = {
    "world GetFirstShapeScene",
    "scene CreateBoundingBoxMarkup__IRyg::DPoint3D__IRyg::DVec3 (1 2 3) (2 4 6)",
    "box SetColor__IRyg::Color (1 0 0 1)", "box SetTransparency__If 0.25"};

// The identity values that the observer was registered with, from its registration call.
std::string Identity(const std::string& registration) {
    // The pattern with its closing blank is nine characters long, hence the 9: what remains is the
    // two values alone. The text must contain the pattern, which the caller checks on the
    // registration first.
    return registration.substr(registration.find("__Il__Il ") + 9);
}

// Follows one box through its life. The order of the steps matters: the registration seen at
// creation supplies the values that the delete must send again.
TEST_F(CommandTest, ADraggableBoxIsSetUpObservedAndRemoved) {
    support::LaunchEnvironment viewer(kMarkers);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    const CommandEffects created =
        Effects(control, viewer.Log(), Facade([](auto& c) { return Box(c, true); }));
    const long id = std::stol(created.result);
    EXPECT_GT(id, 0);
    // Four set-up calls, SetDraggable and the registration make six. The assertion comes before
    // the iterators and back() below, which need a list that isn't empty.
    ASSERT_EQ(created.viewerCalls.size(), 6u);
    EXPECT_THAT(
        std::vector<std::string>(created.viewerCalls.begin(), created.viewerCalls.end() - 1),
        ElementsAreArray(Followed(kBoxSetUp, "box SetDraggable__Ib true")));
    // Kept whole because the identity values are only known at run time. They are cut out again
    // for the delete, which must unregister with exactly the same ones.
    const std::string registration = created.viewerCalls.back();
    EXPECT_EQ(registration.rfind("box RegisterObserver__Il__Il ", 0), 0u);

    // The corners 0 0 0 and 4 4 4 are sent as centre (2 2 2) and size (4 4 4). The script then
    // raises four notices, and only the one with 3 leads to queries. The report is built from the
    // marker's answers and not from the arguments: centre (1 2 3) and size (2 4 6) give the
    // corners 0 0 0 and 2 4 6. Unlike a sphere, a box sends the empty colour as 0 and the -1 as it
    // stands.
    ExpectCommands(
        control, viewer.Log(),
        {{"only the change notice asks for the geometry",
          Facade([id](auto& c) { c.UpdateBoundingBox(id, 0, 0, 0, 4, 4, 4, T(""), -1.0); }),
          {"world GetFirstShapeScene",
           "box UpdateMarkup__IRyg::DPoint3D__IRyg::DVec3__IRyg::Color__If (2 2 2) (4 4 4) "
           "(0 0 0 1) -1",
           "box GetType", "box GetCenter", "box GetDimensions"},
          "",
          {Report("BoundingBoxUpdate", kCookie, std::to_string(id) + " 0 0 0 2 4 6")}}});

    // After the first delete the id is unknown, so a second delete and an update still ask for the
    // scene but send nothing to a marker. The fixed box was never given an observer, which is why
    // its delete goes straight to RemoveMarkup with no UnregisterObserver before it.
    ExpectCommands(
        control, viewer.Log(),
        {
            {"delete unregisters the observer first",
             Facade([id](auto& c) { c.DeleteBoundingBox(id); }),
             {"world GetFirstShapeScene",
              "box UnregisterObserver__Il__Il " + Identity(registration),
              "scene RemoveMarkup__IRlmkapp::BoundingMarkup @box"}},
            {"a second delete",
             Facade([id](auto& c) { c.DeleteBoundingBox(id); }),
             {"world GetFirstShapeScene"}},
            {"an update after the delete",
             Facade([id](auto& c) { c.UpdateBoundingBox(id, 0, 0, 0, 1, 1, 1, T(""), 0); }),
             {"world GetFirstShapeScene"}},
            {"a fixed box and its delete",
             Facade([](auto& c) { c.DeleteBoundingBox(Box(c, false)); }),
             Followed(Followed(Followed(kBoxSetUp, "box SetDraggable__Ib false"),
                               "world GetFirstShapeScene"),
                      "scene RemoveMarkup__IRlmkapp::BoundingMarkup @box")},
        });
    Finish(control, viewer.Log());
}

TEST_F(CommandTest, ASphereKeepsColourAndTransparencyUnlessGivenAndReportsItsChanges) {
    support::LaunchEnvironment viewer(kMarkers);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // An empty colour means different things here and in an update: on creation it is sent as 0,
    // while the updates below leave the colour out.
    const CommandEffects created =
        Effects(control, viewer.Log(),
                Facade([](auto& c) { return c.CreateSphere(4, 5, 6, 1.5, T(""), 0.5, true); }));
    const long id = std::stol(created.result);
    // Must hold before the calls are picked by index below.
    ASSERT_EQ(created.viewerCalls.size(), 6u);
    EXPECT_EQ(created.viewerCalls[1],
              "scene CreateBoundingSphereMarkup__IRyg::DPoint3D__Id (4 5 6) 1.5");
    EXPECT_EQ(created.viewerCalls[2], "ball SetColor__IRyg::Color (0 0 0 1)")
        << "an empty colour text is 0";

    // The marker observer asks for the change's geometry while the host's calls go on, so its
    // queries fall among them: they are checked apart, in their own order.
    const std::vector<std::string> observed = {"ball GetType", "ball GetCenter", "ball GetRadius"};
    // The numbers are the ball's scripted centre and radius. The updates ask for 1 1 1 and 2, so a
    // report that merely repeated the arguments would be caught.
    const std::vector<std::string> update = {
        Report("SphereUpdate", kCookie, std::to_string(id) + " 4 5 6 1.5")};
    // ExpectCommands compares the calls as one sequence, which does not suit a test where queries
    // fall in between. The cases are therefore run one by one, and sent lists just the calls made
    // for the command itself.
    struct UpdateCase {
        const char* name;
        FacadeCall call;
        std::vector<std::string> sent;
    };
    // An empty text and -1 mean that the value is left as it is, so SetColor and SetTransparency
    // are missing from the first case. Centre and radius are sent in both, and it is SetRadius
    // that sets off the notice.
    const UpdateCase cases[] = {
        {"no colour and the transparency -1",
         Facade([id](auto& c) { c.UpdateSphere(id, 1, 1, 1, 2, T(""), -1.0); }),
         {"world GetFirstShapeScene", "ball SetCenter__IRyg::DPoint3D (1 1 1)",
          "ball SetRadius__Id 2"}},
        {"a colour and a transparency",
         Facade([id](auto& c) { c.UpdateSphere(id, 1, 1, 1, 2, T("0000ff"), 0.75); }),
         {"world GetFirstShapeScene", "ball SetCenter__IRyg::DPoint3D (1 1 1)",
          "ball SetRadius__Id 2", "ball SetColor__IRyg::Color (0 0 1 1)",
          "ball SetTransparency__If 0.75"}},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandEffects effects = Effects(control, viewer.Log(), c.call);
        std::vector<std::string> sent;
        std::vector<std::string> queries;
        for (const std::string& call : effects.viewerCalls) {
            // A call counts as a query only if it equals one of the three texts in full, so an
            // unexpected call ends up in sent and fails the comparison there.
            const bool query = std::find(observed.begin(), observed.end(), call) != observed.end();
            (query ? queries : sent).push_back(call);
        }
        EXPECT_EQ(sent, c.sent);
        // Equality with the whole list also shows that the geometry is asked for once per update,
        // with the type first. The ball's type 1 leads to GetRadius, where the box's type 0 led to
        // GetDimensions.
        EXPECT_EQ(queries, observed);
        EXPECT_EQ(effects.reports, update);
    }
    Finish(control, viewer.Log());
}

// The colour argument of the box update among the calls, the last group of its values.
std::string UpdateColour(const std::vector<std::string>& calls) {
    // Call 0 fetches the scene and call 1 is the update. Should the update be missing, at() throws
    // and the test fails instead of reading past the end.
    const std::string& update = calls.at(1);
    // Centre, size and colour stand in parentheses and the transparency after them does not, so
    // the last opening one belongs to the colour. From (0 0 0) (2 2 2) (1 0 0 1) 0.5 the result is
    // (1 0 0 1), both parentheses included.
    const auto open = update.rfind('(');
    return update.substr(open, update.find(')', open) - open + 1);
}

TEST_F(CommandTest, AColourTextIsReadAsOneHexadecimalNumber) {
    support::LaunchEnvironment viewer(kMarkers);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // A box that can't be dragged has no observer, so the notices scripted for its update bring no
    // queries among the calls that are examined.
    const long id = m_host.Run([control] { return Box(*control, false); });
    std::vector<std::string> colours;
    // The order of the texts matters, because the checks below go by position. The first is the
    // reference for the next two, and the remaining five are compared with written-out colours.
    for (const char* text :
         {"ff8000", "0xff8000", "  ff8000zz", "#ff8000", "", "zz", "ff0000", "1ff0000ff"}) {
        colours.push_back(UpdateColour(Effects(control, viewer.Log(), Facade([id, text](auto& c) {
                                                   c.UpdateBoundingBox(id, -1, -1, -1, 1, 1, 1,
                                                                       T(text), 0.5);
                                               }))
                                           .viewerCalls));
    }
    EXPECT_EQ(colours[1], colours[0]) << "an 0x prefix";
    EXPECT_EQ(colours[2], colours[0]) << "leading blanks, and the reading stops at no digit";
    // Reading stops at the first character that isn't a hexadecimal digit, so #ff8000 ends before
    // it begins and gives 0. Of 1ff0000ff the low 32 bits are ff0000ff; red and green are 00 and
    // blue is ff, which gives (0 0 1 1). The topmost ff does not show up in the colour.
    EXPECT_THAT(std::vector<std::string>(colours.begin() + 3, colours.end()),
                ElementsAre("(0 0 0 1)", "(0 0 0 1)", "(0 0 0 1)", "(1 0 0 1)", "(0 0 1 1)"))
        << "#ff8000, the empty text and zz are 0; of a longer number the low 32 bits count";
    Finish(control, viewer.Log());
}

// Not draggable, since the tests that call it are interested in the id alone.
long Sphere(lmlib::QuarnManager& control) {
    return control.CreateSphere(0, 0, 0, 1, T(""), 0, false);
}

// Three viewers are started in turn, and the ids seen in the first block are the measure for the
// last one. Hence firstBox is declared outside the blocks.
TEST_F(CommandTest, MarkerIdsAreSharedByTheProcessAndAMissingMarkerCostsNone) {
    long firstBox = 0;
    {
        support::LaunchEnvironment viewer(kMarkers);
        lmlib::QuarnManager* control = Connect(kCookie, viewer);
        ASSERT_NE(control, nullptr);
        lmlib::QuarnManager* unconnected = StartControl(reinterpret_cast<void*>(0x5114));
        ASSERT_NE(unconnected, nullptr);
        // The elements of a braced list are evaluated from left to right, so the markers are
        // created in the order written. The control without a viewer comes in the middle, where an
        // id taken by its failed attempts would leave a gap for the last two.
        const auto ids = m_host.Run([control, unconnected] {
            return std::vector<long>{Box(*control, false),     Sphere(*control),
                                     Box(*unconnected, false), Sphere(*unconnected),
                                     Box(*control, false),     Sphere(*control)};
        });
        firstBox = ids[0];
        // Boxes and spheres are counted separately: the second box follows the first directly
        // although a sphere was created in between.
        EXPECT_THAT(ids, ElementsAre(firstBox, ids[1], -1, -1, firstBox + 1, ids[1] + 1))
            << "without a shape scene no id is taken";
        EXPECT_TRUE(Stop(unconnected));
        Finish(control, viewer.Log());
    }
    {
        // The added line answers the same call as one in kMarkers and takes its place, so the
        // scene gives no marker. No colour, transparency or observer call may follow then.
        support::LaunchEnvironment viewer(kMarkers +
                                          "answer scene CreateBoundingBoxMarkup -> null\n");
        lmlib::QuarnManager* control = Connect(kCookie, viewer);
        ASSERT_NE(control, nullptr);
        ExpectCommands(control, viewer.Log(),
                       {{"a null marker is not set up",
                         Facade([](auto& c) { return Box(c, true); }),
                         {"world GetFirstShapeScene",
                          "scene CreateBoundingBoxMarkup__IRyg::DPoint3D__IRyg::DVec3 (1 2 3) "
                          "(2 4 6)"},
                         "-1"}});
        Finish(control, viewer.Log());
    }
    support::LaunchEnvironment viewer(kMarkers);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // The first block used firstBox and firstBox + 1, so the next free id is firstBox + 2.
    EXPECT_EQ(m_host.Run([control] { return Box(*control, false); }), firstBox + 2)
        << "the null marker took no id, and a new manager goes on counting";
    Finish(control, viewer.Log());
}

TEST_F(CommandTest, MarkersCreatedOnTwoThreadsAtOnceGetDistinctIds) {
    support::LaunchEnvironment viewer(kMarkers);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // The second manager gets a loop thread of its own. It is started, given its window, used and
    // stopped through that loop, just as the first one is through m_host.
    support::LoopThread other;
    void* const otherCookie = reinterpret_cast<void*>(0x5115);
    lmlib::QuarnManager* second =
        other.Run([otherCookie] { return ctrlStarted(otherCookie, nullptr, false); });
    ASSERT_NE(second, nullptr);
    const HWND window = CreateHostWindow(other);
    other.Run([second, window] { second->OnWindowHandle(window, yu::Symbol("main")); });
    // Both viewers must have finished loading before the race begins, since a box made without a
    // shape scene gives -1 and takes no id.
    ASSERT_TRUE(LoadCompleted(otherCookie)) << LogText(viewer.Log());

    constexpr int kEach = 40;
    const auto create = [](lmlib::QuarnManager* on) {
        std::vector<long> ids;
        for (int i = 0; i < kEach; ++i) {
            ids.push_back(Box(*on, false));
        }
        return ids;
    };
    std::vector<long> secondIds;
    // The extra thread is needed because Run waits for its result. While it waits for the second
    // loop, this thread waits for the first, and so both loops create boxes at the same time.
    std::thread racing([&] { secondIds = other.Run([&] { return create(second); }); });
    std::vector<long> ids = m_host.Run([&] { return create(control); });
    // The racing thread writes secondIds, so the list may be read only after this join.
    racing.join();
    EXPECT_TRUE(other.Run([second] { return ctrlStopped(second); }));
    // The first control is still running at this point, so the exit line can only come from the
    // second viewer. It is awaited before the first one is stopped, which keeps the two endings
    // apart.
    EXPECT_TRUE(viewer.Log().WaitForLine(
        [](const support::LogLine& line) { return line.kind == "exit"; }, kPatience))
        << "the second viewer has ended";

    ids.insert(ids.end(), secondIds.begin(), secondIds.end());
    const std::set<long> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size()) << "no id is given twice";
    // Eighty distinct ids that span exactly eighty numbers leave no gap: if the lowest were 5, the
    // highest would have to be 84. This works without knowing where the counter stood, and only
    // because nothing but boxes is created here.
    EXPECT_EQ(*distinct.rbegin() - *distinct.begin() + 1, 2 * kEach) << "and none is skipped";
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

}  // namespace
}  // namespace host_test
