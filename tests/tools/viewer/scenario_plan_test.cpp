#include "scenario_plan.h"

#include <gtest/gtest.h>

#include "scenario_parser.h"

namespace viewer {
namespace {

TEST(ScenarioPlanTest, TheDefaultScenarioFitsTheInterfaces) {
    const ScenarioPlan plan(ParseScenario("include default\n", "t"));
    EXPECT_EQ(plan.Objects().size(), 8u);
    // The number is the method's index in the interface, so reordering an interface's methods
    // changes the expectations here.
    EXPECT_NE(plan.FindAnswer("kernel", 0), nullptr);  // GetRemoteInterface
    EXPECT_NE(plan.FindAnswer("kernel", 3), nullptr);  // GetEmbeddedControl
    // Null means that the scenario says nothing about this method, which is not an error.
    EXPECT_EQ(plan.FindAnswer("kernel", 1), nullptr);  // GetWindow: the default answer
    EXPECT_NE(plan.FindRule("control", 0), nullptr);   // RegisterPluginIf
    EXPECT_NE(plan.FindRule("control", 14), nullptr);  // FileOpen
    EXPECT_EQ(plan.FindRule("control", 13), nullptr);
}

TEST(ScenarioPlanTest, AFullSelectorAndItsMethodNameNameOneRule) {
    // The two headings differ as text but resolve to the same method, index 1. The later one wins,
    // so the rule found holds exit and not crash.
    const ScenarioPlan plan(ParseScenario(R"(object c lmkapp::EmbeddedControl
on c Initialise
    crash
end
on c Initialise__IRlmkapp::AsyncEventIf
    exit 1
end
)",
                                          "t"));
    const Rule* rule = plan.FindRule("c", 1);
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(std::holds_alternative<ExitStep>(rule->steps.at(0)));
}

TEST(ScenarioPlanTest, NamesThePlaceOfEveryMisfit) {
    const std::string objects =
        "object c lmkapp::EmbeddedControl\nobject w lmkapp::World\nobject v lmkapp::ShapeView\n";
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"object x lmkapp::Nothing\n", "t:4: no interface lmkapp::Nothing"},
        {"answer z GetWorld -> @w\n", "t:4: no object \"z\" (declare it with \"object\")"},
        {"answer c GetNothing -> 1\n", "t:4: lmkapp::EmbeddedControl has no method \"GetNothing\""},
        {"answer c LoadViewable -> 1\n",
         "t:4: \"LoadViewable\" names several methods of lmkapp::EmbeddedControl: write the full "
         "selector"},
        {"answer c SelectAll -> 1\n", "t:4: SelectAll is one-way: nothing answers it"},
        {"answer c GetWorld -> @nobody\n", "t:4: no object @nobody"},
        {"answer c GetWorld -> 1\n", "t:4: expected a handle of lmkapp::World, not 1"},
        {"answer c GetBoundingBox -> 1 2 3 true\n",
         "t:4: the answer of GetBoundingBox__IS__Od__Od__Od__Od__Od__Od takes 7 values (a Double, "
         "a Double, a Double, a Double, a Double, a Double, a Boolean), not 4"},
        {"answer c Shutdown -> 0\n",
         "t:4: the answer of Shutdown__Il takes 0 values (none), not 1"},
        {"answer v GetLocation -> (1 2 3)\n",
         "t:4: expected a yg::Location, not a group (...) of 12 values"},
        {"on c FileOpen\n  call $8 OnComplete 0\nend\n",
         "t:5: $8: FileOpen__IS__IS__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf has 8 parameters"},
        {"on c FileOpen\n  call $0 OnComplete 0\nend\n", "t:5: $0 is a String, not a handle"},
        {"on c FileOpen\n  call $7 OnFinish 0\nend\n",
         "t:5: lmkapp::AsyncEventIf has no method \"OnFinish\""},
        {"on c FileOpen\n  call $7 OnComplete \"0\"\nend\n", "t:5: expected an Int32, not a text"},
        {"on c FileOpen\n  call $7 OnComplete\nend\n",
         "t:5: a call of OnComplete__Il takes 1 values (an Int32), not 0"},
        {"on c GetBoundingBox\n  keep k $1\nend\n",
         "t:5: $1 is an out-parameter of GetBoundingBox__IS__Od__Od__Od__Od__Od__Od"},
        {"on c SetCurrentSheet\n  observe o $0 $1\nend\n",
         "t:5: $1: SetCurrentSheet__Il has 1 parameters"},
        {"on c Select\n  observe o $0 $1\nend\n", "t:5: $0 is a String, not an Int32"},
        {"on c Select\n  publish q \"x\"\nend\n",
         "t:5: no object \"q\" (declare it with \"object\")"},
        {"at start\n  keep k $0\nend\n", "t:5: $0: no call is being handled here"},
        {"at start\n  empty reply\nend\n", "t:5: empty reply: no call is being handled here"},
        {"on c Select\n  empty reply\nend\n",
         "t:5: empty reply: Select__IS__Ib is one-way: nothing answers it"},
        {"on c GetNumberOfSheets\n  wait 0\n  empty reply\nend\n",
         "t:6: empty reply: the call is answered by now (after a wait)"},
        {"at start\n  refuse\nend\n", "t:5: refuse: no call is being handled here"},
        {"on c Select\n  refuse\nend\n",
         "t:5: refuse: Select__IS__Ib is one-way: nothing answers it"},
        {"on c GetNumberOfSheets\n  wait 0\n  refuse\nend\n",
         "t:6: refuse: the call is answered by now (after a wait)"},
        {"on c Select\n  notify o Int16 70000\nend\n",
         "t:5: expected an Int16, not 70000 (out of range or not whole)"},
    };
    for (const auto& c : cases) {
        try {
            ScenarioPlan plan(ParseScenario(objects + c.text, "t"));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScenarioError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}

}  // namespace
}  // namespace viewer
