// A viewer that refuses a call, as one of another version refuses a method it does not know: a
// call that does not read its reply returns and the session goes on; a call that reads its
// reply fails behind the guard; a lost connection fails every call.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "command_table.h"
#include "yp/trace_capture.h"

namespace host_test {
namespace {

void* const kCookie = reinterpret_cast<void*>(0x5171);

struct RefusalCase {
    const char* name;
    // What the viewer does with the command's call.
    const char* step;
    const char* object;
    const char* selector;
    FacadeCall command;
    std::string result;
    // What the remote layer and the guard trace.
    std::vector<std::string> failures;
    bool sessionGoesOn;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) {
    *out << refusal.name;
}

class RefusedCallTest : public CommandTest, public ::testing::WithParamInterface<RefusalCase> {};

// The failures that the remote layer's proxies and the facade's guard traced.
std::vector<std::string> Failures(const yp::TraceCapture& capture) {
    std::vector<std::string> failures;
    for (const yp::TraceLine& line : capture.Lines()) {
        const bool refused = line.component == "Proxy" && line.type == yp::TraceType::Error;
        const bool guarded =
            line.component == "QuarnManager" && line.text.rfind("exception", 0) == 0;
        if (refused || guarded) {
            failures.push_back(line.text);
        }
    }
    return failures;
}

TEST_P(RefusedCallTest, CostsOnlyTheCallThatReadsItsReply) {
    const RefusalCase& refusal = GetParam();
    support::LaunchEnvironment viewer(std::string("include default\n"
                                                  "answer control GetCurrentStepIndex -> 4\n"
                                                  "on ") +
                                      refusal.object + " " + refusal.selector + "\n    " +
                                      refusal.step + "\nend\n");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);

    const yp::ScopedTraceCapture capture("<generated code>/Proxy;quarnif/QuarnManager");
    EXPECT_EQ(m_host.Run([&] { return refusal.command(*control); }), refusal.result);
    EXPECT_THAT(Failures(*capture), ::testing::ElementsAreArray(refusal.failures));

    const bool present =
        m_host.Run([control] { return static_cast<bool>(control->GetLmPluginManager()); });
    EXPECT_EQ(present, refusal.sessionGoesOn) << "the guard dropped the manager";
    const std::string next =
        m_host.Run([control] { return support::ReportValue(control->GetCurrentStepIndex()); });
    EXPECT_EQ(next, refusal.sessionGoesOn ? "4" : "0") << "the next command";
    if (refusal.sessionGoesOn) {
        EXPECT_TRUE(viewer.Log().WaitForCall("GetCurrentStepIndex", kPatience));
    }
    EXPECT_TRUE(Stop(control));
    if (std::string(refusal.step) != "crash") {
        EXPECT_TRUE(ViewerEnded(viewer.Log())) << LogText(viewer.Log());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCallTest,
    ::testing::Values(
        RefusalCase{"RefusedWithoutOutputs",
                    "refuse",
                    "control",
                    "IsolateSelected",
                    Facade([](auto& c) { c.IsolateSelected(); }),
                    "",
                    {"Error answer to lmkapp::EmbeddedControl::IsolateSelected: the peer "
                     "answered: bad method tag.\n"},
                    true},
        RefusalCase{"RefusedWithAResult",
                    "refuse",
                    "control",
                    "GetNumSequenceSteps",
                    Facade([](auto& c) { return c.GetNumSequenceSteps(); }),
                    "0",
                    {"Error answer to lmkapp::EmbeddedControl::GetNumSequenceSteps: the peer "
                     "answered: bad method tag.\n",
                     "exception: ProtocolError extracting return value\n"},
                    false},
        RefusalCase{"LostWithoutOutputs",
                    "crash",
                    "control",
                    "IsolateSelected",
                    Facade([](auto& c) { c.IsolateSelected(); }),
                    "",
                    {"exception: the peer went away during the call\n"},
                    false}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

}  // namespace
}  // namespace host_test
