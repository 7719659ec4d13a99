#include "scenario_parser.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

// Returns the first rule whose object and selector match as plain text, or null. A short method
// name does not find a rule written with its full selector. The pointer refers into the scenario,
// so the scenario must be a named variable that outlives it.
const Rule* FindRule(const Scenario& scenario, const std::string& object,
                     const std::string& selector) {
    for (const Rule& rule : scenario.rules) {
        if (rule.object == object && rule.selector == selector) {
            return &rule;
        }
    }
    return nullptr;
}

// Works as FindRule does, for answers: exact text comparison, null when nothing matches, and a
// pointer that lives no longer than the scenario.
const Answer* FindAnswer(const Scenario& scenario, const std::string& object,
                         const std::string& selector) {
    for (const Answer& answer : scenario.answers) {
        if (answer.object == object && answer.selector == selector) {
            return &answer;
        }
    }
    return nullptr;
}

TEST(ScenarioParserTest, ReadsEveryKindOfLine) {
    const Scenario scenario = ParseScenario(R"(
# objects
object structure lmkapp::Structure
answer structure GetName -> "s"
on structure Visit__IRlmkapp::PropertyGroupInfoVisitor
    keep visitor $0
    observe orientations $1 $2
    repeat 10000 call visitor Visit__IRlmkapp::PropertyGroupInfo @group
    call $0 Visit null
    notify orientations Char 3 String "front" Int32 1
    repeat 20001 notify orientations Char 2
    publish structure "S-{id}"
    wait 250
    exit 4
    empty reply
end
at start
    crash
end
)",
                                            "s.txt");
    ASSERT_EQ(scenario.objects.size(), 1u);
    EXPECT_EQ(scenario.objects[0].interfaceName, "lmkapp::Structure");
    EXPECT_EQ(scenario.objects[0].where, "s.txt:3");
    ASSERT_NE(FindAnswer(scenario, "structure", "GetName"), nullptr);

    const Rule* rule = FindRule(scenario, "structure", "Visit__IRlmkapp::PropertyGroupInfoVisitor");
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->steps.size(), 10u);
    EXPECT_EQ(std::get<KeepStep>(rule->steps[0]).argument, 0);
    EXPECT_EQ(std::get<ObserveStep>(rule->steps[1]).second, 2);
    const auto& walk = std::get<CallStep>(rule->steps[2]);
    EXPECT_EQ(walk.repeat, 10000u);
    EXPECT_EQ(walk.target.kind, Literal::Kind::Kept);
    EXPECT_EQ(walk.target.text, "visitor");
    EXPECT_EQ(walk.selector, "Visit__IRlmkapp::PropertyGroupInfo");
    ASSERT_EQ(walk.values.size(), 1u);
    EXPECT_EQ(walk.values[0].kind, Literal::Kind::Object);
    EXPECT_EQ(walk.where, "s.txt:8");
    const auto& call = std::get<CallStep>(rule->steps[3]);
    EXPECT_EQ(call.target.kind, Literal::Kind::Argument);
    EXPECT_EQ(call.values[0].kind, Literal::Kind::Null);
    const auto& notify = std::get<NotifyStep>(rule->steps[4]);
    ASSERT_EQ(notify.values.size(), 3u);
    EXPECT_EQ(notify.values[1].wireType, "String");
    EXPECT_EQ(notify.values[1].value.text, "front");
    EXPECT_EQ(notify.repeat, 1u);
    const auto& notices = std::get<NotifyStep>(rule->steps[5]);
    EXPECT_EQ(notices.repeat, 20001u);
    EXPECT_EQ(notices.name, "orientations");
    ASSERT_EQ(notices.values.size(), 1u);
    EXPECT_EQ(notices.values[0].wireType, "Char");
    EXPECT_EQ(std::get<PublishStep>(rule->steps[6]).name, "S-{id}");
    EXPECT_EQ(std::get<WaitStep>(rule->steps[7]).milliseconds, 250);
    EXPECT_EQ(std::get<ExitStep>(rule->steps[8]).code, 4);
    EXPECT_EQ(std::get<EmptyReplyStep>(rule->steps[9]).where, "s.txt:15");
    ASSERT_EQ(scenario.start.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<CrashStep>(scenario.start[0]));
}

TEST(ScenarioParserTest, ReadsNestedValues) {
    const Scenario scenario = ParseScenario(
        "object w lmkapp::World\n"
        "answer w GetIt -> -7 0x1F 1.5e3 true false 'q' \"t\" [] [(\"a\" 1) (\"b\" 2)] kept $3\n",
        "v");
    // Eleven values, because a bracketed list counts as one however many items it holds.
    const auto& values = scenario.answers.at(0).values;
    ASSERT_EQ(values.size(), 11u);
    const Literal::Kind kinds[] = {
        Literal::Kind::Number, Literal::Kind::Number,  Literal::Kind::Number,
        Literal::Kind::True,   Literal::Kind::False,   Literal::Kind::Character,
        Literal::Kind::Text,   Literal::Kind::List,    Literal::Kind::List,
        Literal::Kind::Kept,   Literal::Kind::Argument};
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].kind, kinds[i]) << i;
    }
    // A number keeps its written text at this stage; whether it fits a type such as Int16 is
    // decided by the plan.
    EXPECT_EQ(values[0].text, "-7");
    EXPECT_TRUE(values[7].items.empty());
    ASSERT_EQ(values[8].items.size(), 2u);
    // Square brackets make a list and parentheses a group, so item 1 of this list is the group
    // holding "b" and 2.
    EXPECT_EQ(values[8].items[1].kind, Literal::Kind::Group);
    EXPECT_EQ(values[8].items[1].items[0].text, "b");
    EXPECT_EQ(values[10].index, 3);
}

TEST(ScenarioParserTest, ALaterDefinitionReplacesTheEarlierInPlace) {
    // A repeated definition takes over the slot of the earlier one instead of being appended.
    // Object a stays at index 0 with its new interface, the answer to X becomes 3 while Y remains,
    // and the rule's crash gives way to exit. A second start block replaces the first whole, so
    // one step is left, the wait of 2.
    const Scenario scenario = ParseScenario(R"(object a lmkapp::World
object b lmkapp::Window
answer a X -> 1
answer a Y -> 2
on a X
    crash
end
object a lmkapp::ShapeView
answer a X -> 3
on a X
    exit
end
at start
    wait 1
end
at start
    wait 2
end
)",
                                            "r");
    ASSERT_EQ(scenario.objects.size(), 2u);
    EXPECT_EQ(scenario.objects[0].interfaceName, "lmkapp::ShapeView");
    ASSERT_EQ(scenario.answers.size(), 2u);
    EXPECT_EQ(scenario.answers[0].values.at(0).text, "3");
    ASSERT_EQ(scenario.rules.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ExitStep>(scenario.rules[0].steps.at(0)));
    ASSERT_EQ(scenario.start.size(), 1u);
    EXPECT_EQ(std::get<WaitStep>(scenario.start[0]).milliseconds, 2);
}

TEST(ScenarioParserTest, TheDefaultScenarioWalksTheLoadRoad) {
    const Scenario scenario = ParseScenario("include default\n", "mine");
    EXPECT_EQ(scenario.start.size(), 2u);
    const auto& publish = std::get<PublishStep>(scenario.start.at(0));
    EXPECT_EQ(publish.object, "kernel");
    EXPECT_EQ(publish.name, "{id}");
    // rfind with position 0 can match only at the beginning, so this is a prefix test: included
    // lines are placed under "default", not under the including file's name.
    EXPECT_EQ(publish.where.rfind("default:", 0), 0u);
    // Only the first element spells out std::pair; the others take their type from it. The
    // selectors must be written just as the default scenario writes them, some short and some
    // full, because the lookup compares text.
    for (const auto& [object, selector] : {std::pair{"kernel", "GetRemoteInterface"},
                                           {"kernel", "GetEmbeddedControl"},
                                           {"control", "GetWorld"},
                                           {"world", "CreateParentWindow__Im__IS__Ib"},
                                           {"control", "GetEmbedWindow"},
                                           {"world", "GetActiveView"}}) {
        EXPECT_NE(FindAnswer(scenario, object, selector), nullptr) << selector;
    }
    for (const auto& [object, selector] : {std::pair{"loader", "RegisterProtocolHandler"},
                                           {"control", "RegisterPluginIf"},
                                           {"control", "Initialise"},
                                           {"control", "FileOpen"},
                                           {"control", "Shutdown"}}) {
        EXPECT_NE(FindRule(scenario, object, selector), nullptr) << selector;
    }
}

TEST(ScenarioParserTest, AnIncludedDefaultCanBeOverridden) {
    // The override must come after the include, since the later definition wins. Its place,
    // "mine:2", shows that the include counts as one line of the including text, however long the
    // included scenario is.
    const Scenario scenario =
        ParseScenario("include default\nanswer control GetEmbedWindow -> 4660\n", "mine");
    const Answer* answer = FindAnswer(scenario, "control", "GetEmbedWindow");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->values.at(0).text, "4660");
    EXPECT_EQ(answer->where, "mine:2");
}

TEST(ScenarioParserTest, NamesTheLineOfEveryFault) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"object a", "t:1: missing an interface name"},
        {"object a World", "t:1: not an interface name: \"World\""},
        {"object 1a lmkapp::World", "t:1: not a name: \"1a\" (an object name)"},
        {"\nanswer a X 1", "t:2: expected \"->\""},
        {"answer a X -> [1 2", "t:1: missing ]"},
        {"answer a X -> (1", "t:1: missing )"},
        {"answer a X -> 12abc", "t:1: not a number: \"12abc\""},
        {"answer a X -> @", "t:1: not an object name: \"@\""},
        {"answer a X -> a-b", "t:1: not a value: \"a-b\""},
        {"answer a X -> \"open", "t:1: missing closing \""},
        {"frobnicate", "t:1: unknown keyword \"frobnicate\""},
        {"include other", "t:1: expected \"default\""},
        {"on a X\n  jump\nend", "t:2: unknown step \"jump\""},
        {"on a X\n  call @a Y\nend", "t:2: a call target is an argument ($N) or a kept name"},
        {"on a X\n  keep k 0\nend", "t:2: not an argument reference: \"0\" (write $0, $1, ...)"},
        {"on a X\n  repeat 0 call k Y\nend",
         "t:2: expected a repeat count from 1 to 2147483647, not \"0\""},
        {"on a X\n  repeat 2 keep k $0\nend",
         "t:2: a repeat is of a call or a notify, not \"keep\""},
        {"on a X\n  wait -1\nend", "t:2: expected milliseconds from 0 to 2147483647, not \"-1\""},
        {"on a X\n  exit 256\nend", "t:2: expected an exit code from 0 to 255, not \"256\""},
        {"on a X\n  notify o Text \"a\"\nend",
         "t:2: not a wire type: \"Text\" (String, Int32, UInt32, Int16, Char, Boolean, Double, "
         "Float, Int64, UInt64)"},
        {"on a X\n  publish a name\nend", "t:2: expected a distinguished name in double quotes"},
        {"on a X\n  crash now\nend", "t:2: unexpected \"now\" at the end of the line"},
        {"on a X\n  empty\nend", "t:2: missing reply"},
        {"on a X\n  empty answer\nend", "t:2: expected \"reply\""},
        {"on a X\n  crash\n", "t:1: block without \"end\""},
        {"at start\non a X\nend", "t:2: unknown step \"on\""},
    };
    for (const auto& c : cases) {
        try {
            ParseScenario(c.text, "t");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScenarioError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}

}  // namespace
}  // namespace viewer
