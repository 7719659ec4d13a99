// The viewer's events through the plug-in handler's servant and adapter: the stand-in viewer
// calls the servant that the test registered with one of its embedded controls, and each event
// reaches the report receiver as the control's report.

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lmkapp/embedded_control.h"
#include "lmkapp/kernel.h"
#include "report_link.h"
#include "session/recording_plugin_actions.h"
#include "session/servants/plugin_handler.h"
#include "support/viewer_suite.h"

namespace servants_test {
namespace {

using Clock = std::chrono::steady_clock;
// Serves as the least gap the tests demand between the marker and the first viewable-loaded
// report, as the rest taken before a scene starts, and, times ten, as the ceiling for a burst.
constexpr std::chrono::milliseconds kPause(100);

// One event: the viewer's call as the scenario writes it, and the report it becomes as the
// recorder writes it (null: no report).
struct EventCase {
    const char* call;
    // A null here keeps the call in the scenario but adds nothing to the expected list, so the
    // test also proves that such an event produces no line.
    const char* report;
};

// Row order counts: the scenario sends the calls in this order and the first test compares the
// recorder's lines in the same order. Reports are in the recorder's notation, so the status text
// "a b/c" is expected as "a%20b%2Fc" and the newline in the title as \x0A.
const EventCase kEvents[] = {
    {"LoadComplete", "OnLoadComplete"},
    {"ShowSearchDialog", "OnShowSearchDialog"},
    {"ShowExportRedLiningDialog", "OnShowExportRedLiningDialog"},
    {"ShowImportRedLiningDialog", "OnShowImportRedLiningDialog"},
    {R"(EditRLNote 11 "title" "note" 2 -3 640 480)",
     R"(OnEditRLNote 11 "title" "note" 2 -3 640 480)"},
    {"InitFinished", "OnInitFinished"},
    {"StartTavrin", "DoAction"},
    {R"(SetStatusText "a b/c")", R"(SetStatusText "a%20b%2Fc")"},
    {R"(SelectInstance "inst/1")", R"(OnSelectInstance "inst/1")"},
    {R"(DeSelectInstance "inst 2")", R"(OnDeSelectInstance "inst 2")"},
    {R"(SelectItem "item" "name")", R"(OnSelectItem "item" "name")"},
    {R"(DeSelectItem "item2" "")", R"(OnDeSelectItem "item2" "")"},
    {"DeSelectAll", "OnDeSelectAll"},
    {"BeginSelect", "OnBeginSelect"},
    {"EndSelect", "OnEndSelect"},
    {R"(LaunchUrl "http://h/p?q=a b" "_blank" -2147483648)",
     R"(OnLaunchUrl "http://h/p?q=a b" "_blank" -2147483648)"},
    {"TavrinTerminating", nullptr},
    {"TavrinExiting", "OnTavrinTerminating"},
    {R"(SetTitle "say \"hi\"\n")", R"(OnSetTitle "say \"hi\"\x0A")"},
    {"BeginFindInstance", "OnBeginFindInstance"},
    {R"(FindInstance "found")", R"(OnFindInstance "found")"},
    {R"(FindInstances ["a" "" "c"])", R"(OnFindInstances ["a" "" "c"])"},
    {"EndFindInstance", "OnEndFindInstance"},
    {R"(OnPreSelectedInstance "pre")", R"(OnPreSelectedInstance "pre")"},
    {"OnClearPreSelection", "OnClearPreSelection"},
    {"OnGuiAttached", "OnGuiAttached"},
    {R"(Select "sel")", R"(OnSelect "sel")"},
    {R"(DeSelect "desel")", R"(OnDeSelect "desel")"},
    {"AnimationProgress 2147483647", "OnAnimationProgress 2147483647"},
    {R"(AnimationStateChanged "playing")", R"(OnAnimationStateChanged "playing")"},
    {"RMB 10 -20", "OnRMB 10 -20"},
    {R"(SelectAnnotation "note 1")", R"(OnSelectAnnotation "note 1")"},
    {"ViewableLoaded 7 true", "OnViewableLoaded 7 true"},
    {"StepEnter 1", "OnStepEnter 1"},
    {"StepExit -1", "OnStepExit -1"},
    {"StepTitle", "OnStepTitle"},
    {"StepDescription", "OnStepDescription"},
    {"StepAcknowledgment 3", "OnStepAcknowledgment 3"},
    {R"(OnAllInstances ["i1" "i2"] ["n1" "n2"] [])",
     R"(OnAllInstances ["i1" "i2"] ["n1" "n2"] [])"},
    {R"(OnPropertyValue ["v" "w"] [1 -2 3] 9)", R"(OnPropertyValue ["v" "w"] [1 -2 3] 9)"},
    {R"(MouseHover 5 -6 "hover")", R"(OnMouseHover 5 -6 "hover")"},
    {R"(PropertyValues "k=v")", R"(OnPropertyValues "k=v")"},
    {"PickPosition 1.5 -2 0.1", "OnPickPosition 1.5 -2 0.1"},
    {"ActiveViewChanged true", "OnActiveViewChanged true"},
    {"StructureEditComplete false", "OnStructureEditComplete false"},
    {"AnnotationsLoaded true", "OnAnnotationsLoaded true"},
    {R"(ObjectHit -32768 "object")", R"(ObjectHit -32768 "object")"},
    {R"(HsHit 32767 -7 "object" "link" "label")", R"(HsHit 32767 -7 "object" "link" "label")"},
    {R"(CalloutHit -1 "callout")", R"(CalloutHit -1 "callout")"},
    {R"(FileChanged true "file" "fragment")", R"(FileChanged true "file" "fragment")"},
    {R"(AnnotationEvent "SAVE" "note" false)", R"(OnAnnotationEvent "SAVE" "note" false)"},
    {R"(CustomButtonClick "button")", R"(OnCustomButtonClick "button")"},
    {"GoHome", "OnGoHome"},
};

// Notes when the marker status text and each viewable-loaded report reach it.
class TimedRecorder final : public RecordingLmPluginActions {
  public:
    // The time is taken on arrival, before the base class records the line, so recording does not
    // count towards the measured gap.
    void SetStatusText(const yu::Symbol& status) override {
        marker = Clock::now();
        RecordingLmPluginActions::SetStatusText(status);
    }
    // Adds one time stamp per report, so the size of loadedAt is also the report count that
    // PlayTimed waits for.
    void OnViewableLoaded(int viewableIndex, bool loaded) override {
        loadedAt.push_back(Clock::now());
        RecordingLmPluginActions::OnViewableLoaded(viewableIndex, loaded);
    }

    // Holds the clock's epoch until the status text arrives. A gap measured from it means
    // something only if the marker came first, which is why the tests check the recorded lines
    // before the times.
    Clock::time_point marker;
    std::vector<Clock::time_point> loadedAt;
};

// The plug-in manager's side of one viewer connection: the adapter reporting to a recorder and
// the handler that feeds it. The servant is disconnected before the adapter goes.
template <class Recorder = RecordingLmPluginActions>
struct HandlerConnection {
    // Runs before any member is destroyed. Releasing the handle alone would not be enough, because
    // a managed handler is also held by the host's root and could outlive the adapter it points
    // to.
    ~HandlerConnection() { handler->DetachEvents(); }

    // The declaration order is binding: the link takes the recorder, the adapter takes the link's
    // owner and the handler takes the adapter's address, so each initialiser needs the member
    // before it.
    Recorder recorder;
    ReportLink link{recorder};
    LmPluginHandlerEvents events{link.Owner()};
    yu::SmartPtr<lmplugin::PluginHandler> handler{new lmplugin::PluginHandler(&events)};
};

class PluginHandlerTest : public support::ViewerSuite<PluginHandlerTest> {
  public:
    // "control", reached through the kernel, sends every event once; the other controls are
    // published under their names. "ping" ends with the one two-way event, whose reply tells
    // that the host has handled all before it.
    static std::string Scenario() {
        // In the script, $0 is the first argument of the received call, here the registered
        // servant. The text stops inside the block for "control", which the loop below fills and
        // the final "end" closes.
        std::string scenario = R"(object kernel lmkapp::Kernel
object control lmkapp::EmbeddedControl
object viewable lmkapp::EmbeddedControl
object burst lmkapp::EmbeddedControl
object ping lmkapp::EmbeddedControl
answer kernel GetEmbeddedControl -> @control
at start
    publish kernel "{id}"
    publish viewable "viewable"
    publish burst "burst"
    publish ping "ping"
end
on viewable RegisterPluginIf
    call $0 SetStatusText "marker"
    call $0 ViewableLoaded 7 true
end
on burst RegisterPluginIf
    call $0 SetStatusText "marker"
    repeat 20 call $0 ViewableLoaded 3 false
end
on ping RegisterPluginIf
    call $0 SelectInstance "ping"
    call $0 ViewableLoaded 1 true
    call $0 TavrinExiting
end
on control RegisterPluginIf
)";
        // A row becomes one indented script line; the first gives "    call $0 LoadComplete". A
        // new event therefore needs just a new row in the table.
        for (const EventCase& event : kEvents) {
            scenario += "    call $0 " + std::string(event.call) + "\n";
        }
        return scenario + "end\n";
    }

  protected:
    // Registers the servant with the "ping" control and serves until the viewer has its reply
    // to the closing two-way event.
    bool Ping(const yu::SmartPtr<lmplugin::PluginHandlerIf>& servant) {
        const auto ping = Published<lmkapp::EmbeddedControl>("ping");
        if (!ping) {
            return false;
        }
        // Taken before registering, because a test may ping more than once. On the second ping the
        // log already holds one reply, so the wait must last until the count reaches two.
        const std::size_t replies = Count("reply TavrinExiting");
        ping->RegisterPluginIf(servant);
        return ServeUntil([&] { return Count("reply TavrinExiting") > replies; });
    }

    // The viewable-loaded reports of the scene, once the viewer has sent them all.
    void PlayTimed(const char* scene, HandlerConnection<TimedRecorder>& connection,
                   std::size_t reports) {
        const auto control = Published<lmkapp::EmbeddedControl>(scene);
        // ASSERT_TRUE leaves the function with a plain return, so this helper has to be void and
        // the tests read the results from the connection.
        ASSERT_TRUE(control);
        // Must come before GetHandlerIf: the handler gets its servant when it is managed, and
        // until then there is none to register.
        Manage(*connection.handler);
        // The thread's last pause is long enough ago for the next one to be paid.
        std::this_thread::sleep_for(kPause);
        control->RegisterPluginIf(connection.handler->GetHandlerIf());
        ASSERT_TRUE(ServeUntil([&] { return connection.recorder.loadedAt.size() >= reports; }));
    }
};

TEST_F(PluginHandlerTest, EveryEventReachesTheReceiverAsItsReport) {
    const auto kernel = Published<lmkapp::Kernel>(kWindowId);
    ASSERT_TRUE(kernel);
    // The kernel answers with "control", the one object whose script plays the whole table; it is
    // not published under a name of its own.
    const auto control = kernel->GetEmbeddedControl();
    ASSERT_TRUE(control);
    HandlerConnection<> connection;
    Manage(*connection.handler);
    ASSERT_TRUE(connection.handler->GetHandlerIf());
    EXPECT_EQ(connection.events.GetHandler(), connection.handler.get());
    std::vector<std::string> expected;
    for (const EventCase& event : kEvents) {
        if (event.report != nullptr) {
            // With the present table this skips one row, TavrinTerminating. TavrinExiting is the
            // event that yields OnTavrinTerminating.
            expected.push_back(event.report);
        }
    }

    control->RegisterPluginIf(connection.handler->GetHandlerIf());

    // The last row has a report, so once the count is reached the earlier events have been handled
    // too. A surplus or misplaced line then shows up in the comparison below.
    ASSERT_TRUE(ServeUntil([&] { return connection.recorder.Lines().size() >= expected.size(); }));
    EXPECT_EQ(connection.recorder.Lines(), expected);
    // The two-way event stands before the last row, so its reply is already in the log when the
    // final report arrives.
    EXPECT_TRUE(Logged("reply TavrinExiting")) << "the two-way event was answered";
}

TEST_F(PluginHandlerTest, AViewableLoadedReportComesAfterThePause) {
    HandlerConnection<TimedRecorder> connection;
    PlayTimed("viewable", connection, 1);

    EXPECT_EQ(connection.recorder.Lines(),
              (std::vector<std::string>{R"(SetStatusText "marker")", "OnViewableLoaded 7 true"}));
    // Both times are taken in the receiver, so the gap covers the delivery in this process and not
    // the viewer's start or the registration.
    EXPECT_GE(connection.recorder.loadedAt.front() - connection.recorder.marker, kPause);
}

TEST_F(PluginHandlerTest, ABurstOfViewableLoadedEventsPaysThePauseOnce) {
    HandlerConnection<TimedRecorder> connection;
    PlayTimed("burst", connection, 20);

    // One marker line plus twenty reports. The assertion stops the test before back() and front()
    // are used on lists that are too short.
    ASSERT_EQ(connection.recorder.Lines().size(), 21u);
    EXPECT_EQ(connection.recorder.Lines().back(), "OnViewableLoaded 3 false");
    const auto& loadedAt = connection.recorder.loadedAt;
    EXPECT_GE(loadedAt.front() - connection.recorder.marker, kPause);
    // A pause per event would take twenty times as long.
    EXPECT_LT(loadedAt.back() - connection.recorder.marker, 10 * kPause);
}

TEST_F(PluginHandlerTest, ADisconnectedRoadDropsEveryEventAndTheViewerIsStillAnswered) {
    struct Cut {
        const char* where;
        void (*cut)(HandlerConnection<>&);
    };
    // The cuts follow the road from the viewer to the recorder: servant, adapter, then the shared
    // link. The lambdas capture nothing, so they convert to the plain function pointer in Cut.
    const Cut cuts[] = {
        {"servant detached", [](HandlerConnection<>& c) { c.handler->DetachEvents(); }},
        {"adapter detached", [](HandlerConnection<>& c) { c.events.Detach(); }},
        {"link cut by the manager", [](HandlerConnection<>& c) { c.link.Cut(); }},
        {"both detached",
         [](HandlerConnection<>& c) {
             c.handler->DetachEvents();
             c.events.Detach();
         }},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.where);
        // A fresh connection for each case, since a cut is not undone. The destructor detaches the
        // servant once more, so a second DetachEvents has to be harmless.
        HandlerConnection<> connection;
        Manage(*connection.handler);
        cut.cut(connection);

        ASSERT_TRUE(Ping(connection.handler->GetHandlerIf()));

        // The ping's reply belongs to its last event, so the earlier ones have been handled by now
        // and an empty list means they were dropped, not merely late.
        EXPECT_TRUE(connection.recorder.Lines().empty());
    }
}

TEST_F(PluginHandlerTest, AServantIsConnectedOnceAndReconnectedOnlyAfterBeingDisconnected) {
    RecordingLmPluginActions first;
    RecordingLmPluginActions second;
    ReportLink firstLink(first);
    ReportLink secondLink(second);
    LmPluginHandlerEvents firstEvents(firstLink.Owner());
    LmPluginHandlerEvents secondEvents(secondLink.Owner());
    const yu::SmartPtr<lmplugin::PluginHandlerIfImpl> servant(new lmplugin::PluginHandlerIfImpl());
    Manage(*servant);
    // The ping control's three events as reports, the closing TavrinExiting appearing under its
    // report name.
    const std::vector<std::string> pinged = {R"(OnSelectInstance "ping")",
                                             "OnViewableLoaded 1 true", "OnTavrinTerminating"};

    EXPECT_TRUE(servant->SetEvents(&firstEvents));
    EXPECT_FALSE(servant->SetEvents(&secondEvents)) << "another events object is refused";
    EXPECT_FALSE(servant->SetEvents(&firstEvents)) << "the same one again is refused";
    // Shows that the two refusals left the first connection in place: the reports still go to the
    // first recorder and none to the second.
    ASSERT_TRUE(Ping(servant));
    EXPECT_EQ(first.Lines(), pinged);
    EXPECT_TRUE(second.Lines().empty());

    // A null pointer disconnects and is accepted while connected; it clears the way for the next
    // events object.
    EXPECT_TRUE(servant->SetEvents(nullptr));
    EXPECT_TRUE(servant->SetEvents(&secondEvents));
    ASSERT_TRUE(Ping(servant));
    EXPECT_EQ(first.Lines(), pinged) << "the first events object hears nothing more";
    EXPECT_EQ(second.Lines(), pinged);
    // The servant stays under the host's root after this test, whereas secondEvents is a local, so
    // the pointer must be cleared before the scope ends.
    servant->SetEvents(nullptr);
}

TEST_F(PluginHandlerTest, AHandlerWhoseServantCannotBeManagedHasNoneToRegister) {
    HandlerConnection<> connection;
    // Not under management itself, the handler cannot manage a servant.
    connection.handler->OnManage();

    EXPECT_FALSE(connection.handler->GetHandlerIf());
    EXPECT_EQ(connection.events.GetHandler(), nullptr);
    // Detaching must also work for a handler that has no servant; the connection's destructor
    // repeats it.
    connection.handler->DetachEvents();

    // The viewer gets a null handle and skips every event.
    const auto ping = Published<lmkapp::EmbeddedControl>("ping");
    ASSERT_TRUE(ping);
    ping->RegisterPluginIf(connection.handler->GetHandlerIf());
    // Ping() cannot be used here, since a skipped call gets no reply. The skip of the last event
    // shows that the script has run past the two before it.
    ASSERT_TRUE(ServeUntil([&] { return Logged("skip $0 TavrinExiting"); }));
    EXPECT_TRUE(connection.recorder.Lines().empty());
}

TEST_F(PluginHandlerTest, AMessageForTheHandlerItselfIsAProtocolError) {
    HandlerConnection<> connection;
    try {
        connection.handler->HandleMessage(yom::MessagePtr());
        // Reached only if nothing was thrown; without it a handler that quietly took the message
        // would pass.
        ADD_FAILURE() << "the message was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Protocol Error: PluginHandler::HandleMessage() received unexpected message");
    }
}

}  // namespace
}  // namespace servants_test
