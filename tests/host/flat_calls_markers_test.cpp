// The flat functions of the markers, points and components and of the sequences, animation and
// items: each called once through the library with values of its own, against the calls the
// viewer must receive for it and its result.

#include <string>

#include <gtest/gtest.h>

#include "flat_call_table.h"
#include "support/report_line.h"

namespace host_test {
namespace {

// Runs the marker, component, sequence and item functions through tables of expected viewer calls,
// one control to a test. In the marker test the rows form a chain: creating a box or a sphere
// stores its id in a local variable, and the update and delete rows further down use that id. The
// sequence test has no such chain; its rows pass numbers and texts straight through and compare
// what comes back. Helper code turns ids and output parameters into text, as a row can compare
// nothing else.
void* const kCookie = reinterpret_cast<void*>(0xf1a9);

// One row for each of the four lists that ctrlInsertComps takes. Naming kInserted[0] yields a
// pointer to its two texts, which is the form the function wants, so the second bound must stay
// equal to the count 2 in the call.
const char* kInserted[][2] = {{"insert-a1", "insert-a2"},
                              {"insert-b1", "insert-b2"},
                              {"insert-c1", "insert-c2"},
                              {"insert-d1", "insert-d2"}};
// Three sources against one text in kMovedTo. The two lists have counts of their own, 3 and 1, and
// unequal lengths show that one is not used for the other.
const char* kMoved[] = {"move-1", "move-2", "move-3"};
const char* kMovedTo[] = {"moved-to-1"};
// The component functions take the count ahead of the array, so the call reads 2, kRemoved.
const char* kRemoved[] = {"remove-1", "remove-2"};

// A marker id the process has not given before (the ids are the process's).
std::string NewId(long id, long& kept) {
    // Stored before it is judged, so the later rows get whatever the library gave, a failed id
    // included.
    kept = id;
    // The number depends on what ran earlier in the process and cannot be written in a table,
    // hence the fixed text. Zero or a negative id comes out as its number, so a failed creation
    // shows "0" or "-1" in place of "an id".
    return id > 0 ? "an id" : std::to_string(id);
}

// The create rows must stay above the update and delete rows of the same marker. The box is given
// by two corners and sent as centre and size: (0 0 0) and (2 4 6) give centre (1 2 3) and size (2
// 4 6). It is draggable, so an observer is registered and later unregistered; the sphere is not,
// and neither call is expected for it.
TEST_F(FlatCallTest, MarkersPointsAndComponents) {
    ASSERT_NE(Connect(kCookie, &ctrlWindowCreated, "flat-markers"), nullptr);
    // The lambdas capture this and ball by reference, so the id written by one row is seen by the
    // rows after it. Both live until the test ends, well beyond the table.
    long box = -1;
    long ball = -1;
    ExpectCalls({
        {"ctrlAddComponentNode",
         Flat(
             [](ctrlHandle h) { ctrlAddComponentNode(h, "node-a", "node-b", "node-c", "node-d"); }),
         {"control AddComponentNode__IS__IS__IS__IS \"node-a\" \"node-b\" \"node-c\" \"node-d\""}},
        {"ctrlCreateBoundingBox",
         Flat([&box](ctrlHandle h) {
             // After the corners come the colour, the transparency and the draggable flag.
             // "ff0000" turns into (1 0 0 1), and 0.25 is exact in binary, so its text is the same
             // after the change to float.
             return NewId(ctrlCreateBoundingBox(h, 0, 0, 0, 2, 4, 6, "ff0000", 0.25, 1), box);
         }),
         {"world GetFirstShapeScene",
          "scene CreateBoundingBoxMarkup__IRyg::DPoint3D__IRyg::DVec3 (1 2 3) (2 4 6)",
          "box SetColor__IRyg::Color (1 0 0 1)", "box SetTransparency__If 0.25",
          "box SetDraggable__Ib true", "box RegisterObserver__Il__Il *"},
         "an id"},
        {"ctrlCreateComponent",
         Flat([](ctrlHandle h) {
             // The number stands between texts and keeps its place in the viewer call. The name of
             // the new component comes back as text, quoted in the table.
             return ctrlCreateComponent(h, "component-a", 49, "component-c", "component-d");
         }),
         {"control CreateComponent__IS__Il__IS__IS \"component-a\" 49 \"component-c\" "
          "\"component-d\""},
         "\"component-1\""},
        {"ctrlCreatePoint",
         Flat([](ctrlHandle h) {
             return ctrlCreatePoint(h, "point-a", 1.25, 2.5, 3.75, "point-b");
         }),
         {"control CreatePoint__IS__Id__Id__Id__IS \"point-a\" 1.25 2.5 3.75 \"point-b\""},
         "\"point-1\""},
        {"ctrlCreateSphere",
         Flat([&ball](ctrlHandle h) {
             // A sphere already has a centre and a radius, so (4 5 6) and 1.5 go on without the
             // arithmetic that the box needs.
             return NewId(ctrlCreateSphere(h, 4, 5, 6, 1.5, "00ff00", 0.5, 0), ball);
         }),
         {"world GetFirstShapeScene",
          "scene CreateBoundingSphereMarkup__IRyg::DPoint3D__Id (4 5 6) 1.5",
          "ball SetColor__IRyg::Color (0 1 0 1)", "ball SetTransparency__If 0.5",
          "ball SetDraggable__Ib false"},
         "an id"},
        {"ctrlGetBoundingBox",
         Flat([](ctrlHandle h) {
             // Starting from -1 makes an output that was never written visible in the line. The
             // expected values all differ, so two swapped pointers are noticed too.
             double v[6] = {-1, -1, -1, -1, -1, -1};
             const ctrlBool found =
                 ctrlGetBoundingBox(h, "/boxed", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
             // Result and outputs are joined into one text, since a row compares a single value.
             // The temporary behind c_str() lives until the whole call has finished, which is long
             // enough here.
             return support::ReportLine(support::CValue(found).c_str(), v[0], v[1], v[2], v[3],
                                        v[4], v[5]);
         }),
         {"control GetBoundingBox__IS__Od__Od__Od__Od__Od__Od \"/boxed\""},
         "true 1 2 3 4 5 6.5"},
        {"ctrlGetBoundingSphere",
         Flat([](ctrlHandle h) {
             double v[4] = {-1, -1, -1, -1};
             // Centre and radius take four outputs; the expected line is the found flag, 7 8 9 and
             // then 0.5.
             const ctrlBool found = ctrlGetBoundingSphere(h, "/balled", &v[0], &v[1], &v[2], &v[3]);
             return support::ReportLine(support::CValue(found).c_str(), v[0], v[1], v[2], v[3]);
         }),
         {"control GetBoundingSphere__IS__Od__Od__Od__Od \"/balled\""},
         "true 7 8 9 0.5"},
        {"ctrlGetPosition",
         Flat([](ctrlHandle h) { ctrlGetPosition(h); }),
         {"control GetPosition"}},
        {"ctrlInsertComps",
         Flat([](ctrlHandle h) {
             // One count of 2 serves all four lists. The flags 1 and 0 differ, so an exchange of
             // the two would show.
             ctrlInsertComps(h, 2, kInserted[0], kInserted[1], kInserted[2], kInserted[3], 1, 0);
         }),
         {"control InsertComps__IQS__IQS__IQS__IQS__Ib__Ib [\"insert-a1\" \"insert-a2\"] "
          "[\"insert-b1\" \"insert-b2\"] [\"insert-c1\" \"insert-c2\"] [\"insert-d1\" "
          "\"insert-d2\"] true false"}},
        {"ctrlMoveComps",
         Flat([](ctrlHandle h) { ctrlMoveComps(h, 3, kMoved, "move-to", 1, kMovedTo); }),
         {"control MoveComps__IQS__IS__IQS [\"move-1\" \"move-2\" \"move-3\"] \"move-to\" "
          "[\"moved-to-1\"]"}},
        {"ctrlRemoveComps",
         Flat([](ctrlHandle h) { ctrlRemoveComps(h, 2, kRemoved); }),
         {"control RemoveComps__IQS [\"remove-1\" \"remove-2\"]"}},
        {"ctrlRemovePoint",
         Flat([](ctrlHandle h) { ctrlRemovePoint(h, "point-c"); }),
         {"control RemovePoint__IS \"point-c\""}},
        {"ctrlUpdateBoundingBox",
         Flat([&box](ctrlHandle h) {
             // Corners (1 1 1) and (3 5 7) give size (2 4 6) and centre (1+2/2, 1+4/2, 1+6/2),
             // which is (2 3 4). The box takes its changes in one UpdateMarkup call, while the
             // update of the sphere is four separate setters.
             ctrlUpdateBoundingBox(h, box, 1, 1, 1, 3, 5, 7, "0000ff", 0.75);
         }),
         {"world GetFirstShapeScene",
          "box UpdateMarkup__IRyg::DPoint3D__IRyg::DVec3__IRyg::Color__If (2 3 4) (2 4 6) "
          "(0 0 1 1) 0.75"}},
        {"ctrlUpdatePoint",
         Flat([](ctrlHandle h) { ctrlUpdatePoint(h, "point-d", "point-e"); }),
         {"control UpdatePoint__IS__IS \"point-d\" \"point-e\""}},
        {"ctrlUpdateSphere",
         Flat([&ball](ctrlHandle h) { ctrlUpdateSphere(h, ball, 7, 8, 9, 2.5, "ffffff", 0.125); }),
         {"world GetFirstShapeScene", "ball SetCenter__IRyg::DPoint3D (7 8 9)",
          "ball SetRadius__Id 2.5", "ball SetColor__IRyg::Color (1 1 1 1)",
          "ball SetTransparency__If 0.125"}},
        {"ctrlDeleteBoundingBox",
         Flat([&box](ctrlHandle h) { ctrlDeleteBoundingBox(h, box); }),
         {"world GetFirstShapeScene", "box UnregisterObserver__Il__Il *",
          "scene RemoveMarkup__IRlmkapp::BoundingMarkup @box"}},
        {"ctrlDeleteSphere",
         Flat([&ball](ctrlHandle h) { ctrlDeleteSphere(h, ball); }),
         {"world GetFirstShapeScene", "scene RemoveMarkup__IRlmkapp::BoundingMarkup @ball"}},
    });
}

// The numbers climb from row to row, and an answer differs from its question, as with item 58 and
// quantity 59, so an argument handed back as a result would be seen. The callout id 0x100000034 is
// 4294967296 + 52, or 4294967348; cut to 32 bits it would be logged as 52.
TEST_F(FlatCallTest, SequencesAnimationAndItems) {
    ASSERT_NE(Connect(kCookie, &ctrlWindowCreated, "flat-sequences"), nullptr);
    // An empty list of calls is an expectation too: ctrlPlayAnimation must leave no trace in the
    // viewer's log. ctrlPauseSequence returns a number, here 68, while playing and resetting
    // return nothing.
    ExpectCalls({
        {"ctrlAcknowledgeStep",
         Flat([](ctrlHandle h) { ctrlAcknowledgeStep(h, 50, "seen"); }),
         {"control AcknowledgeStep__Il__IS 50 \"seen\""}},
        {"ctrlGetCurrentStepIndex",
         Flat([](ctrlHandle h) { return ctrlGetCurrentStepIndex(h); }),
         {"control GetCurrentStepIndex"},
         "51"},
        {"ctrlGetItemFromCalloutId",
         Flat([](ctrlHandle h) { return ctrlGetItemFromCalloutId(h, 0x100000034ULL); }),
         {"control GetItemFromCalloutId__Ium 4294967348"},
         "52"},
        {"ctrlGetItemFromInstance",
         Flat([](ctrlHandle h) { return ctrlGetItemFromInstance(h, "/item"); }),
         {"control GetItemFromInstance__IS \"/item\""},
         "53"},
        {"ctrlGetItemFromPartId",
         Flat([](ctrlHandle h) { return ctrlGetItemFromPartId(h, 54); }),
         {"control GetItemFromPartId__Il 54"},
         "55"},
        {"ctrlGetItemNameTag",
         Flat([](ctrlHandle h) { return ctrlGetItemNameTag(h, 56); }),
         {"control GetItemNameTag__Il 56"},
         "\"tag-56\""},
        {"ctrlGetItemNumber",
         Flat([](ctrlHandle h) { return ctrlGetItemNumber(h, 57); }),
         {"control GetItemNumber__Il 57"},
         "\"number-57\""},
        {"ctrlGetItemQty",
         Flat([](ctrlHandle h) { return ctrlGetItemQty(h, 58); }),
         {"control GetItemQty__Il 58"},
         "59"},
        {"ctrlGetItemsFromCalloutId",
         Flat([](ctrlHandle h) { return ctrlGetItemsFromCalloutId(h, 60); }),
         {"control GetItemsFromCalloutId__Ium 60"},
         "\"items-60\""},
        {"ctrlGetNumberOfItems",
         Flat([](ctrlHandle h) { return ctrlGetNumberOfItems(h); }),
         {"control GetNumberOfItems"},
         "61"},
        {"ctrlGetNumSequenceSteps",
         Flat([](ctrlHandle h) { return ctrlGetNumSequenceSteps(h); }),
         {"control GetNumSequenceSteps"},
         "62"},
        {"ctrlGetStepName",
         Flat([](ctrlHandle h) { return ctrlGetStepName(h, 63); }),
         {"control GetStepName__Il 63"},
         "\"step-63\""},
        {"ctrlGetStepResource",
         Flat([](ctrlHandle h) { return ctrlGetStepResource(h, 64, 65); }),
         {"control GetStepResource__Il__Il 64 65"},
         "\"resource-64-65\""},
        {"ctrlGetStepResourceCount",
         Flat([](ctrlHandle h) { return ctrlGetStepResourceCount(h, 66); }),
         {"control GetStepResourceCount__Il 66"},
         "67"},
        {"ctrlHasAnimation",
         Flat([](ctrlHandle h) { return ctrlHasAnimation(h); }),
         {"control HasAnimation"},
         "true"},
        {"ctrlPauseSequence",
         Flat([](ctrlHandle h) { return ctrlPauseSequence(h); }),
         {"control PauseSequence"},
         "68"},
        {"ctrlPlayAnimation calls nothing",
         Flat([](ctrlHandle h) { ctrlPlayAnimation(h, "animation", 1, 1.5, 2.5, 0); }),
         {}},
        {"ctrlPlaySequence",
         Flat([](ctrlHandle h) { ctrlPlaySequence(h, 1, 69, 70); }),
         {"control PlaySequence__Ib__Il__Il true 69 70"}},
        {"ctrlPlayStep",
         Flat([](ctrlHandle h) { ctrlPlayStep(h, 0, 71); }),
         {"control PlayStep__Ib__Il false 71"}},
        {"ctrlResetSequence",
         Flat([](ctrlHandle h) { ctrlResetSequence(h, 1); }),
         {"control ResetSequence__Ib true"}},
        {"ctrlSelectCallout",
         Flat([](ctrlHandle h) { ctrlSelectCallout(h, 72); }),
         {"control SelectCallout__Il 72"}},
        {"ctrlSelectItemsListItem",
         Flat([](ctrlHandle h) { ctrlSelectItemsListItem(h, 73); }),
         {"control SelectItemsListItem__Il 73"}},
        {"ctrlSetAnimationLoop",
         Flat([](ctrlHandle h) { ctrlSetAnimationLoop(h, 1); }),
         {"control SetAnimationLoop__Ib true"}},
        {"ctrlSetAnimationOffset",
         Flat([](ctrlHandle h) { ctrlSetAnimationOffset(h, 7.5); }),
         {"control SetAnimationOffset__Id 7.5"}},
        {"ctrlSetAnimationPlaybackSpeed",
         Flat([](ctrlHandle h) { ctrlSetAnimationPlaybackSpeed(h, 8.5); }),
         {"control SetAnimationPlaybackSpeed__Id 8.5"}},
        {"ctrlSetSequenceStep",
         Flat([](ctrlHandle h) { ctrlSetSequenceStep(h, 74); }),
         {"control SetSequenceStep__Il 74"}},
        {"ctrlSetSequenceStepPause",
         Flat([](ctrlHandle h) { ctrlSetSequenceStepPause(h, 75); }),
         {"control SetSequenceStepPause__Il 75"}},
        {"ctrlShowNotesOnScreen",
         Flat([](ctrlHandle h) { ctrlShowNotesOnScreen(h, 1, 0); }),
         {"control ShowNotesOnScreen__Ib__Ib true false"}},
        {"ctrlStartAnimation",
         Flat([](ctrlHandle h) { ctrlStartAnimation(h, 1); }),
         {"control StartAnimation__Ib true"}},
        {"ctrlStopAnimation",
         Flat([](ctrlHandle h) { ctrlStopAnimation(h); }),
         {"control StopAnimation"}},
    });
}

}  // namespace
}  // namespace host_test
