// The sequence, animation and item commands: each one call of the embedded control with the
// host's values, its answer returned; before the connection, the default results.

#include <gmock/gmock.h>

#include "command_table.h"

namespace host_test {
namespace {

// Handed over when the control is connected or started. The commands in these tests are judged by
// the viewer's log and by their results, not by reports to the host, so no expectation below
// mentions this value.
void* const kCookie = reinterpret_cast<void*>(0x5112);

// No two numbers are equal, none is one of the defaults 0 and -1, and no text is empty, so a
// result taken from the wrong query or from the control's own default would fail its row. A new
// command that returns something needs an answer here that keeps this so.
const char* const kScenario = R"(include default
answer control GetNumSequenceSteps -> 12
answer control PauseSequence -> 3
answer control GetCurrentStepIndex -> 4
answer control GetStepResourceCount -> 2
answer control GetStepResource -> "manual.pdf"
answer control GetStepName -> "Remove the cover"
answer control HasAnimation -> true
answer control GetNumberOfItems -> 17
answer control GetItemNumber -> "A-100"
answer control GetItemNameTag -> "bolt"
answer control GetItemQty -> 8
answer control GetItemFromCalloutId -> 5
answer control GetItemsFromCalloutId -> "5,6"
answer control GetItemFromPartId -> 6
answer control GetItemFromInstance -> 7
)";

TEST_F(CommandTest, SequenceAnimationAndItemCommandsForwardToTheEmbeddedControl) {
    support::LaunchEnvironment viewer(kScenario);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // Wider than 32 bits: 0x123456789 is 4886718345, the number both callout queries must show in
    // the log. Cut to 32 bits it would be 0x23456789, or 591751049, so a narrowing anywhere on the
    // way would be seen.
    const std::uint64_t wideCallout = 0x123456789ull;
    // Each row runs one command and lists the viewer calls it must cause, then its result; rows of
    // void commands leave the result out. Arguments must arrive unchanged, even a negative one
    // such as the -3 of PlaySequence, and 1.25 and 0.5 have exact binary values, so their logged
    // text involves no rounding. PlayAnimation is the exception to forwarding: its empty call list
    // means that nothing may be sent although a viewer is connected.
    ExpectCommands(
        control, viewer.Log(),
        {
            {"GetNumSequenceSteps",
             Facade([](auto& c) { return c.GetNumSequenceSteps(); }),
             {"control GetNumSequenceSteps"},
             "12"},
            {"PlaySequence",
             Facade([](auto& c) { c.PlaySequence(true, 2, -3); }),
             {"control PlaySequence__Ib__Il__Il true 2 -3"}},
            {"PlayStep",
             Facade([](auto& c) { c.PlayStep(false, 5); }),
             {"control PlayStep__Ib__Il false 5"}},
            {"PauseSequence",
             Facade([](auto& c) { return c.PauseSequence(); }),
             {"control PauseSequence"},
             "3"},
            {"ResetSequence",
             Facade([](auto& c) { c.ResetSequence(true); }),
             {"control ResetSequence__Ib true"}},
            {"ShowNotesOnScreen",
             Facade([](auto& c) { c.ShowNotesOnScreen(true, false); }),
             {"control ShowNotesOnScreen__Ib__Ib true false"}},
            {"GetCurrentStepIndex",
             Facade([](auto& c) { return c.GetCurrentStepIndex(); }),
             {"control GetCurrentStepIndex"},
             "4"},
            {"GetStepResourceCount",
             Facade([](auto& c) { return c.GetStepResourceCount(9); }),
             {"control GetStepResourceCount__Il 9"},
             "2"},
            {"GetStepResource",
             Facade([](auto& c) { return c.GetStepResource(9, 1); }),
             {"control GetStepResource__Il__Il 9 1"},
             "\"manual.pdf\""},
            {"GetStepName",
             Facade([](auto& c) { return c.GetStepName(9); }),
             {"control GetStepName__Il 9"},
             "\"Remove the cover\""},
            {"AcknowledgeStep",
             Facade([](auto& c) { c.AcknowledgeStep(9, yu::Symbol("done")); }),
             {"control AcknowledgeStep__Il__IS 9 \"done\""}},
            {"SetSequenceStep",
             Facade([](auto& c) { c.SetSequenceStep(6); }),
             {"control SetSequenceStep__Il 6"}},
            {"SetSequenceStepPause",
             Facade([](auto& c) { c.SetSequenceStepPause(6); }),
             {"control SetSequenceStepPause__Il 6"}},
            {"StartAnimation",
             Facade([](auto& c) { c.StartAnimation(true); }),
             {"control StartAnimation__Ib true"}},
            {"StopAnimation",
             Facade([](auto& c) { c.StopAnimation(); }),
             {"control StopAnimation"}},
            {"SetAnimationOffset",
             Facade([](auto& c) { c.SetAnimationOffset(1.25); }),
             {"control SetAnimationOffset__Id 1.25"}},
            {"SetAnimationLoop",
             Facade([](auto& c) { c.SetAnimationLoop(false); }),
             {"control SetAnimationLoop__Ib false"}},
            {"SetAnimationPlaybackSpeed",
             Facade([](auto& c) { c.SetAnimationPlaybackSpeed(0.5); }),
             {"control SetAnimationPlaybackSpeed__Id 0.5"}},
            {"HasAnimation",
             Facade([](auto& c) { return c.HasAnimation(); }),
             {"control HasAnimation"},
             "true"},
            {"PlayAnimation asks the viewer nothing",
             Facade([](auto& c) { c.PlayAnimation(yu::Symbol("spin"), true, 1.0, 2.0, false); }),
             {}},
            {"GetNumberOfItems",
             Facade([](auto& c) { return c.GetNumberOfItems(); }),
             {"control GetNumberOfItems"},
             "17"},
            {"GetItemNumber",
             Facade([](auto& c) { return c.GetItemNumber(3); }),
             {"control GetItemNumber__Il 3"},
             "\"A-100\""},
            {"GetItemNameTag",
             Facade([](auto& c) { return c.GetItemNameTag(3); }),
             {"control GetItemNameTag__Il 3"},
             "\"bolt\""},
            {"GetItemQty",
             Facade([](auto& c) { return c.GetItemQty(3); }),
             {"control GetItemQty__Il 3"},
             "8"},
            {"GetItemFromCalloutId keeps all 64 bits",
             Facade([wideCallout](auto& c) { return c.GetItemFromCalloutId(wideCallout); }),
             {"control GetItemFromCalloutId__Ium 4886718345"},
             "5"},
            {"GetItemsFromCalloutId",
             Facade([wideCallout](auto& c) { return c.GetItemsFromCalloutId(wideCallout); }),
             {"control GetItemsFromCalloutId__Ium 4886718345"},
             "\"5,6\""},
            {"GetItemFromPartId",
             Facade([](auto& c) { return c.GetItemFromPartId(44); }),
             {"control GetItemFromPartId__Il 44"},
             "6"},
            {"GetItemFromInstance",
             Facade([](auto& c) { return c.GetItemFromInstance(yu::Symbol("i7")); }),
             {"control GetItemFromInstance__IS \"i7\""},
             "7"},
            {"SelectItemsListItem",
             Facade([](auto& c) { c.SelectItemsListItem(2); }),
             {"control SelectItemsListItem__Il 2"}},
            {"SelectCallout",
             Facade([](auto& c) { c.SelectCallout(11); }),
             {"control SelectCallout__Il 11"}},
        });
    Finish(control, viewer.Log());
}

// A control that has no viewer yet answers every query with its default and sends nothing.
TEST_F(CommandTest, BeforeTheConnectionSequenceQueriesGiveZeroAndItemQueriesMinusOne) {
    // One query made without a viewer. It is a plain aggregate, so the rows below fill it by
    // position and the order of its fields matters.
    struct Default {
        const char* name;
        FacadeCall call;
        // The result in its text form: a symbol stands in quotes, so an empty one is a pair of
        // quote marks, while numbers and booleans stand bare.
        const char* result;
    };
    // Sequence queries that count or index fall back to 0, numeric item queries to -1, texts to
    // the empty symbol and HasAnimation to false. GetItemQty therefore gives -1 and not 0, which
    // keeps a control without a viewer apart from a quantity of zero. The list covers the same
    // queries that kScenario answers, so a new one belongs in both.
    const std::vector<Default> defaults = {
        {"GetNumSequenceSteps", Facade([](auto& c) { return c.GetNumSequenceSteps(); }), "0"},
        {"PauseSequence", Facade([](auto& c) { return c.PauseSequence(); }), "0"},
        {"GetCurrentStepIndex", Facade([](auto& c) { return c.GetCurrentStepIndex(); }), "0"},
        {"GetStepResourceCount", Facade([](auto& c) { return c.GetStepResourceCount(1); }), "0"},
        {"GetStepResource", Facade([](auto& c) { return c.GetStepResource(1, 0); }), "\"\""},
        {"GetStepName", Facade([](auto& c) { return c.GetStepName(1); }), "\"\""},
        {"HasAnimation", Facade([](auto& c) { return c.HasAnimation(); }), "false"},
        {"GetNumberOfItems", Facade([](auto& c) { return c.GetNumberOfItems(); }), "-1"},
        {"GetItemNumber", Facade([](auto& c) { return c.GetItemNumber(1); }), "\"\""},
        {"GetItemNameTag", Facade([](auto& c) { return c.GetItemNameTag(1); }), "\"\""},
        {"GetItemQty", Facade([](auto& c) { return c.GetItemQty(1); }), "-1"},
        {"GetItemFromCalloutId", Facade([](auto& c) { return c.GetItemFromCalloutId(1); }), "-1"},
        {"GetItemsFromCalloutId", Facade([](auto& c) { return c.GetItemsFromCalloutId(1); }),
         "\"\""},
        {"GetItemFromPartId", Facade([](auto& c) { return c.GetItemFromPartId(1); }), "-1"},
        {"GetItemFromInstance",
         Facade([](auto& c) { return c.GetItemFromInstance(yu::Symbol("i1")); }), "-1"},
    };
    // Started but never connected: this test has no scenario and no viewer, so each result must
    // come from the control itself.
    lmlib::QuarnManager* control = StartControl(kCookie);
    ASSERT_NE(control, nullptr);
    // One control serves all the queries in turn, so none of them may leave it in a state that
    // changes the answer to the next.
    for (const Default& query : defaults) {
        // EXPECT_EQ rather than an ASSERT lets the remaining queries run after a mismatch, and the
        // name tells which row failed. Capturing by reference works because Run gives its result
        // before the loop moves on.
        EXPECT_EQ(m_host.Run([&] { return query.call(*control); }), query.result) << query.name;
    }
    EXPECT_TRUE(Stop(control));
    // Read after the stop, so neither the queries nor starting and stopping the control may have
    // sent the host a report.
    EXPECT_THAT(HostCallbacks::Lines(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace host_test
