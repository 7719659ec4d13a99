// Every kind of viewer report through the real library to the recording host: each case is one
// step of the stand-in viewer (an event to the plug-in handler, a transfer request to the
// protocol handler, a completion) and the host callback lines it must give, with the cookie
// first. The cases of one setting run in order in one viewer, once the control has loaded.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "yp/environment.h"

namespace host_test {
namespace {

using ::testing::ElementsAreArray;

// An arbitrary value that is easy to spot; it is handed to the control at its start and must come
// back at the head of each callback line.
void* const kCookie = reinterpret_cast<void*>(0x5eed);
// The tests set this variable in their own process once the control has loaded, and TearDown
// removes it.
const char* const kJsonStructure = "QUARN_JSON_STRUCTURE";

// Selects the cases to run, the state of the environment variable and the kind of control. A new
// value also needs a name in SettingName and a place in the list of the test suite's
// instantiation, or its cases are not run.
enum class Setting {
    Plain,          // a 3D control, QUARN_JSON_STRUCTURE unset
    JsonStructure,  // QUARN_JSON_STRUCTURE set to a text
    JsonEmpty,      // QUARN_JSON_STRUCTURE set to the empty text
    Zeda,           // a 2D control (SetZedaViewControl)
};

// One step and all that it may cause at the host. An empty list of lines is a check too: the step
// must give no callback, because the test compares the whole record.
struct ReportCase {
    Setting setting;
    const char* step;                // a scenario step
    std::vector<const char*> lines;  // host callback lines without the cookie
};

// The order within a setting matters, since steps and expected lines are both collected from top
// to bottom. The status text is expected with its percent sign and space escaped, so "50% done"
// becomes 50%25%20done, while the space in "note 1" stays. For three names and the single value 5,
// the property lists come out as 3 entries with the values 5 0 0. With the JSON variable set, a
// structure of one entry with a name gives one Instance line with an empty last text; two entries,
// or one without a name, give only the begin and the end.
const ReportCase kCases[] = {
    // Plug-in handler events: no values, texts, numbers and flags.
    {Setting::Plain, "call plugin ShowSearchDialog", {"ShowSearchDialog"}},
    {Setting::Plain, "call plugin ShowExportRedLiningDialog", {"ShowExportRedLiningDialog"}},
    {Setting::Plain, "call plugin ShowImportRedLiningDialog", {"ShowImportRedLiningDialog"}},
    {Setting::Plain,
     R"(call plugin EditRLNote 7 "Title" "" 1 -2 300 400)",
     {R"(EditRLNote 7 "Title" "" 1 -2 300 400)"}},
    {Setting::Plain, "call plugin InitFinished", {"InitFinished"}},
    {Setting::Plain, "call plugin StartTavrin", {"DoAction"}},
    {Setting::Plain,
     R"(call plugin SetStatusText "50% done")",
     {R"(SetStatusText "50%25%20done")"}},
    {Setting::Plain, R"(call plugin SelectInstance "")", {R"(SelectInstance "")"}},
    {Setting::Plain,
     R"(call plugin SelectInstance "/1/2 \"q\"")",
     {R"(SelectInstance "/1/2 \"q\"")"}},
    {Setting::Plain, R"(call plugin DeSelectInstance "/1/2")", {R"(DeSelectInstance "/1/2")"}},
    {Setting::Plain, R"(call plugin SelectItem "item" "")", {R"(SelectItem "item" "")"}},
    {Setting::Plain, R"(call plugin DeSelectItem "item" "kit")", {R"(DeSelectItem "item" "kit")"}},
    {Setting::Plain, "call plugin DeSelectAll", {"DeSelectAll"}},
    {Setting::Plain, "call plugin BeginSelect", {"BeginSelect"}},
    {Setting::Plain, "call plugin EndSelect", {"EndSelect"}},
    {Setting::Plain,
     R"(call plugin LaunchUrl "http://a.example/x" "_blank" -3)",
     {R"(LaunchUrl "http://a.example/x" "_blank" -3)"}},
    {Setting::Plain, R"(call plugin SetTitle "Pump")", {R"(SetTitle "Pump")"}},
    {Setting::Plain, "call plugin BeginFindInstance", {"BeginFindInstance"}},
    {Setting::Plain, R"(call plugin FindInstance "/3")", {R"(FindInstance "/3")"}},
    {Setting::Plain, "call plugin EndFindInstance", {"EndFindInstance"}},
    {Setting::Plain, R"(call plugin OnPreSelectedInstance "/4")", {R"(PreSelectedInstance "/4")"}},
    {Setting::Plain, "call plugin OnClearPreSelection", {"ClearPreSelection"}},
    {Setting::Plain, R"(call plugin Select "s")", {R"(Select "s")"}},
    {Setting::Plain, R"(call plugin DeSelect "s")", {R"(DeSelect "s")"}},
    {Setting::Plain, "call plugin AnimationProgress 42", {"AnimationProgress 42"}},
    {Setting::Plain,
     R"(call plugin AnimationStateChanged "playing")",
     {R"(AnimationStateChanged "playing")"}},
    {Setting::Plain, "call plugin RMB 10 -20", {"RMB 10 -20"}},
    {Setting::Plain, R"(call plugin SelectAnnotation "note 1")", {R"(SelectAnnotation "note 1")"}},
    {Setting::Plain, "call plugin ViewableLoaded 2 true", {"ViewableLoaded 2 true"}},
    {Setting::Plain, "call plugin StepEnter 1", {"StepEnter 1"}},
    {Setting::Plain, "call plugin StepExit 2", {"StepExit 2"}},
    {Setting::Plain, "call plugin StepTitle", {"StepTitle"}},
    {Setting::Plain, "call plugin StepDescription", {"StepDescription"}},
    {Setting::Plain, "call plugin StepAcknowledgment 3", {"StepAcknowledgment 3"}},
    {Setting::Plain, "call plugin PickPosition 1.5 -2 0.25", {"PickPosition 1.5 -2 0.25"}},
    {Setting::Plain, "call plugin ActiveViewChanged true", {"ActiveViewChanged true"}},
    {Setting::Plain, "call plugin StructureEditComplete false", {"StructureEditComplete false"}},
    {Setting::Plain, "call plugin AnnotationsLoaded true", {"AnnotationsLoaded true"}},
    {Setting::Plain,
     R"(call plugin AnnotationEvent "created" "n1" false)",
     {R"(AnnotationEvent "created" "n1" false)"}},
    {Setting::Plain, R"(call plugin CustomButtonClick "b7")", {R"(CustomButtonClick "b7")"}},
    // Raw texts: an empty one reaches the host as a null pointer.
    {Setting::Plain, R"(call plugin MouseHover 4 5 "")", {"MouseHover 4 5 null"}},
    {Setting::Plain, R"(call plugin MouseHover 4 5 "tip")", {R"(MouseHover 4 5 "tip")"}},
    {Setting::Plain, R"(call plugin PropertyValues "")", {"PropertyValues null"}},
    {Setting::Plain,
     R"(call plugin PropertyValues "{\"a\":1}")",
     {R"(PropertyValues "{\"a\":1}")"}},
    {Setting::Plain, R"(call plugin ObjectHit 3 "")", {"ObjectHit 3 null"}},
    {Setting::Plain, R"(call plugin ObjectHit -1 "obj")", {R"(ObjectHit -1 "obj")"}},
    {Setting::Plain, R"(call plugin HsHit 1 -2 "a" "" "c")", {R"(HsHit 1 -2 "a" null "c")"}},
    {Setting::Plain, R"(call plugin CalloutHit 4 "c1")", {R"(CalloutHit 4 "c1")"}},
    {Setting::Plain, R"(call plugin FileChanged true "" "f")", {R"(FileChanged true null "f")"}},
    // Lists of 0, 1 and several entries; later lists shorter than the first read as empty
    // texts or 0, longer ones are cut to it.
    {Setting::Plain, "call plugin FindInstances []", {"FindInstances 0 []"}},
    {Setting::Plain, R"(call plugin FindInstances ["/1"])", {R"(FindInstances 1 ["/1"])"}},
    {Setting::Plain,
     R"(call plugin FindInstances ["/1" "" "/3"])",
     {R"(FindInstances 3 ["/1" "" "/3"])"}},
    {Setting::Plain, "call plugin OnPropertyValue [] [] 0", {"PropertyValue 0 [] [] 0"}},
    {Setting::Plain,
     R"(call plugin OnPropertyValue ["a" "b"] [5 7] 3)",
     {R"(PropertyValue 2 ["a" "b"] [5 7] 3)"}},
    {Setting::Plain,
     R"(call plugin OnPropertyValue ["a" "b" "c"] [5] 1)",
     {R"(PropertyValue 3 ["a" "b" "c"] [5 0 0] 1)"}},
    {Setting::Plain,
     R"(call plugin OnPropertyValue ["a"] [1 2 3] -9)",
     {R"(PropertyValue 1 ["a"] [1] -9)"}},
    // The full structure, replayed as a begin, one instance per entry and an end.
    {Setting::Plain, "call plugin OnAllInstances [] [] []", {"BeginInstance", "EndInstance"}},
    {Setting::Plain,
     R"(call plugin OnAllInstances ["/1" "/2"] ["A" "B"] ["x" "y"])",
     {"BeginInstance", R"(Instance "/1" "A" "x")", R"(Instance "/2" "B" "y")", "EndInstance"}},
    {Setting::Plain,
     R"(call plugin OnAllInstances ["/1" "/2"] ["A"] [])",
     {"BeginInstance", R"(Instance "/1" "A" "")", R"(Instance "/2" "" "")", "EndInstance"}},
    {Setting::JsonStructure,
     R"(call plugin OnAllInstances ["/1"] ["A"] ["x"])",
     {"BeginInstance", R"(Instance "/1" "A" "")", "EndInstance"}},
    {Setting::JsonStructure,
     R"(call plugin OnAllInstances ["/1" "/2"] ["A" "B"] ["x" "y"])",
     {"BeginInstance", "EndInstance"}},
    {Setting::JsonStructure,
     R"(call plugin OnAllInstances ["/1"] [] [])",
     {"BeginInstance", "EndInstance"}},
    {Setting::JsonEmpty,
     R"(call plugin OnAllInstances ["/1" "/2"] ["A" "B"] ["x" "y"])",
     {"BeginInstance", R"(Instance "/1" "A" "x")", R"(Instance "/2" "B" "y")", "EndInstance"}},
    // Transfer requests: a plain download, a data download, and one with an empty data text.
    {Setting::Plain,
     R"(call protocol DownloadFile "http://u" "/tmp/p" "n1")",
     {R"(DownloadFile "http://u" "/tmp/p" "n1")"}},
    {Setting::Plain,
     R"(call protocol DownloadData "http://u" "d=1" "/tmp/p" "n2")",
     {R"(DownloadFile2 "http://u" "/tmp/p" "d=1" "n2")"}},
    {Setting::Plain,
     R"(call protocol DownloadData "http://u" "" "/tmp/p" "n3")",
     {R"(DownloadFile "http://u" "/tmp/p" "n3")"}},
    {Setting::Plain, R"(call protocol CancelDownloadFile "n1")", {R"(CancelDownload "n1")"}},
    {Setting::Plain,
     R"(call protocol UploadFile "http://u" "/tmp/p" "n4")",
     {R"(UploadFile "http://u" "" "/tmp/p" "n4")"}},
    {Setting::Plain,
     R"(call protocol UploadData "http://u" "d" "/tmp/p" "n5" false)",
     {R"(UploadFile "http://u" "d" "/tmp/p" "n5")"}},
    {Setting::Plain,
     R"(call protocol UploadData "http://u" "d" "/tmp/p" "n6" true)",
     {R"(UploadFile "http://u" "d" "/tmp/p" "n6")"}},
    {Setting::Zeda,
     R"(call protocol DownloadFile "http://u" "/tmp/p" "n1")",
     {R"(ZedaDownloadFile "http://u" "/tmp/p" "n1")"}},
    {Setting::Zeda,
     R"(call protocol DownloadData "http://u" "d=1" "/tmp/p" "n2")",
     {R"(ZedaDownloadFile "http://u" "/tmp/p" "n2")"}},
    // Reports that call no host callback: the end of the open and the 2D home request (the
    // viewer's exit notice, whose callback comes a second later, has tests of its own).
    {Setting::Plain, "call open OnComplete 0", {}},
    {Setting::Plain, "call plugin GoHome", {}},
};

// The result becomes the last part of the test's name, where GoogleTest accepts only letters,
// digits and underscores and needs each name to be unique.
const char* SettingName(Setting setting) {
    switch (setting) {
        case Setting::Plain:
            return "Plain";
        case Setting::JsonStructure:
            return "JsonStructure";
        case Setting::JsonEmpty:
            return "JsonEmpty";
        case Setting::Zeda:
            return "Zeda";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new setting is not handled.
    return "";
}

// The open is completed by a case; the cases run after the host's trigger, once loaded.
std::string Scenario(Setting setting) {
    // The script has two blocks. The first answers FileOpen: it keeps the open under the name that
    // the case "call open OnComplete 0" uses later, and reports the load the test waits for. The
    // second starts with SetRenderMode and is left unfinished here, so that the loop can add the
    // cases to it.
    std::string text = R"(include default
on control FileOpen
    keep open $7
    call plugin LoadComplete
end
on control SetRenderMode
    wait 0
)";
    // Each matching step becomes an indented line of the SetRenderMode block, so one trigger from
    // the host runs all cases of the setting in table order.
    for (const ReportCase& c : kCases) {
        if (c.setting == setting) {
            text += std::string("    ") + c.step + "\n";
        }
    }
    // The closing title marks the end of the run. The last plain cases give no callback, so
    // without it there would be nothing to wait for, and a callback they gave by mistake could go
    // unnoticed.
    return text + "    call plugin SetTitle \"end of cases\"\nend\n";
}

// Builds the full record the host should have, in the order in which Scenario writes the steps.
// For JsonStructure the three cases give 3, 2 and 2 lines, which with the closing title makes 8;
// JsonEmpty gives 4 and the title, so 5.
std::vector<std::string> ExpectedLines(Setting setting) {
    std::vector<std::string> lines;
    for (const ReportCase& c : kCases) {
        if (c.setting == setting) {
            for (const char* line : c.lines) {
                lines.push_back(HostLine(kCookie, line));
            }
        }
    }
    // Must match the title that Scenario sends last, because the test waits for this very line.
    lines.push_back(HostLine(kCookie, "SetTitle \"end of cases\""));
    return lines;
}

// Each setting is a test of its own, with a fresh control and viewer, so the cases of one setting
// cannot disturb those of another.
class ReportCaseTest : public RoadTest, public ::testing::WithParamInterface<Setting> {
  protected:
    // The variable belongs to the whole process and would change the structure reports of later
    // tests. Removing it here also covers a test that a failed ASSERT has ended early.
    void TearDown() override { yp::Environment::Unset(kJsonStructure); }
};

TEST_P(ReportCaseTest, EachReportGivesItsHostCallbackLines) {
    const Setting setting = GetParam();
    // Made before the control starts, so that the script is in place when the viewer is launched,
    // and kept to the end because its log is read in the failure messages and the last check.
    support::LaunchEnvironment viewer(Scenario(setting));
    lmlib::QuarnManager* control = StartControl(kCookie);
    ASSERT_NE(control, nullptr);
    // The control is made a 2D one before it is handed over, on the host thread like the other
    // calls to it. Its load is then reported by a callback with another name, which the wait below
    // has to expect.
    if (setting == Setting::Zeda) {
        m_host.Run([control] { control->SetZedaViewControl(); });
    }
    HandOver(control);
    const std::string loaded = setting == Setting::Zeda ? "ZedaLoadComplete" : "LoadComplete";
    ASSERT_TRUE(HostCallbacks::WaitFor(HostLine(kCookie, loaded), kPatience))
        << LogText(viewer.Log());
    // Set only after the load, when the viewer is already running, so these cases also show that
    // the library heeds a value that arrives this late. Plain and Zeda leave the variable alone.
    if (setting == Setting::JsonStructure) {
        yp::Environment::Set(kJsonStructure, "1");
    } else if (setting == Setting::JsonEmpty) {
        // An empty value must act like an unset one: the lines expected for JsonEmpty are the same
        // as those for the plain structure of two entries.
        yp::Environment::Set(kJsonStructure, "");
    }

    // The record is cleared before the trigger, so the callbacks of the load are dropped and none
    // of the cases' callbacks can be lost. The other way round, an early case could be wiped out.
    m_host.Run([control] {
        HostCallbacks::Clear();
        // The script reacts to the call itself; its block does not look at the symbol passed.
        control->SetRenderMode(yu::Symbol("cases"));
    });
    const std::vector<std::string> expected = ExpectedLines(setting);
    // The closing title is the last line to come, so once it is there the record holds the
    // callbacks of the cases before it. If it does not come in time, the viewer's log is printed
    // to show how far the script got.
    ASSERT_TRUE(HostCallbacks::WaitFor(expected.back(), kPatience)) << LogText(viewer.Log());
    // Compares number, order and content, so an extra callback fails the test just as a lacking
    // one does.
    EXPECT_THAT(HostCallbacks::Lines(), ElementsAreArray(expected)) << LogText(viewer.Log());
    // The control is stopped first, since the check after it looks in the log for the viewer's
    // end.
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

// Runs the test once per listed setting, under names that end in the setting, such as
// EachReportGivesItsHostCallbackLines/Zeda.
INSTANTIATE_TEST_SUITE_P(Settings, ReportCaseTest,
                         ::testing::Values(Setting::Plain, Setting::JsonStructure,
                                           Setting::JsonEmpty, Setting::Zeda),
                         [](const ::testing::TestParamInfo<Setting>& setting) {
                             return std::string(SettingName(setting.param));
                         });

}  // namespace
}  // namespace host_test
