// Property, profile, connection-path and model-annotation commands through the real road: the
// table of forwards, the property-group walk with its visitor, a group's load and the property
// request.

#include <gmock/gmock.h>

#include "command_table.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;
using Texts = std::vector<yu::Symbol>;

// The host's handle for the control: it goes in through Connect or StartControl and comes back in
// each report expected here. Only its value counts; nothing in these tests dereferences it. A
// scenario text scripts the viewer, a command runs on the control, and then the viewer's logged
// calls, the command's result as text and the reports to the host are compared.
void* const kCookie = reinterpret_cast<void*>(0x5110);

yu::Symbol T(const char* text) {
    return yu::Symbol(text);
}

std::string Reported(const std::string& kind, const std::string& values = "") {
    return Report(kind, kCookie, values);
}

// Waits until the viewer has crashed as its scenario says.
bool Crashed(const support::ViewerLog& log) {
    return log
        .WaitForLine([](const support::LogLine& line) { return line.kind == "crash"; }, kPatience)
        .has_value();
}

// The calls that find the shape of instance i1, then its annotation colour override.
std::vector<std::string> ShapeColour(const std::string& colour) {
    // The override needs a shape, not an instance id, so the control first resolves i1 in the tree
    // and then asks the scene for that instance's shape. The ids i1 and note are fixed here and
    // must stay the same as those in SetShapeMarkupColour.
    return {"world GetFirstShapeScene", "world GetTree", "tree FindInstance__IS \"i1\"",
            "scene GetShapeInstance__IRlmkapp::Instance__ORlmkapp::ShapeInstance @instance",
            "shape OverrideModelAnnotationColor__IS__IRyg::Color \"note\" " + colour};
}

// The pointer is captured, not the text, so the argument must outlive the returned call; the
// string literals passed here do.
FacadeCall SetShapeMarkupColour(const char* colour) {
    return Facade([colour](auto& c) { c.SetShapeMakrupColor(T("i1"), T("note"), T(colour)); });
}

TEST_F(CommandTest, PropertyAndWebApiCommandsReachTheViewerAndGiveItsAnswers) {
    // An @name hands out an object declared in the same text, which is how the tree leads to the
    // instance and the scene to the shape. The 5 for control GetProperty is there to be ignored:
    // the row for that command still expects -1.
    support::LaunchEnvironment viewer(R"(include default
object tree lmkapp::Tree
object instance lmkapp::Instance
answer world GetTree -> @tree
answer tree FindInstance -> @instance
answer instance GetProperty -> "42 kg"
answer control GetProperty -> 5
answer webapi GetProfiles -> "default;review"
answer webapi GetAllModelAnnotations -> "note1,note2"
answer webapi GetModelAnnotationColor -> "00ff00"
object scene lmkapp::ShapeScene
object shape lmkapp::ShapeInstance
answer world GetFirstShapeScene -> @scene
answer scene GetShapeInstance -> @shape true
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // Each row holds a name, the command, the viewer calls in order and the result as text, where
    // a symbol is quoted and a void command gives an empty string. The suffix of a logged call
    // spells its argument types, so a row also pins the overload. In the colour rows ff8000
    // becomes 255/255 = 1, 128/255 = 0.5019608 and 0, with alpha 1; #ff8000 starts with no digit,
    // so it reads as zero and gives black.
    ExpectCommands(
        control, viewer.Log(),
        {
            {"GetPropertyValue finds the instance in the tree",
             Facade([](auto& c) { return c.GetPropertyValue(T("i1"), T("Mass"), T("weight")); }),
             {"world GetTree", "tree FindInstance__IS \"i1\"",
              "instance GetProperty__IS__IS \"Mass\" \"weight\""},
             "\"42 kg\""},
            {"GetProperties asks for the values and answers -1",
             Facade([](auto& c) {
                 // Both ids travel in one call as a list. The result is -1 although a viewer is
                 // connected, so it can't tell success from a missing viewer, which gives -1 too.
                 return c.GetProperties({T("i1"), T("i2")}, T("a"), T("b"));
             }),
             {"control GetPropertyValue__IQS__IS__IS__Il [\"i1\" \"i2\"] \"a\" \"b\" 1"},
             "-1"},
            {"GetProperty drops the viewer's answer",
             Facade([](auto& c) { return c.GetProperty(T("weight")); }),
             {"control GetProperty__IS \"weight\""},
             "-1"},
            {"SetPropertyValue",
             Facade([](auto& c) { c.SetPropertyValue(T("a"), T("b"), T("c"), T("d")); }),
             {"control SetPropertyValue__IS__IS__IS__IS \"a\" \"b\" \"c\" \"d\""},
             ""},
            {"FindInstancesWithProperty",
             Facade([](auto& c) { c.FindInstancesWithProperty(T("a"), T("b"), T("c")); }),
             {"control FindInstancesWithProperty__IS__IS__IS \"a\" \"b\" \"c\""},
             ""},
            {"FindInstancesWithProperties",
             Facade([](auto& c) {
                 c.FindInstancesWithProperties(true, T("a"), T("b"), {T("x"), T("y")});
             }),
             {"control FindInstancesWithProperties__Ib__IS__IS__IQS true \"a\" \"b\" [\"x\" "
              "\"y\"]"},
             ""},
            {"GetAllPropertyValues without a plug-in interface",
             Facade([](auto& c) { c.GetAllPropertyValues({T("i1")}, true, 7); }),
             {"control GetWebInterface"},
             ""},
            {"ShowMsgDialog",
             Facade([](auto& c) { c.ShowMsgDialog(T("title"), T("text"), T("ok")); }),
             {"control ShowMsgDialog__IS__IS__IS \"title\" \"text\" \"ok\""},
             ""},
            {"InsertBranchLink with an empty parent sends the root and drops d",
             Facade([](auto& c) {
                 // An empty parent is replaced by "/", while d is absent from the expected call.
                 // The two flags differ, and the next row has them the other way round, so
                 // exchanging them would show.
                 return c.InsertBranchLink(T(""), T("a"), T("b"), T("c"), T("d"), true, false);
             }),
             {"control InsertBranchLink__IS__IS__IS__IS__Ib__Ib \"/\" \"a\" \"b\" \"c\" true "
              "false"},
             "true"},
            {"InsertBranchLink under a parent",
             Facade([](auto& c) {
                 return c.InsertBranchLink(T("/top"), T("a"), T("b"), T("c"), T("d"), false, true);
             }),
             {"control InsertBranchLink__IS__IS__IS__IS__Ib__Ib \"/top\" \"a\" \"b\" \"c\" false "
              "true"},
             "true"},
            {"GetProfiles",
             Facade([](auto& c) { return c.GetProfiles(); }),
             {"webapi GetProfiles"},
             "\"default;review\""},
            {"SetProfile",
             Facade([](auto& c) { c.SetProfile(T("review")); }),
             {"webapi SetProfile__IS \"review\""},
             ""},
            {"ResetToDefaultProfile",
             Facade([](auto& c) { c.ResetToDefaultProfile(); }),
             {"webapi ResetToDefaultProfile"},
             ""},
            {"ToggleConnectionPath",
             Facade([](auto& c) { c.ToggleConnectionPath(); }),
             {"webapi ToggleConnectionPath"},
             ""},
            {"NavigateConnection",
             Facade([](auto& c) { c.NavigateConnection(); }),
             {"webapi NavigateConnection"},
             ""},
            {"ReverseNavigateConection",
             Facade([](auto& c) { c.ReverseNavigateConection(); }),
             {"webapi ReverseNavigateConection"},
             ""},
            {"GetModelAnnotations gives the module's out-text",
             Facade([](auto& c) { return c.GetModelAnnotations(); }),
             {"webapi GetAllModelAnnotations__OS"},
             "\"note1,note2\""},
            {"ShowModelAnnoations once per annotation, in order",
             Facade([](auto& c) {
                 // The viewer's command takes one annotation, so the list becomes one call per
                 // entry; an empty list, as in the next row, therefore sends nothing at all.
                 c.ShowModelAnnoations(T("i1"), {T("n1"), T("n2")});
             }),
             {"webapi ShowModelAnnoations__IS__IS \"i1\" \"n1\"",
              "webapi ShowModelAnnoations__IS__IS \"i1\" \"n2\""},
             ""},
            {"ShowModelAnnoations of no annotation",
             Facade([](auto& c) { c.ShowModelAnnoations(T("i1"), {}); }),
             {},
             ""},
            {"HideModelAnnoations once per annotation, in order",
             Facade([](auto& c) {
                 // The list runs from n2 to n1, so sorting the names instead of keeping the
                 // caller's order would fail here.
                 c.HideModelAnnoations(T("i1"), {T("n2"), T("n1")});
             }),
             {"webapi HideModelAnnoations__IS__IS \"i1\" \"n2\"",
              "webapi HideModelAnnoations__IS__IS \"i1\" \"n1\""},
             ""},
            {"ShowAllModelAnnoations",
             Facade([](auto& c) { c.ShowAllModelAnnoations(); }),
             {"webapi ShowAllModelAnnoations"},
             ""},
            {"HideAllModelAnnoations",
             Facade([](auto& c) { c.HideAllModelAnnoations(); }),
             {"webapi HideAllModelAnnoations"},
             ""},
            {"SetModelAnnotationColor passes the colour text unread",
             Facade([](auto& c) { c.SetModelAnnotationColor(T("i1"), T("n1"), T("#ff0000")); }),
             {"webapi SetModelAnnotationColor__IS__IS__IS \"i1\" \"n1\" \"#ff0000\""},
             ""},
            {"SetShapeMakrupColor reads the colour text as one hexadecimal number",
             SetShapeMarkupColour("ff8000"), ShapeColour("(1 0.5019608 0 1)")},
            {"SetShapeMakrupColor with an 0x prefix", SetShapeMarkupColour("0xff8000"),
             ShapeColour("(1 0.5019608 0 1)")},
            {"SetShapeMakrupColor of a text that starts with no digit",
             SetShapeMarkupColour("#ff8000"), ShapeColour("(0 0 0 1)")},
            {"SetShapeMakrupColor of the empty text", SetShapeMarkupColour(""),
             ShapeColour("(0 0 0 1)")},
            {"GetModelAnnotationColor",
             Facade([](auto& c) { return c.GetModelAnnotationColor(T("i1"), T("n1")); }),
             {"webapi GetModelAnnotationColor__IS__IS \"i1\" \"n1\""},
             "\"00ff00\""},
        });
    Finish(control, viewer.Log());
}

TEST_F(CommandTest, PropertyCommandsWithoutTheViewerGiveTheirEmptyValues) {
    lmlib::QuarnManager* control = StartControl(kCookie);
    ASSERT_NE(control, nullptr);
    const auto results = m_host.Run([control] {
        const Texts ids{T("i1")};
        control->ListPropertyGroups();
        return std::vector<std::string>{
            support::ReportValue(control->GetProperties(ids, T("a"), T("b"))),
            support::ReportValue(control->GetProperty(T("a"))),
            support::ReportValue(control->GetPropertyValue(T("i1"), T("g"), T("n"))),
            support::ReportValue(
                control->InsertBranchLink(T(""), T("a"), T("b"), T("c"), T("d"), true, true)),
            support::ReportValue(control->GetModelAnnotations()),
        };
    });
    // The -1 of GetProperties and GetProperty is the same as with a viewer, whereas
    // InsertBranchLink turns from true to false. The two quote marks are an empty symbol as
    // ReportValue writes it.
    EXPECT_THAT(results, ElementsAre("-1", "-1", "\"\"", "false", "\"\""));
    EXPECT_TRUE(Stop(control));
    EXPECT_THAT(HostCallbacks::Lines(), ElementsAre())
        << "a listing without a structure reports nothing";
}

// Shared by the listing tests. It scripts no Visit, so the structure hands out no group unless a
// test appends its own handler; mass and cost then answer as a loaded and an unloaded group.
constexpr const char* kGroups = R"(include default
object structure lmkapp::Structure
object mass lmkapp::PropertyGroupInfo
object cost lmkapp::PropertyGroupInfo
answer world GetStructure -> @structure
answer mass GetName -> "Mass"
answer mass IsLoaded -> true
answer cost GetName -> "Cost"
answer cost IsLoaded -> false
)";

const FacadeCall kListGroups = Facade([](auto& c) { c.ListPropertyGroups(); });

TEST_F(CommandTest, PropertyGroupsAreListedInVisitingOrderBeforeTheCommandReturns) {
    // kGroups is a pointer, so it has to become a std::string before + can append to it. The
    // appended handler visits a loaded group, a null and an unloaded one; $0 is the first argument
    // of Visit, the control's visitor.
    support::LaunchEnvironment viewer(std::string(kGroups) + R"(
on structure Visit
    call $0 Visit @mass
    call $0 Visit null
    call $0 Visit @cost
end
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // The visitor asks a group for its name and then its loaded state, and the report is made from
    // both answers. The null yields neither a call nor a report, and cost is still visited after
    // it.
    ExpectCommands(
        control, viewer.Log(),
        {{"a null group is passed over",
          kListGroups,
          {"world GetStructure",
           "structure Visit__IRlmkapp::PropertyGroupInfoVisitor "
           "<lmkapp::PropertyGroupInfoVisitor>",
           "mass GetName", "mass IsLoaded", "cost GetName", "cost IsLoaded"},
          "",
          {Reported("BeginGroupProperties"), Reported("PropertyGroup", "\"Mass\" true"),
           Reported("PropertyGroup", "\"Cost\" false"), Reported("EndGroupProperties")}}});
    Finish(control, viewer.Log());
}

TEST_F(CommandTest, AStructureWithoutGroupsGivesABeginAndAnEnd) {
    support::LaunchEnvironment viewer(kGroups);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // A control without a structure reports nothing, but an empty structure gives both markers, so
    // the host can tell an empty listing from none.
    ExpectCommands(control, viewer.Log(),
                   {{"no group",
                     kListGroups,
                     {"world GetStructure",
                      "structure Visit__IRlmkapp::PropertyGroupInfoVisitor "
                      "<lmkapp::PropertyGroupInfoVisitor>"},
                     "",
                     {Reported("BeginGroupProperties"), Reported("EndGroupProperties")}}});
    Finish(control, viewer.Log());
}

TEST_F(CommandTest, AGroupListingThatFailsInTheMiddleIsStillEnded) {
    support::LaunchEnvironment viewer(std::string(kGroups) + R"(
on structure Visit
    call $0 Visit @mass
    call $0 Visit @cost
end
on cost IsLoaded
    crash
end
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    Effects(control, viewer.Log(), Facade([](auto&) {}));  // the start-up's reports are in
    HostCallbacks::Clear();
    m_host.Run([control] { control->ListPropertyGroups(); });
    ASSERT_TRUE(HostCallbacks::WaitFor(Reported("QuarnTerminating"), kPatience))
        << "the viewer's end ends the control, after the listing";
    EXPECT_THAT(
        HostCallbacks::Lines(),
        ElementsAre(Reported("BeginGroupProperties"), Reported("PropertyGroup", "\"Mass\" true"),
                    Reported("EndGroupProperties"), Reported("QuarnTerminating")));
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(Crashed(viewer.Log()));
}

TEST_F(CommandTest, AGroupLoadIsReportedWhenTheViewerCompletesIt) {
    // $1 is the second argument of LoadPropertyGroup, the completion object. OnComplete passes a 0
    // and no group name, so the Mass in the report comes from the control's side, and a completion
    // with 0 is reported as true.
    support::LaunchEnvironment viewer(R"(include default
object tree lmkapp::Tree
answer world GetTree -> @tree
on tree LoadPropertyGroup
    wait 0
    call $1 OnComplete 0
end
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    ExpectCommands(
        control, viewer.Log(),
        {{"the completion reports the group",
          Facade([](auto& c) { c.LoadPropertyGroup(T("Mass")); }),
          {"world GetTree",
           "tree LoadPropertyGroup__IS__IRlmkapp::AsyncEventIf \"Mass\" <lmkapp::AsyncEventIf>"},
          "",
          {Reported("PropertyGroupLoaded", "\"Mass\" true")}}});
    Finish(control, viewer.Log());
}

TEST_F(CommandTest, AllPropertyValuesArriveThroughTheRequestWithTheHostsId) {
    // The command takes ids, flag and request id, but the viewer's method takes ids, request id,
    // flag and request object. So $1 is the host's 7 and $3 the object that receives the results,
    // and each callback gets the id handed back to it.
    support::LaunchEnvironment viewer(R"(include default
object web lmkapp::PluginAPI
answer control GetWebInterface -> @web
on web GetAllPropertyValues
    call $3 StartPropertyResult $1
    call $3 PropertyResult "i1:Mass=4" $1
    call $3 PropertyResult "i2:Mass=5" $1
    call $3 EndPropertyResult $1
end
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    Effects(control, viewer.Log(), Facade([](auto&) {}));  // the start-up's reports are in
    HostCallbacks::Clear();
    m_host.Run([control] { control->GetAllPropertyValues({T("i1"), T("i2")}, true, 7); });
    // The results needn't be in when the command returns, so the test waits for the closing
    // report. As it is the last one, the three before it must be present when the whole list is
    // compared.
    ASSERT_TRUE(HostCallbacks::WaitFor(Reported("EndRequestProperties", "7"), kPatience))
        << LogText(viewer.Log());
    EXPECT_THAT(HostCallbacks::Lines(),
                ElementsAre(Reported("StartRequestProperties", "7"),
                            Reported("RequestProperties", "\"i1:Mass=4\" 7"),
                            Reported("RequestProperties", "\"i2:Mass=5\" 7"),
                            Reported("EndRequestProperties", "7")));
    EXPECT_TRUE(viewer.Log().WaitForCall(
        "GetAllPropertyValues__IQS__Il__Ib__IRlmkapp::PropertyRequest", kPatience));
    Finish(control, viewer.Log());
}

}  // namespace
}  // namespace host_test
