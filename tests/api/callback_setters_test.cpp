// The 87 callback setters as one table: what each returns for a function and for null, that null
// keeps the earlier function and a later function replaces it, and that the function a setter
// stores is the one its report reaches, with the report's values. The reports are made on a
// live control's report interface, as its plug-in manager makes them. The slots belong to the
// process, so this suite has a process of its own.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include <gmock/gmock.h>

#include "host/facade/quarn_manager.h"
#include "quarnif.h"
#include "session/recording_plugin_manager.h"
#include "support/c_value.h"
#include "support/launch_environment.h"
#include "support/loop_thread.h"

namespace {

using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;

// An upper limit and not a delay: each wait that uses it ends as soon as its condition holds, so a
// passing run doesn't spend it. A wait that runs out shows as a failed expectation and doesn't
// hang the suite.
constexpr std::chrono::seconds kPatience{30};

// The value is only compared as a number and is not dereferenced here. The hooks write it in
// decimal, so 0xcb5 appears as 3253 in every line, and Expected() writes the same constant. A
// callback that got another cookie would therefore fail the comparison.
void* const kCookie = reinterpret_cast<void*>(0xcb5);

// What the host functions received, one line each: "f SelectInstance 3253 \"/s\"".
class Received {
  public:
    // Hooks call this from whichever thread makes the callback, while the test thread waits in
    // Take(), so the list is touched only under the mutex.
    static void Add(const std::string& line) {
        {
            const std::lock_guard<std::mutex> lock(s_mutex);
            s_lines.push_back(line);
        }
        // Notified after the inner block has released the mutex, so a woken Take() can lock it at
        // once and doesn't block again on the thread that notifies.
        s_changed.notify_all();
    }
    // The lines so far, or once there are at least count of them, taken off.
    static Lines Take(std::size_t count) {
        // The lock covers both the wait and the swap, so no line can slip in between the check and
        // the taking. With count 0 the condition holds at once and nothing is waited for.
        std::unique_lock<std::mutex> lock(s_mutex);
        // The result of the wait is dropped on purpose of the return value: after a timeout the
        // lines that did come are returned. If two are expected and one came, the caller compares
        // one line with two and the failure shows which is missing.
        s_changed.wait_for(lock, kPatience, [count] { return s_lines.size() >= count; });
        // Swapping with an empty list leaves the shared one empty, so the next report starts from
        // nothing and a line is not counted for two reports.
        Lines lines;
        lines.swap(s_lines);
        return lines;
    }

  private:
    // The state is static because the hooks are plain function pointers whose only context is the
    // control's cookie; they have no object to reach a list through. One list therefore serves all
    // kinds, and the kind in each line tells them apart.
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_changed;
    static inline Lines s_lines;
};

using support::CValue;

// The reports of the table give lists of one entry.
std::string CValue(const char** texts) {
    // Reads the first entry without looking at a count, so the list must hold at least one. The
    // count is a value of its own in the callback: a find of "/found-1" is written as 1
    // ["/found-1"]. These overloads must stand before Hook, because argument-dependent lookup
    // finds nothing for pointers to built-in types.
    return "[" + CValue(texts[0]) + "]";
}
// Two steps of indirection: the array holds pointers to the numbers, so numbers[0] is the address
// of the first one. The property value row with 17 gives [17].
std::string CValue(int** numbers) {
    return "[" + std::to_string(*numbers[0]) + "]";
}

// Left undefined, so a setter that doesn't take exactly one function fails to compile. The
// specialization ignores the setter's result and takes out the type of the function pointer it
// accepts.
template <class Setter>
struct SetterTraits;
template <class Result, class Function>
struct SetterTraits<Result(QUARNIF_CALL*)(Function)> {
    using Stored = Function;
};

// The kind a setter's functions write in their lines.
template <auto Setter>
inline const char* g_kind = "";

// A host function for the setter's kind; the two marks make two functions of one kind.
template <auto Setter, char Mark, class Function = typename SetterTraits<decltype(Setter)>::Stored>
struct Hook;
// Takes the callback's value types apart from the setter's own signature, so no hook has to be
// written by hand. It matches only callbacks that return nothing and take the cookie first; any
// other shape fails to compile.
template <auto Setter, char Mark, class... Values>
struct Hook<Setter, Mark, void(QUARNIF_CALL*)(void*, Values...)> {
    // Static and with the interface's calling convention, so that its address has exactly the type
    // the setter takes. The values are turned into text during the call, so pointers among them
    // need not stay valid afterwards.
    static void QUARNIF_CALL Call(void* cookie, Values... values) {
        // Each value is added with one space before it, in the order of the parameters. The
        // select-instance row with mark f becomes: f SelectInstance 3253 "/selected". A callback
        // without values ends after the cookie with no trailing space, and Expected() must build
        // its lines the same way.
        std::string line = std::string(1, Mark) + " " + g_kind<Setter> + " " +
                           std::to_string(reinterpret_cast<std::uintptr_t>(cookie));
        ((line += " " + CValue(values)), ...);
        Received::Add(line);
    }
};

// What the setter returns. Stored tells whether a function was given, so null gives false; True
// gives true for null as well; Nothing is a setter without a result, written as "-".
enum class Gives { Stored, True, Nothing };

// How the report reaches the function: before it returns, in a later turn of the control's
// queue, or only on a control that shows 2D illustrations.
enum class Made { Now, Later, On2DControl };

// One row of the table with the types erased. The setters and their callbacks have many different
// signatures, and the function members hide these so that one loop can run every kind.
struct SetterCase {
    // The same text that the hooks of this setter write, so it both names the row in failures and
    // is part of the expected lines.
    const char* kind;
    Gives gives;
    // Calls the setter with the function of the mark ('f' or 'g'), or with null for 0; what it
    // returned ("-" for nothing).
    std::function<std::string(char)> set;
    // Makes the kind's report on a control's report interface.
    std::function<void(LmPluginActions&)> report;
    // An empty string stands for a call that brings no values, which is different from an empty
    // list, which would mean no call at all. The two marker kinds have two entries because their
    // report makes two calls.
    Lines values;  // what the function receives after the cookie, a line per call
    Made made;
};

// Builds a row from the setter's address. The callback type, both hooks and the form of the result
// follow from that address, so a row states only the kind, the result, the report and the values.
template <auto Setter>
SetterCase Kind(const char* kind, Gives gives, std::function<void(LmPluginActions&)> report,
                Lines values, Made made = Made::Now) {
    // The name is a variable per setter, shared by its f and g hooks. It is set while the table is
    // built, so Cases() must run before a hook is called; otherwise the line would carry an empty
    // kind.
    g_kind<Setter> = kind;
    using Stored = typename SetterTraits<decltype(Setter)>::Stored;
    // Captures nothing, since the setter is a template argument. That keeps it independent of the
    // locals of this function, which are gone when the test calls it.
    auto set = [](char mark) {
        // The marks select two separate instantiations, so the stored functions differ and the
        // mark in a line tells which one was called. Any mark other than f and g gives null; the
        // test uses 0.
        const Stored function = mark == 'f'   ? &Hook<Setter, 'f'>::Call
                                : mark == 'g' ? &Hook<Setter, 'g'>::Call
                                              : nullptr;
        // The result type is found without calling the setter. The choice must be made at compile
        // time, because a void result can't be passed to CValue() and the other branch would not
        // compile.
        if constexpr (std::is_void_v<decltype(Setter(function))>) {
            Setter(function);
            return std::string("-");
        } else {
            return CValue(Setter(function));
        }
    };
    return {kind, gives, set, std::move(report), std::move(values), made};
}

yu::Symbol T(const char* text) {
    return yu::Symbol(text);
}

// The order of the rows matters, since the test runs them in sequence on one control. The values
// are listed as the callback receives them, which can differ from the report: DownloadFile2 is
// reported with the data before the path and received with the path first, and ZedaDownloadFile
// does not receive the data.
std::vector<SetterCase> Cases() {
    using A = LmPluginActions&;
    // Short names that keep the rows narrow: b for setters whose result tells a function from
    // null, n for those without a result, t for those that give true either way.
    const Gives b = Gives::Stored;
    const Gives n = Gives::Nothing;
    const Gives t = Gives::True;
    return {
        Kind<&ctrlActiveViewChangedCB>("ActiveViewChanged", n,
                                       [](A a) { a.OnActiveViewChanged(true); }, {"true"}),
        Kind<&ctrlAddOrientationCB>("AddOrientation", b,
                                    [](A a) { a.OnAddOrientation(T("Top"), T("USR")); },
                                    {"\"Top\" \"USR\""}),
        Kind<&ctrlAnimationProgressCB>("AnimationProgress", n,
                                       [](A a) { a.OnAnimationProgress(42); }, {"42"}),
        Kind<&ctrlAnimationStateChangedCB>("AnimationStateChanged", n,
                                           [](A a) { a.OnAnimationStateChanged(T("playing")); },
                                           {"\"playing\""}),
        Kind<&ctrlAnnotationEventCB>(
            "AnnotationEvent", b,
            [](A a) { a.OnAnnotationEvent(T("CREATE_ANNOTATION"), T("note-1"), true); },
            {"\"CREATE_ANNOTATION\" \"note-1\" true"}),
        Kind<&ctrlAnnotationEventsCB>(
            "AnnotationEvents", b,
            [](A a) { a.OnAnnotationEvents(T("RENAME_ANNOTATION"), T("old"), T("new"), 7); },
            {"\"RENAME_ANNOTATION\" \"old\" \"new\" 7"}),
        Kind<&ctrlAnnotationsLoadedCB>("AnnotationsLoaded", n,
                                       [](A a) { a.OnAnnotationsLoaded(false); }, {"false"}),
        Kind<&ctrlBeginFindInstanceCB>("BeginFindInstance", b, [](A a) { a.OnBeginFindInstance(); },
                                       {""}),
        Kind<&ctrlBeginGroupPropertiesCB>("BeginGroupProperties", b,
                                          [](A a) { a.OnBeginGroupProperties(); }, {""}),
        Kind<&ctrlBeginInstanceCB>("BeginInstance", b, [](A a) { a.OnBeginInstance(); }, {""}),
        Kind<&ctrlBeginOrientationCB>("BeginOrientation", b, [](A a) { a.OnBeginOrientation(); },
                                      {""}),
        Kind<&ctrlBeginSelectCB>("BeginSelect", b, [](A a) { a.OnBeginSelect(); }, {""}),
        Kind<&ctrlBeginViewStateCB>("BeginViewState", b, [](A a) { a.OnBeginViewState(); }, {""}),
        Kind<&ctrlBoundingBoxUpdateCB>("BoundingBoxUpdate", n,
                                       [](A a) { a.OnBoundingBoxUpdate(3, 1, 2, 3, 4.5, 5, 6); },
                                       {"3 1 2 3 4.5 5 6"}),
        Kind<&ctrlCalloutHitCB>("CalloutHit", n, [](A a) { a.CalloutHit(2, T("callout-1")); },
                                {"2 \"callout-1\""}),
        Kind<&ctrlCancelDownloadCB>("CancelDownload", t,
                                    [](A a) { a.CancelDownload(T("download-1")); },
                                    {"\"download-1\""}),
        Kind<&ctrlCaptureViewCB>("CaptureView", n, [](A a) { a.OnCaptureView(T("ok"), 8); },
                                 {"\"ok\" 8"}),
        Kind<&ctrlClearPreSelectionCB>("ClearPreSelection", b, [](A a) { a.OnClearPreSelection(); },
                                       {""}),
        Kind<&ctrlCurrentSelectionCB>("CurrentSelection", b,
                                      [](A a) { a.OnCurrentSelection(T("/a,/b"), 9); },
                                      {"\"/a,/b\" 9"}),
        Kind<&ctrlCustomButtonClickCB>("CustomButtonClick", b,
                                       [](A a) { a.OnCustomButtonClick(T("button-1")); },
                                       {"\"button-1\""}),
        Kind<&ctrlDeSelectAllCB>("DeSelectAll", b, [](A a) { a.OnDeSelectAll(); }, {""}),
        Kind<&ctrlDeSelectCB>("DeSelect", b, [](A a) { a.OnDeSelect(T("deselected")); },
                              {"\"deselected\""}),
        Kind<&ctrlDeSelectInstanceCB>("DeSelectInstance", b,
                                      [](A a) { a.OnDeSelectInstance(T("/deselected")); },
                                      {"\"/deselected\""}),
        Kind<&ctrlDeSelectItemCB>("DeSelectItem", b,
                                  [](A a) { a.OnDeSelectItem(T("item-1"), T("kit-1")); },
                                  {"\"item-1\" \"kit-1\""}),
        Kind<&ctrlDoActionCB>("DoAction", b, [](A a) { a.DoAction(); }, {""}),
        Kind<&ctrlDownloadFile2CB>(
            "DownloadFile2", t,
            [](A a) { a.DownloadFile(T("http://u/2"), T("data"), T("/p/2"), T("name-2")); },
            {"\"http://u/2\" \"/p/2\" \"data\" \"name-2\""}),
        Kind<&ctrlDownloadFileCB>(
            "DownloadFile", t,
            [](A a) { a.DownloadFile(T("http://u/1"), T(""), T("/p/1"), T("name-1")); },
            {"\"http://u/1\" \"/p/1\" \"name-1\""}),
        Kind<&ctrlEditRLNoteCB>(
            "EditRLNote", b, [](A a) { a.OnEditRLNote(5, T("title"), T("note"), 1, -2, 300, 400); },
            {"5 \"title\" \"note\" 1 -2 300 400"}),
        Kind<&ctrlEndFindInstanceCB>("EndFindInstance", b, [](A a) { a.OnEndFindInstance(); },
                                     {""}),
        Kind<&ctrlEndGroupPropertiesCB>("EndGroupProperties", b,
                                        [](A a) { a.OnEndGroupProperties(); }, {""}),
        Kind<&ctrlEndInstanceCB>("EndInstance", b, [](A a) { a.OnEndInstance(); }, {""}),
        Kind<&ctrlEndOrientationCB>("EndOrientation", b, [](A a) { a.OnEndOrientation(); }, {""}),
        Kind<&ctrlEndRequestPropertiesCB>("EndRequestProperties", b,
                                          [](A a) { a.OnEndRequestProperties(10); }, {"10"}),
        Kind<&ctrlEndRequestViewablesCB>("EndRequestViewables", b,
                                         [](A a) { a.OnEndViewables(11); }, {"11"}),
        Kind<&ctrlEndSelectCB>("EndSelect", b, [](A a) { a.OnEndSelect(); }, {""}),
        Kind<&ctrlEndViewStateCB>("EndViewState", b, [](A a) { a.OnEndViewState(); }, {""}),
        Kind<&ctrlFileChangedCB>("FileChanged", n,
                                 [](A a) { a.FileChanged(true, T("file"), T("#fragment")); },
                                 {"true \"file\" \"#fragment\""}),
        Kind<&ctrlFindInstanceCB>("FindInstance", b, [](A a) { a.OnFindInstance(T("/found")); },
                                  {"\"/found\""}),
        Kind<&ctrlFindInstancesCB>("FindInstances", b,
                                   [](A a) { a.OnFindInstances({T("/found-1")}); },
                                   {"1 [\"/found-1\"]"}),
        Kind<&ctrlHsHitCB>("HsHit", n,
                           [](A a) { a.HsHit(1, 12, T("object"), T("link"), T("label")); },
                           {"1 12 \"object\" \"link\" \"label\""}),
        Kind<&ctrlInitFinishedCB>("InitFinished", b, [](A a) { a.OnInitFinished(); }, {""}),
        Kind<&ctrlInstanceCB>("Instance", b,
                              [](A a) { a.OnInstance(T("/instance"), T("name"), T("details")); },
                              {"\"/instance\" \"name\" \"details\""}),
        Kind<&ctrlLaunchUrlCB>("LaunchUrl", b,
                               [](A a) { a.OnLaunchUrl(T("http://a.example"), T("_blank"), 13); },
                               {"\"http://a.example\" \"_blank\" 13"}),
        Kind<&ctrlLoadCompleteCB>("LoadComplete", b, [](A a) { a.OnLoadComplete(); }, {""}),
        Kind<&ctrlLoadProgressChangedCB>("LoadProgressChanged", n,
                                         [](A a) { a.OnLoadProgressChanged(14); }, {"14"}),
        Kind<&ctrlMouseHoverCB>("MouseHover", n, [](A a) { a.OnMouseHover(15, 16, T("/hovered")); },
                                {"15 16 \"/hovered\""}),
        Kind<&ctrlObjectHitCB>("ObjectHit", n, [](A a) { a.ObjectHit(3, T("object-2")); },
                               {"3 \"object-2\""}),
        Kind<&ctrlPickPositionCB>("PickPosition", n, [](A a) { a.OnPickPosition(1.5, -2.5, 3.25); },
                                  {"1.5 -2.5 3.25"}),
        Kind<&ctrlPreSelectedInstanceCB>("PreSelectedInstance", b,
                                         [](A a) { a.OnPreSelectedInstance(T("/pre")); },
                                         {"\"/pre\""}),
        Kind<&ctrlPropertyGroupCB>(
            "PropertyGroup", b, [](A a) { a.OnPropertyGroup(T("Mass"), true); }, {"\"Mass\" true"}),
        Kind<&ctrlPropertyGroupLoadedCB>("PropertyGroupLoaded", b,
                                         [](A a) { a.OnPropertyGroupLoaded(T("Cost"), false); },
                                         {"\"Cost\" false"}),
        Kind<&ctrlPropertyValueCB>("PropertyValue", n,
                                   [](A a) { a.OnPropertyValue({T("value-1")}, {17}, 18); },
                                   {"1 [\"value-1\"] [17] 18"}),
        Kind<&ctrlPropertyValuesCB>("PropertyValues", n,
                                    [](A a) { a.OnPropertyValues(T("{\"a\":1}")); },
                                    {"\"{\\\"a\\\":1}\""}),
        Kind<&ctrlRemoveOrientationCB>("RemoveOrientation", b,
                                       [](A a) { a.OnRemoveOrientation(T("Side"), T("DEF")); },
                                       {"\"Side\" \"DEF\""}),
        Kind<&ctrlRequestPropertiesCB>("RequestProperties", b,
                                       [](A a) { a.OnRequestProperties(T("i1:Mass=4"), 19); },
                                       {"\"i1:Mass=4\" 19"}),
        Kind<&ctrlRequestViewablesCB>("RequestViewables", b,
                                      [](A a) { a.OnViewables(T("Sheet 1"), 20); },
                                      {"\"Sheet 1\" 20"}),
        Kind<&ctrlRMBCB>("RMB", n, [](A a) { a.OnRMB(21, -22); }, {"21 -22"}),
        Kind<&ctrlSaveScreenShotCB>("SaveScreenShot", b,
                                    [](A a) { a.OnSaveScreenShot(true, T("/tmp/shot.png")); },
                                    {"true \"/tmp/shot.png\""}),
        Kind<&ctrlSelectAnnotationCB>(
            "SelectAnnotation", n, [](A a) { a.OnSelectAnnotation(T("note-2")); }, {"\"note-2\""}),
        Kind<&ctrlSelectCB>("Select", b, [](A a) { a.OnSelect(T("selected")); }, {"\"selected\""}),
        Kind<&ctrlSelectInstanceCB>("SelectInstance", b,
                                    [](A a) { a.OnSelectInstance(T("/selected")); },
                                    {"\"/selected\""}),
        Kind<&ctrlSelectItemCB>("SelectItem", b,
                                [](A a) { a.OnSelectItem(T("item-2"), T("kit-2")); },
                                {"\"item-2\" \"kit-2\""}),
        Kind<&ctrlSetDisplayLanguageCB>("SetDisplayLanguage", n,
                                        [](A a) { a.OnSetDisplayLanguage(T("fail"), 23); },
                                        {"\"fail\" 23"}),
        Kind<&ctrlSetStatusTextCB>("SetStatusText", b, [](A a) { a.SetStatusText(T("50%")); },
                                   {"\"50%\""}),
        Kind<&ctrlSetTitleCB>("SetTitle", b, [](A a) { a.OnSetTitle(T("Pump")); }, {"\"Pump\""}),
        Kind<&ctrlShowExportRedLiningDialogCB>("ShowExportRedLiningDialog", b,
                                               [](A a) { a.OnShowExportRedLiningDialog(); }, {""}),
        Kind<&ctrlShowImportRedLiningDialogCB>("ShowImportRedLiningDialog", b,
                                               [](A a) { a.OnShowImportRedLiningDialog(); }, {""}),
        Kind<&ctrlShowSearchDialogCB>("ShowSearchDialog", b, [](A a) { a.OnShowSearchDialog(); },
                                      {""}),
        Kind<&ctrlSphereUpdateCB>("SphereUpdate", n, [](A a) { a.OnSphereUpdate(4, 1, 2, 3, 0.5); },
                                  {"4 1 2 3 0.5"}),
        Kind<&ctrlStartRequestPropertiesCB>("StartRequestProperties", b,
                                            [](A a) { a.OnStartRequestProperties(24); }, {"24"}),
        Kind<&ctrlStartRequestViewablesCB>("StartRequestViewables", b,
                                           [](A a) { a.OnStartViewables(25); }, {"25"}),
        Kind<&ctrlStepAcknowledgmentCB>("StepAcknowledgment", n,
                                        [](A a) { a.OnStepAcknowledgment(26); }, {"26"}),
        Kind<&ctrlStepDescriptionCB>("StepDescription", n, [](A a) { a.OnStepDescription(); },
                                     {""}),
        Kind<&ctrlStepEnterCB>("StepEnter", n, [](A a) { a.OnStepEnter(27); }, {"27"}),
        Kind<&ctrlStepExitCB>("StepExit", n, [](A a) { a.OnStepExit(28); }, {"28"}),
        Kind<&ctrlStepTitleCB>("StepTitle", n, [](A a) { a.OnStepTitle(); }, {""}),
        Kind<&ctrlStructureEditCompleteCB>("StructureEditComplete", n,
                                           [](A a) { a.OnStructureEditComplete(true); }, {"true"}),
        Kind<&ctrlTreeMappingCB>("TreeMapping", b, [](A a) { a.OnTreeMapping(T("mapped"), 29); },
                                 {"\"mapped\" 29"}),
        Kind<&ctrlTreeMappingMarkerCB>("TreeMappingMarker", b,
                                       [](A a) {
                                           // Begin and end go to the same slot and differ only in
                                           // the first value, 1 for begin and 0 for end, with the
                                           // same number 30 after it. Both are made in one report,
                                           // so the expected lines also check their order.
                                           a.OnTreeMappingBegin(30);
                                           a.OnTreeMappingEnd(30);
                                       },
                                       {"1 30", "0 30"}),
        Kind<&ctrlTreeUpdateCB>("TreeUpdate", b, [](A a) { a.OnTreeUpdate(T("updated"), 31); },
                                {"\"updated\" 31"}),
        Kind<&ctrlTreeUpdateMarkerCB>("TreeUpdateMarker", b,
                                      [](A a) {
                                          // As with the tree mapping marker, one slot gets both
                                          // calls: 1 32 for the begin and then 0 32 for the end.
                                          a.OnTreeUpdateBegin(32);
                                          a.OnTreeUpdateEnd(32);
                                      },
                                      {"1 32", "0 32"}),
        Kind<&ctrlUploadFileCB>(
            "UploadFile", t,
            [](A a) { a.UploadFile(T("http://u/3"), T("data-3"), T("/p/3"), T("name-3"), false); },
            {"\"http://u/3\" \"data-3\" \"/p/3\" \"name-3\""}),
        Kind<&ctrlViewableLoadedCB>("ViewableLoaded", n, [](A a) { a.OnViewableLoaded(33, true); },
                                    {"33 true"}),
        Kind<&ctrlViewStateCB>("ViewState", b,
                               [](A a) { a.OnViewState(T("Exploded"), T("EXPLODE_STATE")); },
                               {"\"Exploded\" \"EXPLODE_STATE\""}),
        // The termination's callback comes a while after the notice.
        Kind<&ctrlQuarnTerminatingCB>(
            "QuarnTerminating", b, [](A a) { a.OnTavrinTerminating(); }, {""}, Made::Later),
        // The 2D kinds last: the control stays a 2D one once it is.
        Kind<&ctrlZedaDownloadFileCB>(
            "ZedaDownloadFile", t,
            [](A a) { a.DownloadFile(T("http://u/4"), T("data-4"), T("/p/4"), T("name-4")); },
            {"\"http://u/4\" \"/p/4\" \"name-4\""}, Made::On2DControl),
        Kind<&ctrlZedaLoadCompleteCB>(
            "ZedaLoadComplete", b, [](A a) { a.OnLoadComplete(); }, {""}, Made::On2DControl),
    };
}

// A plug-in manager that keeps the report interface the control hands it at its start-up.
class ReportedManager : public lmplugin::RecordingLmPluginManager {
  public:
    // Set in the constructor, so the answer is in place before the control can make its first call
    // to the manager.
    ReportedManager() { Answer().flag = true; }

    bool Attach(LmPluginActions* owner, HWND window, const yu::Symbol& windowName,
                const yu::Symbol& windowId) override {
        // A promise can be fulfilled only once and a second set_value throws, so a repeated attach
        // keeps the first owner. Each call still goes on to the base class, whose result is the
        // answer.
        if (!m_attached) {
            m_attached = true;
            m_owner.set_value(owner);
        }
        return RecordingLmPluginManager::Attach(owner, window, windowName, windowId);
    }

    // May be called once per manager, because a second get_future on the same promise throws. The
    // fixture makes a new manager for each test and calls this once in SetUp().
    std::future<LmPluginActions*> Owner() { return m_owner.get_future(); }

  private:
    bool m_attached = false;
    std::promise<LmPluginActions*> m_owner;
};

// Two threads take part: the test thread waits and compares, and every call to the control
// interface goes through m_host.Run(), so the control is created, used and stopped on one thread.
class CallbackSettersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::future<LmPluginActions*> owner = m_manager->Owner();
        // The manager is put in during the same turn of the loop that creates the control, so no
        // other work of that thread comes between. The start-up then attaches this manager, and
        // that is how the report interface reaches the test.
        m_control = m_host.Run([this] {
            ctrlHandle control = ctrlStarted(kCookie, nullptr, 0);
            // A failed start is passed on as a null handle, so that the assertion is made in
            // SetUp() itself, where it ends the set-up.
            if (control != nullptr) {
                control->GetLmPluginManager() = m_manager;
            }
            return control;
        });
        ASSERT_NE(m_control, nullptr);
        // The start-up hands the control to its manager once the viewer process runs; the
        // manager here needs no window.
        m_host.Run([this] { ctrlWindowCreated(m_control, nullptr, "setters"); });
        // Checked before get(), which would otherwise block without limit if the manager were not
        // attached.
        ASSERT_EQ(owner.wait_for(kPatience), std::future_status::ready);
        // A borrowed pointer to the control's interface. Nothing here uses it after TearDown() has
        // stopped the control.
        m_reports = owner.get();
    }

    void TearDown() override {
        // GoogleTest runs TearDown() also after a fatal failure in SetUp(), so there may be no
        // control to stop.
        if (m_control != nullptr) {
            EXPECT_TRUE(m_host.Run([this] { return ctrlStopped(m_control) != 0; }));
        }
        // Waits for the viewer's log to show its end before the launch environment is destroyed.
        // Either of the two kinds of line is enough.
        EXPECT_TRUE(m_viewer.Log()
                        .WaitForLine(
                            [](const support::LogLine& line) {
                                return line.kind == "exit" || line.kind == "end";
                            },
                            kPatience)
                        .has_value());
    }

    // Makes the report on the control's thread; what the host functions received by the time
    // it returned, or, for a report whose callback comes later, once as many lines as expected
    // have come.
    Lines Report(const SetterCase& setter, const Lines& expected) {
        // The row is captured by reference, which is sound because Run() returns only after the
        // report has been made.
        m_host.Run([this, &setter] { setter.report(*m_reports); });
        // For the other reports the count is 0, so a missing callback fails at once and not after
        // the full wait. Whatever is in the list is returned, so a surplus line fails as well.
        return Received::Take(setter.made == Made::Later ? expected.size() : 0);
    }

    std::string Set(const SetterCase& setter, char mark) {
        return m_host.Run([&setter, mark] { return setter.set(mark); });
    }

    // Declared first and so destroyed last: members go in reverse order, and the environment
    // outlives the host thread and the manager.
    support::LaunchEnvironment m_viewer;
    support::LoopThread m_host;
    // The fixture keeps its own reference beside the one given to the control, so the manager and
    // its promise stay alive after the control lets go of it.
    yu::SmartPtr<ReportedManager> m_manager{new ReportedManager()};
    ctrlHandle m_control = nullptr;
    LmPluginActions* m_reports = nullptr;
};

// The lines that the function of the mark must have received for the case.
Lines Expected(const SetterCase& setter, char mark) {
    // Repeats the format of Hook::Call() and must change together with it. For mark g the tree
    // mapping marker gives two lines: g TreeMappingMarker 3253 1 30 and g TreeMappingMarker 3253 0
    // 30.
    Lines lines;
    for (const std::string& values : setter.values) {
        std::string line = std::string(1, mark) + " " + setter.kind + " " +
                           std::to_string(reinterpret_cast<std::uintptr_t>(kCookie));
        lines.push_back(values.empty() ? line : line + " " + values);
    }
    return lines;
}

// Two passes over the table. The empty slots must be checked for all kinds before the first setter
// runs, because null doesn't clear a slot and nothing here could empty it again.
TEST_F(CallbackSettersTest, EachSetterStoresTheFunctionItsReportReaches) {
    // Built once and kept for both passes; building it also gives the hooks their names.
    const std::vector<SetterCase> cases = Cases();
    // A report whose callback comes later is left out here: it would come once the function is
    // set.
    for (const SetterCase& setter : cases) {
        // Adds the kind to each failure message, since the same expectations run for every row.
        SCOPED_TRACE(setter.kind);
        if (setter.made != Made::Later) {
            EXPECT_THAT(Report(setter, {}), ElementsAreArray(Lines{}))
                << "a report is dropped while its slot is empty";
        }
    }

    for (const SetterCase& setter : cases) {
        SCOPED_TRACE(setter.kind);
        // Switched only here, after the rows before it have run on a control that is not a 2D one.
        // The load-complete and download reports are shared with earlier rows, and the same calls
        // must now reach the 2D slots.
        if (setter.made == Made::On2DControl) {
            m_host.Run([this] { ctrlSetZedaViewControl(m_control); });
        }
        const std::string stored = setter.gives == Gives::Nothing ? "-" : "true";
        // Worked through for setting f, null and g: Select gives true, false, true; CancelDownload
        // gives true three times; RMB gives "-" three times.
        const std::string keptAfterNull = setter.gives == Gives::Stored ? "false"
                                          : setter.gives == Gives::True ? "true"
                                                                        : "-";
        EXPECT_EQ(Set(setter, 'f'), stored);
        const Lines first = Expected(setter, 'f');
        const Lines second = Expected(setter, 'g');
        EXPECT_THAT(Report(setter, first), ElementsAreArray(first));
        // Null comes between the two functions, so the next report shows whether f survived it.
        // Its result differs by kind, but the stored function must be kept for all of them.
        EXPECT_EQ(Set(setter, 0), keptAfterNull);
        EXPECT_THAT(Report(setter, first), ElementsAreArray(first))
            << "null keeps the earlier function";
        EXPECT_EQ(Set(setter, 'g'), stored);
        // The match needs the exact lines and their exact number. If f were still called beside g,
        // its extra line would fail here.
        EXPECT_THAT(Report(setter, second), ElementsAreArray(second))
            << "a later function replaces the earlier";
    }
}

}  // namespace
