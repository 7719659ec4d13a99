// The flat C functions on a live control whose plug-in manager records every operation: what each
// rule of the wrappers passes to the facade, and what the host gets back.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/facade/quarn_manager.h"
#include "quarnif.h"
#include "session/recording_plugin_manager.h"
#include "support/c_value.h"
#include "support/loop_thread.h"

namespace {

using Lines = std::vector<std::string>;

// What the host got back, written as the manager's lines write values; a text result released as
// a host releases it.
template <class Value>
std::string Result(Value value) {
    return support::CValue(value);
}
std::string Result(char* text) {
    return support::HostCopy(text);
}
std::string NoResult() {
    return "-";
}

const char* kTwo[] = {"a", "b"};
const char* kWithNull[] = {"a", nullptr};
// Longer than the counts it is passed with: a count of 2 must give "x" and "y" and leave "z" out,
// which shows that the count decides.
const char* kThree[] = {"x", "y", "z"};

// Starts a control on a loop thread of its own and puts a recording manager in place of the
// control's plug-in manager. Tests make their flat calls on that thread, then compare the recorded
// lines and the returned values on the test's thread.
class FlatFunctionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_control = m_host.Run([this] {
            ctrlHandle control = ctrlStarted(this, nullptr, 0);
            if (control != nullptr) {
                // Assigns through the returned reference, so the control and the fixture share one
                // recorder: answers set by a test reach the control, and its operations can be
                // read back.
                control->GetLmPluginManager() = m_manager;
            }
            return control;
        });
        // A fatal failure here skips the test body, but TearDown still runs and then passes a null
        // handle to ctrlStopped.
        ASSERT_NE(m_control, nullptr);
    }

    void TearDown() override {
        // The result is ignored, because a test may have ended the control itself and left
        // m_control null.
        m_host.Run([this] { return ctrlStopped(m_control); });
    }

    // Runs the call on the control's thread; the manager's lines it made and its result.
    std::pair<Lines, std::string> Run(const std::function<std::string(ctrlHandle)>& call) {
        // Clearing, calling and reading happen in one job on the loop thread, so the lines belong
        // to this call alone. Clear drops the lines but has to keep the answers, which the table
        // test sets once for all its cases.
        return m_host.Run([this, &call] {
            m_manager->Clear();
            const std::string result = call(m_control);
            return std::make_pair(m_manager->Lines(), result);
        });
    }

    // Declared first, so it is built before the other members and destroyed after them.
    support::LoopThread m_host;
    yu::SmartPtr<lmplugin::RecordingLmPluginManager> m_manager{
        new lmplugin::RecordingLmPluginManager()};
    ctrlHandle m_control = nullptr;
};

// One row of the table: a call and exactly what it must cause. The lines are compared in full and
// in order, so an empty list means that the manager must not be called.
struct FlatCase {
    const char* label;
    std::function<std::string(ctrlHandle)> call;
    Lines lines;
    std::string result;
};

// One case per rule of the wrappers; the manager answers 7, 2.5, true and "answer".
const FlatCase kCases[] = {
    {"text",
     [](ctrlHandle h) {
         ctrlHideInstance(h, "inst\"1");
         return NoResult();
     },
     {"HideInstance \"inst\\\"1\""},
     "-"},
    {"null text is the empty text",
     [](ctrlHandle h) {
         ctrlHideInstance(h, nullptr);
         return NoResult();
     },
     {"HideInstance \"\""},
     "-"},
    {"flag: any byte but 0 is true",
     [](ctrlHandle h) {
         // The value 2 tells a test for non-zero from a comparison with 1, which would give false
         // here.
         ctrlSelect(h, "i", 2);
         ctrlDeSelect(h, "i", 0);
         return NoResult();
     },
     {"Select \"i\" true", "DeSelect \"i\" false"},
     "-"},
    {"array of several texts",
     [](ctrlHandle h) {
         ctrlSelectInstances(h, kTwo, 2);
         return NoResult();
     },
     {"SelectInstances [\"a\" \"b\"]"},
     "-"},
    {"array of 0, null array, negative count",
     [](ctrlHandle h) {
         // All three calls still reach the manager, each with an empty list; an unusable array
         // does not suppress the operation.
         ctrlSelectInstances(h, nullptr, 0);
         ctrlSelectInstances(h, nullptr, 2);
         ctrlSelectInstances(h, kTwo, -1);
         return NoResult();
     },
     {"SelectInstances []", "SelectInstances []", "SelectInstances []"},
     "-"},
    {"null element is the empty text",
     [](ctrlHandle h) {
         ctrlIsolateInstances(h, kWithNull, 2);
         return NoResult();
     },
     {"IsolateInstances [\"a\" \"\"]"},
     "-"},
    {"array between values",
     [](ctrlHandle h) {
         ctrlSetInstancesColor(h, kTwo, 2, 1, "ff0000");
         return NoResult();
     },
     {"SetInstancesColor [\"a\" \"b\"] true \"ff0000\""},
     "-"},
    {"count first, one array",
     [](ctrlHandle h) {
         ctrlRemoveComps(h, 2, kTwo);
         return NoResult();
     },
     {"RemoveComps [\"a\" \"b\"]"},
     "-"},
    {"count first, four arrays of one count",
     [](ctrlHandle h) {
         ctrlInsertComps(h, 2, kTwo, kTwo, kTwo, kTwo, 1, 0);
         return NoResult();
     },
     {"InsertComps [\"a\" \"b\"] [\"a\" \"b\"] [\"a\" \"b\"] [\"a\" \"b\"] true false"},
     "-"},
    {"two counts, each of its array",
     [](ctrlHandle h) {
         // Each array follows its own count: 2 takes "x" and "y" out of three elements, and 0 with
         // a null array gives the empty list.
         ctrlMoveComps(h, 2, kThree, "to", 0, nullptr);
         return NoResult();
     },
     {"MoveComps [\"x\" \"y\"] \"to\" []"},
     "-"},
    {"one count after both arrays",
     [](ctrlHandle h) {
         ctrlSetInstancesLocation(h, kTwo, kThree, 2);
         return NoResult();
     },
     {"SetInstancesLocation [\"a\" \"b\"] [\"x\" \"y\"]"},
     "-"},
    {"once per index",
     [](ctrlHandle h) {
         // The wrapper turns one call into one operation per index, taking the element at that
         // index from each array: index 0 gives a, x, a, x and index 1 gives b, y, b, y.
         ctrlSetPropertyValue(h, 2, kTwo, kThree, kTwo, kThree);
         return NoResult();
     },
     {"SetPropertyValue \"a\" \"x\" \"a\" \"x\"", "SetPropertyValue \"b\" \"y\" \"b\" \"y\""},
     "-"},
    {"once per index, a null array gives empty texts",
     [](ctrlHandle h) {
         ctrlSetPropertyValue(h, 1, kTwo, nullptr, kTwo, kTwo);
         return NoResult();
     },
     {"SetPropertyValue \"a\" \"\" \"a\" \"a\""},
     "-"},
    {"no index",
     [](ctrlHandle h) {
         // Zero means no operation at all, unlike ctrlSelectInstances, which still passes an empty
         // list once.
         ctrlSetPropertyValue(h, 0, kTwo, kTwo, kTwo, kTwo);
         return NoResult();
     },
     {},
     "-"},
    {"load and unload with descendants",
     [](ctrlHandle h) {
         // Both forms end in the same facade operation, told apart only by its last flag, which is
         // true for the form with descendants.
         ctrlLoadInstance(h, "i");
         ctrlLoadInstanceAndDescendents(h, "i");
         ctrlUnloadInstance(h, "i");
         ctrlUnloadInstanceAndDescendents(h, "i");
         return NoResult();
     },
     {"LoadInstance \"i\" false", "LoadInstance \"i\" true", "UnloadInstance \"i\" false",
      "UnloadInstance \"i\" true"},
     "-"},
    {"first form of a transfer report: status -1",
     [](ctrlHandle h) { return Result(ctrlFinishedDownload(h, 99, "url", "id")); },
     {"FinishedDownload \"url\" \"id\" -1"},
     "true"},
    {"second form: the status pointed to",
     [](ctrlHandle h) {
         // The recorded line carries the 404 read through the pointer; the 99 does not appear in
         // it.
         const short status = 404;
         return Result(ctrlFailedUpload2(h, 99, "url", "id", &status));
     },
     {"FailedUpload \"url\" \"id\" 404"},
     "true"},
    {"second form: a null status reads as -1",
     [](ctrlHandle h) { return Result(ctrlFinishedUpload2(h, 99, "url", "id", nullptr)); },
     {"FinishedUpload \"url\" \"id\" -1"},
     "true"},
    {"progress report: true when called",
     [](ctrlHandle h) { return Result(ctrlDownloadProgress(h, "id", 50)); },
     {"DownloadProgress \"id\" 50"},
     "true"},
    {"the window size is always false",
     [](ctrlHandle h) { return Result(ctrlWindowSize(h, 640, 480)); },
     {"OnSize 640 480"},
     "false"},
    {"named parameter: true with a handle",
     [](ctrlHandle h) { return Result(ctrlSetStringParam(h, "src", "file:///a")); },
     {},
     "true"},
    {"out-values",
     [](ctrlHandle h) {
         double v[4] = {0, 0, 0, 0};
         // Kept as a statement of its own: inside one + expression, v could be read before the
         // call had filled it.
         const std::string result =
             Result(ctrlGetBoundingSphere(h, "i", &v[0], &v[1], &v[2], &v[3]));
         return result + " " + Result(v[0]) + " " + Result(v[3]);
     },
     {"GetBoundingSphere \"i\""},
     "true 2.5 2.5"},
    {"a null out-pointer calls nothing and writes nothing",
     [](ctrlHandle h) {
         // Starts at -1, neither zero nor the manager's 2.5, so that clearing the values would
         // show as well as filling them.
         double v[4] = {-1, -1, -1, -1};
         const std::string result =
             Result(ctrlGetBoundingSphere(h, "i", &v[0], &v[1], nullptr, &v[3]));
         return result + " " + Result(v[0]) + " " + Result(v[3]);
     },
     {},
     "false -1 -1"},
    {"a required text missing calls nothing",
     [](ctrlHandle h) {
         // Step 3 must leave no line, while step 4 shows that the same function does reach the
         // manager once the text is there.
         ctrlAcknowledgeStep(h, 3, nullptr);
         ctrlAcknowledgeStep(h, 4, "ok");
         return NoResult();
     },
     {"AcknowledgeStep 4 \"ok\""},
     "-"},
    {"numbers and their results",
     [](ctrlHandle h) { return Result(ctrlGetItemFromCalloutId(h, 0x123456789ULL)); },
     {"GetItemFromCalloutId 4886718345"},
     "7"},
    {"double result",
     [](ctrlHandle h) { return Result(ctrlGetPerspectiveHFOV(h)); },
     {"GetPerspectiveHFOV"},
     "2.5"},
    {"text result: the host's copy",
     [](ctrlHandle h) { return Result(ctrlGetInstanceName(h, "i")); },
     {"GetInstanceName \"i\""},
     "\"answer\""},
};

TEST_F(FlatFunctionsTest, EachRulePassesItsValuesToTheFacade) {
    m_host.Run([this] {
        m_manager->Answer().flag = true;
        m_manager->Answer().number = 7;
        m_manager->Answer().real = 2.5;
        m_manager->Answer().text = yu::Symbol("answer");
    });
    // The cases share one control and one set of answers, so a case must neither stop the control
    // nor change the answers.
    for (const auto& flat : kCases) {
        SCOPED_TRACE(flat.label);
        const auto [lines, result] = Run(flat.call);
        EXPECT_EQ(lines, flat.lines);
        EXPECT_EQ(result, flat.result);
    }
}

TEST_F(FlatFunctionsTest, DirectionCommandsPassTheirCodes) {
    using Direction = void(QUARNIF_CALL*)(ctrlHandle, double);
    // The moves and the rotations are numbered separately, each from 0 to 5. Taking the addresses
    // as Direction also makes the compiler check each signature and calling convention.
    const std::pair<Direction, std::string> directions[] = {
        {&ctrlMoveLeft, "MoveDirection 0"},     {&ctrlMoveRight, "MoveDirection 1"},
        {&ctrlMoveUp, "MoveDirection 2"},       {&ctrlMoveDown, "MoveDirection 3"},
        {&ctrlMoveForward, "MoveDirection 4"},  {&ctrlMoveBackward, "MoveDirection 5"},
        {&ctrlRotateLeft, "RotateView 0"},      {&ctrlRotateRight, "RotateView 1"},
        {&ctrlRotateUp, "RotateView 2"},        {&ctrlRotateDown, "RotateView 3"},
        {&ctrlRotateClockwise, "RotateView 4"}, {&ctrlRotateCounterClockwise, "RotateView 5"},
    };
    for (const auto& [function, line] : directions) {
        // The init-capture copies the pointer, because a structured binding cannot be captured by
        // its plain name before C++20.
        const auto ran = Run([function = function](ctrlHandle h) {
            function(h, 2.5);
            return NoResult();
        });
        EXPECT_EQ(ran.first, Lines{line + " 2.5"});
    }
}

// No answer is set, and each test gets a fresh fixture, so the manager's own defaults apply. The
// two functions differ for them: one gives a null pointer, the other an empty text.
TEST_F(FlatFunctionsTest, EmptyTextResults) {
    const auto items = Run([](ctrlHandle h) { return Result(ctrlGetItemsFromCalloutId(h, 1)); });
    EXPECT_EQ(items.second, "null");
    const auto number = Run([](ctrlHandle h) { return Result(ctrlGetItemNumber(h, 1)); });
    EXPECT_EQ(number.second, "\"\"");
}

// A handle that ctrlStarted did not give, or one already stopped, is never dereferenced: each
// shape of function gives its null-handle result and calls nothing.
TEST_F(FlatFunctionsTest, UnknownHandlesGetTheNullHandleResults) {
    // A second control is started and stopped for its stale handle, which leaves the fixture's
    // control alive for TearDown.
    const auto stopped = m_host.Run([] {
        ctrlHandle control = ctrlStarted(nullptr, nullptr, 0);
        ctrlStopped(control);
        return control;
    });
    int foreign = 0;
    for (ctrlHandle handle :
         {ctrlHandle{nullptr}, stopped, reinterpret_cast<ctrlHandle>(&foreign)}) {
        // Calls m_host directly, since the fixture's Run would pass m_control instead of the
        // handle under test.
        const auto results = m_host.Run([handle] {
            double out = 0;
            const short status = 1;
            ctrlHideInstance(handle, "i");
            ctrlSetPropertyValue(handle, 1, kTwo, kTwo, kTwo, kTwo);
            return std::vector<std::string>{
                Result(ctrlWindowCreated(handle, nullptr, "main")),
                Result(ctrlWindowCreated2(handle, nullptr, "main")),
                Result(ctrlSetStringParam(handle, "src", "x")),
                Result(ctrlUpdateStringParam(handle, "src", "x")),
                Result(ctrlFinishedDownload2(handle, 0, "u", "i", &status)),
                Result(ctrlGetCurrentSheet(handle)),
                Result(ctrlGetNumOfViewables(handle)),
                Result(ctrlGetNumOfAnnotations(handle)),
                Result(ctrlGetOrthographicWidth(handle)),
                Result(ctrlGetPerspectiveHFOV(handle)),
                Result(ctrlGetProperty(handle, "p")),
                Result(ctrlGetBoundingSphere(handle, "i", &out, &out, &out, &out)),
                Result(ctrlGetVersion(handle)),
                Result(ctrlGetItemsFromCalloutId(handle, 1))};
        });
        // The braced list above is evaluated from left to right, so the texts stand in call order;
        // the two -1 values belong to ctrlGetCurrentSheet and ctrlGetProperty.
        EXPECT_EQ(results,
                  (std::vector<std::string>{"false", "false", "false", "false", "false", "-1", "0",
                                            "0", "0", "0", "-1", "false", "null", "null"}));
    }
    // The recorder belongs to the fixture's live control, so an empty list shows that no call with
    // a bad handle ended up there.
    EXPECT_EQ(m_manager->Lines(), Lines{});
}

// Where a function's own null-handle result differs from the facade's default, a control whose
// plug-in manager failed gives the facade's.
TEST_F(FlatFunctionsTest, AControlWithoutItsManagerGivesTheFacadeDefaults) {
    m_host.Run([this] {
        // The hook stays in place for the rest of the test, and the exception must not leave the
        // flat call: the host sees only a default value.
        m_manager->OnEachCall([](const std::string&) { throw std::runtime_error("gone"); });
    });
    const auto first = Run([](ctrlHandle h) { return Result(ctrlGetNumOfViewables(h)); });
    // A null handle gives 0 for the same function, so -1 shows that the handle was accepted and
    // the failure came later.
    EXPECT_EQ(first.second, "-1");
    const auto results = m_host.Run([this] {
        return std::vector<std::string>{
            Result(ctrlGetNumOfAnnotations(m_control)), Result(ctrlGetOrthographicWidth(m_control)),
            Result(ctrlGetPerspectiveHFOV(m_control)), Result(ctrlGetViewLocation(m_control))};
    });
    EXPECT_EQ(results, (std::vector<std::string>{"-1", "-1", "-1", "\"\""}));
}

// A host callback inside a call may stop the control, and the call then fail: the facade's guard
// ends the call on the control that the call holds.
TEST_F(FlatFunctionsTest, AControlStoppedDuringACallOutlivesTheCall) {
    const auto results = m_host.Run([this] {
        ctrlHandle control = m_control;
        m_manager->OnEachCall([control](const std::string& operation) {
            // The name test keeps the hook from acting again should stopping the control call the
            // manager too.
            if (operation == "GetInstanceName") {
                ctrlStopped(control);
                throw std::runtime_error("the viewer went away meanwhile");
            }
        });
        const std::string during = Result(ctrlGetInstanceName(control, "i"));
        const std::string after = Result(ctrlGetInstanceName(control, "i"));
        return during + " " + after;
    });
    // The first call fails inside the facade and gives its empty text; the second finds the handle
    // no longer known and gives null.
    EXPECT_EQ(results, "\"\" null");
    // Keeps TearDown from passing on the handle that the hook has already stopped.
    m_control = nullptr;
}

// Needs no fixture, as the function takes no handle; the test passes if the call returns.
TEST(FreeString, NullIsNothing) {
    ctrlFreeString(nullptr);
}

}  // namespace
