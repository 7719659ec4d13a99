// The 2D engine manager's forwarding operations and the 2D group's functions over them, driven
// through the stand-in viewer by one table: the viewer's log shows what each sent, and its
// out-values what the host read from the viewer's answer.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zeda_fixture.h"
#include "zeda_forward_table.h"

namespace host_test {
namespace {

// The bool parameter is the result that the scripted engine gives to its two-way methods, so the
// whole table runs once for each answer.
class ZedaForwardTest : public ZedaRoadTest, public ::testing::WithParamInterface<bool> {
  protected:
    // Calls the row's operation, or the function that calls it, and checks what it gave.
    void ExpectRead(const Forward& forward, bool throughFunction) {
        const bool answer = GetParam();
        const Operation& called = throughFunction ? forward.function : forward.operation;
        const Outcome outcome =
            m_host.Run([this, &called] { return called.call(m_control, false); });
        // A one-way call reads no answer, so it gives "none" under both parameters.
        EXPECT_EQ(outcome.result, called.oneWay ? "none" : (answer ? "true" : "false"));
        // The expected values come from the operation's row on both routes. The flag is passed on
        // because out-texts are read differently through a C function.
        EXPECT_EQ(outcome.outs, OutsRead(forward.operation, answer, throughFunction));
    }
};

TEST_P(ZedaForwardTest, EachOperationAndFunctionReachesItsEngineMethodAndReadsItsAnswer) {
    ASSERT_TRUE(StartLoaded(AnsweringScenario(GetParam())));
    // The two lookup calls stand once, at the front, for the first operation. A repeated lookup in
    // either loop would shift the later entries and fail the comparison.
    std::vector<std::string> expectedCalls = {"control GetWebInterface", "api GetZedaEngine"};

    for (const Forward& forward : Forwards()) {
        SCOPED_TRACE(forward.selector);
        ExpectRead(forward, false);
        expectedCalls.push_back(EngineCall(forward));
    }
    // The group works the same for a control that shows 2D illustrations.
    m_host.Run([this] { ctrlSetZedaViewControl(m_control); });
    for (const Forward& forward : Forwards()) {
        SCOPED_TRACE(forward.selector);
        // A row with kNoFunction has nothing to call here, so it must not add an expected line
        // either.
        if (forward.function.call) {
            ExpectRead(forward, true);
            expectedCalls.push_back(EngineCall(forward));
        }
    }

    // The engine, looked up once, receives each call's values in order.
    const std::vector<std::string> calls = NextCalls(expectedCalls.size());
    // Ends the test before the loop indexes both lists by the size of one. Extra calls fail here
    // too, since NextCalls can return more than it was asked for.
    ASSERT_EQ(calls.size(), expectedCalls.size());
    for (std::size_t index = 0; index < calls.size(); ++index) {
        EXPECT_EQ(calls[index], expectedCalls[index]);
    }
}

INSTANTIATE_TEST_SUITE_P(EngineAnswers, ZedaForwardTest, ::testing::Bool(),
                         [](const auto& instance) { return instance.param ? "True" : "False"; });

struct MissingEngine {
    const char* name;
    const char* scenario;
};

class ZedaWithoutEngineTest : public ZedaRoadTest,
                              public ::testing::WithParamInterface<MissingEngine> {};

TEST_P(ZedaWithoutEngineTest, EveryOperationAndFunctionGivesFalseAndLeavesItsOutValues) {
    ASSERT_TRUE(StartLoaded(GetParam().scenario));
    // Signed, to match what std::count returns in the comparison below; it is converted only for
    // NextCalls.
    std::ptrdiff_t lookups = 0;

    for (const Forward& forward : Forwards()) {
        SCOPED_TRACE(forward.selector);
        for (const Operation* call : {&forward.operation, &forward.function}) {
            if (!call->call) {
                continue;
            }
            const Outcome outcome =
                m_host.Run([this, call] { return call->call(m_control, false); });
            EXPECT_EQ(outcome.result, forward.operation.oneWay ? "none" : "false");
            // The operation's unset values serve for the function too: on either route the
            // out-values must read as if nothing had written them.
            EXPECT_EQ(outcome.outs, forward.operation.unset);
            ++lookups;
        }
    }

    const std::vector<std::string> calls = NextCalls(static_cast<std::size_t>(lookups));
    // Lines are counted by their text rather than by the size of the list, because with a plug-in
    // interface present an attempt can log an api line as well.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "control GetWebInterface"), lookups)
        << "every call looks the engine up again";
    // Searching from position 0 only tests the start of the text, so "engine Refresh" would count
    // but "api GetZedaEngine" does not.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("engine ", 0) == 0; }),
              0);
}

// The chain from control to engine breaks one link later in each case: no web interface is
// scripted, then the web interface is of another class than the plug-in interface, then the
// plug-in interface answers null for its engine.
INSTANTIATE_TEST_SUITE_P(Chains, ZedaWithoutEngineTest,
                         ::testing::Values(MissingEngine{"NoWebInterface", ""},
                                           MissingEngine{
                                               "WebInterfaceWithoutPluginApi",
                                               "object web lmkapp::WebInterface\n"
                                               "answer control GetWebInterface -> @web\n"},
                                           MissingEngine{"NoEngine",
                                                         "object api lmkapp::PluginAPI\n"
                                                         "answer control GetWebInterface -> @api\n"
                                                         "answer api GetZedaEngine -> null\n"}),
                         [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace host_test
