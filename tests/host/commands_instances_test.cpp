// Instance, visibility and selection commands: the forwards as one table, then the lookups
// behind them when a link of their chain is missing.

#include <gmock/gmock.h>

#include "command_table.h"

namespace host_test {
namespace {

// Runs the instance, visibility and selection commands against a scripted viewer and checks which
// calls arrive there, in which order, and what comes back. Some commands go straight to the
// control or the web API, while others first walk a chain of lookups: world to tree to instance,
// on to the scene for a shape, or control to plug-in to selection interface. The first test
// scripts an answer for each link, the second leaves links out and expects the chain to end there.
// Rows of one table share one control, so what an earlier row fetched can shorten the calls of a
// later one.
void* const kCookie = reinterpret_cast<void*>(0x5109);

using Ids = std::vector<yu::Symbol>;

// Besides the shape scene, the tree, an instance and its shape, the plug-in interface and the
// selection interface.
const std::string kObjects = std::string(kWithShapeScene) + R"(object tree lmkapp::Tree
object part lmkapp::Instance
object shape lmkapp::ShapeInstance
object plugin lmkapp::PluginAPI
object selection lmkapp::SelectionIf
answer world GetTree -> @tree
answer control GetWebInterface -> @plugin
)";

// These answers are kept apart from kObjects because the second test runs without them. Where an
// answer has two parts, as for GetShapeInstance and GetPartLocation, the first is the value handed
// out and the closing true is the viewer's word that it is valid.
const char* const kFound = R"(
answer tree FindInstance -> @part
answer part GetName -> "Bracket"
answer scene GetShapeInstance -> @shape true
answer shape IsVisible -> true
answer plugin GetSelectionIf -> @selection
answer plugin GetPartLocation -> "1 0 0 0 1 0 0 0 1 5 6 7" true
answer webapi GetInstanceColor -> "ff0000"
answer webapi GetCurrentSelection -> "i1,i2"
)";

// The calls by which the manager finds the shape of an instance.
const std::vector<std::string> kShapeLookup = {
    "world GetFirstShapeScene",
    "world GetTree",
    "tree FindInstance__IS \"i1\"",
    "scene GetShapeInstance__IRlmkapp::Instance__ORlmkapp::ShapeInstance @part",
};

// A row holds a name, the call, the viewer calls it must cause in order and, where there is
// something to check, the result and the reports to the host. A command that sends one call too
// many fails just as one that sends too few.
TEST_F(CommandTest, InstanceCommandsReachTheirRemoteObjects) {
    support::LaunchEnvironment viewer(kObjects + kFound);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // The text has to stay i1, since kShapeLookup and the rows below spell it out in their
    // expected calls. The lambdas that use it capture it by reference, so it is declared ahead of
    // the table and lives until the test ends.
    const yu::Symbol id("i1");
    // Several commands share one remote method and differ only in a flag: HideInstance sends false
    // and HideInstanceAndDescendants sends true to the same HideInstance__IS__Ib, and the two Show
    // commands do likewise. For LoadInstance and UnloadInstance the id is first turned into the
    // remote instance, so the control receives @part and not the text i1.
    ExpectCommands(
        control, viewer.Log(),
        {
            {"LoadInstance",
             Facade([&](auto& c) { c.LoadInstance(id, true); }),
             {"world GetTree", "tree FindInstance__IS \"i1\"",
              "control LoadInstance__IRlmkapp::Instance__Ib @part true"}},
            {"UnloadInstance",
             Facade([&](auto& c) { c.UnloadInstance(id, false); }),
             {"world GetTree", "tree FindInstance__IS \"i1\"",
              "control UnloadInstance__IRlmkapp::Instance__Ib @part false"}},
            {"LoadInstances",
             Facade([](auto& c) { c.LoadInstances(yu::Symbol("i1;i2")); }),
             {"webapi LoadInstances__IS \"i1;i2\""}},
            {"UnloadInstances",
             Facade([](auto& c) { c.UnloadInstances(yu::Symbol("i3")); }),
             {"webapi UnloadInstances__IS \"i3\""}},
            {"HideInstance",
             Facade([&](auto& c) { c.HideInstance(id); }),
             {"control HideInstance__IS__Ib \"i1\" false"}},
            {"ShowInstance",
             Facade([&](auto& c) { c.ShowInstance(id); }),
             {"control ShowInstance__IS__Ib \"i1\" false"}},
            {"HideInstanceAndDescendants",
             Facade([&](auto& c) { c.HideInstanceAndDescendants(id); }),
             {"control HideInstance__IS__Ib \"i1\" true"}},
            {"ShowInstanceAndDescendants",
             Facade([&](auto& c) { c.ShowInstanceAndDescendants(id); }),
             {"control ShowInstance__IS__Ib \"i1\" true"}},
            {"the first list command finds the selection interface",
             Facade([](auto& c) {
                 // This row must stay ahead of the other commands that go to the selection
                 // interface. It is the one that pays for GetWebInterface and GetSelectionIf; the
                 // rows after it expect the selection call alone, because the manager keeps the
                 // interface once it has it. Moving a row above this one would shift the two
                 // lookups to that row and fail both.
                 c.HideInstancesAndDescendants(Ids{yu::Symbol("a"), yu::Symbol("b")});
             }),
             {"control GetWebInterface", "plugin GetSelectionIf",
              "selection HideInstancesAndDescendants__IQS [\"a\" \"b\"]"}},
            {"later ones keep it; an empty list stays empty",
             Facade([](auto& c) { c.ShowInstancesAndDessendants(Ids{}); }),
             {"selection ShowInstancesAndDessendants__IQS []"}},
            {"SelectInstances",
             Facade([](auto& c) { c.SelectInstances(Ids{yu::Symbol("a")}); }),
             {"selection SelectInstances__IQS [\"a\"]"}},
            {"DeSelectInstances",
             Facade([](auto& c) {
                 // The ids are given as b, a so that the row also shows their order being kept: a
                 // list that was sorted on its way would arrive as a, b.
                 c.DeSelectInstances(Ids{yu::Symbol("b"), yu::Symbol("a")});
             }),
             {"selection DeSelectInstances__IQS [\"b\" \"a\"]"}},
            {"SetTransparencies",
             Facade([](auto& c) { c.SetTransparencies(Ids{yu::Symbol("a")}, 0.75, false); }),
             {"selection SetTransparencies__IQS__Id__Ib [\"a\"] 0.75 false"}},
            {"HideSelectedInstance",
             Facade([](auto& c) { c.HideSelectedInstance(); }),
             {"control HideSelectedInstance"}},
            {"IsolateSelected",
             Facade([](auto& c) { c.IsolateSelected(); }),
             {"control IsolateSelected"}},
            {"IsolateInstances",
             Facade([](auto& c) { c.IsolateInstances(Ids{yu::Symbol("a")}); }),
             {"control IsolateInstances__IQS [\"a\"]"}},
            {"ShowAll asks for the plug-in interface every time",
             Facade([](auto& c) { c.ShowAll(); }),
             {"control GetWebInterface", "plugin ShowAll"}},
            {"RestoreInstancesVisibility",
             Facade([](auto& c) { c.RestoreInstancesVisibility(); }),
             {"webapi RestoreInstancesVisibility"}},
            {"InstanceVisible", Facade([&](auto& c) { return c.InstanceVisible(id); }),
             Followed(kShapeLookup, "shape IsVisible"), "true"},
            {"ListInstances",
             Facade([](auto& c) { c.ListInstances(); }),
             {"control ListInstances"}},
            {"SetInstanceColor sends a list of one",
             Facade([&](auto& c) { c.SetInstanceColor(id, yu::Symbol("00ff00")); }),
             {"webapi SetInstancesColor__IQS__Ib__IS [\"i1\"] false \"00ff00\""}},
            {"SetInstancesColor",
             Facade([](auto& c) {
                 // The colour goes to the web API as the text it came in, here with its leading #,
                 // and is not turned into numbers. The command for a single instance above uses
                 // the same remote method with a list of one and false as the flag.
                 c.SetInstancesColor(Ids{yu::Symbol("a"), yu::Symbol("b")}, true,
                                     yu::Symbol("#00f"));
             }),
             {"webapi SetInstancesColor__IQS__Ib__IS [\"a\" \"b\"] true \"#00f\""}},
            {"GetInstanceColor",
             Facade([&](auto& c) { return c.GetInstanceColor(id); }),
             {"webapi GetInstanceColor__IS \"i1\""},
             "\"ff0000\""},
            {"RestoreInstanceColor",
             Facade([&](auto& c) { c.RestoreInstanceColor(id); }),
             {"control RestoreInstanceColor__IS \"i1\""}},
            {"ResetInstanceLocation", Facade([&](auto& c) { c.ResetInstanceLocation(id); }),
             Followed(kShapeLookup, "shape RestoreLocation__Il 0")},
            {"RestoreAllLocations",
             Facade([](auto& c) { c.RestoreAllLocations(); }),
             {"control RestoreAllLocations"}},
            {"GetInstanceLocation",
             Facade([&](auto& c) { return c.GetInstanceLocation(id); }),
             {"control GetWebInterface", "plugin GetPartLocation__IS__OS \"i1\""},
             "\"1 0 0 0 1 0 0 0 1 5 6 7\""},
            {"SetInstanceLocation",
             Facade([&](auto& c) { c.SetInstanceLocation(id, yu::Symbol("loc")); }),
             {"control GetWebInterface", "plugin SetPartLocation__IS__IS \"i1\" \"loc\""}},
            {"SetInstancesLocation",
             Facade([](auto& c) {
                 // Ids and locations travel as two separate lists, each in the order given. The
                 // different texts a, b and la, lb would show the lists being swapped.
                 c.SetInstancesLocation(Ids{yu::Symbol("a"), yu::Symbol("b")},
                                        Ids{yu::Symbol("la"), yu::Symbol("lb")});
             }),
             {"control GetWebInterface",
              "plugin SetPartsLocation__IQS__IQS [\"a\" \"b\"] [\"la\" \"lb\"]"}},
            {"GetInstanceName",
             Facade([&](auto& c) { return c.GetInstanceName(id); }),
             {"world GetTree", "tree FindInstance__IS \"i1\"", "part GetName"},
             "\"Bracket\""},
            {"SetInstanceTransparency",
             Facade([&](auto& c) { c.SetInstanceTransparency(id, 0.5); }),
             {"control SetInstanceTransparency__IS__Id \"i1\" 0.5"}},
            {"SetTransparency",
             Facade([](auto& c) { c.SetTransparency(yu::Symbol("i2"), 0.25, true); }),
             {"control SetTransparency__IS__Id__Ib \"i2\" 0.25 true"}},
            {"SetPhantomMode",
             Facade([](auto& c) { c.SetPhantomMode(Ids{yu::Symbol("a")}, true); }),
             {"control GetWebInterface", "plugin SetPhantomMode__IQS__Ib [\"a\"] true"}},
            {"SetCrossSelection",
             Facade([](auto& c) { c.SetCrossSelection(true); }),
             {"webapi SetCrossSelection__Ib true"}},
            {"SelectInstance",
             Facade([&](auto& c) { c.SelectInstance(id); }),
             {"control SelectInstance__IS \"i1\""}},
            {"DeSelectInstance",
             Facade([&](auto& c) { c.DeSelectInstance(id); }),
             {"control DeSelectInstance__IS \"i1\""}},
            {"Select",
             Facade([](auto& c) { c.Select(yu::Symbol("x"), true); }),
             {"control Select__IS__Ib \"x\" true"}},
            {"DeSelect",
             Facade([](auto& c) { c.DeSelect(yu::Symbol("x"), false); }),
             {"control DeSelect__IS__Ib \"x\" false"}},
            {"SelectAll", Facade([](auto& c) { c.SelectAll(); }), {"control SelectAll"}},
            {"DeSelectAll", Facade([](auto& c) { c.DeSelectAll(); }), {"control DeSelectAll"}},
            {"SelectTreeNodes",
             Facade([](auto& c) { c.SelectTreeNodes(yu::Symbol("n1,n2")); }),
             {"webapi SelectTreeNodes__IS \"n1,n2\""}},
            {"GetCurrentSelection reports once with the host's request id",
             Facade([](auto& c) { c.GetCurrentSelection(12); }),
             {"webapi GetCurrentSelection"},
             "",
             {Report("CurrentSelection", kCookie, "\"i1,i2\" 12")}},
        });
    // The control is ended only after the whole table, since its rows need the same connection and
    // the selection interface kept from an earlier row.
    Finish(control, viewer.Log());
}

// An id the viewer does not know, a location it does not vouch for, a selection interface it
// does not give: nothing further is sent and the results are empty.
TEST_F(CommandTest, InstanceLookupsThatFindNothingStopTheirCommand) {
    // Without kFound there is no scripted answer for FindInstance or GetSelectionIf, so those two
    // links yield nothing. GetPartLocation does answer, with a text and false: the text 5 6 7 is
    // there to show that it is dropped and not passed on to the host.
    support::LaunchEnvironment viewer(kObjects + R"(
answer plugin GetPartLocation -> "5 6 7" false
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    const yu::Symbol id("i1");
    // Both calls are still made, because the tree itself is found. It is the instance that is
    // missing, so the call that would have taken @part does not follow.
    const std::vector<std::string> findInstance = {"world GetTree", "tree FindInstance__IS \"i1\""};
    // Leaves out the last of the four lookup calls: GetShapeInstance needs the instance as its
    // argument, and with no instance the scene is not asked.
    const std::vector<std::string> findShape(kShapeLookup.begin(), kShapeLookup.end() - 1);
    // The plug-in interface is found through kObjects, and the chain ends at the selection
    // interface that it does not give.
    const std::vector<std::string> findSelection = {"control GetWebInterface",
                                                    "plugin GetSelectionIf"};
    // Commands with a result fall back to an empty one: the name and the location to an empty
    // text, the visibility to false. The last two rows belong together and in this order. Both
    // expect the full lookup, which shows that a failed search is not remembered, whereas in the
    // first test a found interface is kept and not asked for again.
    ExpectCommands(
        control, viewer.Log(),
        {
            {"LoadInstance", Facade([&](auto& c) { c.LoadInstance(id, true); }), findInstance},
            {"UnloadInstance", Facade([&](auto& c) { c.UnloadInstance(id, true); }), findInstance},
            {"GetInstanceName", Facade([&](auto& c) { return c.GetInstanceName(id); }),
             findInstance, "\"\""},
            {"InstanceVisible", Facade([&](auto& c) { return c.InstanceVisible(id); }), findShape,
             "false"},
            {"ResetInstanceLocation", Facade([&](auto& c) { c.ResetInstanceLocation(id); }),
             findShape},
            {"GetInstanceLocation answered false",
             Facade([&](auto& c) { return c.GetInstanceLocation(id); }),
             {"control GetWebInterface", "plugin GetPartLocation__IS__OS \"i1\""},
             "\"\""},
            {"a list command without the selection interface",
             Facade([](auto& c) { c.SelectInstances(Ids{yu::Symbol("a")}); }), findSelection},
            {"asks for it again next time",
             Facade([](auto& c) { c.SetTransparencies(Ids{yu::Symbol("a")}, 0.5, true); }),
             findSelection},
        });
    Finish(control, viewer.Log());
}

}  // namespace
}  // namespace host_test
