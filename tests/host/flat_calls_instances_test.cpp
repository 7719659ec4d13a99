// The flat functions of the instance, visibility and selection commands and of the property,
// tree, view-state, orientation and model-annotation commands: each called once through the
// library with values of its own, against the calls the viewer must receive for it, its result
// and the callbacks it brings. The rows of a table run in order on one control, so that what the
// manager keeps (the selection interface, the orientations, the view states, the tree
// observers) is asked for by the first row that needs it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flat_call_table.h"

namespace host_test {
namespace {

// Calls the C-style functions of a control one at a time and holds what the viewer logs against
// written-out expectations. A test opens a control with Connect, then gives ExpectCalls a table
// whose rows hold a label, a lambda wrapped in Flat, the viewer calls in order and, where needed,
// the result as text and the callbacks. Small helpers build the lookups that many rows start with.
// Rows share the state of their control, so a row's expected calls can depend on the rows above
// it. The string arrays stand at namespace scope, where lambdas without captures can name them.
void* const kCookie = reinterpret_cast<void*>(0xf1a8);

using Calls = std::vector<std::string>;

// Extends a copy of the first list, so a shared list such as kSelectionLookup stays as it was.
// Joined(InstanceLookup("/name"), {"part GetName"}) gives three calls: world GetTree, the
// FindInstance line and part GetName.
Calls Joined(Calls calls, const Calls& more) {
    // Adding at the end keeps a lookup ahead of the call that works on what it found. An empty
    // second list leaves the first unchanged.
    calls.insert(calls.end(), more.begin(), more.end());
    // A parameter taken by value is moved out on return, so the strings are not copied a second
    // time.
    return calls;
}

// The calls by which the manager finds an instance, and the shape of one.
Calls InstanceLookup(const std::string& id) {
    // Two lines come back: the tree is fetched from the world, then asked for the id. The id is
    // pasted between the quotes with no escaping, which suits plain ids such as "/name".
    return {"world GetTree", "tree FindInstance__IS \"" + id + "\""};
}
// Gives four lines. For "/visible" they are world GetFirstShapeScene, world GetTree, the
// FindInstance line with "/visible", and the scene's GetShapeInstance. A row that uses a shape
// adds its own shape call as the fifth.
Calls ShapeLookup(const std::string& id) {
    // The inner Joined puts the scene ahead of the tree lookup, because the scene is fetched first
    // although it is used last. The closing line shows just @part, the instance that the tree
    // found; the shape is an output of that call and is not written out as an argument.
    return Joined(Joined({"world GetFirstShapeScene"}, InstanceLookup(id)),
                  {"scene GetShapeInstance__IRlmkapp::Instance__ORlmkapp::ShapeInstance @part"});
}

// Belongs to the first row of a test that needs the selection interface; later rows list their
// selection call alone. The web interface by itself is not kept in this way: the rows that end in
// a plugin call, such as ctrlGetInstanceLocation and ctrlShowAll, expect control GetWebInterface
// again.
const Calls kSelectionLookup = {"control GetWebInterface", "plugin GetSelectionIf"};

// The flat functions take a pointer and a separate count, and the count is written by hand in the
// row. An array that grows here without its row leaves the new text unsent, and one that shrinks
// makes the library read past its end.
const char* kDeselected[] = {"deselect-1", "deselect-2"};
// Texts differ from array to array, so a list that reaches the wrong viewer call shows up in the
// log by its name.
const char* kHidden[] = {"hide-1", "hide-2"};
// Three texts where its neighbours have one or two, so its row passes 3 and a count fixed at 2
// would be noticed.
const char* kIsolated[] = {"isolate-1", "isolate-2", "isolate-3"};
// A list of one still arrives as a list: the row expects ["select-1"] in brackets, not the bare
// text that ctrlSelectInstance sends.
const char* kSelected[] = {"select-1"};
// Sent with the flag 1 and one colour for the whole list. The function for a single instance ends
// in the same viewer call, with a list of one and the flag false.
const char* kColoured[] = {"colour-1", "colour-2"};
// Runs in step with kLocations under one count of 2, so place-1 goes with location-1 and place-2
// with location-2. Both arrays need at least as many texts as that count.
const char* kPlaced[] = {"place-1", "place-2"};
// Travels as a second list of its own; the viewer is given the places and the locations side by
// side, not in pairs.
const char* kLocations[] = {"location-1", "location-2"};
const char* kPhantoms[] = {"phantom-1"};
// Followed in its row by the count 2, the value 0.75 and a flag 0, which the viewer sees as the
// list, 0.75 and false.
const char* kTransparent[] = {"transparent-1", "transparent-2"};
const char* kShown[] = {"show-1", "show-2"};

// The row of ctrlDeSelectInstances is the first to use the selection interface and so carries
// kSelectionLookup. If a row such as ctrlHideInstancesAndDescendants were moved above it, the
// lookup would have to move along. Several pairs of functions share one viewer call and differ in
// its flag: ctrlHideInstance expects HideInstance with false and ctrlHideInstanceAndDescendants
// expects it with true, and showing, loading and unloading follow the same pattern.
TEST_F(FlatCallTest, InstancesVisibilityAndSelection) {
    // An ASSERT leaves the test at once, since without a control no row below could run. The
    // control is new, so its selection interface has not been looked up yet and the first row that
    // needs it has to do so.
    ASSERT_NE(Connect(kCookie, &ctrlWindowCreated, "flat-instances"), nullptr);
    // The fields after the viewer calls may be left out. A function that returns nothing but
    // brings callbacks needs "-" in the place of the result, so that the callbacks land in the
    // fifth field, as in the row of ctrlGetCurrentSelection. Text results are expected with their
    // quotes, such as "Bracket", while truth values are bare. The C flags 1 and 0 appear in the
    // log as true and false. The number 45 comes back at the end of its callback, which ties the
    // answer to the request.
    ExpectCalls({
        {"ctrlDeSelect",
         Flat([](ctrlHandle h) { ctrlDeSelect(h, "deselect-a", 1); }),
         {"control DeSelect__IS__Ib \"deselect-a\" true"}},
        {"ctrlDeSelectAll",
         Flat([](ctrlHandle h) { ctrlDeSelectAll(h); }),
         {"control DeSelectAll"}},
        {"ctrlDeSelectInstance",
         Flat([](ctrlHandle h) { ctrlDeSelectInstance(h, "/deselect"); }),
         {"control DeSelectInstance__IS \"/deselect\""}},
        {"ctrlDeSelectInstances finds the selection interface",
         Flat([](ctrlHandle h) { ctrlDeSelectInstances(h, kDeselected, 2); }),
         Joined(kSelectionLookup, {"selection DeSelectInstances__IQS [\"deselect-1\" "
                                   "\"deselect-2\"]"})},
        {"ctrlGetCurrentSelection",
         Flat([](ctrlHandle h) { ctrlGetCurrentSelection(h, 45); }),
         {"webapi GetCurrentSelection"},
         "-",
         {"CurrentSelection \"selected-1,selected-2\" 45"}},
        {"ctrlGetInstanceColor",
         Flat([](ctrlHandle h) { return ctrlGetInstanceColor(h, "/colour"); }),
         {"webapi GetInstanceColor__IS \"/colour\""},
         "\"ff00ff\""},
        {"ctrlGetInstanceLocation",
         Flat([](ctrlHandle h) { return ctrlGetInstanceLocation(h, "/location"); }),
         {"control GetWebInterface", "plugin GetPartLocation__IS__OS \"/location\""},
         "\"part-location\""},
        {"ctrlGetInstanceName", Flat([](ctrlHandle h) { return ctrlGetInstanceName(h, "/name"); }),
         Joined(InstanceLookup("/name"), {"part GetName"}), "\"Bracket\""},
        {"ctrlHideInstance",
         Flat([](ctrlHandle h) { ctrlHideInstance(h, "/hide"); }),
         {"control HideInstance__IS__Ib \"/hide\" false"}},
        {"ctrlHideInstanceAndDescendants",
         Flat([](ctrlHandle h) { ctrlHideInstanceAndDescendants(h, "/hide-all"); }),
         {"control HideInstance__IS__Ib \"/hide-all\" true"}},
        {"ctrlHideInstancesAndDescendants",
         Flat([](ctrlHandle h) { ctrlHideInstancesAndDescendants(h, kHidden, 2); }),
         {"selection HideInstancesAndDescendants__IQS [\"hide-1\" \"hide-2\"]"}},
        {"ctrlHideSelectedInstance",
         Flat([](ctrlHandle h) { ctrlHideSelectedInstance(h); }),
         {"control HideSelectedInstance"}},
        {"ctrlIsInstanceVisible",
         Flat([](ctrlHandle h) { return ctrlIsInstanceVisible(h, "/visible"); }),
         Joined(ShapeLookup("/visible"), {"shape IsVisible"}), "true"},
        {"ctrlIsolateInstances",
         Flat([](ctrlHandle h) { ctrlIsolateInstances(h, kIsolated, 3); }),
         {"control IsolateInstances__IQS [\"isolate-1\" \"isolate-2\" \"isolate-3\"]"}},
        {"ctrlIsolateSelected",
         Flat([](ctrlHandle h) { ctrlIsolateSelected(h); }),
         {"control IsolateSelected"}},
        {"ctrlListInstances",
         Flat([](ctrlHandle h) { ctrlListInstances(h); }),
         {"control ListInstances"}},
        {"ctrlLoadInstance", Flat([](ctrlHandle h) { ctrlLoadInstance(h, "/load"); }),
         Joined(InstanceLookup("/load"),
                {"control LoadInstance__IRlmkapp::Instance__Ib @part false"})},
        {"ctrlLoadInstanceAndDescendents",
         Flat([](ctrlHandle h) { ctrlLoadInstanceAndDescendents(h, "/load-all"); }),
         Joined(InstanceLookup("/load-all"),
                {"control LoadInstance__IRlmkapp::Instance__Ib @part true"})},
        {"ctrlLoadInstances",
         Flat([](ctrlHandle h) { ctrlLoadInstances(h, "load-1;load-2"); }),
         {"webapi LoadInstances__IS \"load-1;load-2\""}},
        {"ctrlResetInstanceLocation",
         Flat([](ctrlHandle h) { ctrlResetInstanceLocation(h, "/reset"); }),
         Joined(ShapeLookup("/reset"), {"shape RestoreLocation__Il 0"})},
        {"ctrlRestoreAllLocations",
         Flat([](ctrlHandle h) { ctrlRestoreAllLocations(h); }),
         {"control RestoreAllLocations"}},
        {"ctrlRestoreInstanceColor",
         Flat([](ctrlHandle h) { ctrlRestoreInstanceColor(h, "/restore"); }),
         {"control RestoreInstanceColor__IS \"/restore\""}},
        {"ctrlRestoreInstancesVisibility",
         Flat([](ctrlHandle h) { ctrlRestoreInstancesVisibility(h); }),
         {"webapi RestoreInstancesVisibility"}},
        {"ctrlSelect",
         Flat([](ctrlHandle h) { ctrlSelect(h, "select-b", 0); }),
         {"control Select__IS__Ib \"select-b\" false"}},
        {"ctrlSelectAll", Flat([](ctrlHandle h) { ctrlSelectAll(h); }), {"control SelectAll"}},
        {"ctrlSelectInstance",
         Flat([](ctrlHandle h) { ctrlSelectInstance(h, "/select"); }),
         {"control SelectInstance__IS \"/select\""}},
        {"ctrlSelectInstances",
         Flat([](ctrlHandle h) { ctrlSelectInstances(h, kSelected, 1); }),
         {"selection SelectInstances__IQS [\"select-1\"]"}},
        {"ctrlSelectTreeNodes",
         Flat([](ctrlHandle h) { ctrlSelectTreeNodes(h, "node-1,node-2"); }),
         {"webapi SelectTreeNodes__IS \"node-1,node-2\""}},
        {"ctrlSetCrossSelection",
         Flat([](ctrlHandle h) { ctrlSetCrossSelection(h, 1); }),
         {"webapi SetCrossSelection__Ib true"}},
        {"ctrlSetInstanceColor",
         Flat([](ctrlHandle h) { ctrlSetInstanceColor(h, "/colour-set", "00ffff"); }),
         {"webapi SetInstancesColor__IQS__Ib__IS [\"/colour-set\"] false \"00ffff\""}},
        {"ctrlSetInstanceLocation",
         Flat([](ctrlHandle h) { ctrlSetInstanceLocation(h, "/place", "location-b"); }),
         {"control GetWebInterface", "plugin SetPartLocation__IS__IS \"/place\" \"location-b\""}},
        {"ctrlSetInstancesColor",
         Flat([](ctrlHandle h) { ctrlSetInstancesColor(h, kColoured, 2, 1, "abcdef"); }),
         {"webapi SetInstancesColor__IQS__Ib__IS [\"colour-1\" \"colour-2\"] true \"abcdef\""}},
        {"ctrlSetInstancesLocation",
         Flat([](ctrlHandle h) { ctrlSetInstancesLocation(h, kPlaced, kLocations, 2); }),
         {"control GetWebInterface",
          "plugin SetPartsLocation__IQS__IQS [\"place-1\" \"place-2\"] [\"location-1\" "
          "\"location-2\"]"}},
        {"ctrlSetInstanceTransparency",
         Flat([](ctrlHandle h) { ctrlSetInstanceTransparency(h, "/transparent", 0.25); }),
         {"control SetInstanceTransparency__IS__Id \"/transparent\" 0.25"}},
        {"ctrlSetPhantomMode",
         Flat([](ctrlHandle h) { ctrlSetPhantomMode(h, kPhantoms, 1, 1); }),
         {"control GetWebInterface", "plugin SetPhantomMode__IQS__Ib [\"phantom-1\"] true"}},
        {"ctrlSetTransparencies",
         Flat([](ctrlHandle h) { ctrlSetTransparencies(h, kTransparent, 2, 0.75, 0); }),
         {"selection SetTransparencies__IQS__Id__Ib [\"transparent-1\" \"transparent-2\"] 0.75 "
          "false"}},
        {"ctrlSetTransparency",
         Flat([](ctrlHandle h) { ctrlSetTransparency(h, "/transparent-b", 0.5, 1); }),
         {"control SetTransparency__IS__Id__Ib \"/transparent-b\" 0.5 true"}},
        {"ctrlShowAll",
         Flat([](ctrlHandle h) { ctrlShowAll(h); }),
         {"control GetWebInterface", "plugin ShowAll"}},
        {"ctrlShowInstance",
         Flat([](ctrlHandle h) { ctrlShowInstance(h, "/show"); }),
         {"control ShowInstance__IS__Ib \"/show\" false"}},
        {"ctrlShowInstanceAndDescendants",
         Flat([](ctrlHandle h) { ctrlShowInstanceAndDescendants(h, "/show-all"); }),
         {"control ShowInstance__IS__Ib \"/show-all\" true"}},
        {"ctrlShowInstancesAndDescendants",
         Flat([](ctrlHandle h) { ctrlShowInstancesAndDescendants(h, kShown, 2); }),
         {"selection ShowInstancesAndDessendants__IQS [\"show-1\" \"show-2\"]"}},
        {"ctrlUnloadInstance", Flat([](ctrlHandle h) { ctrlUnloadInstance(h, "/unload"); }),
         Joined(InstanceLookup("/unload"),
                {"control UnloadInstance__IRlmkapp::Instance__Ib @part false"})},
        {"ctrlUnloadInstanceAndDescendents",
         Flat([](ctrlHandle h) { ctrlUnloadInstanceAndDescendents(h, "/unload-all"); }),
         Joined(InstanceLookup("/unload-all"),
                {"control UnloadInstance__IRlmkapp::Instance__Ib @part true"})},
        {"ctrlUnloadInstances",
         Flat([](ctrlHandle h) { ctrlUnloadInstances(h, "unload-1;unload-2"); }),
         {"webapi UnloadInstances__IS \"unload-1;unload-2\""}},
    });
}

// Goes last in the flat call with its count behind it; the viewer gets the flag, the two texts and
// then this list.
const char* kWith[] = {"with-1", "with-2"};
// After the count 2 come the flag 1 and the request number 46, while the viewer call has them the
// other way round, as 46 true. The number returns in the start, the data and the end callback.
const char* kValued[] = {"valued-1", "valued-2"};
// The viewer call has one more argument than the flat one: after "query-a" and "query-b" it ends
// in 1, which the library adds. The row expects the result -1.
const char* kQueried[] = {"query-1", "query-2"};
// Unlike the instance lists, this one is not sent whole. The library makes one HideModelAnnoations
// call per text, both with "/hidden-notes" in front, so two notes give two lines in array order.
const char* kHiddenNotes[] = {"hidden-note-1", "hidden-note-2"};
// The same splitting as for the hidden notes, here with one text and therefore one line.
const char* kShownNotes[] = {"shown-note-1"};
// First of four arrays read in step under a single count. Index 0 gives the call with a-1, b-1,
// c-1 and d-1, index 1 the one with a-2, b-2, c-2 and d-2.
const char* kFirsts[] = {"a-1", "a-2"};
const char* kSeconds[] = {"b-1", "b-2"};
const char* kThirds[] = {"c-1", "c-2"};
// Must be as long as the three arrays before it, because no count of its own is passed.
const char* kFourths[] = {"d-1", "d-2"};

// Three chains fix the order of rows. ctrlApplyOrientation fetches the orientations, which both
// rows of ctrlObserveOrientations then use without a lookup. ctrlListViewStates walks the
// structure and ctrlSetViewState afterwards asks the state it met for name and type, with no new
// walk. Observer 47 is registered before it is removed, and between the two an unknown id, 48,
// must cause no viewer call at all.
TEST_F(FlatCallTest, PropertiesTreesViewStatesOrientationsAndModelAnnotations) {
    // A control of its own starts with nothing looked up, which is why the first row expects world
    // GetOrientations.
    ASSERT_NE(Connect(kCookie, &ctrlWindowCreated, "flat-properties"), nullptr);
    // Some arguments are translated on the way. The orientation type "CAD" arrives as 2. The
    // colour "ff8000" arrives as (1 0.5019608 0 1): ff is 255/255, 80 is 128/255, 00 is 0, and an
    // alpha of 1 is added. ctrlSetModelAnnotationColor, in contrast, hands "#123456" on as text.
    // The callbacks of a listing come in a frame, so even one property group needs its begin and
    // end lines. ctrlListViewStates is expected to return false although it reports a state.
    ExpectCalls({
        {"ctrlApplyOrientation finds the orientations",
         Flat([](ctrlHandle h) { return ctrlApplyOrientation(h, "Top", "CAD"); }),
         {"world GetOrientations", "world GetActiveView",
          "orientations SetOrientation__IRlmkapp::ShapeView__IS__IRlmkapp::OrientationType @view "
          "\"Top\" 2"},
         "true"},
        {"ctrlFindInstancesWithProperties",
         Flat([](ctrlHandle h) {
             // The leading 1 is the flag that the viewer sees as true, and the closing 2 is the
             // length of kWith, which is absorbed into the list.
             ctrlFindInstancesWithProperties(h, 1, "with-a", "with-b", kWith, 2);
         }),
         {"control FindInstancesWithProperties__Ib__IS__IS__IQS true \"with-a\" \"with-b\" "
          "[\"with-1\" \"with-2\"]"}},
        {"ctrlFindInstancesWithProperty",
         Flat([](ctrlHandle h) { ctrlFindInstancesWithProperty(h, "find-a", "find-b", "find-c"); }),
         {"control FindInstancesWithProperty__IS__IS__IS \"find-a\" \"find-b\" \"find-c\""}},
        {"ctrlGetAllPropertyValues",
         Flat([](ctrlHandle h) { ctrlGetAllPropertyValues(h, kValued, 2, 1, 46); }),
         {"control GetWebInterface",
          "plugin GetAllPropertyValues__IQS__Il__Ib__IRlmkapp::PropertyRequest [\"valued-1\" "
          "\"valued-2\"] 46 true <lmkapp::PropertyRequest>"},
         "-",
         {"StartRequestProperties 46", "RequestProperties \"v1:Mass=4\" 46",
          "EndRequestProperties 46"}},
        {"ctrlGetModelAnnotationColor",
         Flat([](ctrlHandle h) { return ctrlGetModelAnnotationColor(h, "/noted", "note-a"); }),
         {"webapi GetModelAnnotationColor__IS__IS \"/noted\" \"note-a\""},
         "\"00ff00\""},
        {"ctrlGetModelAnnotations",
         Flat([](ctrlHandle h) { return ctrlGetModelAnnotations(h); }),
         {"webapi GetAllModelAnnotations__OS"},
         "\"note-1,note-2\""},
        {"ctrlGetProfiles",
         Flat([](ctrlHandle h) { return ctrlGetProfiles(h); }),
         {"webapi GetProfiles"},
         "\"default;review\""},
        {"ctrlGetProperties",
         Flat([](ctrlHandle h) { return ctrlGetProperties(h, kQueried, 2, "query-a", "query-b"); }),
         {"control GetPropertyValue__IQS__IS__IS__Il [\"query-1\" \"query-2\"] \"query-a\" "
          "\"query-b\" 1"},
         "-1"},
        {"ctrlGetProperty",
         Flat([](ctrlHandle h) { return ctrlGetProperty(h, "weight"); }),
         {"control GetProperty__IS \"weight\""},
         "-1"},
        {"ctrlGetPropertyValue",
         Flat([](ctrlHandle h) { return ctrlGetPropertyValue(h, "/valued", "Mass", "kg"); }),
         Joined(InstanceLookup("/valued"), {"part GetProperty__IS__IS \"Mass\" \"kg\""}),
         "\"42 kg\""},
        {"ctrlHideAllModelAnnoations",
         Flat([](ctrlHandle h) { ctrlHideAllModelAnnoations(h); }),
         {"webapi HideAllModelAnnoations"}},
        {"ctrlHideModelAnnoations",
         Flat([](ctrlHandle h) { ctrlHideModelAnnoations(h, "/hidden-notes", kHiddenNotes, 2); }),
         {"webapi HideModelAnnoations__IS__IS \"/hidden-notes\" \"hidden-note-1\"",
          "webapi HideModelAnnoations__IS__IS \"/hidden-notes\" \"hidden-note-2\""}},
        {"ctrlInsertBranchLink",
         Flat([](ctrlHandle h) {
             // The expected viewer call carries "/parent" and the first three link texts; "link-d"
             // does not appear in it. The closing 1 and 0 become true and false, and their
             // difference shows up a swap of the two flags.
             return ctrlInsertBranchLink(h, "/parent", "link-a", "link-b", "link-c", "link-d", 1,
                                         0);
         }),
         {"control InsertBranchLink__IS__IS__IS__IS__Ib__Ib \"/parent\" \"link-a\" \"link-b\" "
          "\"link-c\" true false"},
         "true"},
        {"ctrlListPropertyGroups",
         Flat([](ctrlHandle h) { ctrlListPropertyGroups(h); }),
         {"world GetStructure",
          "structure Visit__IRlmkapp::PropertyGroupInfoVisitor <lmkapp::PropertyGroupInfoVisitor>",
          "group GetName", "group IsLoaded"},
         "-",
         {"BeginGroupProperties", "PropertyGroup \"Mass\" true", "EndGroupProperties"}},
        {"ctrlListViewStates",
         Flat([](ctrlHandle h) { return ctrlListViewStates(h); }),
         {"world GetStructure", "structure GetRoot",
          "root Visit__IRlmkapp::ViewStateVisitor <lmkapp::ViewStateVisitor>", "state GetName",
          "state GetType"},
         "false",
         {"BeginViewState", "ViewState \"Exploded\" \"EXPLODE_STATE\"", "EndViewState"}},
        {"ctrlLoadPropertyGroup",
         Flat([](ctrlHandle h) { ctrlLoadPropertyGroup(h, "Cost"); }),
         {"world GetTree",
          "tree LoadPropertyGroup__IS__IRlmkapp::AsyncEventIf \"Cost\" <lmkapp::AsyncEventIf>"},
         "-",
         {"PropertyGroupLoaded \"Cost\" true"}},
        {"ctrlNavigateConnection",
         Flat([](ctrlHandle h) { ctrlNavigateConnection(h); }),
         {"webapi NavigateConnection"}},
        {"ctrlObserveOrientations on",
         Flat([](ctrlHandle h) { return ctrlObserveOrientations(h, 1); }),
         {"orientations RegisterObserver__Il__Il *"},
         "true"},
        {"ctrlObserveOrientations off",
         Flat([](ctrlHandle h) { return ctrlObserveOrientations(h, 0); }),
         {"orientations UnregisterObserver__Il__Il *"},
         "true"},
        {"ctrlRegisterTreeObserver",
         Flat([](ctrlHandle h) { ctrlRegisterTreeObserver(h, 47); }),
         {"webapi RegisterTreeObserver__IRwebapi::TreeObserver <webapi::TreeObserver>"},
         "-",
         {"TreeMappingMarker 1 47", "TreeMapping \"mapped-1\" 47", "TreeMappingMarker 0 47"}},
        {"ctrlResetToDefaultProfile",
         Flat([](ctrlHandle h) { ctrlResetToDefaultProfile(h); }),
         {"webapi ResetToDefaultProfile"}},
        {"ctrlReverseNavigateConection",
         Flat([](ctrlHandle h) { ctrlReverseNavigateConection(h); }),
         {"webapi ReverseNavigateConection"}},
        {"ctrlSetModelAnnotationColor",
         Flat(
             [](ctrlHandle h) { ctrlSetModelAnnotationColor(h, "/painted", "note-b", "#123456"); }),
         {"webapi SetModelAnnotationColor__IS__IS__IS \"/painted\" \"note-b\" \"#123456\""}},
        {"ctrlSetProfile",
         Flat([](ctrlHandle h) { ctrlSetProfile(h, "review"); }),
         {"webapi SetProfile__IS \"review\""}},
        {"ctrlSetPropertyValue once per index",
         Flat([](ctrlHandle h) {
             // The count stands ahead of the arrays here, while the instance functions put it
             // behind.
             ctrlSetPropertyValue(h, 2, kFirsts, kSeconds, kThirds, kFourths);
         }),
         {"control SetPropertyValue__IS__IS__IS__IS \"a-1\" \"b-1\" \"c-1\" \"d-1\"",
          "control SetPropertyValue__IS__IS__IS__IS \"a-2\" \"b-2\" \"c-2\" \"d-2\""}},
        {"ctrlSetShapeMakrupColor",
         Flat([](ctrlHandle h) { ctrlSetShapeMakrupColor(h, "/markup", "note-c", "ff8000"); }),
         Joined(ShapeLookup("/markup"),
                {"shape OverrideModelAnnotationColor__IS__IRyg::Color \"note-c\" "
                 "(1 0.5019608 0 1)"})},
        {"ctrlSetViewState of the state listed",
         Flat([](ctrlHandle h) { return ctrlSetViewState(h, "Exploded", "EXPLODE_STATE"); }),
         {"state GetName", "state GetType", "world GetActiveView",
          "view SetViewState__IRlmkapp::ViewStateSource__IRlmkapp::AsyncEventIf @state null"},
         "true"},
        {"ctrlShowAllModelAnnoations",
         Flat([](ctrlHandle h) { ctrlShowAllModelAnnoations(h); }),
         {"webapi ShowAllModelAnnoations"}},
        {"ctrlShowModelAnnoations",
         Flat([](ctrlHandle h) { ctrlShowModelAnnoations(h, "/shown-notes", kShownNotes, 1); }),
         {"webapi ShowModelAnnoations__IS__IS \"/shown-notes\" \"shown-note-1\""}},
        {"ctrlShowMsgDialog",
         Flat([](ctrlHandle h) { ctrlShowMsgDialog(h, "title-a", "text-b", "button-c"); }),
         {"control ShowMsgDialog__IS__IS__IS \"title-a\" \"text-b\" \"button-c\""}},
        {"ctrlToggleConnectionPath",
         Flat([](ctrlHandle h) { ctrlToggleConnectionPath(h); }),
         {"webapi ToggleConnectionPath"}},
        {"ctrlUnRegisterTreeObserver of an id never registered",
         Flat([](ctrlHandle h) { ctrlUnRegisterTreeObserver(h, 48); }),
         {}},
        {"ctrlUnRegisterTreeObserver",
         Flat([](ctrlHandle h) { ctrlUnRegisterTreeObserver(h, 47); }),
         {"webapi UnRegisterTreeObserver__IRwebapi::TreeObserver <webapi::TreeObserver>"}},
    });
}

}  // namespace
}  // namespace host_test
