// What the 2D group's functions add to the manager's operations: null and stopped handles and
// null out-pointers call nothing, an empty out-text is still a copy, the library's version needs
// no handle, and the group's guard: a failing call shuts the control's plug-in manager down
// once, traces the failure but never the password it carried, and leaves every later function
// of the group and every command of the control with its default.

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session/recording_plugin_manager.h"
#include "yp/trace_capture.h"
#include "zeda_fixture.h"
#include "zeda_forward_table.h"

namespace host_test {
namespace {

const char* const kPassword = "s3cret!";

class ZedaFunctionsTest : public ZedaRoadTest {
  protected:
    Outcome Called(const Operation& function, lmlib::QuarnManager* handle, bool nullOuts) {
        return m_host.Run([&] { return function.call(handle, nullOuts); });
    }

    // Every function of the group with this handle gives false (or nothing) and writes nothing.
    void ExpectEveryFunctionRefused(lmlib::QuarnManager* handle, bool nullOuts) {
        for (const Forward& forward : Forwards()) {
            SCOPED_TRACE(forward.selector);
            if (forward.function.call && (!nullOuts || forward.function.hasOuts)) {
                const Outcome outcome = Called(forward.function, handle, nullOuts);
                EXPECT_EQ(outcome.result, forward.function.oneWay ? "none" : "false");
                EXPECT_EQ(outcome.outs, forward.operation.unset);
            }
        }
    }

    bool ManagerPresent() {
        return m_host.Run([this] { return static_cast<bool>(m_control->GetLmPluginManager()); });
    }
};

TEST_F(ZedaFunctionsTest, NullAndStoppedHandlesAndNullOutPointersCallNothing) {
    ASSERT_TRUE(
        StartLoaded(AnsweringScenario(true) + "answer engine getAppName__OS -> \"\" true\n"));

    ExpectEveryFunctionRefused(nullptr, false);
    ExpectEveryFunctionRefused(m_control, true);
    EXPECT_FALSE(m_host.Run([] { return ctrlZDGetVersion(nullptr, nullptr); }));

    char* name = nullptr;
    EXPECT_TRUE(m_host.Run([this, &name] { return ctrlZDgetAppName(m_control, &name); }));
    ASSERT_NE(name, nullptr) << "an empty text is a copy too";
    EXPECT_STREQ(name, "");
    ctrlFreeString(name);
    EXPECT_TRUE(
        NextCallsAre({"control GetWebInterface", "api GetZedaEngine", "engine getAppName__OS"}))
        << "nothing was called before";

    EXPECT_TRUE(Stop(m_control));
    ExpectEveryFunctionRefused(m_control, false);
    m_control = nullptr;
}

TEST_F(ZedaFunctionsTest, WithoutAViewerOnlyTheRotationAngleIsKept) {
    StartWithoutViewer();

    ExpectEveryFunctionRefused(m_control, false);
    ctrlBool deleted = 7;
    EXPECT_FALSE(
        m_host.Run([this, &deleted] { return ctrlZDDeleteObject(m_control, "part", &deleted); }));
    EXPECT_EQ(deleted, 7);
    double angle = -1.0;
    EXPECT_TRUE(m_host.Run([this] { return ctrlZDZeda3SetRotAngle(m_control, 90.0); }));
    EXPECT_TRUE(m_host.Run([this, &angle] { return ctrlZDZeda3GetRotAngle(m_control, &angle); }));
    EXPECT_EQ(angle, 90.0);
}

TEST_F(ZedaFunctionsTest, TheVersionNeedsNoHandle) {
    char* version = nullptr;

    EXPECT_TRUE(m_host.Run([&version] { return ctrlZDGetVersion(nullptr, &version); }));

    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+")))
        << version;
    ctrlFreeString(version);
}

struct FailureCase {
    const char* name;
    const char* step;   // what the viewer does with the password
    const char* trace;  // the guard's line
    bool viewerLives;
};

class ZedaGuardTest : public ZedaFunctionsTest,
                      public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ZedaGuardTest, AFailingCallShutsTheControlDownOnceWithoutTracingThePassword) {
    const FailureCase& failure = GetParam();
    // The viewer that lives on stays up after the guard's shutdown, to show that nothing more
    // reaches it.
    ASSERT_TRUE(StartLoaded(AnsweringScenario(true) + "on engine SetPassword__IS__Ob\n    " +
                            failure.step + "\nend\non control Shutdown\nend\n"));
    yp::ScopedTraceCapture trace;
    ctrlBool accepted = 7;

    EXPECT_FALSE(m_host.Run(
        [this, &accepted] { return ctrlZDSetPassword(m_control, kPassword, &accepted); }));

    EXPECT_EQ(accepted, 7) << "nothing is written after a failure";
    EXPECT_EQ(trace->Texts("quarnif", "ZdPlugin"), std::vector<std::string>{failure.trace});
    for (const yp::TraceLine& line : trace->Lines()) {
        EXPECT_EQ(line.text.find(kPassword), std::string::npos) << line.text;
    }
    EXPECT_FALSE(ManagerPresent());
    if (failure.viewerLives) {
        EXPECT_TRUE(Log().WaitForCall("Shutdown__Il", kPatience)) << "the guard's shutdown";
    }
    const std::size_t callsBefore = Log().Calls().size();

    trace->Clear();
    ExpectEveryFunctionRefused(m_control, false);
    double angle = -1.0;
    EXPECT_FALSE(m_host.Run([this] { return ctrlZDZeda3SetRotAngle(m_control, 2.0); }))
        << "even an operation that needs no viewer";
    EXPECT_FALSE(m_host.Run([this, &angle] { return ctrlZDZeda3GetRotAngle(m_control, &angle); }));
    EXPECT_EQ(angle, -1.0);
    EXPECT_EQ(m_host.Run([this] { return m_control->GetNumberOfSheets(); }), -1)
        << "the control's commands give their defaults";
    EXPECT_TRUE(trace->Texts("quarnif", "ZdPlugin").empty());
    EXPECT_EQ(Log().Calls().size(), callsBefore) << "nothing reached the viewer after the guard";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ZedaGuardTest,
    ::testing::Values(FailureCase{"AReplyThatCannotBeRead", "empty reply",
                                  "exception: ProtocolError extracting return value\n", true},
                      FailureCase{"ACrashInTheMiddleOfTheCall", "crash",
                                  "exception: the peer went away during the call\n", false}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The plug-in manager that the guard shuts down fails once more; the guard drops it all the same.
TEST_F(ZedaFunctionsTest, AShutdownThatFailsInsideTheGuardIsCaught) {
    ASSERT_TRUE(
        StartLoaded(std::string(kEngineScenario) + "on engine Refresh\n    empty reply\nend\n"));
    const yu::SmartPtr<lmplugin::RecordingLmPluginManager> failing(
        new lmplugin::RecordingLmPluginManager());
    m_host.Run([this, &failing] {
        failing->Answer().embedded = m_control->GetLmPluginManager()->GetEmbeddedControl();
        failing->OnEachCall([](const std::string& operation) {
            if (operation == "Shutdown") {
                throw std::runtime_error("the shutdown failed");
            }
        });
        m_control->GetLmPluginManager() = failing;
    });

    EXPECT_FALSE(m_host.Run([this] { return ctrlZDRefresh(m_control); }));

    EXPECT_FALSE(ManagerPresent());
    EXPECT_EQ(m_host.Run([&failing] { return failing->Lines(); }),
              (std::vector<std::string>{"GetEmbeddedControl", "Shutdown"}));
    EXPECT_FALSE(m_host.Run([this] { return ctrlZDRefresh(m_control); }));
}

}  // namespace
}  // namespace host_test
