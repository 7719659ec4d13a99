// The protocol handler between the viewer's loader and the host: the loader's transfer requests
// reach the report receiver, and the host's transfer reports reach the loader, each with its
// arguments in the order the loader and the host expect.

#include <stdexcept>
#include <string>
#include <vector>

#include "lmkapp/embedded_control.h"
#include "lmkapp/kernel.h"
#include "report_link.h"
#include "session/events/completion_events.h"
#include "session/recording_plugin_actions.h"
#include "session/servants/protocol_handler.h"
#include "support/viewer_suite.h"
#include "yp/trace_capture.h"

namespace servants_test {
namespace {

// One request of the loader as the scenario writes it, and the report it becomes.
struct RequestCase {
    const char* call;
    const char* report;
};

const RequestCase kRequests[] = {
    {R"(DownloadFile "url" "path" "name")", R"(DownloadFile "url" "" "path" "name")"},
    {R"(DownloadData "url" "data" "path" "name")", R"(DownloadFile "url" "data" "path" "name")"},
    {R"(CancelDownloadFile "name")", R"(CancelDownload "name")"},
    {R"(UploadFile "url" "path" "name")", R"(UploadFile "url" "" "path" "name" true)"},
    {R"(UploadData "url" "data" "path" "name" false)",
     R"(UploadFile "url" "data" "path" "name" false)"},
};

// One report of the host, made through the report forwarders as the plug-in manager makes it.
struct ReportCase {
    void (*report)(lmloader::ProtocolHandlerEvents&);
    const char* sent;       // the loader's call as the viewer logs it
    const char* noLoader;   // what the handler traces without a loader
    const char* noHandler;  // what the forwarder traces before the handler is managed
};

const ReportCase kReports[] = {
    {[](lmloader::ProtocolHandlerEvents& e) { e.DownloadProgress("transfer", 50); },
     R"(DownloadProgress__Il__IS 50 "transfer")", "DownloadProgress: Remote interface is not set",
     "DownloadProgress: Failed to process download"},
    {[](lmloader::ProtocolHandlerEvents& e) { e.DownloadProgress("big", 4000000000u); },
     R"(DownloadProgress__Il__IS -294967296 "big")",
     "DownloadProgress: Remote interface is not set",
     "DownloadProgress: Failed to process download"},
    {[](lmloader::ProtocolHandlerEvents& e) { e.DownloadComplete("first", "second", 0); },
     R"(DownloadFinished__IS__Is "second" 0)", "DownloadComplete: Remote interface is not set",
     "DownloadComplete: Failed to process download"},
    {[](lmloader::ProtocolHandlerEvents& e) { e.DownloadFailed("first", "second", 5); },
     R"(DownloadFailed__IS__IS__Is "ProtocolHandler::DownloadFailed" "second" 5)",
     "DownloadFailed: Remote interface is not set", "DownloadFailed: Failed to process download"},
    {[](lmloader::ProtocolHandlerEvents& e) { e.UploadProgress("up", 100); },
     R"(UploadProgress__Il__IS 100 "up")", "UploadProgress: Remote interface is not set",
     "UploadProgress: Failed to process upload"},
    {[](lmloader::ProtocolHandlerEvents& e) { e.UploadComplete("first", "second", -1); },
     R"(UploadFinished__IS__IS__Is "first" "second" -1)",
     "UploadComplete: Remote interface is not set", "UploadComplete: Failed to process upload"},
    {[](lmloader::ProtocolHandlerEvents& e) { e.UploadFailed("first", "second", -32768); },
     R"(UploadFailed__IS__IS__Is "first" "second" -32768)",
     "UploadFailed: Remote interface is not set", "UploadFailed: Failed to process upload"},
};

// Every line of one tracer that is not the registration's is a failure line.
void ExpectFailureLines(const yp::TraceCapture& traces, const char* component) {
    for (const yp::TraceLine& line : traces.Lines()) {
        if (line.module == "loader" && line.component == component &&
            line.text.rfind("Registering", 0) != 0) {
            EXPECT_EQ(line.type, yp::TraceType::Error) << line.text;
        }
    }
}

const char* const kRegistration =
    "Registering protocol handler for the following protocols: http:https";

// The plug-in manager's side of the loader: the adapter reporting to a recorder and the
// handler registered for "http:https". The servant is disconnected before the adapter goes.
struct ProtocolConnection {
    explicit ProtocolConnection(const yu::SmartPtr<lmloader::RemoteIf>& loader)
        : handler(new lmloader::ProtocolHandler(&events, "http:https", loader)) {}
    ~ProtocolConnection() { handler->DetachEvents(); }

    RecordingLmPluginActions recorder;
    ReportLink link{recorder};
    LmProtocolHandlerEvents events{link.Owner()};
    yu::SmartPtr<lmloader::ProtocolHandler> handler;
};

class ProtocolHandlerTest : public support::ViewerSuite<ProtocolHandlerTest> {
  public:
    // The kernel's loader sends every request when the handler registers; "reports" keeps the
    // handler registered with it, which "replay" then sends requests to before completing the
    // completion servant it was given.
    static std::string Scenario() {
        std::string scenario = R"(object kernel lmkapp::Kernel
object loader lmloader::RemoteIf
object reports lmloader::RemoteIf
object replay lmkapp::EmbeddedControl
answer kernel GetRemoteInterface -> @loader
at start
    publish kernel "{id}"
    publish reports "reports"
    publish replay "replay"
end
on reports RegisterProtocolHandler
    keep registered $1
end
on replay FileNew
    call registered DownloadFile "url" "path" "name"
    call registered CancelDownloadFile "name"
    call registered UploadData "url" "data" "path" "name" true
    call $0 OnComplete 0
end
on loader RegisterProtocolHandler
)";
        for (const RequestCase& request : kRequests) {
            scenario += "    call $1 " + std::string(request.call) + "\n";
        }
        return scenario + "end\n";
    }

  protected:
    // Has "replay" send its requests to the handler last registered with "reports", and serves
    // until the viewer has completed the token sent after them.
    bool Replay() {
        const auto replay = Published<lmkapp::EmbeddedControl>("replay");
        if (!replay) {
            return false;
        }
        const yu::SmartPtr<lmplugin::PluginAsyncEventIfImpl> token(
            new lmplugin::PluginAsyncEventIfImpl());
        Manage(*token);
        replay->FileNew(token);
        return ServeUntil([&] { return token->IsCompleted(); });
    }
};

TEST_F(ProtocolHandlerTest, TheHandlerRegistersForItsProtocolsAndPassesEveryRequestOn) {
    yp::ScopedTraceCapture traces;
    const auto kernel = Published<lmkapp::Kernel>(kWindowId);
    ASSERT_TRUE(kernel);
    ProtocolConnection connection(kernel->GetRemoteInterface());
    EXPECT_EQ(traces->Texts("loader", "ProtocolHandler"), std::vector<std::string>{kRegistration})
        << "traced once, at construction";
    std::vector<std::string> expected;
    for (const RequestCase& request : kRequests) {
        expected.push_back(request.report);
    }

    Manage(*connection.handler);

    ASSERT_TRUE(ServeUntil([&] { return connection.recorder.Lines().size() >= expected.size(); }));
    EXPECT_EQ(connection.recorder.Lines(), expected);
    EXPECT_EQ(LoggedCalls(),
              (std::vector<std::string>{"kernel GetRemoteInterface",
                                        "loader RegisterProtocolHandler__IS__IRlmloader::"
                                        "ProtocolHandlerIf \"http:https\" "
                                        "<lmloader::ProtocolHandlerIf>"}));
    EXPECT_EQ(traces->Texts("loader", "ProtocolHandler"), std::vector<std::string>{kRegistration});
}

TEST_F(ProtocolHandlerTest, EveryReportReachesTheLoaderWithItsArgumentsInTheLoadersOrder) {
    ProtocolConnection connection(Published<lmloader::RemoteIf>("reports"));
    Manage(*connection.handler);
    std::vector<std::string> expected = {
        "reports RegisterProtocolHandler__IS__IRlmloader::ProtocolHandlerIf \"http:https\" "
        "<lmloader::ProtocolHandlerIf>"};

    for (const ReportCase& report : kReports) {
        report.report(connection.events);
        expected.push_back("reports " + std::string(report.sent));
    }

    ASSERT_TRUE(ServeUntil([&] { return LoggedCalls().size() >= expected.size(); }));
    EXPECT_EQ(LoggedCalls(), expected);
}

TEST_F(ProtocolHandlerTest, WithoutALoaderTheHandlerTracesWhatItCannotSend) {
    yp::ScopedTraceCapture traces;
    ProtocolConnection connection(nullptr);
    Manage(*connection.handler);
    std::vector<std::string> expected = {kRegistration, "Remote interface is not set"};

    for (const ReportCase& report : kReports) {
        report.report(connection.events);
        expected.push_back(report.noLoader);
    }

    EXPECT_EQ(traces->Texts("loader", "ProtocolHandler"), expected);
    ExpectFailureLines(*traces, "ProtocolHandler");
}

TEST_F(ProtocolHandlerTest, AReportForwardedBeforeTheHandlerIsManagedIsTracedAndNotSent) {
    const auto kernel = Published<lmkapp::Kernel>(kWindowId);
    ASSERT_TRUE(kernel);
    ProtocolConnection connection(Published<lmloader::RemoteIf>("reports"));
    yp::ScopedTraceCapture traces;
    std::vector<std::string> expected;

    for (const ReportCase& report : kReports) {
        report.report(connection.events);
        expected.push_back(report.noHandler);
    }

    EXPECT_EQ(traces->Texts("loader", "ProtocolHandlerEvents"), expected);
    ExpectFailureLines(*traces, "ProtocolHandlerEvents");
    // A two-way call reaches the viewer after every one-way call sent before it.
    kernel->GetRemoteInterface();
    EXPECT_EQ(LoggedCalls(), std::vector<std::string>{"kernel GetRemoteInterface"});
}

TEST_F(ProtocolHandlerTest, ADisconnectedRoadDropsEveryRequest) {
    struct Cut {
        const char* where;
        void (*cut)(ProtocolConnection&);
        std::vector<std::string> reports;
    };
    const Cut cuts[] = {
        {"connected",
         [](ProtocolConnection&) {},
         {R"(DownloadFile "url" "" "path" "name")", R"(CancelDownload "name")",
          R"(UploadFile "url" "data" "path" "name" true)"}},
        {"servant detached",
         [](ProtocolConnection& c) { EXPECT_TRUE(c.handler->DetachEvents()); },
         {}},
        {"adapter detached", [](ProtocolConnection& c) { c.events.Detach(); }, {}},
        {"link cut by the manager", [](ProtocolConnection& c) { c.link.Cut(); }, {}},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.where);
        ProtocolConnection connection(Published<lmloader::RemoteIf>("reports"));
        Manage(*connection.handler);
        cut.cut(connection);

        ASSERT_TRUE(Replay());

        EXPECT_EQ(connection.recorder.Lines(), cut.reports);
    }
}

TEST_F(ProtocolHandlerTest, AMessageForTheHandlerItselfIsAProtocolError) {
    ProtocolConnection connection(nullptr);
    try {
        connection.handler->HandleMessage(yom::MessagePtr());
        ADD_FAILURE() << "the message was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(
            error.what(),
            "Protocol Error: ProtocolHandler::HandleMessage() received unexpected message");
    }
}

}  // namespace
}  // namespace servants_test
