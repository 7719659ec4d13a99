// Property, profile, connection-path and model-annotation commands through the real road: the
// table of forwards, the property-group walk with its visitor, a group's load and the property
// request.

#include <gmock/gmock.h>

#include "command_road.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;
using Texts = std::vector<yu::Symbol>;

yu::Symbol T(const char* text) {
    return yu::Symbol(text);
}

TEST_F(CommandRoad, PropertyAndWebApiCommandsReachTheViewerAndGiveItsAnswers) {
    ASSERT_TRUE(Open(R"(
object tree lmkapp::Tree
object instance lmkapp::Instance
answer world GetTree -> @tree
answer tree FindInstance -> @instance
answer instance GetProperty -> "42 kg"
answer control GetProperty -> 5
answer webapi GetProfiles -> "default;review"
answer webapi GetAllModelAnnotations -> "note1,note2"
answer webapi GetModelAnnotationColor -> "00ff00"
)"));
    ExpectCases({
        {"GetPropertyValue finds the instance in the tree",
         Returns([](auto& c) { return c.GetPropertyValue(T("i1"), T("Mass"), T("weight")); }),
         {"world GetTree", "tree FindInstance__IS \"i1\"",
          "instance GetProperty__IS__IS \"Mass\" \"weight\""},
         "\"42 kg\""},
        {"GetProperties asks for the values and answers -1",
         Returns([](auto& c) {
             return c.GetProperties({T("i1"), T("i2")}, T("a"), T("b"));
         }),
         {"control GetPropertyValue__IQS__IS__IS__Il [\"i1\" \"i2\"] \"a\" \"b\" 1"},
         "-1"},
        {"GetProperty drops the viewer's answer",
         Returns([](auto& c) { return c.GetProperty(T("weight")); }),
         {"control GetProperty__IS \"weight\""},
         "-1"},
        {"SetPropertyValue",
         Does([](auto& c) { c.SetPropertyValue(T("a"), T("b"), T("c"), T("d")); }),
         {"control SetPropertyValue__IS__IS__IS__IS \"a\" \"b\" \"c\" \"d\""},
         ""},
        {"FindInstancesWithProperty",
         Does([](auto& c) { c.FindInstancesWithProperty(T("a"), T("b"), T("c")); }),
         {"control FindInstancesWithProperty__IS__IS__IS \"a\" \"b\" \"c\""},
         ""},
        {"FindInstancesWithProperties",
         Does([](auto& c) {
             c.FindInstancesWithProperties(true, T("a"), T("b"), {T("x"), T("y")});
         }),
         {"control FindInstancesWithProperties__Ib__IS__IS__IQS true \"a\" \"b\" [\"x\" \"y\"]"},
         ""},
        {"GetAllPropertyValues without a plug-in interface",
         Does([](auto& c) { c.GetAllPropertyValues({T("i1")}, true, 7); }),
         {"control GetWebInterface"},
         ""},
        {"ShowMsgDialog",
         Does([](auto& c) { c.ShowMsgDialog(T("title"), T("text"), T("ok")); }),
         {"control ShowMsgDialog__IS__IS__IS \"title\" \"text\" \"ok\""},
         ""},
        {"InsertBranchLink with an empty parent sends the root and drops d",
         Returns([](auto& c) {
             return c.InsertBranchLink(T(""), T("a"), T("b"), T("c"), T("d"), true, false);
         }),
         {"control InsertBranchLink__IS__IS__IS__IS__Ib__Ib \"/\" \"a\" \"b\" \"c\" true false"},
         "true"},
        {"InsertBranchLink under a parent",
         Returns([](auto& c) {
             return c.InsertBranchLink(T("/top"), T("a"), T("b"), T("c"), T("d"), false, true);
         }),
         {"control InsertBranchLink__IS__IS__IS__IS__Ib__Ib \"/top\" \"a\" \"b\" \"c\" false true"},
         "true"},
        {"GetProfiles",
         Returns([](auto& c) { return c.GetProfiles(); }),
         {"webapi GetProfiles"},
         "\"default;review\""},
        {"SetProfile",
         Does([](auto& c) { c.SetProfile(T("review")); }),
         {"webapi SetProfile__IS \"review\""},
         ""},
        {"ResetToDefaultProfile",
         Does([](auto& c) { c.ResetToDefaultProfile(); }),
         {"webapi ResetToDefaultProfile"},
         ""},
        {"ToggleConnectionPath",
         Does([](auto& c) { c.ToggleConnectionPath(); }),
         {"webapi ToggleConnectionPath"},
         ""},
        {"NavigateConnection",
         Does([](auto& c) { c.NavigateConnection(); }),
         {"webapi NavigateConnection"},
         ""},
        {"ReverseNavigateConection",
         Does([](auto& c) { c.ReverseNavigateConection(); }),
         {"webapi ReverseNavigateConection"},
         ""},
        {"GetModelAnnotations gives the module's out-text",
         Returns([](auto& c) { return c.GetModelAnnotations(); }),
         {"webapi GetAllModelAnnotations__OS"},
         "\"note1,note2\""},
        {"ShowModelAnnoations once per annotation, in order",
         Does([](auto& c) {
             c.ShowModelAnnoations(T("i1"), {T("n1"), T("n2")});
         }),
         {"webapi ShowModelAnnoations__IS__IS \"i1\" \"n1\"",
          "webapi ShowModelAnnoations__IS__IS \"i1\" \"n2\""},
         ""},
        {"ShowModelAnnoations of no annotation",
         Does([](auto& c) { c.ShowModelAnnoations(T("i1"), {}); }),
         {},
         ""},
        {"HideModelAnnoations once per annotation, in order",
         Does([](auto& c) {
             c.HideModelAnnoations(T("i1"), {T("n2"), T("n1")});
         }),
         {"webapi HideModelAnnoations__IS__IS \"i1\" \"n2\"",
          "webapi HideModelAnnoations__IS__IS \"i1\" \"n1\""},
         ""},
        {"ShowAllModelAnnoations",
         Does([](auto& c) { c.ShowAllModelAnnoations(); }),
         {"webapi ShowAllModelAnnoations"},
         ""},
        {"HideAllModelAnnoations",
         Does([](auto& c) { c.HideAllModelAnnoations(); }),
         {"webapi HideAllModelAnnoations"},
         ""},
        {"SetModelAnnotationColor passes the colour text unread",
         Does([](auto& c) { c.SetModelAnnotationColor(T("i1"), T("n1"), T("#ff0000")); }),
         {"webapi SetModelAnnotationColor__IS__IS__IS \"i1\" \"n1\" \"#ff0000\""},
         ""},
        {"GetModelAnnotationColor",
         Returns([](auto& c) { return c.GetModelAnnotationColor(T("i1"), T("n1")); }),
         {"webapi GetModelAnnotationColor__IS__IS \"i1\" \"n1\""},
         "\"00ff00\""},
    });
}

TEST_F(CommandRoad, PropertyCommandsWithoutTheViewerGiveTheirEmptyValues) {
    lmlib::QuarnManager* control = StartControl(kCookie);
    ASSERT_NE(control, nullptr);
    const auto results = m_host.Run([control] {
        const Texts ids{T("i1")};
        return std::vector<std::string>{
            support::ReportValue(control->GetProperties(ids, T("a"), T("b"))),
            support::ReportValue(control->GetProperty(T("a"))),
            support::ReportValue(control->GetPropertyValue(T("i1"), T("g"), T("n"))),
            support::ReportValue(
                control->InsertBranchLink(T(""), T("a"), T("b"), T("c"), T("d"), true, true)),
            support::ReportValue(control->GetModelAnnotations()),
        };
    });
    EXPECT_THAT(results, ElementsAre("-1", "-1", "\"\"", "false", "\"\""));
    m_host.Run([control] { control->ListPropertyGroups(); });
    EXPECT_TRUE(Stop(control));
    EXPECT_THAT(Reports(), ElementsAre()) << "a listing without a structure reports nothing";
}

constexpr const char* kGroups = R"(
object structure lmkapp::Structure
object mass lmkapp::PropertyGroupInfo
object cost lmkapp::PropertyGroupInfo
answer world GetStructure -> @structure
answer mass GetName -> "Mass"
answer mass IsLoaded -> true
answer cost GetName -> "Cost"
answer cost IsLoaded -> false
)";

TEST_F(CommandRoad, PropertyGroupsAreListedInVisitingOrderBeforeTheCommandReturns) {
    ASSERT_TRUE(Open(std::string(kGroups) + R"(
on structure Visit
    call $0 Visit @mass
    call $0 Visit null
    call $0 Visit @cost
end
)"));
    Command([](lmlib::QuarnManager& control) { control.ListPropertyGroups(); });
    EXPECT_THAT(Reports(), ElementsAre("BeginGroupProperties", "PropertyGroup \"Mass\" true",
                                       "PropertyGroup \"Cost\" false", "EndGroupProperties"))
        << "a null group is passed over";
    EXPECT_THAT(NewCalls(),
                ElementsAre("world GetStructure",
                            "structure Visit__IRlmkapp::PropertyGroupInfoVisitor "
                            "<lmkapp::PropertyGroupInfoVisitor>",
                            "mass GetName", "mass IsLoaded", "cost GetName", "cost IsLoaded"));
}

TEST_F(CommandRoad, AStructureWithoutGroupsGivesABeginAndAnEnd) {
    ASSERT_TRUE(Open(kGroups));
    Command([](lmlib::QuarnManager& control) { control.ListPropertyGroups(); });
    EXPECT_THAT(Reports(), ElementsAre("BeginGroupProperties", "EndGroupProperties"));
}

TEST_F(CommandRoad, AGroupListingThatFailsInTheMiddleIsStillEnded) {
    ASSERT_TRUE(Open(std::string(kGroups) + R"(
on structure Visit
    call $0 Visit @mass
    call $0 Visit @cost
end
on cost IsLoaded
    crash
end
)"));
    Command([](lmlib::QuarnManager& control) { control.ListPropertyGroups(); });
    EXPECT_THAT(Reports(), ElementsAre("BeginGroupProperties", "PropertyGroup \"Mass\" true",
                                       "EndGroupProperties"));
}

TEST_F(CommandRoad, AGroupLoadIsReportedWhenTheViewerCompletesIt) {
    ASSERT_TRUE(Open(R"(
object tree lmkapp::Tree
answer world GetTree -> @tree
on tree LoadPropertyGroup
    wait 0
    call $1 OnComplete 0
end
)"));
    Command([](lmlib::QuarnManager& control) { control.LoadPropertyGroup(T("Mass")); });
    EXPECT_TRUE(WaitForReport("PropertyGroupLoaded \"Mass\" true")) << LogText(Log());
    EXPECT_THAT(NewCalls(), ElementsAre("world GetTree",
                                        "tree LoadPropertyGroup__IS__IRlmkapp::"
                                        "AsyncEventIf \"Mass\" <lmkapp::AsyncEventIf>"));
}

TEST_F(CommandRoad, AllPropertyValuesArriveThroughTheRequestWithTheHostsId) {
    ASSERT_TRUE(Open(R"(
object web lmkapp::PluginAPI
answer control GetWebInterface -> @web
on web GetAllPropertyValues
    call $3 StartPropertyResult $1
    call $3 PropertyResult "i1:Mass=4" $1
    call $3 PropertyResult "i2:Mass=5" $1
    call $3 EndPropertyResult $1
end
)"));
    Command([](lmlib::QuarnManager& control) {
        control.GetAllPropertyValues({T("i1"), T("i2")}, true, 7);
    });
    ASSERT_TRUE(WaitForReport("EndRequestProperties 7")) << LogText(Log());
    EXPECT_THAT(Reports(),
                ElementsAre("StartRequestProperties 7", "RequestProperties \"i1:Mass=4\" 7",
                            "RequestProperties \"i2:Mass=5\" 7", "EndRequestProperties 7"));
    EXPECT_THAT(NewCalls(),
                ElementsAre("control GetWebInterface",
                            "web GetAllPropertyValues__IQS__Il__Ib__IRlmkapp::PropertyRequest "
                            "[\"i1\" \"i2\"] 7 true <lmkapp::PropertyRequest>"));
}

}  // namespace
}  // namespace host_test
