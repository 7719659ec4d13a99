// Completion pairs: the servant that the viewer completes and the event that turns the status
// into one report. The stand-in viewer completes the servants it is given, with the status its
// control stands for.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "lmkapp/embedded_control.h"
#include "report_link.h"
#include "session/events/completion_events.h"
#include "session/recording_plugin_actions.h"
#include "support/viewer_suite.h"
#include "yp/trace_capture.h"

namespace servants_test {
namespace {

using EventMaker = std::function<std::unique_ptr<LmAsyncEvent>(session::ReportOwner)>;

// The arguments are copied into the returned function, so a case table can describe an event
// before any owner exists. The test calls it later with its own link's owner:
// Make<SetDisplayLanguageEvent>(7u) then builds SetDisplayLanguageEvent(owner, 7u).
template <class Event, class... Data>
EventMaker Make(Data... data) {
    return [=](session::ReportOwner owner) {
        return std::unique_ptr<LmAsyncEvent>(new Event(std::move(owner), data...));
    };
}

// The viewer's controls that complete a servant with one status each.
struct StatusScene {
    const char* control;
    std::int32_t status;
};

// Zero is the one status that the events report as success. The others cover a positive, a
// negative and the lowest 32-bit value, so a check such as "status < 0" or "status > 0" for
// failure would not pass the tables below.
const StatusScene kStatuses[] = {
    {"ok", 0},
    {"one", 1},
    {"minus", -1},
    {"lowest", std::numeric_limits<std::int32_t>::min()},
};

// Notes whether the manager's pending slot was already cleared when the report came.
class SlotWatcher final : public RecordingLmPluginActions {
  public:
    // The slot is held by reference, so its value is read when the report comes and not when the
    // watcher is made. The variable must therefore outlive the watcher.
    explicit SlotWatcher(InitialisationEvent* const& slot) : m_slot(slot) {}
    void OnInitialisationComplete(bool ok) override {
        // The slot is read inside the report itself, since afterwards a late clearing could not be
        // told from an early one. The base class still records the line.
        clearedBeforeReport = m_slot == nullptr;
        RecordingLmPluginActions::OnInitialisationComplete(ok);
    }

    // Stays false when no report comes at all, so a test that expects true also notices a missing
    // report.
    bool clearedBeforeReport = false;

  private:
    InitialisationEvent* const& m_slot;
};

class CompletionEventsTest : public support::ViewerSuite<CompletionEventsTest> {
  public:
    // Each status control completes the servant of its FileNew with its status; "progress"
    // reports progress first, "twice" completes twice and reports progress afterwards.
    static std::string Scenario() {
        std::vector<support::StandInObject> objects = {{"progress", "lmkapp::EmbeddedControl"},
                                                       {"twice", "lmkapp::EmbeddedControl"}};
        // The last progress value is the lowest 32-bit integer, which shows that progress is
        // passed on unchanged, without a range check.
        std::string reactions = R"(on progress FileNew
    call $0 OnProgress 10
    call $0 OnProgress 55
    call $0 OnProgress 90
    call $0 OnProgress -2147483648
    call $0 OnComplete 0
end
on twice FileNew
    call $0 OnComplete 0
    call $0 OnComplete 1
    call $0 OnProgress 5
end
)";
        // Each row yields a published control and its reaction: {"minus", -1} adds "on minus
        // FileNew", "call $0 OnComplete -1" and "end". A new status needs only a new row in
        // kStatuses.
        for (const StatusScene& scene : kStatuses) {
            objects.push_back({scene.control, "lmkapp::EmbeddedControl"});
            reactions += "on " + std::string(scene.control) + " FileNew\n    call $0 OnComplete " +
                         std::to_string(scene.status) + "\nend\n";
        }
        return support::ObjectBlock(objects) + reactions;
    }

  protected:
    // Manages the pair and hands it to the control's FileNew.
    void Send(const char* control, const yu::SmartPtr<lmplugin::PluginAsyncEventIfImpl>& pair) {
        Manage(*pair);
        const auto viewerControl = Published<lmkapp::EmbeddedControl>(control);
        // A fatal assertion only leaves this function. Start still returns its pair, which then
        // never completes, so the caller's wait fails as well.
        ASSERT_TRUE(viewerControl) << control;
        viewerControl->FileNew(pair);
    }

    // A new pair of the event (none: null), handed to the control.
    yu::SmartPtr<lmplugin::PluginAsyncEventIfImpl> Start(const char* control,
                                                         std::unique_ptr<LmAsyncEvent> event) {
        yu::SmartPtr<lmplugin::PluginAsyncEventIfImpl> pair(new lmplugin::PluginAsyncEventIfImpl());
        // A pair without an event is still completed by the viewer but reports nothing, which is
        // what makes it usable as a marker in Sync.
        if (event) {
            pair->SetEvent(std::move(event));
        }
        Send(control, pair);
        return pair;
    }

    // Serves until a pair without event given to "ok" is completed: everything the viewer
    // sent before it has been handled.
    bool Sync() {
        // Needed where a test expects that nothing more arrives, because then there is no result
        // of its own to wait for.
        const auto token = Start("ok", nullptr);
        return ServeUntil([&] { return token->IsCompleted(); });
    }
};

TEST_F(CompletionEventsTest, EachCompletionBecomesExactlyOneReport) {
    struct Case {
        EventMaker make;
        const char* control;
        const char* report;
    };
    // Both outcomes of an event can differ in more than a flag. CaptureImageEvent reports
    // UploadFile on 0 but OnCaptureView "fail" with its number on -1, and SaveScreenShotEvent
    // drops the file name on failure. The number 4000000000 does not fit a signed 32-bit integer:
    // passed through one, it would come out as -294967296.
    const Case cases[] = {
        {Make<AnnotationEvent>(yu::Symbol("CREATE_ANNOTATION"), yu::Symbol("note 1")), "ok",
         R"(OnAnnotationEvent "CREATE_ANNOTATION" "note 1" true)"},
        {Make<AnnotationEvent>(yu::Symbol("DELETE_ANNOTATION"), yu::Symbol("note 2")), "one",
         R"(OnAnnotationEvent "DELETE_ANNOTATION" "note 2" false)"},
        {Make<CaptureImageEvent>(yu::Symbol("http://up/load"), yu::Symbol("view.png"), 4000000000u,
                                 yu::Symbol("capture")),
         "ok", R"(UploadFile "http://up/load" "" "view.png" "capture" true)"},
        {Make<CaptureImageEvent>(yu::Symbol("http://up/load"), yu::Symbol("view.png"), 4000000000u,
                                 yu::Symbol("capture")),
         "minus", R"(OnCaptureView "fail" 4000000000)"},
        {Make<InitialisationEvent>(static_cast<InitialisationEvent**>(nullptr)), "ok",
         "OnInitialisationComplete true"},
        {Make<InitialisationEvent>(static_cast<InitialisationEvent**>(nullptr)), "lowest",
         "OnInitialisationComplete false"},
        {Make<LoadFileEvent>(), "ok", "OnFileOpened true"},
        {Make<LoadFileEvent>(), "one", "OnFileOpened false"},
        {Make<LoadProgressEvent>(), "ok", "OnLoadProgressChanged 100"},
        {Make<LoadProgressEvent>(), "minus", "OnLoadProgressChanged -1"},
        {Make<PropertyGroupEvent>(yu::Symbol("sizes")), "ok",
         R"(OnPropertyGroupLoaded "sizes" true)"},
        {Make<PropertyGroupEvent>(yu::Symbol("sizes")), "lowest",
         R"(OnPropertyGroupLoaded "sizes" false)"},
        {Make<SaveScreenShotEvent>(yu::Symbol("shot.png")), "ok",
         R"(OnSaveScreenShot true "shot.png")"},
        {Make<SaveScreenShotEvent>(yu::Symbol("shot.png")), "one", R"(OnSaveScreenShot false "")"},
        {Make<SetDisplayLanguageEvent>(7u), "ok", R"(OnSetDisplayLanguage "ok" 7)"},
        {Make<SetDisplayLanguageEvent>(7u), "minus", R"(OnSetDisplayLanguage "fail" 7)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " -> " + c.report);
        // Recorder and link are new for each case and declared before the pair, so they outlive
        // this test's handle to it and no line carries over to the next case.
        RecordingLmPluginActions recorder;
        ReportLink link(recorder);

        const auto pair = Start(c.control, c.make(link.Owner()));

        ASSERT_TRUE(ServeUntil([&] { return pair->IsCompleted(); }));
        // Comparing the whole list finds a missing report as well as a second one.
        EXPECT_EQ(recorder.Lines(), std::vector<std::string>{c.report});
    }
}

TEST_F(CompletionEventsTest, LoadProgressIsReportedAndTracedAsItComes) {
    struct Case {
        EventMaker make;
        std::vector<std::string> reports;
        // How many of the viewer's four progress calls are traced: all 4 or 0.
        std::size_t traced;
    };
    const Case cases[] = {
        {Make<LoadProgressEvent>(),
         {"OnLoadProgressChanged 10", "OnLoadProgressChanged 55", "OnLoadProgressChanged 90",
          "OnLoadProgressChanged -2147483648", "OnLoadProgressChanged 100"},
         4},
        // The other events have no use for progress.
        {Make<SaveScreenShotEvent>(yu::Symbol("shot.png")),
         {R"(OnSaveScreenShot true "shot.png")"},
         0},
    };
    for (const Case& c : cases) {
        // The last report serves as the case's label, so a case must list at least one.
        SCOPED_TRACE(c.reports.back());
        yp::ScopedTraceCapture traces;
        RecordingLmPluginActions recorder;
        ReportLink link(recorder);

        const auto pair = Start("progress", c.make(link.Owner()));

        ASSERT_TRUE(ServeUntil([&] { return pair->IsCompleted(); }));
        EXPECT_EQ(recorder.Lines(), c.reports);
        const std::vector<std::string> progress = {
            "Loading ShapeView data: 10", "Loading ShapeView data: 55",
            "Loading ShapeView data: 90", "Loading ShapeView data: -2147483648"};
        // Takes the first c.traced texts: 4 gives the whole list, 0 an empty one. The 100 reported
        // on completion is a fifth report but no fifth trace line.
        EXPECT_EQ(traces->Texts("lmplugin", "LmPluginManager"),
                  std::vector<std::string>(progress.begin(), progress.begin() + c.traced));
    }
}

TEST_F(CompletionEventsTest, WithoutAReceiverNothingIsReportedAndTheRestStillHappens) {
    struct Receiver {
        const char* what;
        bool cut;
    };
    for (const Receiver receiver : {Receiver{"never given", false}, Receiver{"cut", true}}) {
        SCOPED_TRACE(receiver.what);
        yp::ScopedTraceCapture traces;
        RecordingLmPluginActions recorder;
        ReportLink link(recorder);
        // An empty owner stands for a receiver that was never given. The other owner must be taken
        // before the cut, so that it is one that once had a receiver.
        const session::ReportOwner owner = receiver.cut ? link.Owner() : session::ReportOwner();
        InitialisationEvent* pending = nullptr;
        auto initialisation = std::make_unique<InitialisationEvent>(owner, &pending);
        // The slot can only be filled once the event exists, while the event needs the slot's
        // address when it is made. The pointer does not own the event.
        pending = initialisation.get();

        // The initialisation event received its owner before the cut, the two events below receive
        // theirs after it. Neither order may lead to a report.
        if (receiver.cut) {
            link.Cut();
        }

        // The pairs are kept so that each can be asked for its completion. The status 1 for the
        // property group takes the failure path without a receiver too.
        const std::vector<yu::SmartPtr<lmplugin::PluginAsyncEventIfImpl>> pairs = {
            Start("ok", std::move(initialisation)),
            Start("one", std::make_unique<PropertyGroupEvent>(owner, "sizes")),
            Start("ok", std::make_unique<CaptureImageEvent>(owner, "url", "file", 1u, "name"))};

        ASSERT_TRUE(ServeUntil([&] {
            for (const auto& pair : pairs) {
                if (!pair->IsCompleted()) {
                    return false;
                }
            }
            return true;
        }));
        EXPECT_TRUE(recorder.Lines().empty());
        EXPECT_EQ(pending, nullptr) << "the manager's slot is cleared all the same";
        // The trace belongs to the completion and not to the report, so it appears without a
        // receiver. The other two events add no line of this component.
        EXPECT_EQ(traces->Texts("lmplugin", "LmPluginManager"),
                  std::vector<std::string>{"OnComplete - PropertyGroupEvent"});
    }
}

TEST_F(CompletionEventsTest, TheInitialisationLinkIsClearedByWhicheverEndComesFirst) {
    InitialisationEvent* pending = nullptr;
    SlotWatcher watcher(pending);
    ReportLink link(watcher);

    // The completion clears the slot before it reports.
    auto completed = std::make_unique<InitialisationEvent>(link.Owner(), &pending);
    // The raw pointer must be taken before the move below, after which completed is null.
    pending = completed.get();
    const auto pair = Start("ok", std::move(completed));
    ASSERT_TRUE(ServeUntil([&] { return pair->IsCompleted(); }));
    EXPECT_EQ(watcher.Lines(), std::vector<std::string>{"OnInitialisationComplete true"});
    EXPECT_TRUE(watcher.clearedBeforeReport);
    EXPECT_EQ(pending, nullptr);

    // The end of a pair that was never completed ends its event, which clears the slot.
    {
        // This pair is not sent to the viewer, so its end depends only on the handle here and on
        // the pair's reference to itself.
        const yu::SmartPtr<lmplugin::PluginAsyncEventIfImpl> ended(
            new lmplugin::PluginAsyncEventIfImpl());
        auto event = std::make_unique<InitialisationEvent>(link.Owner(), &pending);
        pending = event.get();
        ended->SetEvent(std::move(event));
        // Gives up the pair's own reference. Without it the pair would outlive the block and the
        // slot would stay filled.
        ended->Abandon();
        // Abandoning alone does not end the event: this handle still holds the pair, which holds
        // the event. The slot is cleared when the block closes.
        EXPECT_NE(pending, nullptr);
    }
    EXPECT_EQ(pending, nullptr);

    // After the manager's end the event writes nothing and reports nothing, even when the
    // viewer completes it later.
    auto unlinked = std::make_unique<InitialisationEvent>(link.Owner(), &pending);
    unlinked->Unlink();
    // This event gets no slot address, so it cannot change pending itself. It only supplies a
    // value other than null, by which a write from the unlinked event would show.
    InitialisationEvent next(link.Owner(), nullptr);
    pending = &next;
    const auto late = Start("one", std::move(unlinked));
    ASSERT_TRUE(ServeUntil([&] { return late->IsCompleted(); }));
    // The one line is still that of the first completion above.
    EXPECT_EQ(watcher.Lines().size(), 1u);
    EXPECT_EQ(pending, &next) << "the slot, now the next initialisation's, is left alone";
}

TEST_F(CompletionEventsTest, OnlyTheFirstCompletionCounts) {
    RecordingLmPluginActions recorder;
    ReportLink link(recorder);

    Start("twice", std::make_unique<LoadProgressEvent>(link.Owner()));
    // Waiting for the pair's own completion would stop after the first OnComplete, before the
    // second one and the progress of 5 had arrived.
    ASSERT_TRUE(Sync());

    EXPECT_EQ(recorder.Lines(), std::vector<std::string>{"OnLoadProgressChanged 100"});
}

TEST_F(CompletionEventsTest, APairKeepsItselfAliveUntilItsFirstCompletionOrItsAbandonment) {
    struct Case {
        const char* what;
        bool withEvent;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*end)(lmplugin::PluginAsyncEventIfImpl&);
    };
    const Case cases[] = {
        {"completed", true, [](lmplugin::PluginAsyncEventIfImpl& p) { p.OnComplete(0); }},
        {"completed without an event", false,
         [](lmplugin::PluginAsyncEventIfImpl& p) { p.OnComplete(-1); }},
        {"abandoned", true, [](lmplugin::PluginAsyncEventIfImpl& p) { p.Abandon(); }},
        {"abandoned without an event", false,
         [](lmplugin::PluginAsyncEventIfImpl& p) { p.Abandon(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingLmPluginActions recorder;
        ReportLink link(recorder);
        const yu::SmartPtr<lmplugin::PluginAsyncEventIfImpl> pair(
            new lmplugin::PluginAsyncEventIfImpl());
        if (c.withEvent) {
            pair->SetEvent(std::make_unique<LoadFileEvent>(link.Owner()));
        }
        // The exact count holds because the pair is not handed to the viewer in this test.
        EXPECT_EQ(pair->GetReferenceCount(), 2) << "this test's and its own";

        c.end(*pair);
        EXPECT_TRUE(pair->IsCompleted());
        // Only the pair's own reference is gone. Releasing it a second time in the later calls
        // would destroy the pair while this test's handle still points to it.
        EXPECT_EQ(pair->GetReferenceCount(), 1);
        // The lines differ by case, one report after a completion with an event and none
        // otherwise, so the later calls are compared with this copy.
        const std::vector<std::string> reports = recorder.Lines();

        // Whatever comes later changes nothing and releases nothing.
        pair->OnComplete(1);
        pair->OnProgress(50);
        pair->Abandon();
        EXPECT_EQ(pair->GetReferenceCount(), 1);
        EXPECT_EQ(recorder.Lines(), reports);
    }
}

TEST_F(CompletionEventsTest, AnAbandonedPairIgnoresTheViewersLaterCompletion) {
    RecordingLmPluginActions recorder;
    ReportLink link(recorder);
    const yu::SmartPtr<lmplugin::PluginAsyncEventIfImpl> pair(
        new lmplugin::PluginAsyncEventIfImpl());
    pair->SetEvent(std::make_unique<LoadFileEvent>(link.Owner()));
    pair->Abandon();
    // Start would make a new pair and send it at once, but this one must be abandoned before the
    // viewer gets it.
    Send("ok", pair);

    // The abandoned pair already counts as completed, so waiting for it would return before the
    // viewer's call arrives.
    ASSERT_TRUE(Sync());

    EXPECT_TRUE(recorder.Lines().empty());
}

}  // namespace
}  // namespace servants_test
