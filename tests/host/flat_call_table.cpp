/*
 * Runs rows of flat C calls against a scripted viewer and compares the viewer calls, the result
 * and the host callbacks of each with what the row expects. Connect starts the viewer and the
 * control and waits for the load; ExpectCalls then takes the rows one by one, and TearDown stops
 * both. The calls of one row are cut out of the viewer's log by marks, extra two-way calls whose
 * positions Mark looks up. The count of marks belongs to one viewer's log, so the two must start
 * afresh together. Expected lines are compared through Like, which lets a '*' stand for text that
 * changes from run to run.
 */
#include "flat_call_table.h"

#include <algorithm>
#include <cstdint>

#include <gmock/gmock.h>

#include "lmkapp/embedded_control.h"

namespace host_test {

namespace {

// Calls with this selector are counted as marks and left out of the comparison, so a row that
// expects it could not pass and would also upset the count.
constexpr const char* kMarkSelector = "GetTempDir";

// Every object a function of the tables reaches, each found; the two-way calls answer values of
// their own, and the viewer calls back what the functions hand it.
constexpr const char* kScenario = R"(include default
object scene lmkapp::ShapeScene
object tree lmkapp::Tree
object part lmkapp::Instance
object shape lmkapp::ShapeInstance
object plugin lmkapp::PluginAPI
object selection lmkapp::SelectionIf
object structure lmkapp::Structure
object table lmkapp::AnnoSetTable
object entry lmkapp::AnnoSetTableEntry
object root lmkapp::ComponentNode
object state lmkapp::ViewStateSource
object group lmkapp::PropertyGroupInfo
object orientations lmkapp::Orientations
object box lmkapp::BoundingMarkup
object ball lmkapp::BoundingMarkup
answer world GetFirstShapeScene -> @scene
answer world GetTree -> @tree
answer world GetStructure -> @structure
answer world GetOrientations -> @orientations
answer world GetDisplayLanguages -> ["de" "en"]
answer tree FindInstance -> @part
answer part GetName -> "Bracket"
answer part GetProperty -> "42 kg"
answer scene GetShapeInstance -> @shape true
answer scene CreateBoundingBoxMarkup -> @box
answer scene CreateBoundingSphereMarkup -> @ball
answer shape IsVisible -> true
answer structure GetAnnoSetTable -> @table
answer structure GetRoot -> @root
answer entry GetName -> "Markups"
answer group GetName -> "Mass"
answer group IsLoaded -> true
answer state GetName -> "Exploded"
answer state GetType -> 1
answer view GetOrthographicProjection -> 2.75 true
answer view GetPerspectiveProjection -> 37.5 true
answer view IsPerspective -> true
answer view GetSpinCenter -> (1 2.5 -3)
answer view GetLocation -> (0 -1 0 1 0 0 0 0 1 10 20.5 -30)
answer view GetRendererProgress -> true
answer control GetWebInterface -> @plugin
answer plugin GetSelectionIf -> @selection
answer plugin GetPartLocation -> "part-location" true
answer control GetNumOfViewables -> 13
answer control GetViewableName -> "Sheet 14"
answer control GetNumberOfSheets -> 36
answer control GetCurrentSheet -> 4
answer control SaveScreenGrab -> true
answer control GetBoundingBox -> 1 2 3 4 5 6.5 true
answer control GetBoundingSphere -> 7 8 9 0.5 true
answer control CreatePoint -> "point-1"
answer control CreateComponent -> "component-1"
answer control GetCurrentStepIndex -> 51
answer control GetItemFromCalloutId -> 52
answer control GetItemFromInstance -> 53
answer control GetItemFromPartId -> 55
answer control GetItemNameTag -> "tag-56"
answer control GetItemNumber -> "number-57"
answer control GetItemQty -> 59
answer control GetItemsFromCalloutId -> "items-60"
answer control GetNumberOfItems -> 61
answer control GetNumSequenceSteps -> 62
answer control GetStepName -> "step-63"
answer control GetStepResource -> "resource-64-65"
answer control GetStepResourceCount -> 67
answer control HasAnimation -> true
answer control PauseSequence -> 68
answer webapi GetNumberOfAnnotationSets -> 34
answer webapi GetAnnotationSetName -> "Set 33"
answer webapi GetCurrentSelection -> "selected-1,selected-2"
answer webapi GetInstanceColor -> "ff00ff"
answer webapi GetProfiles -> "default;review"
answer webapi GetAllModelAnnotations -> "note-1,note-2"
answer webapi GetModelAnnotationColor -> "00ff00"
on view GetRendererProgress
    wait 0
    call $0 OnProgress 40
    call $0 OnComplete 0
end
on webapi GetViewables
    wait 0
    call $0 StartViewablesResult $1
    call $0 ViewablesResult "Sheet 1" $1
    call $0 EndViewablesResult $1
end
on world SetDisplayLanguages
    wait 0
    call $1 OnComplete 0
end
on control CaptureScreen
    call $4 OnComplete 0
end
on view SaveImage
    call $4 OnComplete 0
end
on control CreateAnnoSetTableEntry
    call $5 OnComplete 0
end
on table DeleteAnnoSetTableEntry
    wait 0
    call $1 OnComplete 0
end
on table RenameAnnoSetTableEntry
    wait 0
    call $2 OnComplete 1
end
on table SaveAnnoSetTableEntry
    wait 0
    call $1 OnComplete 0
end
on world SetAnnotationSaveEvent
    call $0 OnSaveAnnotation @entry null
end
on structure Visit__IRlmkapp::PropertyGroupInfoVisitor
    call $0 Visit @group
end
on root Visit__IRlmkapp::ViewStateVisitor
    call $0 Visit @state
end
on tree LoadPropertyGroup
    wait 0
    call $1 OnComplete 0
end
on plugin GetAllPropertyValues
    wait 0
    call $3 StartPropertyResult $1
    call $3 PropertyResult "v1:Mass=4" $1
    call $3 EndPropertyResult $1
end
on webapi RegisterTreeObserver
    wait 0
    call $0 OnTreeMappingBegin
    call $0 OnTreeMapping "mapped-1"
    call $0 OnTreeMappingEnd
end
)";

// A window handle as the viewer receives it: a signed 64-bit number, widened by sign extension.
std::string WindowNumber(HWND window) {
    // The step through intptr_t keeps the sign. Where pointers have 32 bits, the handle 0x80000010
    // becomes -2147483632 and not 2147483664.
    return std::to_string(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(window)));
}

// Only the presence of the option counts, not the value after the equals sign. Connect uses the
// answer to decide whether it can know the parent window's number.
bool SplitWindow(const Params& params) {
    for (const auto& [name, value] : params) {
        if (name == "configoptions" && value.find("splitwindow=") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The pattern comes first and the text under test second; swapped, a '*' in the expected line
// would be taken literally.
MATCHER_P(IsLike, pattern, "is like " + ::testing::PrintToString(pattern)) {
    return Like(pattern, arg);
}

// One matcher is made per line, in the same order, so the array comparison still checks the count
// and the order of the lines.
std::vector<::testing::Matcher<std::string>> Patterns(const std::vector<std::string>& lines) {
    std::vector<::testing::Matcher<std::string>> patterns;
    for (const std::string& line : lines) {
        patterns.push_back(IsLike(line));
    }
    return patterns;
}

}  // namespace

// Walks both strings once and goes back only to the latest '*'. Earlier ones need no second try,
// since whatever they could take in addition the latest can take as well. The whole text must
// match, so an empty pattern matches only an empty text.
bool Like(const std::string& pattern, const std::string& text) {
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        // This test comes before the comparison of characters, so a '*' in the pattern is a
        // wildcard even where the text has a '*' too.
        if (p < pattern.size() && pattern[p] == '*') {
            // The run starts out empty: the place of the '*' and the current text position are
            // kept, to be taken up again on a mismatch.
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            // The latest '*' takes one character more and the rest of the pattern starts over.
            // With "a*bc" on "abbc", the first b matches, c fails against the second b, and the
            // retry from there matches "bc".
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // The text is used up, and a '*' may stand for nothing: "ab*" matches "ab". Anything else left
    // in the pattern means no match.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// The control is stopped first, as its viewer is expected to end with it, and the viewer object
// goes last because Log() reads from it. The control is null if the test did not connect or the
// start failed.
void FlatCallTest::TearDown() {
    if (m_control != nullptr) {
        EXPECT_TRUE(Stop(m_control));
        EXPECT_TRUE(ViewerEnded(Log())) << LogText(Log());
    }
    m_viewer.reset();
}

// A null result does not always mean that nothing runs: if only the load fails, m_control stays
// set, so that TearDown still stops it.
ctrlHandle FlatCallTest::Connect(void* cookie, HandOverFunction handOver, const char* windowName,
                                 const Params& params) {
    // The viewer must exist before anything that can fail, since the failure messages below read
    // its log.
    m_viewer = std::make_unique<support::LaunchEnvironment>(kScenario);
    m_cookie = cookie;
    // Marks are counted from the start of a log, and this viewer's log is new.
    m_marks = 0;
    m_control = StartControl(cookie, params);
    if (m_control == nullptr) {
        ADD_FAILURE() << "no control";
        return nullptr;
    }
    const HWND window = CreateHostWindow(m_host);
    // The hand-over gives 0 even when it works, so its result cannot tell success. That is shown
    // by the load's completion and its last progress report.
    const ctrlBool handed = m_host.Run(
        [this, handOver, window, windowName] { return handOver(m_control, window, windowName); });
    EXPECT_EQ(handed, 0) << "the notice gives false";
    // The load's own progress is the last it reports.
    if (!LoadCompleted(cookie) ||
        !HostCallbacks::WaitFor(ReportOf("LoadProgressChanged 100"), kPatience)) {
        ADD_FAILURE() << "no load complete\n" << LogText(Log());
        return nullptr;
    }
    // The viewer's window is made in the host's window, or in its first pane, under the name.
    const std::string parent = "world CreateParentWindow__Im__IS__Ib " +
                               (SplitWindow(params) ? "*" : WindowNumber(window)) + " \"" +
                               windowName + "\" true";
    // The call is searched for among all those of the start-up, whose other entries do not matter
    // here. Without a split window the handle must be the host window's own number; with one, the
    // parent is a pane whose handle is not known here, so a '*' takes its place.
    const std::vector<std::string> calls = support::CallTexts(Log());
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [&parent](const std::string& call) { return Like(parent, call); }))
        << parent << "\n"
        << LogText(Log());
    // Drops the callbacks of the start-up and the load, so a test begins with an empty list.
    HostCallbacks::Clear();
    return m_control;
}

std::string FlatCallTest::ReportOf(const std::string& kindAndValues) const {
    return HostLine(m_cookie, kindAndValues);
}

// The mark is answered after every call that the host sent before it, and the viewer's calls
// back made on its way meanwhile have reached the host.
std::size_t FlatCallTest::Mark() {
    // If the manager or its embedded control is gone, no call is made, and the wait below reports
    // the absent mark.
    m_host.Run([this] {
        const auto& manager = m_control->GetLmPluginManager();
        if (manager && manager->GetEmbeddedControl()) {
            manager->GetEmbeddedControl()->GetTempDir();
        }
    });
    // Counted before the wait, so the first mark waits for one such call in the log, the second
    // for two.
    ++m_marks;
    if (!Log().WaitForCall(kMarkSelector, kPatience, m_marks)) {
        ADD_FAILURE() << "mark " << m_marks << " not in the log\n" << LogText(Log());
        return 0;
    }
    const auto calls = Log().Calls();
    int seen = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // The count rises only on calls with the mark's selector, because the left side is tested
        // first. With marks at positions 10 and 14 and m_marks at 2, the result is 14.
        if (support::SelectorMatches(calls[i].selector, kMarkSelector) && ++seen == m_marks) {
            return i;
        }
    }
    return calls.size();
}

// The rows share one control, so what one row changes is still in force for the next, and their
// order can matter.
void FlatCallTest::ExpectCalls(const std::vector<FlatCase>& cases) {
    for (const FlatCase& flat : cases) {
        SCOPED_TRACE(flat.function);
        const std::size_t begin = Mark() + 1;
        // Taken after the first mark, so that callbacks which the previous row left on their way,
        // and which that mark brought in, are not charged to this row.
        const std::size_t reportsBefore = HostCallbacks::Lines().size();
        const std::string result = m_host.Run([this, &flat] { return flat.call(m_control); });
        // What the host sends while it takes the viewer's calls back during the first mark comes
        // before the second; reports of later turns of the host's queue are waited for.
        Mark();
        // Suppose the opening mark is at 20, the function's calls at 21 and 22, the next mark at
        // 23, a call that a callback caused at 24 and this mark at 25. The range then runs from 21
        // to 24, and without the mark inside it leaves 21, 22 and 24.
        const std::size_t end = Mark();
        // The result is not looked at: a report that fails to come shows up in the comparison
        // below, which prints both lists.
        HostCallbacks::WaitForCount(reportsBefore + flat.reports.size(), kPatience);

        std::vector<std::string> calls;
        const auto logged = Log().Calls();
        // After a mark that was not found, end is 0 and the loop takes nothing; the failure has
        // been recorded by then.
        for (std::size_t i = begin; i < end && i < logged.size(); ++i) {
            if (!support::SelectorMatches(logged[i].selector, kMarkSelector)) {
                calls.push_back(support::CallText(logged[i]));
            }
        }
        std::vector<std::string> expectedReports;
        for (const std::string& report : flat.reports) {
            expectedReports.push_back(ReportOf(report));
        }
        const auto lines = HostCallbacks::Lines();
        // Takes every line since the count was noted, so a surplus callback fails the row as well.
        // The callbacks must not be cleared in between, or the start would lie past the end.
        const std::vector<std::string> reports(
            lines.begin() + static_cast<std::ptrdiff_t>(reportsBefore), lines.end());

        EXPECT_THAT(calls, ::testing::ElementsAreArray(Patterns(flat.viewerCalls)));
        EXPECT_EQ(result, flat.result);
        EXPECT_THAT(reports, ::testing::ElementsAreArray(Patterns(expectedReports)));
    }
}

}  // namespace host_test
